#include "devices/light_settings_block.h"

#include "device_io/command_packet.h"
#include "device_io/command_set.h"

#include <algorithm>

namespace orvid {

namespace {

uint8_t StoredSpeed(uint8_t speed)
{
    return static_cast<uint8_t>(4 - std::min<int>(speed, 4));
}

} // namespace

bool ReadLightSettingsBlock(CommandChannel& channel, const std::vector<int>& modeValues, LightSettingsBlock* block)
{
    uint8_t profile = 0;
    if (readParameters(channel, &profile, 1, 0) != kResultOk || profile >= kLightSettingsProfiles) {
        return false;
    }
    LightSettingsBlock read{};
    if (readParameters(channel, read.data(), read.size(), static_cast<uint16_t>(kLightSettingsStride * profile)) !=
        kResultOk) {
        return false;
    }
    read[kBlockProfile] = profile;
    const auto mode = std::find(modeValues.begin(), modeValues.end(), int{read[kBlockMode]});
    if (mode != modeValues.end()) {
        read[kBlockMode] = static_cast<uint8_t>(mode - modeValues.begin());
    }
    read[kBlockSpeed] = StoredSpeed(read[kBlockSpeed]);
    *block = read;
    return true;
}

int WriteLightSettingsBlock(CommandChannel& channel, int profile, const std::vector<int>& modeValues,
                            LightSettingsBlock block)
{
    if (profile < 0 || profile >= kLightSettingsProfiles) {
        return 0;
    }
    const size_t mode = block[kBlockMode];
    if (mode < modeValues.size()) {
        block[kBlockMode] = static_cast<uint8_t>(modeValues[mode]);
    }
    block[kBlockSpeed] = StoredSpeed(block[kBlockSpeed]);
    sendBegin(channel);
    const int result =
        writeParameters(channel, block.data(), block.size(), static_cast<uint16_t>(kLightSettingsStride * profile));
    sendEnd(channel);
    return result;
}

} // namespace orvid

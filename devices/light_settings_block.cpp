/*
 * Converts the settings block between the device's numbering and the program's. The mode byte maps
 * through the mode-value list, and the speed is inverted. A read fetches the profile number and
 * then that profile's block. A write maps the block back and wraps it in begin and end commands.
 */
#include "devices/light_settings_block.h"

#include "device_io/command_packet.h"
#include "device_io/command_set.h"

#include <algorithm>

namespace orvid {

namespace {

// Speeds above 4 clamp: 1 becomes 3 and 6 becomes 0. The same function works in both directions,
// since 4 − (4 − s) = s for s 0-4.
uint8_t StoredSpeed(uint8_t speed)
{
    return static_cast<uint8_t>(4 - std::min<int>(speed, 4));
}

} // namespace

LightSettingsBlock DecodeLightSettingsBlock(uint8_t profile, const uint8_t* read, const std::vector<int>& modeValues)
{
    LightSettingsBlock block{};
    std::copy_n(read, block.size(), block.begin());
    block[kBlockProfile] = profile;
    // With duplicate values in modeValues, the earliest index wins.
    const auto mode = std::find(modeValues.begin(), modeValues.end(), int{block[kBlockMode]});
    if (mode != modeValues.end()) {
        block[kBlockMode] = static_cast<uint8_t>(mode - modeValues.begin());
    }
    block[kBlockSpeed] = StoredSpeed(block[kBlockSpeed]);
    return block;
}

bool ReadLightSettingsBlock(CommandChannel& channel, const std::vector<int>& modeValues, LightSettingsBlock* block)
{
    uint8_t profile = 0;
    // Profile numbers of 16 or more are rejected before the block read. For example, profile 3 is
    // read at address 192.
    if (readParameters(channel, &profile, 1, 0) != kResultOk || profile >= kLightSettingsProfiles) {
        return false;
    }
    LightSettingsBlock read{};
    // The read goes into a local block, so *block stays unchanged when it fails.
    if (readParameters(channel, read.data(), read.size(), static_cast<uint16_t>(kLightSettingsStride * profile)) !=
        kResultOk) {
        return false;
    }
    *block = DecodeLightSettingsBlock(profile, read.data(), modeValues);
    return true;
}

int WriteLightSettingsBlock(CommandChannel& channel, int profile, const std::vector<int>& modeValues,
                            LightSettingsBlock block)
{
    // An out-of-range profile returns 0 without sending anything.
    if (profile < 0 || profile >= kLightSettingsProfiles) {
        return 0;
    }
    const size_t mode = block[kBlockMode];
    // A mode index beyond the list is written as its raw value.
    if (mode < modeValues.size()) {
        block[kBlockMode] = static_cast<uint8_t>(modeValues[mode]);
    }
    block[kBlockSpeed] = StoredSpeed(block[kBlockSpeed]);
    sendBegin(channel);
    const int result =
        writeParameters(channel, block.data(), block.size(), static_cast<uint16_t>(kLightSettingsStride * profile));
    // sendEnd runs even when the write failed.
    sendEnd(channel);
    return result;
}

} // namespace orvid

/*
 * Converts a profile's 21-byte settings block between device form and kept form and moves it over
 * the command channel. A read first gets the current profile number at address 0, then the block
 * at 64 × profile. Each read and write sits between sendBegin and sendEnd. Kept form stores the
 * mode as its index in the mode-value list and the speed as 4 minus the read value;
 * HeadsetBlockToWrite reverses both.
 */
#include "devices/headset_settings_block.h"

#include "device_io/command_channel.h"
#include "device_io/command_packet.h"
#include "device_io/command_set.h"

#include <algorithm>

namespace orvid {

HeadsetSettingsBlock KeepHeadsetBlock(const uint8_t* read, int profile, const std::vector<int>& modeList)
{
    HeadsetSettingsBlock block{};
    std::copy(read, read + kHeadsetSettingsSize, block.begin());
    block[headset_byte::kProfile] = static_cast<uint8_t>(profile);
    // With modeList {5, 3, 7}, a read mode of 7 is kept as 2, while a read mode of 9 matches
    // nothing and stays 9.
    const auto it = std::find(modeList.begin(), modeList.end(), int{block[headset_byte::kMode]});
    if (it != modeList.end()) {
        block[headset_byte::kMode] = static_cast<uint8_t>(it - modeList.begin());
    }
    // The read value is clamped to 4 before the subtraction: a read 6 is kept as 0, a read 1 as 3.
    block[headset_byte::kSpeed] =
        static_cast<uint8_t>(kHeadsetMaxSpeed - std::min<int>(block[headset_byte::kSpeed], kHeadsetMaxSpeed));
    return block;
}

HeadsetSettingsBlock HeadsetBlockToWrite(const HeadsetSettingsBlock& kept, int profile,
                                         const std::vector<int>& modeList)
{
    HeadsetSettingsBlock out = kept;
    out[headset_byte::kProfile] = static_cast<uint8_t>(profile);
    const std::size_t mode = kept[headset_byte::kMode];
    // Kept index 2 with {5, 3, 7} writes 7. An index past the list, or a list value outside a
    // byte, leaves the kept byte as it is.
    if (mode < modeList.size() && modeList[mode] >= 0 && modeList[mode] <= 0xFF) {
        out[headset_byte::kMode] = static_cast<uint8_t>(modeList[mode]);
    }
    out[headset_byte::kSpeed] =
        static_cast<uint8_t>(kHeadsetMaxSpeed - std::min<int>(kept[headset_byte::kSpeed], kHeadsetMaxSpeed));
    return out;
}

bool ReadHeadsetBlock(CommandChannel& channel, const std::vector<int>& modeList, HeadsetSettingsBlock* block)
{
    sendBegin(channel);
    uint8_t profile = 0;
    int result = readParameters(channel, &profile, 1, 0);
    HeadsetSettingsBlock read{};
    // A profile number of 4 or more skips the block read, but sendEnd is still sent and false is
    // returned.
    const bool valid = result == kResultOk && profile < kHeadsetProfiles;
    if (valid) {
        result = readParameters(channel, read.data(), read.size(),
                                static_cast<uint16_t>(kHeadsetSettingsStride * profile));
    }
    sendEnd(channel);
    if (!valid || result != kResultOk) {
        return false;
    }
    *block = KeepHeadsetBlock(read.data(), profile, modeList);
    return true;
}

int WriteHeadsetBlock(CommandChannel& channel, const HeadsetSettingsBlock& kept, int profile,
                      const std::vector<int>& modeList)
{
    // An out-of-range profile returns kResultNoAnswer without touching the channel.
    if (profile < 0 || profile >= kHeadsetProfiles) {
        return kResultNoAnswer;
    }
    const HeadsetSettingsBlock out = HeadsetBlockToWrite(kept, profile, modeList);
    sendBegin(channel);
    const int result =
        writeParameters(channel, out.data(), out.size(), static_cast<uint16_t>(kHeadsetSettingsStride * profile));
    sendEnd(channel);
    return result;
}

} // namespace orvid

/*
 * Converts between the keyboard's 34-byte settings block and the program's light and option
 * values. KeepReadBlock stores a read block with the profile stamped in, the mode byte turned into
 * the page's mode index and byte 16 cleared. ViewOf reads that kept block out field by field.
 * BlockToWrite starts from the kept block, so bytes the program does not set go back as read, and
 * then overwrites the program's bytes. Mode numbers pass through modeList in both directions, and
 * 254 marks a music mode.
 */
#include "devices/keyboard_settings_block.h"

#include <algorithm>
#include <cstring>

namespace orvid {

using namespace settings_byte;

int PageModeOf(uint8_t deviceMode, const std::vector<int>& modeList)
{
    const auto it = std::find(modeList.begin(), modeList.end(), static_cast<int>(deviceMode));
    // For example, with the list {0, 3, 7}, device mode 7 gives page index 2, while device mode 5
    // is found nowhere and stays 5.
    return it == modeList.end() ? deviceMode : static_cast<int>(it - modeList.begin());
}

uint8_t DeviceModeOf(int pageMode, const std::vector<int>& modeList)
{
    const int device = pageMode >= 0 && pageMode < static_cast<int>(modeList.size())
                           ? modeList[static_cast<std::size_t>(pageMode)]
                           : pageMode;
    // The music check runs on the translated number. So a list entry of 29 or 30, or an unlisted
    // index of 29 or 30, is written as 254.
    if (device == 29 || device == 30) {
        return kMusicDeviceMode;
    }
    return static_cast<uint8_t>(device);
}

KeyboardSettingsBlock KeepReadBlock(const uint8_t* read, int profile, const std::vector<int>& modeList)
{
    KeyboardSettingsBlock kept{};
    std::memcpy(kept.data(), read, kept.size());
    kept[kProfile] = static_cast<uint8_t>(profile);
    // The music marker is not looked up in the list, so it survives the read and lets ViewOf set
    // `music`.
    if (kept[kMode] != kMusicDeviceMode) {
        kept[kMode] = static_cast<uint8_t>(PageModeOf(kept[kMode], modeList));
    }
    kept[kZero] = 0;
    return kept;
}

KeyboardSettingsView ViewOf(const KeyboardSettingsBlock& kept)
{
    KeyboardSettingsView v;
    v.music = kept[kMode] == kMusicDeviceMode;
    v.mode = kept[kMode];
    v.level = kept[kLevel];
    // Speed is counted the other way on the keyboard; a byte above 4 reads as the slowest.
    v.speed = static_cast<uint8_t>(kMaxKeyboardSpeed - std::min<int>(kept[kSpeed], kMaxKeyboardSpeed));
    v.fx = kept[kFx];
    v.colourful = kept[kColourful];
    v.red = kept[kRed];
    v.green = kept[kGreen];
    v.blue = kept[kBlue];
    v.groupMode = kept[kGroupMode];
    v.customGroup = kept[kCustomGroup];
    v.key6Flag = kept[kKey6Flag];
    v.wFlag = kept[kWFlag];
    v.winLock = kept[kWinLock];
    return v;
}

KeyboardSettingsBlock BlockToWrite(const KeyboardSettingsBlock& kept, const LightInfo& light,
                                   const KeyboardSettings& options, const std::vector<int>& modeList,
                                   int value)
{
    KeyboardSettingsBlock block = kept;
    block[kWFlag] = static_cast<uint8_t>(options.wFlag);
    block[kKey6Flag] = static_cast<uint8_t>(options.key6Flag);
    block[kWinLock] = static_cast<uint8_t>(options.winFlag);
    block[kPollingRate] = static_cast<uint8_t>(options.pollingRate);
    block[kMode] = DeviceModeOf(light.selectItem, modeList);
    block[kLevel] = light.light;
    // This is the inverse of ViewOf's mapping. For example, speed 1 is written as 3, and a speed
    // above 4 is held at 4 and written as 0.
    block[kSpeed] = static_cast<uint8_t>(kMaxKeyboardSpeed - std::min<int>(light.speed, kMaxKeyboardSpeed));
    block[kFx] = light.fx;
    block[kColourful] = light.multiColor;
    block[kRed] = light.red;
    block[kGreen] = light.green;
    block[kBlue] = light.blue;
    block[kGroupMode] = light.zzccLedMode;
    block[kCustomGroup] = light.customGroup;
    block[kZero] = 0;
    // Byte 0 gets the caller's `value`, not the profile stamped by KeepReadBlock.
    block[kProfile] = static_cast<uint8_t>(value);
    return block;
}

} // namespace orvid

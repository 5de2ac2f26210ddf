// The keyboard's settings block: 34 bytes of its parameter memory, the block of profile p starting
// at address 33 × p (address 0 holds the current profile number). The bytes the program uses:
//    0  profile number            1  light mode (the keyboard's own number; 254 = a music mode
//    2  brightness 0-9                driven by the program)
//    3  4 − speed (speed 0-4)     4  effect variant ("Fx")      5  colourful flag
//    6, 7, 8  red, green, blue    16 always 0                   17 kept (the keyboard sets it)
//   18  light group mode         19 "W" flag                   23 "6" flag
//   24  Windows-key lock         25 polling rate 0-3           28 custom colour group
// Every other byte is kept as last read.
#pragma once

#include "profiles/profile_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvid {

constexpr std::size_t kKeyboardSettingsSize = 34;
constexpr uint16_t kKeyboardSettingsStride = 33;
constexpr uint8_t kMusicDeviceMode = 254;
constexpr int kMaxKeyboardSpeed = 4;

using KeyboardSettingsBlock = std::array<uint8_t, kKeyboardSettingsSize>;

namespace settings_byte {
constexpr std::size_t kProfile = 0, kMode = 1, kLevel = 2, kSpeed = 3, kFx = 4, kColourful = 5, kRed = 6,
                      kGreen = 7, kBlue = 8, kZero = 16, kDeviceKept = 17, kGroupMode = 18, kWFlag = 19,
                      kKey6Flag = 23, kWinLock = 24, kPollingRate = 25, kCustomGroup = 28;
}

// The page's mode index of a keyboard mode number: the first index of `modeList` holding it, the
// number itself when none does.
int PageModeOf(uint8_t deviceMode, const std::vector<int>& modeList);
// The keyboard's number of a page mode: the list's entry (the index itself when the list has none),
// 254 when that is a music mode (29 or 30).
uint8_t DeviceModeOf(int pageMode, const std::vector<int>& modeList);

// What a read block says, in the program's terms.
struct KeyboardSettingsView
{
    bool music = false; // byte 1 was 254: the mode stays what the program has
    int mode = 0;       // page mode index
    uint8_t level = 0, speed = 0, fx = 0, colourful = 0, red = 0, green = 0, blue = 0;
    uint8_t groupMode = 0, customGroup = 0;
    uint8_t key6Flag = 0, wFlag = 0, winLock = 0;
};

// The block as kept after a read of profile `profile`: byte 0 = profile, byte 1 translated to the
// page's mode index (254 stays), byte 16 = 0.
KeyboardSettingsBlock KeepReadBlock(const uint8_t* read, int profile, const std::vector<int>& modeList);
KeyboardSettingsView ViewOf(const KeyboardSettingsBlock& kept);

// The block to write: the kept block with the options and light values of the profile put in,
// byte 16 = 0 and byte 0 = value.
KeyboardSettingsBlock BlockToWrite(const KeyboardSettingsBlock& kept, const LightInfo& light,
                                   const KeyboardSettings& options, const std::vector<int>& modeList,
                                   int value);

} // namespace orvid

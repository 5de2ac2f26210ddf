// The 21-byte settings block of the devices whose lighting runs from it (the mouse pad, and the
// headset's lighting bytes): byte 0 the profile number, 1 the light mode (as the device numbers
// it, through the mode-value list), 2 the brightness level, 3 the speed (the device stores
// 4 - speed), 4 kept as read, 5 the colourful flag, 6-8 red, green, blue, 9-20 kept as read.
// One block per profile, 64 bytes apart in the device's parameter memory, read and written at
// the same place.
#pragma once

#include "device_io/command_channel.h"

#include <array>
#include <cstdint>
#include <vector>

namespace orvid {

inline constexpr size_t kLightSettingsSize = 21;
inline constexpr uint16_t kLightSettingsStride = 64;
// Profiles the parameter memory holds (1024 bytes).
inline constexpr int kLightSettingsProfiles = 16;

using LightSettingsBlock = std::array<uint8_t, kLightSettingsSize>;

enum LightSettingsByte : size_t
{
    kBlockProfile = 0,
    kBlockMode = 1,
    kBlockLevel = 2,
    kBlockSpeed = 3,
    kBlockColourful = 5,
    kBlockRed = 6,
    kBlockGreen = 7,
    kBlockBlue = 8,
};

// The block as the device answered it (`read`: at least kLightSettingsSize bytes) for `profile`:
// byte 0 becomes the profile, the mode byte the first index of `modeValues` whose value equals it
// (unchanged when none does), the speed 4 - the stored speed (a stored speed above 4 gives 0).
LightSettingsBlock DecodeLightSettingsBlock(uint8_t profile, const uint8_t* read, const std::vector<int>& modeValues);

// The block of the device's current profile: the profile number (one byte at address 0), then the
// block at 64 × profile. The mode byte becomes the first index of `modeValues` whose value equals
// it (unchanged when none does), the speed 4 - the stored speed. False when a read failed (the
// block is then left as it was).
bool ReadLightSettingsBlock(CommandChannel& channel, const std::vector<int>& modeValues, LightSettingsBlock* block);

// Writes the block for `profile` (begin, 0x06 with the 21 bytes at 64 × profile, end): the mode byte
// through `modeValues`, the speed stored as 4 - speed. A profile outside the memory is refused.
// Returns the write's result.
int WriteLightSettingsBlock(CommandChannel& channel, int profile, const std::vector<int>& modeValues,
                            LightSettingsBlock block);

} // namespace orvid

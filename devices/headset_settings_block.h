// The headset's settings block: 21 bytes of its parameter memory per profile, the block of profile
// p at address 64 × p (address 0 holds the current profile number), read and written at that one
// stride.
//    0  profile number         1  light mode (the headset's number, through the mode-value list)
//    2  brightness 0-9         3  4 − speed (speed 0-4)
//    4  kept as read           5  colourful flag
//    6, 7, 8  red, green, blue 9-20 kept as read
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvid {

class CommandChannel;

constexpr std::size_t kHeadsetSettingsSize = 21;
constexpr uint16_t kHeadsetSettingsStride = 64;
constexpr int kHeadsetMaxSpeed = 4;
constexpr int kHeadsetProfiles = 4;

using HeadsetSettingsBlock = std::array<uint8_t, kHeadsetSettingsSize>;

namespace headset_byte {
constexpr std::size_t kProfile = 0, kMode = 1, kLevel = 2, kSpeed = 3, kKept = 4, kColourful = 5, kRed = 6,
                      kGreen = 7, kBlue = 8;
}

// The block as the program keeps it after a read of profile `profile`: byte 0 = profile, byte 1
// the first index of `modeList` holding the read value (unchanged when none does), byte 3 the speed.
HeadsetSettingsBlock KeepHeadsetBlock(const uint8_t* read, int profile, const std::vector<int>& modeList);

// The bytes to write from the kept block: a copy with byte 0 = profile, byte 1 through the
// mode-value list (a mode the list does not reach goes as it is) and byte 3 = 4 − speed. The kept
// block is not changed.
HeadsetSettingsBlock HeadsetBlockToWrite(const HeadsetSettingsBlock& kept, int profile,
                                         const std::vector<int>& modeList);

// Reads the block of the headset's current profile (begin, profile number, block, end): true with
// `block` kept as above when both reads succeeded.
bool ReadHeadsetBlock(CommandChannel& channel, const std::vector<int>& modeList, HeadsetSettingsBlock* block);
// Writes the block for `profile` (begin, 0x06 at 64 × profile, end); the result of the write.
int WriteHeadsetBlock(CommandChannel& channel, const HeadsetSettingsBlock& kept, int profile,
                      const std::vector<int>& modeList);

} // namespace orvid

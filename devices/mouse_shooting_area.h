// The mouse's shooting area (written with command 0x17): the recoil sequences of its four guns,
// laid out like the macro area (devices/keyboard_macro_area.h), little-endian:
//   0   2      0x55AA
//   2   2      total length L
//   4   2      number of guns G (4)
//   6   10     reserved, 0
//   16  2 × G  offset of each gun record from the start of the area
//   16 + 2G    the gun records: event count (2 bytes), 2 reserved bytes, then 4 bytes per event
// so L = 40 + 4 × (sum of the event counts) for four guns.
//
// Capacity: information block byte 16 gives the bytes the mouse keeps for the area in units of
// 128 (the simulated mouse: 32, 4,096 bytes). A mouse that leaves it 0 says nothing, and only the
// 16-bit length and offsets bound the area (65,535 bytes).
#pragma once

#include "devices/keyboard_macro_area.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvid {

class CommandChannel;

inline constexpr std::size_t kShootingCapacityByte = 16;
inline constexpr std::size_t kShootingAreaUnit = 128;
inline constexpr std::size_t kShootingAreaLimit = 0xFFFF;

// The capacity an information block tells (34 bytes).
std::size_t ShootingCapacity(const std::uint8_t* infoBlock);

std::size_t ShootingAreaLength(const std::vector<MacroEventList>& guns);

// 0 when an area of `length` bytes fits `capacity` (and the 16-bit fields); otherwise the number of
// events to remove at least.
int ShootingAreaOverflow(std::size_t length, std::size_t capacity);

std::vector<std::uint8_t> BuildShootingArea(const std::vector<MacroEventList>& guns);

// What became of a write of the area.
enum class ShootingWrite
{
    Written,
    NotLinked,  // through the receiver the mouse did not answer the link query
    InfoFailed, // the information block could not be read
    TooLarge,   // the area does not fit the capacity the mouse tells now
    Failed,     // the begin, the write or the end was not taken
};

// The whole write on the caller's thread (a job of the mouse's queue): link query (receiver),
// information block, capacity check, then begin, the area in packets of the channel's size, end,
// each preceded by the link query through the receiver. Nothing is sent after a failed step but
// the end, once begun.
ShootingWrite WriteShootingSequence(CommandChannel& channel, const std::vector<std::uint8_t>& area);

} // namespace orvid

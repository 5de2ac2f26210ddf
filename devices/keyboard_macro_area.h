// The keyboard's macro area (written with command 0x15), little-endian:
//   0   2      0x55AA
//   2   2      total length L of the area in bytes
//   4   2      number of macros n
//   6   10     reserved, 0
//   16  2 × n  offset of each macro from the start of the area, in macro order
//   16 + 2n    the macros one after the other: event count (2 bytes), 2 reserved bytes, then
//              4 bytes per event
// so L = 16 + 6 × n + 4 × (sum of the event counts). The keyboard holds at most
// 128 × (information block byte 6) bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvid {

// One macro action as the keyboard plays it (MacroEvent::DeviceForm): delay (little-endian), type
// with bit 7 set for a press ("down"), button.
using MacroEventBytes = std::array<uint8_t, 4>;
using MacroEventList = std::vector<MacroEventBytes>;

constexpr uint16_t kMacroAreaMagic = 0x55AA;
constexpr std::size_t kMacroAreaHeaderSize = 16;
constexpr std::size_t kMacroAreaUnit = 128;

// L for these macros.
std::size_t MacroAreaLength(const std::vector<MacroEventList>& macros);

// 0 when an area of `length` bytes fits `capacity`; otherwise (length − capacity) ÷ 4 + 1, the
// number of events to remove at least (the figure the user is shown).
int MacroAreaOverflow(std::size_t length, std::size_t capacity);

// The whole area.
std::vector<uint8_t> BuildMacroArea(const std::vector<MacroEventList>& macros);

} // namespace orvid

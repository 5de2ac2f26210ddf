/*
 * Serialises lists of macro events into the keyboard's macro area. MacroAreaLength sizes the area,
 * MacroAreaOverflow turns an excess over a capacity into a count of events to remove, and
 * BuildMacroArea fills a zero-initialised buffer with the header, the offset table and then each
 * macro's count and event bytes.
 */
#include "devices/keyboard_macro_area.h"

namespace orvid {

namespace {

// Writes the low 16 bits of `value` at `at` and `at + 1`, low byte first; `at + 1` must lie inside
// `bytes`.
void PutLe16(std::vector<uint8_t>& bytes, std::size_t at, std::size_t value)
{
    bytes[at] = static_cast<uint8_t>(value & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

} // namespace

std::size_t MacroAreaLength(const std::vector<MacroEventList>& macros)
{
    std::size_t length = kMacroAreaHeaderSize + 6 * macros.size();
    for (const MacroEventList& events : macros) {
        length += 4 * events.size();
    }
    return length;
}

int MacroAreaOverflow(std::size_t length, std::size_t capacity)
{
    if (length <= capacity) {
        return 0;
    }
    // Each event takes 4 bytes, so this rounds the excess up to whole events. For example, length
    // 150 and capacity 128 give 22 / 4 + 1 = 6.
    return static_cast<int>((length - capacity) / 4 + 1);
}

std::vector<uint8_t> BuildMacroArea(const std::vector<MacroEventList>& macros)
{
    const std::size_t length = MacroAreaLength(macros);
    std::vector<uint8_t> area(length, 0);
    PutLe16(area, 0, kMacroAreaMagic);
    PutLe16(area, 2, length);
    PutLe16(area, 4, macros.size());
    // The first macro starts right after the offset table. For example, with 2 macros the first
    // begins at 16 + 4 = 20, and the second at 20 + 4 + 4 × (events of the first).
    std::size_t at = kMacroAreaHeaderSize + 2 * macros.size();
    for (std::size_t i = 0; i < macros.size(); ++i) {
        PutLe16(area, kMacroAreaHeaderSize + 2 * i, at);
        PutLe16(area, at, macros[i].size());
        // Steps over the 2-byte count and the 2 reserved bytes, which stay 0 from the buffer's
        // initialisation.
        at += 4;
        for (const MacroEventBytes& event : macros[i]) {
            for (uint8_t b : event) {
                area[at++] = b;
            }
        }
    }
    return area;
}

} // namespace orvid

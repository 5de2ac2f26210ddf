// The mouse's 11 buttons as the program knows them: each position's name key (the language text
// its button shows), the name scripts give it, and the key code it holds by default. The mouse
// knows its buttons by key indices; a position finds its index by the code it holds.
//
// Type 0x10 is a mouse button (byte 1 the button mask: 0x01 left, 0x02 right, 0x04 middle, 0x08
// back, 0x10 forward), 0x13 a DPI function (1 up, 2 down, 3 cycle), 0x14 fire (byte 1 the
// interval, byte 2 the shot count); 0xA0 and 0x16 are the mouse's own and are moved unchanged.
#pragma once

#include "devices/keyboard_key_map.h"

#include <array>

namespace orvid {

constexpr int kMouseButtons = 11;

struct MouseButtonRow
{
    const char* nameKey;
    const char* scriptName;
    KeyCode code;
};

// clang-format off
inline constexpr std::array<MouseButtonRow, kMouseButtons> kMouseButtonRows{{
    {"mouse_key_left",       "left",      {0x10, 0x01, 0x00}},
    {"mouse_key_right",      "right",     {0x10, 0x02, 0x00}},
    {"mouse_key_middle",     "middle",    {0x10, 0x04, 0x00}},
    {"mouse_key_forward",    "forward",   {0x10, 0x10, 0x00}},
    {"mouse_key_back",       "back",      {0x10, 0x08, 0x00}},
    {"mouse_key_DPI_add",    "dpi-up",    {0x13, 0x01, 0x00}},
    {"mouse_key_DPI_sub",    "dpi-down",  {0x13, 0x02, 0x00}},
    {"mouse_key_DPI_loop",   "dpi-cycle", {0x13, 0x03, 0x00}},
    {"keyboard_key_GM",      "gm",        {0xA0, 0x1B, 0x00}},
    {"mouse_key_M8_key",     "m8",        {0x16, 0x90, 0x01}},
    {"mouse_key_fire_key",   "fire",      {0x14, 0x78, 0x02}},
}};
// clang-format on

// The default codes in position order, and the positions as the key map knows them.
inline constexpr std::array<KeyCode, kMouseButtons> kMouseDefaultCodes = [] {
    std::array<KeyCode, kMouseButtons> codes{};
    for (int p = 0; p < kMouseButtons; ++p) {
        codes[static_cast<std::size_t>(p)] = kMouseButtonRows[static_cast<std::size_t>(p)].code;
    }
    return codes;
}();
inline constexpr KeyPositionSet kMousePositionSet{kMouseDefaultCodes.data(), kMouseButtons, kMouseButtons};

// The position of a script name ("left", "dpi-up", …, case ignored) or of a number 0-10; -1 when
// neither.
int MouseButtonOfName(const char* name);

} // namespace orvid

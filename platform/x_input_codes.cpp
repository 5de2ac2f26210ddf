/*
 * Turns X key codes into scan code, extended flag and virtual-key code, and X pointer buttons into
 * button messages. The rows are keyed by kernel key code; buildByXKey folds them at compile time
 * into a 256-entry array indexed by X key code (kernel code plus 8), so the forward lookup and
 * isLockKey are a single index, while scanCodeToXKey searches the rows linearly. X key codes with
 * no row read back as all-zero entries.
 */
#include "platform/x_input_codes.h"

#include "platform/hook_records.h"
#include "platform/window_messages.h"

#include <array>

namespace orvid::platform {

namespace {

// One key: its kernel code and what it maps to; the row list is the single source for both lookup
// directions.
struct KeyRow
{
    std::uint8_t kernelCode; // the kernel's input key code (X key code - 8)
    std::uint8_t scanCode;
    bool extended;
    std::uint16_t vk;
};

// Short names so each table row fits on one line; E marks a scan code that carries the extended
// flag.
constexpr bool E = true;
constexpr bool N = false;

// Kernel key code -> scan code, extended flag, virtual-key code.
constexpr KeyRow kKeyRows[] = {
    {1, 0x01, N, 0x1B}, // Escape
    {2, 0x02, N, 0x31},   {3, 0x03, N, 0x32},  {4, 0x04, N, 0x33},  {5, 0x05, N, 0x34},
    {6, 0x06, N, 0x35},   {7, 0x07, N, 0x36},  {8, 0x08, N, 0x37},  {9, 0x09, N, 0x38},
    {10, 0x0A, N, 0x39},  {11, 0x0B, N, 0x30}, {12, 0x0C, N, 0xBD}, // -
    {13, 0x0D, N, 0xBB},                                            // =
    {14, 0x0E, N, 0x08},                                            // Backspace
    {15, 0x0F, N, 0x09},                                            // Tab
    {16, 0x10, N, 0x51},  {17, 0x11, N, 0x57}, {18, 0x12, N, 0x45}, {19, 0x13, N, 0x52},
    {20, 0x14, N, 0x54},  {21, 0x15, N, 0x59}, {22, 0x16, N, 0x55}, {23, 0x17, N, 0x49},
    {24, 0x18, N, 0x4F},  {25, 0x19, N, 0x50}, {26, 0x1A, N, 0xDB}, // [
    {27, 0x1B, N, 0xDD},                                            // ]
    {28, 0x1C, N, 0x0D},                                            // Enter
    {29, 0x1D, N, 0xA2},                                            // left Ctrl
    {30, 0x1E, N, 0x41},  {31, 0x1F, N, 0x53}, {32, 0x20, N, 0x44}, {33, 0x21, N, 0x46},
    {34, 0x22, N, 0x47},  {35, 0x23, N, 0x48}, {36, 0x24, N, 0x4A}, {37, 0x25, N, 0x4B},
    {38, 0x26, N, 0x4C},  {39, 0x27, N, 0xBA}, // ;
    {40, 0x28, N, 0xDE},                       // '
    {41, 0x29, N, 0xC0},                       // `
    {42, 0x2A, N, 0xA0},                       // left Shift
    {43, 0x2B, N, 0xDC},                       // backslash
    {44, 0x2C, N, 0x5A},  {45, 0x2D, N, 0x58}, {46, 0x2E, N, 0x43}, {47, 0x2F, N, 0x56},
    {48, 0x30, N, 0x42},  {49, 0x31, N, 0x4E}, {50, 0x32, N, 0x4D}, {51, 0x33, N, 0xBC}, // ,
    {52, 0x34, N, 0xBE},                                                                 // .
    {53, 0x35, N, 0xBF},                                                                 // /
    {54, 0x36, E, 0xA1}, // right Shift: extended in the table
    {55, 0x37, N, 0x6A}, // keypad *
    {56, 0x38, N, 0xA4}, // left Alt
    {57, 0x39, N, 0x20}, // Space
    {58, 0x3A, N, 0x14}, // Caps Lock
    {59, 0x3B, N, 0x70},  {60, 0x3C, N, 0x71}, {61, 0x3D, N, 0x72}, {62, 0x3E, N, 0x73},
    {63, 0x3F, N, 0x74},  {64, 0x40, N, 0x75}, {65, 0x41, N, 0x76}, {66, 0x42, N, 0x77},
    {67, 0x43, N, 0x78},  {68, 0x44, N, 0x79}, {69, 0x45, E, 0x90}, // Num Lock: 0x45 extended (Pause is 0x45
                                                                    // plain)
    {70, 0x46, N, 0x91},                                            // Scroll Lock
    {71, 0x47, N, 0x67},                                            // keypad 7
    {72, 0x48, N, 0x68},                                            // keypad 8
    {73, 0x49, N, 0x69},                                            // keypad 9
    {74, 0x4A, N, 0x6D},                                            // keypad -
    {75, 0x4B, N, 0x64},                                            // keypad 4
    {76, 0x4C, N, 0x65},                                            // keypad 5
    {77, 0x4D, N, 0x66},                                            // keypad 6
    {78, 0x4E, N, 0x6B},                                            // keypad +
    {79, 0x4F, N, 0x61},                                            // keypad 1
    {80, 0x50, N, 0x62},                                            // keypad 2
    {81, 0x51, N, 0x63},                                            // keypad 3
    {82, 0x52, N, 0x60},                                            // keypad 0
    {83, 0x53, N, 0x6E},                                            // keypad .
    {86, 0x56, N, 0xE2},                                            // the key beside left Shift on ISO boards
    {87, 0x57, N, 0x7A},                                            // F11
    {88, 0x58, N, 0x7B},                                            // F12
    {89, 0x73, N, 0xC1},                                            // Ro
    {92, 0x79, N, 0xFF},                                            // Henkan
    {93, 0x70, N, 0xFF},                                            // Katakana/Hiragana
    {94, 0x7B, N, 0xEB},                                            // Muhenkan
    {96, 0x1C, E, 0x0D},                                            // keypad Enter
    {97, 0x1D, E, 0xA3},                                            // right Ctrl
    {98, 0x35, E, 0x6F},                                            // keypad /
    {99, 0x37, E, 0x2C},                                            // Print Screen
    {100, 0x38, E, 0xA5},                                           // right Alt
    {102, 0x47, E, 0x24},                                           // Home
    {103, 0x48, E, 0x26},                                           // Up
    {104, 0x49, E, 0x21},                                           // Page Up
    {105, 0x4B, E, 0x25},                                           // Left
    {106, 0x4D, E, 0x27},                                           // Right
    {107, 0x4F, E, 0x23},                                           // End
    {108, 0x50, E, 0x28},                                           // Down
    {109, 0x51, E, 0x22},                                           // Page Down
    {110, 0x52, E, 0x2D},                                           // Insert
    {111, 0x53, E, 0x2E},                                           // Delete
    {119, 0x45, N, 0x13},                                           // Pause
    {121, 0x7E, N, 0xC2},                                           // keypad comma
    {122, 0x72, N, 0xFF},                                           // Hangul
    {123, 0x71, N, 0xE9},                                           // Hanja
    {124, 0x7D, N, 0xFF},                                           // Yen
    {125, 0x5B, E, 0x5B},                                           // left Win
    {126, 0x5C, E, 0x5C},                                           // right Win
    {127, 0x5D, E, 0x5D},                                           // Menu
};

// Server key code is kernel code plus 8; the largest kernel code in the table, 127, becomes 135,
// well inside the 256 entries.
constexpr std::uint8_t kXKeyOffset = 8;

constexpr std::array<XKeyScanCode, 256> buildByXKey()
{
    // Value-initialised, so any X key code without a row keeps scan code 0, no extended flag and
    // virtual-key code 0.
    std::array<XKeyScanCode, 256> out{};
    for (const KeyRow& row : kKeyRows)
        out[row.kernelCode + kXKeyOffset] = {row.scanCode, row.extended, row.vk};
    return out;
}
constexpr auto kByXKey = buildByXKey();

} // namespace

XKeyScanCode xKeyToScanCode(std::uint8_t xKeyCode)
{
    // Any 8-bit value is a valid index, so no range check is needed; an unlisted code yields the
    // zeroed entry.
    return kByXKey[xKeyCode];
}

std::optional<std::uint8_t> scanCodeToXKey(std::uint8_t scanCode, bool extended)
{
    // The extended flag must match too: (0x45, false) finds Pause, kernel 119, X key 127, while
    // (0x45, true) finds Num Lock, kernel 69, X key 77; 0x36 without the flag finds nothing, as
    // right Shift is listed only as extended. The first matching row in table order wins.
    for (const KeyRow& row : kKeyRows) {
        if (row.scanCode == scanCode && row.extended == extended)
            return static_cast<std::uint8_t>(row.kernelCode + kXKeyOffset);
    }
    return std::nullopt;
}

bool isLockKey(std::uint8_t xKeyCode)
{
    // Decided by virtual-key code, so it follows the table's row for the key rather than a fixed
    // list of X key codes.
    const std::uint16_t vk = kByXKey[xKeyCode].vkCode;
    return vk == kVkCapsLock || vk == kVkNumLock || vk == kVkScrollLock;
}

std::optional<XButtonMessage> xButtonToMessage(std::uint8_t button, bool press)
{
    // Only buttons 1, 2, 3, 8 and 9 map to a message; the wheel (4 to 7) and any other button give
    // nothing.
    switch (button) {
    case 1:
        // Left, middle and right carry no extra data, so mouseData stays 0.
        return XButtonMessage{press ? WM_LBUTTONDOWN : WM_LBUTTONUP, 0};
    case 2:
        return XButtonMessage{press ? WM_MBUTTONDOWN : WM_MBUTTONUP, 0};
    case 3:
        return XButtonMessage{press ? WM_RBUTTONDOWN : WM_RBUTTONUP, 0};
    case 8:
        // The side buttons share one message pair and are told apart by the extra-button number
        // shifted into the high word of mouseData; button 8 pressed gives WM_XBUTTONDOWN with
        // kExtraButtonBack in bits 16 and up.
        return XButtonMessage{press ? WM_XBUTTONDOWN : WM_XBUTTONUP, kExtraButtonBack << 16};
    case 9:
        return XButtonMessage{press ? WM_XBUTTONDOWN : WM_XBUTTONUP, kExtraButtonForward << 16};
    default:
        return std::nullopt;
    }
}

} // namespace orvid::platform

// The program-wide tables of macro and key vocabulary.
//
// KeyTable: 142 key functions {VK code, kind, byte 1, byte 2} with their name keys. The kind and
// the two bytes are the three assignment bytes of a key (kind, data, data):
//   0x20 keyboard (rows 0-113): byte 1 a modifier mask (rows 0-7), byte 2 a HID keyboard usage
//   0x30 consumer (rows 114-131): the HID consumer usage, low byte first
//   0x40 system control (rows 132-134), 0xD0 M keys (rows 135-139), 0xA0 special keys (140-141)
// ScanCodeTable: for rows 0-112 of the KeyTable, the row's scan code and extended flag; a key
// captured from the desktop is matched by these, never by its VK code.
// MouseActionTable: 15 mouse actions {code, kind, button mask, event code}; the code is the mouse
// message for rows 0-9 and the move type for rows 10-13; the event code is the action type with
// bit 7 set for "down".
//
// Name keys are language keys; the language files give the names shown.
#pragma once

#include "macros/macro_event.h"

#include <array>
#include <cstdint>
#include <optional>

#include <QString>

namespace orvid {

struct KeyTableRow
{
    std::uint16_t vk;
    std::uint8_t kind;
    std::uint8_t byte1;
    std::uint8_t byte2;
    const char* nameKey;
};

struct ScanCodeRow
{
    std::uint16_t vk;
    std::uint8_t scanCode;
    bool extended;
};

struct MouseActionRow
{
    std::uint16_t code;
    std::uint8_t kind;
    std::uint8_t buttonMask;
    std::uint8_t eventCode;
    const char* nameKey;
};

inline constexpr int kKeyTableRows = 142;
inline constexpr int kScanCodeRows = 113;
inline constexpr int kMouseActionRows = 15;

extern const std::array<KeyTableRow, kKeyTableRows> kKeyTable;
extern const std::array<ScanCodeRow, kScanCodeRows> kScanCodeTable;
extern const std::array<MouseActionRow, kMouseActionRows> kMouseActionTable;

// Row of the KeyTable whose kind and bytes equal the three assignment bytes.
std::optional<int> FindKeyRowByCode(std::uint8_t kind, std::uint8_t byte1, std::uint8_t byte2);
// Row of a captured key, by scan code and extended flag.
std::optional<int> FindKeyRowByScanCode(std::uint8_t scanCode, bool extended);
// Row of a recorded mouse button message (rows 0-5: left, right, middle, down and up).
std::optional<int> FindMouseRowByMessage(std::uint16_t message);
// Row of an extra mouse button (mask 0x08 back, 0x10 forward), down or up.
std::optional<int> FindMouseRowByExtraButton(std::uint8_t mask, bool down);
// Row of a move, by its event code (rows 10-13).
std::optional<int> FindMouseRowByMoveCode(std::uint8_t eventCode);

// The name key of a macro action: the key or modifier for types 10 and 9, the mouse button for
// type 1, the direction for moves; "" for an action without a name (types 2, 3 and unknown ones).
const char* MacroEventNameKey(const MacroEvent& event);

// The name of a macro action in the language in use; "" when it has none.
QString MacroEventName(const MacroEvent& event);

// The name of a key function (three assignment bytes) in the language in use; "" when the
// KeyTable has no such row.
QString KeyFunctionName(std::uint8_t kind, std::uint8_t byte1, std::uint8_t byte2);

} // namespace orvid

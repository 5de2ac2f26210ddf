// MacroEvent: one action of a macro, as stored in a macro's event file and as sent to a device.
//
// Stored form (one element of the event file's "Events"):
//   "Action"  "down" or "up" (for moves the direction)
//   "Button"  0..255: button mask, modifier mask, HID keyboard usage or move distance
//   "Type"    0..127: 1 mouse button, 4 horizontal move, 5 vertical move, 9 modifier, 10 key
//   "Delay"   0..65535 ms pause after the action; saved as a decimal string, read as string or integer
// Device form: four bytes {delay low, delay high, type | 0x80 when "down", button}.
#pragma once

#include <json/value.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace orvid {

// Action kinds ("Type").
inline constexpr std::uint8_t kMacroTypeMouseButton = 1;
inline constexpr std::uint8_t kMacroTypeMoveHorizontal = 4;
inline constexpr std::uint8_t kMacroTypeMoveVertical = 5;
inline constexpr std::uint8_t kMacroTypeModifier = 9;
inline constexpr std::uint8_t kMacroTypeKey = 10;

// Limits of the macro collection of one device type.
inline constexpr int kMaxMacros = 50;
inline constexpr int kMaxMacroEvents = 250;
inline constexpr std::uint32_t kMaxMacroDelay = 65535;

struct MacroEvent
{
    std::string action = "down"; // "down" or "up"
    std::uint8_t button = 0;
    std::uint8_t type = 0;   // 0..127
    std::uint16_t delay = 0; // milliseconds

    bool IsDown() const { return action == "down"; }

    // The four bytes the device plays.
    std::array<std::uint8_t, 4> DeviceForm() const
    {
        return {static_cast<std::uint8_t>(delay & 0xFF), static_cast<std::uint8_t>(delay >> 8),
                static_cast<std::uint8_t>((type & 0x7F) | (IsDown() ? 0x80 : 0x00)), button};
    }

    // The stored form, with "Delay" as a decimal string.
    Json::Value ToJson() const;

    bool operator==(const MacroEvent&) const = default;
};

// Why a macro's stored form was not accepted. Each value has a language key (MacroFileErrorKey).
enum class MacroFileError
{
    None,
    NotJson,         // the file is not a JSON object (or cannot be read)
    WrongMemberType, // "Events" not a list, an event not an object, a member of the wrong JSON type
    BadAction,       // "Action" other than "down" or "up"
    BadButton,       // "Button" outside 0..255
    BadType,         // "Type" outside 0..127
    BadDelay,        // "Delay" not a decimal number in 0..65535
    TooManyEvents,   // more actions than a macro may hold
    TooLarge,        // the file is larger than any macro file can be
};

// The language key of the message that tells the user why a file was refused ("" for None).
const char* MacroFileErrorKey(MacroFileError error);

// Reads one stored action strictly. On failure `event` is unchanged and the error says why.
MacroFileError MacroEventFromJson(const Json::Value& value, MacroEvent* event);

// Reads the "Events" of an event file's document strictly: every action must be valid and there
// may be at most kMaxMacroEvents. A document without "Events" (or with null) is a macro without
// actions. "MacroName" and "Guid", when present, must be strings, and "Version" a number.
MacroFileError MacroEventsFromDocument(const Json::Value& document, std::vector<MacroEvent>* events);

// The same from a file's bytes (at most kMaxMacroFileBytes).
inline constexpr std::size_t kMaxMacroFileBytes = 1 << 20;
MacroFileError MacroEventsFromText(const std::string& text, std::vector<MacroEvent>* events);

} // namespace orvid

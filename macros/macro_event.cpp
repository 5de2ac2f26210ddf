/*
 * Reads macro events from JSON with errors that name what went wrong, and writes one event back.
 * MacroEventsFromText limits the size and parses the text. MacroEventsFromDocument checks the
 * top-level members and the "Events" list, and MacroEventFromJson checks each event member by
 * member. ReadBounded and ReadDelay tell a wrong JSON type apart from a bad value. Each
 * MacroFileError maps to a language key.
 */
#include "macros/macro_event.h"

#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"

namespace orvid {

namespace {

bool IsJsonInteger(const Json::Value& v)
{
    // A real number such as 3.0 is not taken as an integer and counts as a wrong member type.
    return v.type() == Json::intValue || v.type() == Json::uintValue;
}

// An integer member within [0, max]. Wrong JSON types and values outside the range are told apart.
MacroFileError ReadBounded(const Json::Value& v, std::int64_t max, MacroFileError outOfRange,
                           std::int64_t* out)
{
    if (!IsJsonInteger(v))
        return MacroFileError::WrongMemberType;
    // When CheckedInt gives no value, the caller's own error is returned, so a button of 300 reads
    // as BadButton, not as a type error.
    const std::optional<std::int64_t> n = CheckedInt(v, 0, max, "macro event");
    if (!n)
        return outOfRange;
    *out = *n;
    return MacroFileError::None;
}

// "Delay": a decimal string as saved, or an integer as a freshly recorded first action holds.
MacroFileError ReadDelay(const Json::Value& v, std::uint16_t* out)
{
    if (IsJsonInteger(v)) {
        std::int64_t n = 0;
        const MacroFileError e = ReadBounded(v, kMaxMacroDelay, MacroFileError::BadDelay, &n);
        if (e == MacroFileError::None)
            *out = static_cast<std::uint16_t>(n);
        return e;
    }
    if (!v.isString())
        return v.isNull() || v.isArray() || v.isObject() || v.isBool() ? MacroFileError::WrongMemberType
                                                                       : MacroFileError::BadDelay;
    const std::string text = v.asString();
    // At most ten digits keeps `n` far inside 64 bits; an empty string is a bad delay.
    if (text.empty() || text.size() > 10)
        return MacroFileError::BadDelay;
    std::uint64_t n = 0;
    for (const char c : text) {
        // Signs, spaces and decimal points are refused: "-5", " 5" and "5.0" all give BadDelay.
        if (c < '0' || c > '9')
            return MacroFileError::BadDelay;
        n = n * 10 + static_cast<std::uint64_t>(c - '0');
    }
    if (n > kMaxMacroDelay)
        return MacroFileError::BadDelay;
    *out = static_cast<std::uint16_t>(n);
    return MacroFileError::None;
}

bool IsStringOrAbsent(const Json::Value& document, const char* key)
{
    // find gives null for an absent member, which is accepted like an explicit null.
    const Json::Value* v = document.find(key, key + std::char_traits<char>::length(key));
    return v == nullptr || v->isNull() || v->isString();
}

} // namespace

Json::Value MacroEvent::ToJson() const
{
    Json::Value v(Json::objectValue);
    v["Action"] = action;
    v["Button"] = static_cast<Json::UInt>(button);
    // Written as a decimal string, the saved form that ReadDelay accepts.
    v["Delay"] = std::to_string(delay);
    v["Type"] = static_cast<Json::UInt>(type);
    return v;
}

const char* MacroFileErrorKey(MacroFileError error)
{
    switch (error) {
    case MacroFileError::None:
        return "";
    case MacroFileError::NotJson:
        return "message_text_macro_not_json";
    case MacroFileError::WrongMemberType:
        return "message_text_macro_member_type";
    case MacroFileError::BadAction:
        return "message_text_macro_action";
    case MacroFileError::BadButton:
        return "message_text_macro_button";
    case MacroFileError::BadType:
        return "message_text_macro_type";
    case MacroFileError::BadDelay:
        return "message_text_macro_delay";
    case MacroFileError::TooManyEvents:
        return "message_text_macro_events";
    case MacroFileError::TooLarge:
        return "message_text_macro_size";
    }
    // Reached only by a value outside the enumerators.
    return "message_text_macro_not_json";
}

MacroFileError MacroEventFromJson(const Json::Value& value, MacroEvent* event)
{
    // A null or number entry is a type error here; a null event is only allowed in gun files.
    if (!value.isObject())
        return MacroFileError::WrongMemberType;
    MacroEvent e;
    // On a const value a missing "Action" reads as null and fails the string check.
    const Json::Value& action = value["Action"];
    if (!action.isString())
        return MacroFileError::WrongMemberType;
    e.action = action.asString();
    // The match is case-sensitive: "Down" is a BadAction.
    if (e.action != "down" && e.action != "up")
        return MacroFileError::BadAction;
    std::int64_t n = 0;
    // Members are checked in the order action, button (0-255), type (0-127), delay, and the first
    // failure is the error reported.
    if (const MacroFileError err = ReadBounded(value["Button"], 255, MacroFileError::BadButton, &n);
        err != MacroFileError::None)
        return err;
    e.button = static_cast<std::uint8_t>(n);
    if (const MacroFileError err = ReadBounded(value["Type"], 127, MacroFileError::BadType, &n);
        err != MacroFileError::None)
        return err;
    e.type = static_cast<std::uint8_t>(n);
    if (const MacroFileError err = ReadDelay(value["Delay"], &e.delay); err != MacroFileError::None)
        return err;
    *event = std::move(e);
    return MacroFileError::None;
}

MacroFileError MacroEventsFromDocument(const Json::Value& document, std::vector<MacroEvent>* events)
{
    if (!document.isObject())
        return MacroFileError::NotJson;
    // "MacroName" and "Guid" are only type-checked; their contents are not read.
    if (!IsStringOrAbsent(document, "MacroName") || !IsStringOrAbsent(document, "Guid"))
        return MacroFileError::WrongMemberType;
    const Json::Value& version = document["Version"];
    // "Version" may be absent or any number.
    if (!version.isNull() && !version.isNumeric())
        return MacroFileError::WrongMemberType;
    std::vector<MacroEvent> result;
    const Json::Value& list = document["Events"];
    // A missing "Events" list reads as a macro with no events, unlike a gun file, which needs the
    // list.
    if (!list.isNull()) {
        if (!list.isArray())
            return MacroFileError::WrongMemberType;
        // The count is checked before any entry is parsed.
        if (list.size() > static_cast<Json::ArrayIndex>(kMaxMacroEvents))
            return MacroFileError::TooManyEvents;
        result.reserve(list.size());
        for (const Json::Value& element : list) {
            MacroEvent e;
            if (const MacroFileError err = MacroEventFromJson(element, &e); err != MacroFileError::None)
                return err;
            result.push_back(std::move(e));
        }
    }
    *events = std::move(result);
    return MacroFileError::None;
}

MacroFileError MacroEventsFromText(const std::string& text, std::vector<MacroEvent>* events)
{
    if (text.size() > kMaxMacroFileBytes)
        return MacroFileError::TooLarge;
    Json::Value document;
    // Text that does not parse is NotJson; a parsed non-object is refused as NotJson by
    // MacroEventsFromDocument.
    if (!JsonFileHelper::ParseJsonText(text, &document))
        return MacroFileError::NotJson;
    return MacroEventsFromDocument(document, events);
}

} // namespace orvid

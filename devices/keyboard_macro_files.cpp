/*
 * Reads a data folder's macro list and macro files as JSON and turns each macro's events into the
 * keyboard's 4-byte form. ReadMacroList loads the list. MacroCountOf and ReadMacroEvents look into
 * its "MacroInfo" array. ReadMacroEvents then loads the ".mac" file named by the entry's "Guid"
 * and hands it to EncodeMacroEvents, which encodes each event's delay, type, action and button in
 * file order.
 */
#include "devices/keyboard_macro_files.h"

#include "profiles/basic_profiledata.h"
#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace orvid {

namespace {

// "Delay" is a decimal string (an integer in files not yet saved again); anything that is not a
// number reads as 0, and a number beyond the 16 bits the keyboard keeps as 65535.
uint16_t DelayOf(const Json::Value& value)
{
    // JsonToText covers both the string form and the older integer form of "Delay".
    const std::string text = JsonToText(value);
    unsigned long delay = 0;
    // from_chars skips no whitespace and takes no sign, and it stops at the first non-digit. So
    // "12ms" reads 12, while " 12", "+5" and "-5" fail and read as 0.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), delay);
    if (error == std::errc::result_out_of_range) {
        return 0xFFFF;
    }
    if (error != std::errc() || end == text.data()) {
        return 0;
    }
    // Clamps rather than truncates. For example, 70000 becomes 65535, not 70000 & 0xFFFF.
    return static_cast<uint16_t>(std::min<unsigned long>(delay, 0xFFFF));
}

} // namespace

Json::Value ReadMacroList(const QString& dataFolder)
{
    JsonFileHelper json;
    return json.ReadJsonFile(dataFolder + QStringLiteral("macro.config"));
}

int MacroCountOf(const Json::Value& macroList)
{
    if (!macroList.isObject() || !macroList.isMember("MacroInfo") || !macroList["MacroInfo"].isArray()) {
        return 0;
    }
    return static_cast<int>(macroList["MacroInfo"].size());
}

std::optional<MacroEventList> ReadMacroEvents(const QString& dataFolder, const Json::Value& macroList,
                                              int number)
{
    // The range check comes before indexing, so a bad number never reads past the end of
    // "MacroInfo".
    if (number < 0 || number >= MacroCountOf(macroList)) {
        return std::nullopt;
    }
    Json::Value entry = macroList["MacroInfo"][static_cast<Json::ArrayIndex>(number)];
    const QString stem = JsonFileHelper::Utf8ToWide(JsonToText(ReadMember(entry, "Guid")));
    // The stem is checked before it is joined to the folder path. A "Guid" that is not a plain
    // file stem gives nullopt and no file is read.
    if (!IsPlainFileStem(stem)) {
        return std::nullopt;
    }
    JsonFileHelper json;
    return EncodeMacroEvents(json.ReadJsonFile(dataFolder + stem + QStringLiteral(".mac")));
}

MacroEventList EncodeMacroEvents(const Json::Value& file)
{
    MacroEventList events;
    if (!file.isObject() || !file.isMember("Events") || !file["Events"].isArray()) {
        return events;
    }
    for (Json::Value event : file["Events"]) {
        if (!event.isObject()) {
            // A non-object event becomes an empty object, so every member reads as 0 or "". The
            // event still produces an entry, which keeps later events in their file positions.
            event = Json::Value(Json::objectValue);
        }
        // Only the exact text "down" marks a press; any other action, including a missing one,
        // encodes as a release.
        const bool down = JsonToText(ReadMember(event, "Action")) == "down";
        events.push_back(EncodeMacroEvent(DelayOf(ReadMember(event, "Delay")),
                                          JsonToByte(ReadMember(event, "Type")), down,
                                          JsonToByte(ReadMember(event, "Button"))));
    }
    return events;
}

} // namespace orvid

/*
 * Converts the palette's JSON document to and from optional values. ReadColorOptions turns missing
 * or mistyped members into empty entries. The Store functions write colours back into the document
 * and leave elements they have no value for untouched. ReadUserColorOptions loads the user's file
 * and puts the default copy in place of a file it cannot use. UpdateUserColorOptions reads that
 * file, lets a caller edit it and writes it back. Colours travel as 8-digit hexadecimal text
 * through ParseArgbText and ArgbText.
 */
#include "app/windows/color_options.h"

#include "platform/trace.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"
#include "profiles/profile_document.h"

#include <QFile>

#include <cstdio>

namespace orvid {
namespace {
const char* const kRoot = "coloroptioninfo";
const char* const kOptions = "palletDialogcoloroption";
const char* const kOptionSelected = "palletDialogcoloroption_selectitem";
const char* const kCollected = "palletDialogcollectcoloroption";
const char* const kCollectedSelected = "palletDialogcollectcoloroption_selectitem";

std::optional<int> IntMember(const Json::Value& object, const char* name)
{
    // A selection index is read through CheckedInt, limited to 0..999, and is then narrowed to
    // int.
    const std::optional<std::int64_t> n = CheckedInt(MemberOf(object, name), 0, 999, name);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

std::optional<QRgb> ColourMember(const Json::Value& element)
{
    // An element that is not an object, or whose "color" is not a string, gives no colour. A
    // string that is not hexadecimal still gives a colour, 0.
    if (!element.isObject() || !element["color"].isString())
        return std::nullopt;
    return ParseArgbText(element["color"].asString());
}

bool Usable(const Json::Value& document)
{
    // The document counts only when it is an object that holds a "coloroptioninfo" object.
    return document.isObject() && document[kRoot].isObject();
}

QString UserPath()
{
    return UserDataFolder() + QString::fromLatin1(kColorOptionFileName);
}
} // namespace

QRgb ParseArgbText(const std::string& text)
{
    // Base 16 as far as the digits go, at most 8 of them; anything else reads as 0.
    QRgb value = 0;
    int digits = 0;
    for (char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        // Reading stops at the first non-hex character and keeps the digits read so far: "12g"
        // gives 0x12, while "g12" gives 0. A ninth hex digit makes the whole text 0, so
        // "FF0099FF0" gives 0.
        if (d < 0 || digits == 8)
            return digits == 0 || d >= 0 ? 0 : value;
        value = value << 4 | static_cast<QRgb>(d);
        ++digits;
    }
    // An empty text gives 0.
    return value;
}

std::string ArgbText(QRgb argb)
{
    char text[9];
    // Nine bytes hold eight digits and the terminator. %08X pads with zeros, so 0x12 gives
    // "00000012".
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(argb));
    return text;
}

ColorOptions ReadColorOptions(const Json::Value& document)
{
    ColorOptions out;
    // The list always has kColorOptionCount entries, even for an unusable document, so callers can
    // index every option.
    out.options.resize(kColorOptionCount);
    if (!Usable(document))
        return out;
    const Json::Value& root = document[kRoot];
    if (const Json::Value& list = root[kOptions]; list.isArray()) {
        // Extra entries are ignored, and a shorter list leaves the remaining options empty.
        for (Json::ArrayIndex i = 0; i < list.size() && i < Json::ArrayIndex(kColorOptionCount); ++i)
            out.options[i] = ColourMember(list[i]);
    }
    out.selectedOption = IntMember(root, kOptionSelected);
    if (const Json::Value& list = root[kCollected]; list.isArray()) {
        // At most 100 slots are read. Every element gives one slot, empty when it has no colour,
        // so slot numbers match list positions.
        for (Json::ArrayIndex i = 0; i < list.size() && i < 100; ++i) {
            std::optional<CollectedColour> slot;
            if (const std::optional<QRgb> colour = ColourMember(list[i])) {
                const Json::Value& data = list[i]["UserData"];
                // Only the string "1" sets holds; a number 1 gives false.
                slot = CollectedColour{*colour, data.isString() && data.asString() == "1"};
            }
            out.collected.push_back(slot);
        }
    }
    out.selectedCollected = IntMember(root, kCollectedSelected);
    return out;
}

void StoreOptionColours(Json::Value& document, const std::vector<std::optional<QRgb>>& colours, int selected)
{
    // A document without the root object is replaced whole, so any other members it had are lost.
    if (!Usable(document))
        document = Json::Value(Json::objectValue), document[kRoot] = Json::Value(Json::objectValue);
    Json::Value& root = document[kRoot];
    if (!root[kOptions].isArray())
        root[kOptions] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < colours.size(); ++i) {
        if (!colours[i])
            continue;
        // Indexing past the array's end grows it, and the elements skipped in between stay null.
        Json::Value& element = root[kOptions][Json::ArrayIndex(i)];
        if (!element.isObject())
            element = Json::Value(Json::objectValue);
        element["color"] = ArgbText(*colours[i]);
    }
    // The selection is written even when no colour was given.
    root[kOptionSelected] = selected;
}

void StoreCollectedColours(Json::Value& document, const std::vector<std::optional<CollectedColour>>& entries,
                           int selected)
{
    if (!Usable(document))
        document = Json::Value(Json::objectValue), document[kRoot] = Json::Value(Json::objectValue);
    Json::Value& root = document[kRoot];
    if (!root[kCollected].isArray())
        root[kCollected] = Json::Value(Json::arrayValue);
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!entries[i])
            continue;
        Json::Value& element = root[kCollected][Json::ArrayIndex(i)];
        if (!element.isObject())
            element = Json::Value(Json::objectValue);
        element["color"] = ArgbText(entries[i]->colour);
        // Written as the strings that ReadColorOptions tests for.
        element["UserData"] = entries[i]->holds ? "1" : "0";
    }
    root[kCollectedSelected] = selected;
}

Json::Value ReadUserColorOptions()
{
    const QString name = QString::fromLatin1(kColorOptionFileName);
    Json::Value document = ReadOrSeedUserFile(name); // keeps a user file that is not JSON as ".bak"
    if (Usable(document))
        return document;
    // JSON, but not the palette's document: kept as well, then the default copy takes its place.
    const QString path = UserPath();
    // The unusable JSON is copied aside before the default overwrites it.
    if (QFile::exists(path))
        KeepBackupCopy(path);
    document = JsonFileHelper().ReadJsonFile(DefaultDataFolder() + name);
    // When the default copy is unusable too, the result is null and the user file stays as it was.
    if (!Usable(document))
        return Json::Value();
    // A failed write is only traced; the default document is still returned for this session.
    if (!JsonFileHelper().WriteJsonFile(path, document))
        platform::tracef("cannot write %s\n", path.toUtf8().constData());
    return document;
}

bool UpdateUserColorOptions(const std::function<void(Json::Value&)>& change)
{
    const QString path = UserPath();
    // A missing or unreadable file still reaches `change`, and the Store functions rebuild a
    // usable root from whatever they are given.
    Json::Value document = JsonFileHelper().ReadJsonFile(path);
    change(document);
    return JsonFileHelper().WriteJsonFile(path, document);
}

} // namespace orvid

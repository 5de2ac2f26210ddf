/*
 * Checks profile documents from outside against a tree of constexpr Rule values describing the
 * members the readers use, and turns a document into stored text within a byte limit. ObjectOf and
 * ListOf combine leaf rules up to kDocument, and Check walks a value and that tree together.
 * StoredProfileText writes the document styled once. Only when it nests too deep or is too large
 * does it gather unread members with CollectUnread, drop the too-deep ones, then drop the largest
 * by a lower-bound size until the text fits.
 */
#include "profiles/profile_schema.h"

#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

namespace orvid {

namespace {

// Check uses lo and hi only for Number, members for Object, and element with maxElements for List;
// the other Rule fields stay at their defaults.
enum class Shape
{
    Number, // a whole number within lo..hi
    Flag,   // true/false or a whole number 0..255, read as a boolean
    Text,   // a string
    Object, // an object; `members` checked, others kept
    List,   // an array of at most `maxElements`, each element checked by `element`
};

// Declared ahead because Member points to a Rule and an object Rule points to its Members.
struct Rule;

struct Member
{
    const char* name;
    const Rule* rule;
};

// One struct serves every shape so that rules can nest in constexpr tables; its pointers refer to
// namespace-scope constants that live as long as the program.
struct Rule
{
    Shape shape;
    std::int64_t lo = 0;
    std::int64_t hi = 0;
    const Member* members = nullptr;
    std::size_t memberCount = 0;
    const Rule* element = nullptr;
    std::size_t maxElements = 0;
};

// N is deduced from the table, so memberCount always matches the number of entries.
template <std::size_t N>
constexpr Rule ObjectOf(const Member (&members)[N])
{
    return Rule{Shape::Object, 0, 0, members, N, nullptr, 0};
}

// Keeps the address of `element`, which must outlive the rule; every use here passes a
// namespace-scope constant.
constexpr Rule ListOf(const Rule& element, std::size_t maxElements)
{
    return Rule{Shape::List, 0, 0, nullptr, 0, &element, maxElements};
}

constexpr Rule kByte{Shape::Number, 0, 255};
constexpr Rule kWord{Shape::Number, 0, 65535};
constexpr Rule kInt32{Shape::Number, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
// 24 bits: the largest value KeyAssignmentBytes::Packed can give.
constexpr Rule kAssignment{Shape::Number, 0, 0xFFFFFF};
constexpr Rule kGroup{Shape::Number, 0, 15};
constexpr Rule kFlag{Shape::Flag};
constexpr Rule kText{Shape::Text};

// "LightInfo"
constexpr Member kLightInfoMembers[] = {
    {"SelectItem", &kByte}, {"Light", &kByte},     {"Speed", &kByte},       {"Fx", &kByte},
    {"MultiColor", &kFlag}, {"Red", &kByte},       {"Green", &kByte},       {"Blue", &kByte},
    {"ZZCCLedMode", &kByte}, {"CustomGroup", &kByte}, {"OldLedmode", &kByte},
};
constexpr Rule kLightInfo = ObjectOf(kLightInfoMembers);

// "AudioLightInfo"
constexpr Member kAudioLightMembers[] = {
    {"AudioMode", &kByte}, {"BkColorR", &kByte},    {"BkColorG", &kByte},       {"BkColorB", &kByte},
    {"FgColorR", &kByte},  {"FgColorG", &kByte},    {"FgColorB", &kByte},       {"7ColorFlags", &kFlag},
    {"ColorTypeFlags", &kFlag},
};
constexpr Rule kAudioLightInfo = ObjectOf(kAudioLightMembers);

// "KeyList"
constexpr Member kKeyMembers[] = {{"Assignment", &kAssignment}, {"DefaultAssignment", &kAssignment}};
constexpr Rule kKey = ObjectOf(kKeyMembers);
constexpr Rule kKeyList = ListOf(kKey, 256);

// "SystemStages": the keyboard's and the mouse's options
constexpr Member kStagesMembers[] = {
    {"Repeat", &kWord},          {"RepeatDelay", &kWord}, {"Key6Flag", &kWord},   {"PollingRate", &kWord},
    {"WFlag", &kWord},           {"WinFlag", &kWord},     {"DoubleClickTime", &kWord}, {"MouseSpeed", &kWord},
    {"PointerPrecision", &kWord}, {"ScorllPage", &kWord}, {"WheelScorlllinse", &kWord},
};
constexpr Rule kSystemStages = ObjectOf(kStagesMembers);

// "CustomLightMode"
constexpr Member kColourMembers[] = {{"Red", &kByte}, {"Green", &kByte}, {"Blue", &kByte}, {"Alpha", &kByte}};
constexpr Rule kColour = ObjectOf(kColourMembers);
constexpr Rule kGroupColours = ListOf(kColour, 512);
// Group, then light: together with "Device", the section, "CustomLightMode" and "LightColorInfo",
// this is the deepest path the readers take.
constexpr Rule kColourGroups = ListOf(kGroupColours, 16);
constexpr Member kCustomLightMembers[] = {{"CustomLightModeGroupIndex", &kGroup}, {"LightColorInfo", &kColourGroups}};
constexpr Rule kCustomLightMode = ObjectOf(kCustomLightMembers);

// "LightList"
constexpr Member kLightListMembers[] = {
    {"LEDREGMode", &kByte},    {"LEDBrightness", &kByte}, {"LEDSpeed", &kByte}, {"LEDDirection", &kFlag},
    {"LEDMultiColor", &kFlag}, {"red", &kByte},           {"green", &kByte},    {"blue", &kByte},
};
constexpr Rule kLightListEntry = ObjectOf(kLightListMembers);
constexpr Rule kLightList = ListOf(kLightListEntry, 1024);

// "DPIStages", "ReportStages", "CorrectInfo" of a mouse
constexpr Member kDpiStageMembers[] = {
    {"StageActive", &kByte}, {"StageXY", &kByte},     {"StageDPIX", &kWord},   {"StageDPIY", &kWord},
    {"StageColorR", &kByte}, {"StageColorG", &kByte}, {"StageColorB", &kByte},
};
constexpr Rule kDpiStage = ObjectOf(kDpiStageMembers);
constexpr Rule kDpiStageList = ListOf(kDpiStage, 64);
// The DPI object's own "StageActive" takes any 32-bit value, while each stage's "StageActive"
// takes a byte.
constexpr Member kDpiMembers[] = {{"StageActive", &kInt32}, {"StageDPIs", &kDpiStageList}};
constexpr Rule kDpiStages = ObjectOf(kDpiMembers);
constexpr Member kReportMembers[] = {{"StageActive", &kWord}};
constexpr Rule kReportStages = ObjectOf(kReportMembers);
constexpr Member kCorrectMembers[] = {
    {"CorrectPixThresh", &kByte}, {"CorrectMinSq", &kByte}, {"CorrectSelect", &kByte}, {"CorrectName", &kText}};
constexpr Rule kCorrect = ObjectOf(kCorrectMembers);
constexpr Rule kCorrectInfo = ListOf(kCorrect, 64);

// "SystemSetStages", the equaliser tables and names of a headset
constexpr Member kHeadsetMembers[] = {
    {"MagicEnable", &kInt32}, {"MagicType", &kInt32},  {"EqType", &kInt32},           {"CustomEqSeletIndex", &kInt32},
    {"MicInSelect", &kInt32}, {"MicInValue", &kInt32}, {"MicMoniterSelect", &kInt32}, {"MicMoniterValue", &kInt32},
};
constexpr Rule kSystemSetStages = ObjectOf(kHeadsetMembers);
constexpr Member kBandMembers[] = {{"value", &kInt32}};
constexpr Rule kBand = ObjectOf(kBandMembers);
constexpr Rule kBands = ListOf(kBand, 64);
constexpr Rule kEqTable = ListOf(kBands, 256);
constexpr Member kEqNameMembers[] = {{"Name", &kText}};
constexpr Rule kEqName = ObjectOf(kEqNameMembers);
constexpr Rule kEqNames = ListOf(kEqName, 256);

constexpr Member kSectionMembers[] = {
    {"LightInfo", &kLightInfo},       {"AudioLightInfo", &kAudioLightInfo},
    {"KeyList", &kKeyList},           {"SystemStages", &kSystemStages},
    {"CustomLightMode", &kCustomLightMode}, {"LightList", &kLightList},
    {"DPIStages", &kDpiStages},       {"ReportStages", &kReportStages},
    {"CorrectInfo", &kCorrectInfo},   {"SystemSetStages", &kSystemSetStages},
    {"EQHzValueInfo", &kEqTable},     {"CustomEQHzValueInfo", &kEqTable},
    {"CustomEQNameInfo", &kEqNames},
};
constexpr Rule kSection = ObjectOf(kSectionMembers);
// "Device" holds up to 16 sections, each checked against the whole section table.
constexpr Rule kSections = ListOf(kSection, 16);
constexpr Member kDocumentMembers[] = {{"profilename", &kText}, {"profileUUID", &kText}, {"Device", &kSections}};
constexpr Rule kDocument = ObjectOf(kDocumentMembers);

const char* ShapeName(Shape shape)
{
    switch (shape) {
    case Shape::Number:
        return "a whole number";
    case Shape::Flag:
        return "true, false or a small number";
    case Shape::Text:
        return "text";
    case Shape::Object:
        return "an object";
    case Shape::List:
        return "a list";
    }
    return "?";
}

// A numeric value passes when CheckedInt returns a value for it within these bounds.
bool WholeIn(const Json::Value& value, std::int64_t lo, std::int64_t hi)
{
    if (!value.isNumeric()) {
        return false; // not a number: CheckedInt would trace it as a stored value
    }
    return CheckedInt(value, lo, hi, "profile to import").has_value();
}

// Walks `value` and `rule` together depth first and returns the first problem, or "" when there is
// none. Null passes at any level, and members the rule does not name are never visited. Recursion
// follows the rule tree, so its depth is bounded by that tree and not by the input. Example: a
// "Red" of 300 in the first section yields "profile.Device[0].LightInfo.Red is not a whole number
// from 0 to 255".
std::string Check(const Json::Value& value, const Rule& rule, const std::string& path)
{
    if (value.isNull()) {
        return std::string();
    }
    switch (rule.shape) {
    case Shape::Number:
        if (!WholeIn(value, rule.lo, rule.hi)) {
            return path + " is not a whole number from " + std::to_string(rule.lo) + " to " +
                   std::to_string(rule.hi);
        }
        return std::string();
    case Shape::Flag:
        if (!value.isBool() && !WholeIn(value, 0, 255)) {
            return path + " is not " + ShapeName(rule.shape);
        }
        return std::string();
    case Shape::Text:
        return value.isString() ? std::string() : path + " is not " + ShapeName(rule.shape);
    case Shape::Object:
        if (!value.isObject()) {
            return path + " is not " + ShapeName(rule.shape);
        }
        for (std::size_t i = 0; i < rule.memberCount; ++i) {
            const Member& member = rule.members[i];
            if (std::string problem = Check(MemberOf(value, member.name), *member.rule, path + "." + member.name);
                !problem.empty()) {
                return problem;
            }
        }
        return std::string();
    case Shape::List:
        if (!value.isArray()) {
            return path + " is not " + ShapeName(rule.shape);
        }
        // The size is checked first, so an array over the limit is refused without checking its
        // elements.
        if (value.size() > rule.maxElements) {
            return path + " has more than " + std::to_string(rule.maxElements) + " elements";
        }
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            if (std::string problem = Check(value[i], *rule.element, path + "[" + std::to_string(i) + "]");
                !problem.empty()) {
                return problem;
            }
        }
        return std::string();
    }
    return std::string();
}

// The nesting of a value: 0 for a scalar, one more for each container level.
int Nesting(const Json::Value& value, int limit)
{
    // The result is exact up to `limit`, and `limit` + 1 for anything deeper, which is all the
    // callers' "> kMaxProfileNesting" tests need. With limit 12, an array nested 100 levels gives
    // 13.
    if (limit < 0 || (!value.isObject() && !value.isArray())) {
        return 0;
    }
    int deepest = 0;
    for (const Json::Value& child : value) {
        deepest = std::max(deepest, Nesting(child, limit - 1));
        // A child this deep already makes the result limit + 1, the largest value returned, so the
        // remaining children need no visit.
        if (deepest >= limit) {
            break;
        }
    }
    return deepest + 1;
}

// At least the bytes the styled writer makes of `value` at `depth`. It puts every member of an
// object, and every element of an array with 25 elements or more or with a non-empty container
// among them, on a line of its own, indented three spaces a level; shorter arrays of plain values
// may share a line (", " between them). Counting stops once `stopAt` is passed.
std::size_t StyledSizeAtLeast(const Json::Value& value, std::size_t depth, std::size_t stopAt)
{
    // A scalar counts as 1 byte, the least any written value takes.
    if (!value.isObject() && !value.isArray()) {
        return 1;
    }
    const bool object = value.isObject();
    bool ownLines = object || value.size() >= 25;
    for (auto it = value.begin(); !ownLines && it != value.end(); ++it) {
        ownLines = (it->isObject() || it->isArray()) && !it->empty();
    }
    // 2 bytes for the opening and closing bracket. Example: [1,2,3] at depth 0 stays on one line,
    // so the count is 2 + 3 × (2 for ", " + 1) = 11.
    std::size_t size = 2;
    // Each child gets only what is left of `stopAt`, so a huge nested array is not walked in full;
    // the result may exceed `stopAt`, and callers only compare it against their limit.
    for (auto it = value.begin(); it != value.end() && size <= stopAt; ++it) {
        size += ownLines ? 3 * (depth + 1) + 2 : 2; // indentation and line break, or ", "
        if (object) {
            size += it.name().size() + 4; // quotes and " : "
        }
        size += StyledSizeAtLeast(*it, depth + 1, stopAt - std::min(size, stopAt));
    }
    return size;
}

// A member (or list element) the program does not read, with where it sits.
struct Unread
{
    Json::Value* parent; // an object, or an array whose element `index` it is
    std::string name;
    // Used only when `parent` is an array; `name` is used only when it is an object.
    Json::ArrayIndex index = 0;
    int depth = 0;       // 1 for a member of the document itself
    std::size_t size = 0; // at least the bytes it takes written out
};

bool IsContainer(const Json::Value& value)
{
    return value.isObject() || value.isArray();
}

// Whether the readers take `value` for what `rule` describes (or as absent), as opposed to a
// container they pass over.
bool ReadAs(const Json::Value& value, const Rule& rule)
{
    // Only containers can fail: an object rule passes over arrays, a list rule over objects, and a
    // scalar rule over both.
    switch (rule.shape) {
    case Shape::Object:
        return !value.isArray();
    case Shape::List:
        return !value.isObject();
    default:
        return !IsContainer(value);
    }
}

// Records, without walking into them, the members the rule does not name and the named members
// holding a container of the wrong shape; values the readers take are walked with their rule. No
// recorded value lies inside another, and every parent is a value the readers take, so leaving one
// out never removes another's parent.
void CollectUnread(Json::Value& value, const Rule& rule, int depth, std::vector<Unread>* unread)
{
    if (rule.shape == Shape::Object && value.isObject()) {
        for (const std::string& name : value.getMemberNames()) {
            Json::Value& child = value[name];
            const Member* member = std::find_if(rule.members, rule.members + rule.memberCount,
                                                [&](const Member& m) { return name == m.name; });
            if (member != rule.members + rule.memberCount && ReadAs(child, *member->rule)) {
                CollectUnread(child, *member->rule, depth + 1, unread);
            } else if (member == rule.members + rule.memberCount || IsContainer(child)) {
                unread->push_back(Unread{&value, name, 0, depth + 1, 0});
            }
        }
    } else if (rule.shape == Shape::List && value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) {
            Json::Value& element = value[i];
            if (ReadAs(element, *rule.element)) {
                CollectUnread(element, *rule.element, depth + 1, unread);
            } else {
                unread->push_back(Unread{&value, std::string(), i, depth + 1, 0});
            }
        }
    }
}

Json::Value& ValueOf(const Unread& unread)
{
    return unread.parent->isObject() ? (*unread.parent)[unread.name] : (*unread.parent)[unread.index];
}

// A member goes; a list element becomes null, so that the elements after it keep their places.
void LeaveOut(const Unread& unread)
{
    if (unread.parent->isObject()) {
        unread.parent->removeMember(unread.name);
    } else {
        (*unread.parent)[unread.index] = Json::Value();
    }
}

} // namespace

std::string StoredProfileText(Json::Value* document, std::size_t limit, bool* leftOut)
{
    *leftOut = false;
    std::string text;
    // The usual profile: nothing to look for.
    if (Nesting(*document, kMaxProfileNesting) <= kMaxProfileNesting) {
        text = JsonFileHelper::StyledText(*document);
        if (text.size() <= limit) {
            return text;
        }
    }
    std::vector<Unread> unread;
    CollectUnread(*document, kDocument, 0, &unread);
    std::vector<Unread> rest;
    for (Unread& u : unread) {
        // Example: an unread member at depth 3 that nests 10 levels reaches 13, which is over 12,
        // so it goes whatever its size.
        if (u.depth + Nesting(ValueOf(u), kMaxProfileNesting) > kMaxProfileNesting) {
            LeaveOut(u);
            *leftOut = true;
        } else {
            rest.push_back(std::move(u));
        }
    }
    if (*leftOut || text.empty()) {
        text = JsonFileHelper::StyledText(*document);
    }
    if (text.size() <= limit) {
        return text;
    }
    // Largest first, by the bytes each takes at least: leave out what must go by that count, then
    // look at the text again.
    for (Unread& u : rest) {
        const std::size_t depth = static_cast<std::size_t>(u.depth);
        u.size = StyledSizeAtLeast(ValueOf(u), depth, std::numeric_limits<std::size_t>::max()) + u.name.size() +
                 3 * depth + 6;
    }
    std::sort(rest.begin(), rest.end(), [](const Unread& a, const Unread& b) { return a.size > b.size; });
    std::size_t next = 0;
    // Each round drops entries in size order until their counted sizes cover the excess, then
    // writes the text again, because the counts are only lower bounds. Example: with the text
    // 1,000,000 bytes over and the largest sizes 700,000 and 500,000, the excess goes to 300,000
    // and then to 0, and both entries go.
    while (text.size() > limit && next < rest.size()) {
        std::size_t over = text.size() - limit;
        do {
            over -= std::min(over, rest[next].size);
            LeaveOut(rest[next++]);
        } while (over > 0 && next < rest.size());
        *leftOut = true;
        text = JsonFileHelper::StyledText(*document);
    }
    // "" when every unread entry is gone and the text is still larger than `limit`.
    return text.size() <= limit ? text : std::string();
}

bool MayOutgrowAnImport(const Json::Value& document, std::size_t textSize)
{
    // With kMaxProfileBytes at 8,388,608, a text over 209,715 bytes (8,388,608 / 40), or a
    // document nested deeper than kMaxProfileNesting, needs StoredProfileText's check.
    constexpr std::size_t kMostGrowth = 40;
    return textSize > kMaxProfileBytes / kMostGrowth || Nesting(document, kMaxProfileNesting) > kMaxProfileNesting;
}

bool FitsWhenStored(const Json::Value& document, std::size_t limit)
{
    // The estimate stops counting past `limit`, so a document sure to be too large is refused
    // before any text is built; only a possible fit is written out and measured exactly.
    if (StyledSizeAtLeast(document, 0, limit) > limit) {
        return false;
    }
    return JsonFileHelper::StyledText(document).size() <= limit;
}

std::string ProfileSchemaProblem(const Json::Value& document)
{
    if (!document.isObject()) {
        return "the document is not an object";
    }
    // Depth is refused before Check runs, so unknown members, which Check never visits, cannot
    // nest without end.
    if (Nesting(document, kMaxProfileNesting) > kMaxProfileNesting) {
        return "members nest deeper than " + std::to_string(kMaxProfileNesting) + " levels";
    }
    return Check(document, kDocument, "profile");
}

} // namespace orvid

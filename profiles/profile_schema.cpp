#include "profiles/profile_schema.h"

#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace orvid {

namespace {

enum class Shape
{
    Number, // a whole number within lo..hi
    Flag,   // true/false or a whole number 0..255, read as a boolean
    Text,   // a string
    Object, // an object; `members` checked, others kept
    List,   // an array of at most `maxElements`, each element checked by `element`
};

struct Rule;

struct Member
{
    const char* name;
    const Rule* rule;
};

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

template <std::size_t N>
constexpr Rule ObjectOf(const Member (&members)[N])
{
    return Rule{Shape::Object, 0, 0, members, N, nullptr, 0};
}

constexpr Rule ListOf(const Rule& element, std::size_t maxElements)
{
    return Rule{Shape::List, 0, 0, nullptr, 0, &element, maxElements};
}

constexpr Rule kByte{Shape::Number, 0, 255};
constexpr Rule kWord{Shape::Number, 0, 65535};
constexpr Rule kInt32{Shape::Number, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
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
constexpr Rule kSections = ListOf(kSection, 16);
constexpr Member kDocumentMembers[] = {{"Device", &kSections}};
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

bool WholeIn(const Json::Value& value, std::int64_t lo, std::int64_t hi)
{
    if (!value.isNumeric()) {
        return false; // not a number: CheckedInt would trace it as a stored value
    }
    return CheckedInt(value, lo, hi, "profile to import").has_value();
}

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
    if (limit < 0 || (!value.isObject() && !value.isArray())) {
        return 0;
    }
    int deepest = 0;
    for (const Json::Value& child : value) {
        deepest = std::max(deepest, Nesting(child, limit - 1));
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
    if (!value.isObject() && !value.isArray()) {
        return 1;
    }
    const bool object = value.isObject();
    bool ownLines = object || value.size() >= 25;
    for (auto it = value.begin(); !ownLines && it != value.end(); ++it) {
        ownLines = (it->isObject() || it->isArray()) && !it->empty();
    }
    std::size_t size = 2;
    for (auto it = value.begin(); it != value.end() && size <= stopAt; ++it) {
        size += ownLines ? 3 * (depth + 1) + 2 : 2; // indentation and line break, or ", "
        if (object) {
            size += it.name().size() + 4; // quotes and " : "
        }
        size += StyledSizeAtLeast(*it, depth + 1, stopAt - std::min(size, stopAt));
    }
    return size;
}

} // namespace

bool FitsWhenStored(const Json::Value& document, std::size_t limit)
{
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
    if (Nesting(document, kMaxProfileNesting) > kMaxProfileNesting) {
        return "members nest deeper than " + std::to_string(kMaxProfileNesting) + " levels";
    }
    return Check(document, kDocument, "profile");
}

} // namespace orvid

/*
 * Reads and writes the keyboard part of a profile section: six option words under "SystemStages",
 * per-group light colours under "CustomLightMode"/"LightColorInfo" (an array of groups, each an
 * array of colour objects) and the selected group index. Each getter reads the section through
 * Section() and copies its result into the matching member, so the cached copy is whatever the
 * last Get or Set saw. Every group number passes through ValidGroup before it is used as an array
 * position.
 */
#include "profiles/keyboard_profiledata.h"

#include "profiles/json_values.h"

#include <algorithm>

namespace orvid {

namespace {

// Groups run 0..15; 16 or -1 fails.
bool ValidGroup(int group)
{
    return group >= 0 && group < CKeyboardProfiledata::kCustomLightGroups;
}

// Written in place of any light entry that is not an object, so later reads find all four
// channels.
Json::Value ZeroColor()
{
    Json::Value color(Json::objectValue);
    color["Red"] = 0;
    color["Green"] = 0;
    color["Blue"] = 0;
    color["Alpha"] = 0;
    return color;
}

} // namespace

// When "SystemStages" is missing or not an object, the default-constructed settings are returned
// and still replace the cached copy.
KeyboardSettings CKeyboardProfiledata::GetKeyboardSettings()
{
    KeyboardSettings settings;
    Json::Value* stages = TouchMember(Section(), "SystemStages");
    if (stages && stages->isObject()) {
        settings.repeat = JsonToWord(ReadMember(*stages, "Repeat"));
        settings.repeatDelay = JsonToWord(ReadMember(*stages, "RepeatDelay"));
        settings.key6Flag = JsonToWord(ReadMember(*stages, "Key6Flag"));
        settings.pollingRate = JsonToWord(ReadMember(*stages, "PollingRate"));
        settings.wFlag = JsonToWord(ReadMember(*stages, "WFlag"));
        settings.winFlag = JsonToWord(ReadMember(*stages, "WinFlag"));
    }
    m_keyboardSettings = settings;
    return settings;
}

void CKeyboardProfiledata::SetKeyboardSettings(const KeyboardSettings& settings)
{
    m_keyboardSettings = settings;
    Json::Value& stages = ObjectMember(Section(), "SystemStages");
    stages["Repeat"] = settings.repeat;
    stages["RepeatDelay"] = settings.repeatDelay;
    stages["Key6Flag"] = settings.key6Flag;
    stages["PollingRate"] = settings.pollingRate;
    stages["WFlag"] = settings.wFlag;
    stages["WinFlag"] = settings.winFlag;
}

std::vector<CustomLightColor> CKeyboardProfiledata::GetCustomLightColors(int group, int count)
{
    // For example, a count of 600 gives 512 and -3 gives 0. The vector starts with n default
    // colours, and that is what an invalid group or a non-object light leaves in place.
    const int n = std::clamp(count, 0, kMaxCustomLights);
    std::vector<CustomLightColor> colors(static_cast<std::size_t>(n));
    if (ValidGroup(group)) {
        Json::Value& groups = ArrayMember(ObjectMember(Section(), "CustomLightMode"), "LightColorInfo");
        Json::Value& lights = ArrayOfArrays(groups, static_cast<Json::ArrayIndex>(group));
        for (int i = 0; i < n; ++i) {
            Json::Value& light = ArrayElement(lights, static_cast<Json::ArrayIndex>(i));
            // A non-object light is replaced in the section by ZeroColor, but its slot in the
            // result keeps the default colour instead of being read.
            if (!light.isObject()) {
                light = ZeroColor();
                continue;
            }
            CustomLightColor& color = colors[static_cast<std::size_t>(i)];
            color.red = JsonToByte(ReadMember(light, "Red"));
            color.green = JsonToByte(ReadMember(light, "Green"));
            color.blue = JsonToByte(ReadMember(light, "Blue"));
            color.alpha = JsonToByte(ReadMember(light, "Alpha"));
        }
    }
    // Cached even when the group was invalid.
    m_customColors = colors;
    return colors;
}

void CKeyboardProfiledata::SetCustomLightColors(const std::vector<CustomLightColor>& colors, int group)
{
    // The cache takes the whole list, even past 512 or for an invalid group. The section gets only
    // the first 512, and only when the group is valid; lights beyond the list's length keep their
    // stored values.
    m_customColors = colors;
    if (!ValidGroup(group)) {
        return;
    }
    Json::Value& groups = ArrayMember(ObjectMember(Section(), "CustomLightMode"), "LightColorInfo");
    Json::Value& lights = ArrayOfArrays(groups, static_cast<Json::ArrayIndex>(group));
    const std::size_t n = std::min<std::size_t>(colors.size(), kMaxCustomLights);
    for (std::size_t i = 0; i < n; ++i) {
        Json::Value& light = ObjectElement(lights, static_cast<Json::ArrayIndex>(i));
        light["Red"] = colors[i].red;
        light["Green"] = colors[i].green;
        light["Blue"] = colors[i].blue;
        light["Alpha"] = colors[i].alpha;
    }
}

int CKeyboardProfiledata::GetCustomLightGroup()
{
    int group = 0;
    Json::Value* mode = TouchMember(Section(), "CustomLightMode");
    if (mode && mode->isObject()) {
        const std::int64_t stored = JsonToInt(ReadMember(*mode, "CustomLightModeGroupIndex"));
        // Clamping to -1..16 before the int cast keeps a large stored value from truncating into a
        // valid group: 4294967299 would cast to 3, but it clamps to 16, fails ValidGroup and reads
        // as 0. When the value is valid, stored equals the clamped value.
        group = ValidGroup(static_cast<int>(std::clamp<std::int64_t>(stored, -1, kCustomLightGroups)))
                    ? static_cast<int>(stored)
                    : 0;
    }
    m_customGroup = group;
    return group;
}

void CKeyboardProfiledata::SetCustomLightGroup(int group)
{
    // An invalid group leaves both the cache and the section unchanged.
    if (!ValidGroup(group)) {
        return;
    }
    m_customGroup = group;
    ObjectMember(Section(), "CustomLightMode")["CustomLightModeGroupIndex"] = group;
}

} // namespace orvid

// CKeyboardProfiledata: the keyboard's options ("SystemStages") and the colours of its custom
// light groups ("CustomLightMode") on top of the shared profile section.
#pragma once

#include "profiles/basic_profiledata.h"

#include <vector>

namespace orvid {

class CKeyboardProfiledata : public CBasicProfiledata
{
public:
    // Custom colour groups and lights per group that a profile may hold; a group number or a light
    // count from a file outside these never becomes a position in the stored arrays.
    static constexpr int kCustomLightGroups = 16;
    static constexpr int kMaxCustomLights = 512;

    KeyboardSettings GetKeyboardSettings();
    void SetKeyboardSettings(const KeyboardSettings& settings);

    // The n colours of custom group g. Missing colours are created in the section as zeros, so the
    // section holds n complete colour objects for the group afterwards. A group outside
    // 0..kCustomLightGroups-1 gives n zero colours and leaves the section alone.
    std::vector<CustomLightColor> GetCustomLightColors(int group, int count);
    void SetCustomLightColors(const std::vector<CustomLightColor>& colors, int group);

    // The selected custom group; a stored number outside the groups reads as 0.
    int GetCustomLightGroup();
    void SetCustomLightGroup(int group);

private:
    KeyboardSettings m_keyboardSettings;
    std::vector<CustomLightColor> m_customColors;
    int m_customGroup = 0;
};

} // namespace orvid

// Which controls of the lighting page are usable in each light mode, per device kind. A device kind
// starts from its own starting state; the row of the selected mode then switches the groups it
// names on or off and leaves the others as they were ("-" in the tables).
#pragma once

namespace orvid {

// The device kinds the lighting page knows (set by the device that owns the page).
namespace light_kind {
inline constexpr int kKeyboard = 1;
inline constexpr int kMouse = 2;
inline constexpr int kMousePad = 3;
inline constexpr int kHeadset = 4;
inline constexpr int kOther = 5;
inline constexpr int kHeadsetAlt = 7;
} // namespace light_kind

// The state of the page's groups as the layout leaves it.
struct LightPageLayout
{
    // Enabled groups: "deng_7color_check", "deng_color_layout", "colorpallet_layout",
    // "deng_light_layout", "deng_speed_layout", "deng_fx_layout".
    bool colourful = true;
    bool colour = true;
    bool palette = true;
    bool bright = true;
    bool speed = true;
    bool direction = true;
    // Shown or hidden.
    bool speedShown = true;        // "deng_speed_layout"
    bool groupModeShown = false;   // "light_combo_ZZCCmodeSelectLayout"
    bool customShown = false;      // "lightcustom_layout"
    bool musicShown = false;       // "light_combo_AudiomodeSelectLayout"
    bool sameModeShown = false;    // "deng_same_mode"
    bool lightColourEnabled = true; // "light_color_layout"
    int colourTab = 0;             // "light_color_tablayout": 0 the colour, 1 the music colours
    // Language keys of the two direction options ("deng_FXL_check", "deng_FXR_check").
    const char* directionLeftText = "light_set_right_to_left_text";
    const char* directionRightText = "light_set_left_to_right_text";

    bool operator==(const LightPageLayout&) const = default;
};

// Applies the layout of `mode` for a device of `kind` to `state`: the kind's starting state first,
// then the mode's row. `severalDevices` decides whether the modes that offer synchronised
// lighting show "deng_same_mode". A mode outside the kind's table disables every group; a kind
// without a table changes nothing. Returns false in both of these cases.
bool ApplyLightPageLayout(LightPageLayout& state, int kind, int mode, bool severalDevices);

} // namespace orvid

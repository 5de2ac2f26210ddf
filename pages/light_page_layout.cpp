/*
 * Decides which groups of the lighting page are usable for a device kind and a light mode, from
 * one table of rows per kind. ApplyLightPageLayout lets Start pick the kind's table and reset the
 * fields of its starting state. It then applies the first row whose mode bits or `above` bound
 * match the mode. That row's six letters switch groups on or off or leave them, and its extra bits
 * show or hide the other parts. Fields that neither Start nor the row sets keep what the state
 * passed in held.
 */
#include "pages/light_page_layout.h"

#include <cstdint>
#include <initializer_list>
#include <span>

namespace orvid {

namespace {

// The modes of a row, as bits 0-63.
constexpr uint64_t Modes(std::initializer_list<int> modes)
{
    // Each mode sets its own bit; for example, Modes({1, 2}) gives 0b110 = 6. Modes must lie in
    // 0-63, because the shift is by the mode number.
    uint64_t bits = 0;
    for (int m : modes)
        bits |= uint64_t{1} << m;
    return bits;
}

// What a row does besides the six groups.
enum Extra : unsigned {
    kNone = 0,
    kSpeedHidden = 1u << 0,
    kGroupModeShown = 1u << 1,
    kCustomShown = 1u << 2,
    kLightColourOff = 1u << 3,
    kMusic = 1u << 4,       // the music style list shown and the music colours' tab
    kSameOffered = 1u << 5, // "deng_same_mode" shown exactly when several devices are shown
};

// One row: its modes (and every mode above `above`, when it is not -1); the groups Colourful,
// Colour, Palette, Bright, Speed, Dir as 'o' on, 'x' off, '-' kept; the extras; the direction texts
// (none: kept).
struct Row
{
    uint64_t modes;
    // -1: only the mode bits count. Otherwise every mode greater than this also matches; for
    // example, 30 in the keyboard table makes 31, 32 and so on take that row.
    int above;
    // Read letter by letter, up to six letters or the string's end. A shorter string leaves the
    // later groups as they are, as in the other kind's five-letter rows.
    const char* groups;
    unsigned extras;
    // Only a row with a left text changes the direction texts, and it then takes both of them.
    const char* left = nullptr;
    const char* right = nullptr;
};

constexpr const char* kRightToLeft = "light_set_right_to_left_text";
constexpr const char* kLeftToRight = "light_set_left_to_right_text";
constexpr const char* kClockwise = "light_set_clockwise_text";
constexpr const char* kAnticlockwise = "light_set_anticlockwise_text";
constexpr const char* kDownToUp = "light_set_down_to_up_text";
constexpr const char* kUpToDown = "light_set_up_to_down_text";
constexpr const char* kOutsideToInside = "light_set_outside_to_inside_text";
constexpr const char* kInsideToOutside = "light_set_inside_to_outside_text";

// clang-format off
const Row kKeyboardRows[] = {
    {Modes({1, 2}),                                       -1, "ooooo-", kNone},
    {Modes({3, 24}),                                      -1, "ooooo-", kNone, kClockwise, kAnticlockwise},
    {Modes({4, 11, 26}),                                  -1, "xxxoox", kLightColourOff},
    {Modes({5, 7, 8, 9, 10, 13, 14, 15, 22, 23, 25}),     -1, "ooooox", kNone},
    {Modes({6, 16}),                                      -1, "ooooxx", kNone},
    {Modes({12}),                                         -1, "xxxoo-", kNone, kDownToUp, kUpToDown},
    {Modes({17}),                                         -1, "xxxoox", kSpeedHidden | kGroupModeShown | kLightColourOff},
    {Modes({18}),                                         -1, "xxxoxo", kLightColourOff, kOutsideToInside, kInsideToOutside},
    {Modes({20}),                                         -1, "xoooxx", kCustomShown | kSpeedHidden},
    {Modes({21}),                                         -1, "ooooo-", kNone, kUpToDown, kDownToUp},
    {Modes({27}),                                         -1, "xxxoox", kNone},
    {Modes({29}),                                         -1, "oooox-", kSpeedHidden | kMusic},
    {Modes({30}),                                         -1, "xxxoxx", kLightColourOff},
    {Modes({0, 19, 28}),                                  30, "xxxxxx", kNone},
};

const Row kMouseRows[] = {
    {Modes({0, 9}),    -1, "ooooo-", kNone},
    {Modes({1, 7, 8}), -1, "xxxoox", kNone},
    {Modes({2, 4, 6}), -1, "ooooox", kNone},
    {Modes({3}),       -1, "xoooxx", kNone},
    {Modes({11}),      -1, "oooox-", kSpeedHidden | kMusic},
    {Modes({5, 10}),   11, "xxxxxx", kNone},
};

// Mouse pad and headsets.
const Row kPadRows[] = {
    {Modes({0}),       -1, "ooooo-", kNone},
    {Modes({1}),       -1, "xxxoox", kSameOffered},
    {Modes({2, 4}),    -1, "ooooox", kSameOffered},
    {Modes({3}),       -1, "xoooxx", kSameOffered},
    {Modes({8}),       -1, "xxxxxx", kSameOffered},
    {Modes({5, 6, 7}),  8, "xxxxxx", kNone},
};

// Another kind: no direction column, no starting state.
const Row kOtherRows[] = {
    {Modes({0, 2, 3}), -1, "ooooo-", kNone},
    {Modes({1}),       -1, "xooox-", kNone},
    {Modes({4}),       -1, "xxxoo-", kNone},
    {0,                 4, "xxxxx-", kNone},
};
// clang-format on

bool Matches(const Row& row, int mode)
{
    // Tested before the bit test, so a mode of 64 or more can still match. For example, keyboard
    // mode 40 takes the row whose `above` is 30.
    if (row.above >= 0 && mode > row.above)
        return true;
    // Negative modes and modes of 64 or more never match by bit, and the range test keeps the
    // shift defined.
    return mode >= 0 && mode < 64 && (row.modes >> mode) & 1;
}

void SetGroup(bool& group, char c)
{
    // '-' or any other letter leaves the group as it was.
    if (c == 'o')
        group = true;
    else if (c == 'x')
        group = false;
}

void DisableGroups(LightPageLayout& s)
{
    s.colourful = s.colour = s.palette = s.bright = s.speed = s.direction = false;
}

// The kind's starting state; false for a kind without a table.
bool Start(LightPageLayout& s, int kind, std::span<const Row>& rows)
{
    // Each kind resets only part of the state. The keyboard resets many of the shown and hidden
    // fields and the direction texts, the mouse fewer, pad and headsets only direction and
    // sameModeShown, and the other kind nothing. Whatever a case leaves out stays from the
    // previous layout.
    switch (kind) {
    case light_kind::kKeyboard:
        rows = kKeyboardRows;
        s.customShown = false;
        s.sameModeShown = false;
        s.direction = true;
        s.speedShown = true;
        s.groupModeShown = false;
        s.lightColourEnabled = true;
        s.directionLeftText = kRightToLeft;
        s.directionRightText = kLeftToRight;
        s.musicShown = false;
        s.colourTab = 0;
        return true;
    case light_kind::kMouse:
        rows = kMouseRows;
        s.musicShown = false;
        s.colourTab = 0;
        s.speedShown = true;
        s.direction = true;
        s.directionLeftText = kDownToUp;
        s.directionRightText = kUpToDown;
        s.sameModeShown = false;
        return true;
    case light_kind::kMousePad:
    case light_kind::kHeadset:
    case light_kind::kHeadsetAlt:
        rows = kPadRows;
        s.direction = true;
        s.sameModeShown = false;
        return true;
    case light_kind::kOther:
        rows = kOtherRows;
        return true;
    // A kind without a table: rows stays empty and the caller changes nothing.
    default:
        return false;
    }
}

} // namespace

bool ApplyLightPageLayout(LightPageLayout& state, int kind, int mode, bool severalDevices)
{
    std::span<const Row> rows;
    if (!Start(state, kind, rows))
        return false;
    // Rows are tried in table order and only the first match applies. A mode listed in two rows
    // therefore takes the earlier row.
    for (const Row& row : rows) {
        if (!Matches(row, mode))
            continue;
        // Pointers in the order of the row's letters. For example, keyboard mode 17's "xxxoox"
        // turns off colourful, colour and palette, turns on bright and speed, and turns off
        // direction.
        bool* groups[] = {&state.colourful, &state.colour, &state.palette,
                          &state.bright,    &state.speed,  &state.direction};
        for (int i = 0; i < 6 && row.groups[i]; ++i)
            SetGroup(*groups[i], row.groups[i]);
        if (row.extras & kSpeedHidden)
            state.speedShown = false;
        if (row.extras & kGroupModeShown)
            state.groupModeShown = true;
        if (row.extras & kCustomShown)
            state.customShown = true;
        if (row.extras & kLightColourOff)
            state.lightColourEnabled = false;
        if (row.extras & kMusic) {
            state.musicShown = true;
            state.colourTab = 1;
        }
        // Only rows with this bit tie sameModeShown to severalDevices, in both directions. Other
        // rows keep what Start set, or the previous value for the other kind.
        if (row.extras & kSameOffered)
            state.sameModeShown = severalDevices;
        if (row.left) {
            state.directionLeftText = row.left;
            state.directionRightText = row.right;
        }
        return true;
    }
    // Not in the table (a negative item number): nothing but the effect list is usable.
    DisableGroups(state);
    // The state has been changed here even though the result is false.
    return false;
}

} // namespace orvid

// The key assignment page's state and its three assignment bytes (kind, data 1, data 0).
//
// A key function number picks both the sub-panel of the page and the way the bytes are made:
//   0 the key's default      1 mouse button   2 swing     3 wheel      4 DPI          5 fire
//   6 keyboard key           7 media          8 system    9 macro      10 gun key     11 shortcut
// The tables of predefined functions are rows {kind, data 1, data 0, name key}; combo item i is
// row i. Encoding clamps every number to its field (see ClampKeyPage), so a typed value never
// spills into a neighbouring bit.
#pragma once

#include "profiles/profile_records.h"

#include <array>
#include <cstdint>
#include <optional>

namespace orvid {

enum KeyFunction : int
{
    kKeyFunctionDefault = 0,
    kKeyFunctionMouse = 1,
    kKeyFunctionSwing = 2,
    kKeyFunctionWheel = 3,
    kKeyFunctionDpi = 4,
    kKeyFunctionFire = 5,
    kKeyFunctionKeyboard = 6,
    kKeyFunctionMedia = 7,
    kKeyFunctionSystem = 8,
    kKeyFunctionMacro = 9,
    kKeyFunctionGun = 10,
    kKeyFunctionShortcut = 11,
};
inline constexpr int kKeyFunctionCount = 12;

struct PredefinedKeyRow
{
    std::uint8_t kind;
    std::uint8_t data1;
    std::uint8_t data0;
    const char* nameKey;
};

extern const std::array<PredefinedKeyRow, 5> kMouseButtonTable;
extern const std::array<PredefinedKeyRow, 3> kDpiKeyTable;
extern const std::array<PredefinedKeyRow, 3> kSystemKeyTable;
extern const std::array<PredefinedKeyRow, 18> kMediaKeyTable;
extern const std::array<PredefinedKeyRow, 11> kShortcutKeyTable;
extern const std::array<const char*, 4> kGunKeyNames;

// Field limits of the numbers typed into the page.
struct KeyFieldLimits
{
    static constexpr int kCountMin = 1, kCountMax = 127;  // swing and wheel count
    static constexpr int kNibbleMin = 0, kNibbleMax = 15; // pause and speed
    static constexpr int kIntervalMin = 10, kIntervalMax = 255;
    static constexpr int kShotsMin = 0, kShotsMax = 255;
    static constexpr int kRepeatMin = 1, kRepeatMax = 255;
};

// What the page shows. An item of -1 means no item chosen.
struct KeyPageState
{
    int function = kKeyFunctionDefault;
    int mouseButton = 0;
    int swingDirection = 0, swingCount = 1, swingPause = 0, swingSpeed = 0;
    int wheelDirection = 0, wheelCount = 1, wheelPause = 0, wheelSpeed = 0;
    int dpi = 0;
    int fireInterval = 50, fireShots = 2;
    int modifier = -1;           // option 0 none, 1 Ctrl, 2 Shift, 3 Alt, 4 Win
    std::uint8_t keyUsage = 0;   // HID usage of the key in the text field
    const char* keyNameKey = ""; // its name key; "" when the field is empty
    int media = 0, system = 0;
    int macro = -1, playMode = 0, repeat = 1; // play mode 4 plays `repeat` times
    int gun = 0, shortcut = 0;

    bool operator==(const KeyPageState&) const = default;
};

// The panel defaults a new profile starts from.
KeyPageState DefaultKeyPageState();

// Brings every number of the state into its field's range.
void ClampKeyPage(KeyPageState& state);

// The three bytes of the state (clamped first). `working` is the key's assignment before, kept
// where the state says nothing (a macro that is not there); `fallback` is the key's default.
KeyAssignmentBytes EncodeKeyPage(const KeyPageState& state, const KeyAssignmentBytes& working,
                                 const KeyAssignmentBytes& fallback, int macroCount);

// The page state that shows `shown` (the other panels keep what `base` has). Returns no state
// when the page has no function for it. `clearKey` is set when a keyboard key was not found, so the
// working assignment loses its data bytes.
std::optional<KeyPageState> DecodeKeyAssignment(const KeyAssignmentBytes& shown,
                                                const KeyAssignmentBytes& fallback, int macroCount,
                                                KeyPageState base, bool* clearKey = nullptr);

// Option of the modifier in KeyTable row 0-7 (left and right Ctrl 1, Shift 2, Alt 3, Win 4).
int ModifierOptionOfRow(int row);
// The modifier bit of an option (0 for none).
std::uint8_t ModifierBitOfOption(int option);

// A key typed into the text field, by its scan code and extended flag: the state after it.
// Returns no state when the key is not one the page takes.
std::optional<KeyPageState> CaptureTypedKey(KeyPageState state, std::uint8_t scanCode, bool extended);

} // namespace orvid

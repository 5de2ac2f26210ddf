/*
 * Converts between the key page's fields (KeyPageState) and an assignment's kind, data1 and data0
 * bytes (a2, a1, a0). EncodeKeyPage clamps a copy of the state and builds the bytes either from
 * the predefined tables here or by packing numbers. DecodeKeyAssignment maps bytes back to page
 * fields using the same tables, plus the shared kKeyTable for keyboard keys. CaptureTypedKey fills
 * the keyboard fields from a typed scan code. When the state names no valid entry, the working
 * bytes are kept.
 */
#include "pages/key_function_codec.h"

#include "macros/key_tables.h"

#include <algorithm>

namespace orvid {

// clang-format off
const std::array<PredefinedKeyRow, 5> kMouseButtonTable{{
    {0x10, 0x01, 0, "mouse_key_left"},
    {0x10, 0x04, 0, "mouse_key_middle"},
    {0x10, 0x02, 0, "mouse_key_right"},
    {0x10, 0x10, 0, "mouse_key_forward"},
    {0x10, 0x08, 0, "mouse_key_back"},
}};

// In every table here, a row's position is the page's item number for that function, and decoding
// returns that position through FindItem.
const std::array<PredefinedKeyRow, 3> kDpiKeyTable{{
    {0x13, 1, 0, "mouse_key_DPI_add"},
    {0x13, 2, 0, "mouse_key_DPI_sub"},
    {0x13, 3, 0, "mouse_key_DPI_loop"},
}};

const std::array<PredefinedKeyRow, 3> kSystemKeyTable{{
    {0x40, 0x01, 0, "system_power"},
    {0x40, 0x02, 0, "system_sleep"},
    {0x40, 0x04, 0, "system_wake_up"},
}};

// Consumer usages, low byte in data 1 and high byte in data 0.
const std::array<PredefinedKeyRow, 18> kMediaKeyTable{{
    {0x30, 0x83, 0x01, "media_text"},
    {0x30, 0xCD, 0x00, "media_play"},
    {0x30, 0xB7, 0x00, "media_stop"},
    {0x30, 0xB6, 0x00, "media_prev"},
    {0x30, 0xB5, 0x00, "media_next"},
    {0x30, 0xEA, 0x00, "media_vol_sub"},
    {0x30, 0xE9, 0x00, "media_vol_add"},
    {0x30, 0xE2, 0x00, "media_mute"},
    {0x30, 0x23, 0x02, "web_text"},
    {0x30, 0x27, 0x02, "web_refresh"},
    {0x30, 0x26, 0x02, "wed_stop"},
    {0x30, 0x24, 0x02, "wed_back"},
    {0x30, 0x25, 0x02, "wed_forward"},
    {0x30, 0x2A, 0x02, "wed_favorite"},
    {0x30, 0x21, 0x02, "web_search"},
    {0x30, 0x94, 0x01, "media_mypc"},
    {0x30, 0x92, 0x01, "media_calc"},
    {0x30, 0x8A, 0x01, "media_mail"},
}};

// Ctrl with a key.
const std::array<PredefinedKeyRow, 11> kShortcutKeyTable{{
    {0x20, 0x10, 0x12, "custem_open"},
    {0x20, 0x10, 0x11, "custem_new"},
    {0x20, 0x10, 0x1D, "custem_undo"},
    {0x20, 0x10, 0x16, "custem_save"},
    {0x20, 0x10, 0x06, "custem_copy"},
    {0x20, 0x10, 0x1B, "custem_cut"},
    {0x20, 0x10, 0x19, "custem_paste"},
    {0x20, 0x10, 0x09, "custem_find"},
    {0x20, 0x10, 0x04, "custem_select_all"},
    {0x20, 0x10, 0x2D, "custem_narrow"},
    {0x20, 0x10, 0x2E, "custem_magnify"},
}};
// clang-format on

const std::array<const char*, 4> kGunKeyNames{"gun_1_txt", "gun_2_txt", "gun_3_txt", "gun_4_txt"};

namespace {

constexpr std::uint8_t kKindMouse = 0x10, kKindSwing = 0x11, kKindWheel = 0x12, kKindDpi = 0x13,
                       kKindFire = 0x14;
constexpr std::uint8_t kKindKeyboard = 0x20, kKindMedia = 0x30, kKindSystem = 0x40;
constexpr std::uint8_t kKindMacro = 0x70, kKindMacroRepeat = 0x71, kKindGun = 0x72, kKindShortcutOnly = 0xB0;
// Shortcut rows use data1 0x10, which no modifier option (bits 0x01 to 0x08) produces. Decoding
// therefore treats any keyboard assignment with this data1 as a shortcut.
constexpr std::uint8_t kShortcutModifier = 0x10;
// Decoding and capture treat the rows of kKeyTable below this index as modifier keys.
constexpr int kModifierRows = 8;
// Play mode 4 stores a repeat count in data0 under kind 0x71; modes 0 to 3 are stored as data0
// under kind 0x70.
constexpr int kRepeatPlayMode = 4;

// An index outside the table, such as -1 for no choice, gives nullptr, and FromRow then returns
// the working bytes unchanged.
template <std::size_t N> const PredefinedKeyRow* Row(const std::array<PredefinedKeyRow, N>& table, int item)
{
    return item >= 0 && item < static_cast<int>(N) ? &table[static_cast<std::size_t>(item)] : nullptr;
}

template <std::size_t N>
int FindItem(const std::array<PredefinedKeyRow, N>& table, std::uint8_t data1, std::uint8_t data0)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (table[i].data1 == data1 && table[i].data0 == data0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The key index always comes from working, so encoding never moves an assignment to another key.
KeyAssignmentBytes Bytes(const KeyAssignmentBytes& working, std::uint8_t kind, std::uint8_t data1,
                         std::uint8_t data0)
{
    return {working.keyIndex, kind, data1, data0};
}

KeyAssignmentBytes FromRow(const KeyAssignmentBytes& working, const PredefinedKeyRow* row)
{
    return row ? Bytes(working, row->kind, row->data1, row->data0) : working;
}

// Pause goes in the high nibble and speed in the low one, each cut to 4 bits: pause 3 and speed 5
// give 0x35. Decoding splits them with / 16 and % 16.
std::uint8_t Nibbles(int pause, int speed)
{
    return static_cast<std::uint8_t>((pause & 0x0F) * 16 + (speed & 0x0F));
}

// A key of the KeyTable without modifier, from row `first` on.
const KeyTableRow* PlainKey(std::uint8_t usage, int first)
{
    // Matches only keyboard rows whose byte1 is 0, so the usage is found without a modifier; the
    // start row lets a caller skip the modifier rows.
    for (int r = first; r < kKeyTableRows; ++r) {
        const KeyTableRow& row = kKeyTable[static_cast<std::size_t>(r)];
        if (row.kind == kKindKeyboard && row.byte1 == 0 && row.byte2 == usage) {
            return &row;
        }
    }
    return nullptr;
}

} // namespace

KeyPageState DefaultKeyPageState()
{
    return KeyPageState{};
}

void ClampKeyPage(KeyPageState& s)
{
    using L = KeyFieldLimits;
    // Clamping happens before any packing, so out-of-range page values are brought into the limits
    // rather than wrapped.
    s.swingCount = std::clamp(s.swingCount, L::kCountMin, L::kCountMax);
    s.wheelCount = std::clamp(s.wheelCount, L::kCountMin, L::kCountMax);
    for (int* nibble : {&s.swingPause, &s.swingSpeed, &s.wheelPause, &s.wheelSpeed}) {
        *nibble = std::clamp(*nibble, L::kNibbleMin, L::kNibbleMax);
    }
    s.fireInterval = std::clamp(s.fireInterval, L::kIntervalMin, L::kIntervalMax);
    s.fireShots = std::clamp(s.fireShots, L::kShotsMin, L::kShotsMax);
    s.repeat = std::clamp(s.repeat, L::kRepeatMin, L::kRepeatMax);
}

int ModifierOptionOfRow(int row)
{
    // Rows r and r + 4 give the same option: rows 0 to 3 give 1 to 4, and row 5 gives 6 % 5 + 6 /
    // 5 = 2.
    return (row + 1) % 5 + (row + 1) / 5;
}

std::uint8_t ModifierBitOfOption(int option)
{
    // Option 0, or any value outside 1 to 4, gives no modifier bit; option 3 gives 1 << 2 = 0x04.
    return option >= 1 && option <= 4 ? static_cast<std::uint8_t>(1u << (option - 1)) : 0;
}

KeyAssignmentBytes EncodeKeyPage(const KeyPageState& state, const KeyAssignmentBytes& working,
                                 const KeyAssignmentBytes& fallback, int macroCount)
{
    KeyPageState s = state;
    ClampKeyPage(s);
    switch (s.function) {
    case kKeyFunctionMouse:
        return FromRow(working, Row(kMouseButtonTable, s.mouseButton));
    case kKeyFunctionSwing: {
        std::uint8_t data0 = working.a0;
        // Direction 1 sets the top bit over the count (count 5 gives 0x85), and direction 0 clears
        // it. Any other direction keeps working's data0.
        if (s.swingDirection == 1) {
            data0 = static_cast<std::uint8_t>(s.swingCount | 0x80);
        } else if (s.swingDirection == 0) {
            data0 = static_cast<std::uint8_t>(s.swingCount & 0x7F);
        }
        return Bytes(working, kKindSwing, Nibbles(s.swingPause, s.swingSpeed), data0);
    }
    case kKeyFunctionWheel: {
        std::uint8_t data0 = working.a0;
        if (s.wheelDirection == 1) {
            // Direction 1 stores the count as a negative byte: count 3 gives (128 - 3) | 0x80 =
            // 0xFD, and decoding takes 128 - 0x7D = 3 back.
            data0 = static_cast<std::uint8_t>((128 - s.wheelCount) | 0x80); // -count
        } else if (s.wheelDirection == 0) {
            data0 = static_cast<std::uint8_t>(s.wheelCount & 0x7F);
        }
        return Bytes(working, kKindWheel, Nibbles(s.wheelPause, s.wheelSpeed), data0);
    }
    case kKeyFunctionDpi:
        return FromRow(working, Row(kDpiKeyTable, s.dpi));
    case kKeyFunctionFire:
        return Bytes(working, kKindFire, static_cast<std::uint8_t>(s.fireInterval),
                     static_cast<std::uint8_t>(s.fireShots));
    case kKeyFunctionKeyboard: {
        // With no key name, only the modifier bit is stored and data0 is 0.
        const bool empty = s.keyNameKey == nullptr || *s.keyNameKey == '\0';
        return Bytes(working, kKindKeyboard, ModifierBitOfOption(s.modifier), empty ? 0 : s.keyUsage);
    }
    case kKeyFunctionMedia:
        return FromRow(working, Row(kMediaKeyTable, s.media));
    case kKeyFunctionSystem:
        return FromRow(working, Row(kSystemKeyTable, s.system));
    case kKeyFunctionMacro:
        // A macro number is one of the list: 0 up to the count, not including it.
        if (s.macro < 0 || s.macro >= macroCount || macroCount <= 0) {
            // An out-of-range macro number leaves the working bytes unchanged, and so does any
            // number when the list is empty.
            return working;
        }
        // Repeat mode puts the repeat count in data0 under its own kind; the other modes are
        // clamped to 0 to 3 and stored in data0.
        if (s.playMode == kRepeatPlayMode) {
            return Bytes(working, kKindMacroRepeat, static_cast<std::uint8_t>(s.macro),
                         static_cast<std::uint8_t>(s.repeat));
        }
        return Bytes(working, kKindMacro, static_cast<std::uint8_t>(s.macro),
                     static_cast<std::uint8_t>(std::clamp(s.playMode, 0, 3)));
    case kKeyFunctionGun:
        // The gun number is clamped to 0 to 3, one for each entry of kGunKeyNames.
        return Bytes(working, kKindGun, static_cast<std::uint8_t>(std::clamp(s.gun, 0, 3)), 0);
    case kKeyFunctionShortcut:
        return FromRow(working, Row(kShortcutKeyTable, s.shortcut));
    default:
        // The default function, and any unknown function value, take the fallback bytes while
        // keeping working's key index.
        return {working.keyIndex, fallback.a2, fallback.a1, fallback.a0};
    }
}

std::optional<KeyPageState> DecodeKeyAssignment(const KeyAssignmentBytes& shown,
                                                const KeyAssignmentBytes& fallback, int macroCount,
                                                KeyPageState s, bool* clearKey)
{
    // clearKey is optional; when it is given, it ends up true only for a plain keyboard code whose
    // key is not in kKeyTable.
    if (clearKey) {
        *clearKey = false;
    }
    // Bytes whose packed form equals fallback's, or whose kind is 0, read as the default function;
    // every other field of s comes back as passed.
    if (shown.Packed() == fallback.Packed() || shown.a2 == 0) {
        s.function = kKeyFunctionDefault;
        return s;
    }
    switch (shown.a2) {
    case kKindMouse:
        s.function = kKeyFunctionMouse;
        s.mouseButton = FindItem(kMouseButtonTable, shown.a1, shown.a0);
        return s;
    case kKindSwing:
    case kKindWheel: {
        const bool swing = shown.a2 == kKindSwing;
        s.function = swing ? kKeyFunctionSwing : kKeyFunctionWheel;
        const int direction = (shown.a0 & 0x80) ? 1 : 0;
        const int low = shown.a0 & 0x7F;
        // Only the wheel negates the count: wheel data0 0xFD gives direction 1 and count 3, while
        // swing data0 0x85 gives direction 1 and count 5.
        const int count = direction == 1 && !swing ? 128 - low : low;
        (swing ? s.swingPause : s.wheelPause) = shown.a1 / 16;
        (swing ? s.swingSpeed : s.wheelSpeed) = shown.a1 % 16;
        (swing ? s.swingDirection : s.wheelDirection) = direction;
        (swing ? s.swingCount : s.wheelCount) = count;
        return s;
    }
    case kKindDpi:
        s.function = kKeyFunctionDpi;
        s.dpi = FindItem(kDpiKeyTable, shown.a1, shown.a0);
        return s;
    case kKindFire:
        s.function = kKeyFunctionFire;
        s.fireInterval = shown.a1;
        s.fireShots = shown.a0;
        return s;
    case kKindKeyboard:
        // This check comes before the keyboard path, so data1 0x10 always decodes as a shortcut,
        // with -1 when data0 matches no row.
        if (shown.a1 == kShortcutModifier) {
            s.function = kKeyFunctionShortcut;
            s.shortcut = FindItem(kShortcutKeyTable, shown.a1, shown.a0);
            return s;
        }
        s.function = kKeyFunctionKeyboard;
        if (shown.a1 == 0) {
            // Data1 0 is a plain key. A usage missing from kKeyTable clears the key, sets modifier
            // -1 and reports clearKey.
            if (const KeyTableRow* key = PlainKey(shown.a0, 0)) {
                s.modifier = 0;
                s.keyUsage = shown.a0;
                s.keyNameKey = key->nameKey;
            } else {
                s.modifier = -1;
                s.keyUsage = 0;
                s.keyNameKey = "";
                if (clearKey) {
                    *clearKey = true;
                }
            }
        } else if (shown.a1 <= 128) {
            s.modifier = 0;
            for (int r = 0; r < kModifierRows; ++r) {
                const KeyTableRow& row = kKeyTable[static_cast<std::size_t>(r)];
                if (row.kind == kKindKeyboard && row.byte1 == shown.a1 && row.byte2 == 0) {
                    s.modifier = ModifierOptionOfRow(r);
                    break;
                }
            }
            const KeyTableRow* key = PlainKey(shown.a0, kModifierRows);
            s.keyUsage = key ? shown.a0 : 0;
            s.keyNameKey = key ? key->nameKey : "";
        }
        return s;
    case kKindMedia:
        s.function = kKeyFunctionMedia;
        s.media = FindItem(kMediaKeyTable, shown.a1, shown.a0);
        return s;
    case kKindSystem:
        s.function = kKeyFunctionSystem;
        s.system = FindItem(kSystemKeyTable, shown.a1, shown.a0);
        return s;
    case kKindMacro:
    case kKindMacroRepeat: {
        s.function = kKeyFunctionMacro;
        // A macro number at or past macroCount reads as macro -1 with play mode -1; when
        // macroCount is 0 or less, this holds for every number.
        const bool known = shown.a1 < macroCount;
        s.macro = known ? shown.a1 : -1;
        if (!known) {
            s.playMode = -1;
        } else if (shown.a2 == kKindMacroRepeat) {
            s.playMode = kRepeatPlayMode;
            s.repeat = shown.a0;
        } else {
            s.playMode = shown.a0 <= 3 ? shown.a0 : -1;
        }
        return s;
    }
    case kKindGun:
        s.function = kKeyFunctionGun;
        // Gun numbers above 3 read as -1.
        s.gun = shown.a1 <= 3 ? shown.a1 : -1;
        return s;
    case kKindShortcutOnly:
        s.function = kKeyFunctionShortcut;
        s.shortcut = -1;
        return s;
    default:
        return std::nullopt;
    }
}

std::optional<KeyPageState> CaptureTypedKey(KeyPageState s, std::uint8_t scanCode, bool extended)
{
    // A scan code that is not in kKeyTable, or that is found on a row of another kind, gives no
    // state.
    const std::optional<int> row = FindKeyRowByScanCode(scanCode, extended);
    if (!row || kKeyTable[static_cast<std::size_t>(*row)].kind != kKindKeyboard) {
        return std::nullopt;
    }
    const KeyTableRow& key = kKeyTable[static_cast<std::size_t>(*row)];
    s.function = kKeyFunctionKeyboard;
    // A modifier row only sets the modifier and clears the key; row 5, for example, sets modifier
    // 2. Any other key keeps the chosen modifier, except that -1 becomes 0.
    if (*row < kModifierRows) {
        s.modifier = ModifierOptionOfRow(*row);
        s.keyUsage = 0;
        s.keyNameKey = "";
    } else {
        if (s.modifier < 0) {
            s.modifier = 0;
        }
        s.keyUsage = key.byte2;
        s.keyNameKey = key.nameKey;
    }
    return s;
}

} // namespace orvid

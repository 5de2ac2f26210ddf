/*
 * Turns a key's three assignment bytes (kind in a2, data 1 in a1, data 0 in a0) into tooltip text
 * in the language in use, looked up by text key. KeyAssignmentText tries a macro name first, then
 * KeyFunctionName, then the predefined tables, and finally builds text from the kind for swing,
 * wheel, fire, modified keys, gun keys and mouse.
 */
#include "pages/key_function_text.h"

#include "macros/key_tables.h"
#include "macros/macro_assignments.h"
#include "pages/key_function_codec.h"
#include "platform/ui_language.h"

#include <QStringList>

namespace orvid {

namespace {

constexpr std::uint8_t kKindMouse = 0x10, kKindSwing = 0x11, kKindWheel = 0x12, kKindFire = 0x14;
constexpr std::uint8_t kKindKeyboard = 0x20, kKindGun = 0x72;
// KeyTable rows 0-7 are the modifiers, one bit of data 1 each.
constexpr int kModifierRows = 8;

QString Text(const char* key)
{
    return CResourceManager::GetInstance().GetText(QString::fromLatin1(key));
}

template <std::size_t N>
const char* RowName(const std::array<PredefinedKeyRow, N>& table, const KeyAssignmentBytes& a)
{
    for (const PredefinedKeyRow& row : table) {
        // The first row whose three bytes all match wins; nullptr when none matches.
        if (row.kind == a.a2 && row.data1 == a.a1 && row.data0 == a.a0) {
            return row.nameKey;
        }
    }
    return nullptr;
}

// Swing and wheel: data 1 pause and speed, data 0 the count with the direction in bit 7 (a wheel
// turning down counts from 128 down).
QString MotionText(const KeyAssignmentBytes& a)
{
    const bool swing = a.a2 == kKindSwing;
    const bool second = (a.a0 & 0x80) != 0;
    const int low = a.a0 & 0x7F;
    // Wheel a0 = 0x83 gives low 3 and count 128 - 3 = 125; swing a0 = 0x83 gives count 3.
    const int count = second && !swing ? 128 - low : low;
    const char* direction = swing ? (second ? "keyset_swing_dir_1" : "keyset_swing_dir_0")
                                  : (second ? "keyset_wheel_dir_1" : "keyset_wheel_dir_0");
    return Text("key_tip_motion")
        .arg(Text(swing ? "keyset_function_2" : "keyset_function_3"), Text(direction))
        .arg(count);
}

// Modifier bits of data 1 with the key of data 0: "Left Ctrl + Left Shift + A".
QString ModifiedKeyText(const KeyAssignmentBytes& a)
{
    QStringList parts;
    // Each set modifier bit in data 1 adds that row's name, so several modifiers join in table
    // order.
    for (int r = 0; r < kModifierRows; ++r) {
        const KeyTableRow& row = kKeyTable[static_cast<std::size_t>(r)];
        if (a.a1 & row.byte1) {
            parts << Text(row.nameKey);
        }
    }
    if (a.a0 != 0) {
        const QString key = KeyFunctionName(kKindKeyboard, 0, a.a0);
        // An unknown key in data 0 empties the whole text, so the caller shows the nothing text.
        if (key.isEmpty()) {
            return {};
        }
        parts << key;
    }
    return parts.join(QStringLiteral(" + "));
}

} // namespace

QString KeyAssignmentText(const KeyAssignmentBytes& a, const std::vector<QString>& macroNames)
{
    QString name;
    if (IsMacroAssignment(a)) {
        // A macro index past the list leaves the name empty.
        if (a.a1 < macroNames.size()) {
            name = macroNames[a.a1];
        }
    } else if (name = KeyFunctionName(a.a2, a.a1, a.a0); name.isEmpty()) {
        const char* key = nullptr;
        for (const char* found : {RowName(kMouseButtonTable, a), RowName(kDpiKeyTable, a),
                                  RowName(kMediaKeyTable, a), RowName(kSystemKeyTable, a),
                                  RowName(kShortcutKeyTable, a)}) {
            // Every table is searched, but the first match in listed order is kept.
            key = key ? key : found;
        }
        if (key) {
            name = Text(key);
        } else if (a.a2 == kKindSwing || a.a2 == kKindWheel) {
            name = MotionText(a);
        } else if (a.a2 == kKindFire) {
            name = Text("key_tip_fire").arg(a.a1).arg(a.a0);
        } else if (a.a2 == kKindKeyboard) {
            name = ModifiedKeyText(a);
        } else if (a.a2 == kKindGun && a.a1 < kGunKeyNames.size()) {
            name = Text(kGunKeyNames[a.a1]);
        } else if (a.a2 == kKindMouse) {
            name = Text("keyset_function_1");
        }
    }
    return name.isEmpty() ? Text("com_key_nothing") : name;
}

} // namespace orvid

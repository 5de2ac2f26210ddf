/*
 * Turns the text arguments of the device API into checked requests: light and device settings, key
 * functions, key positions, profile choices and caller file paths. Each public parser returns a
 * Parsed value that holds either its result or an ApiProblem, which carries an api_error code and
 * a message built through Problem and Fail. The settings parsers first reject unknown keys with
 * OnlyKnown. They then read each value with TakeInt, TakeFlag or their own lookup and stop at the
 * first bad one. Names go through Names, which accepts a language key, its text in the language in
 * use, or its English text, all compared after Simplified.
 */
#include "app/device_api_args.h"

#include "devices/default_key_table.h"
#include "macros/key_tables.h"
#include "platform/ui_builder.h"
#include "platform/ui_language.h"
#include "profiles/name_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>

namespace orvid {
using namespace platform;

namespace {

// Pairs an api_error code with its message for a Parsed result.
ApiProblem Problem(const char* error, const QString& message)
{
    return ApiProblem{error, message};
}

// A Parsed with no value and the problem: the shape every failing parser here returns.
template <class T> Parsed<T> Fail(const char* error, const QString& message)
{
    return Parsed<T>{std::nullopt, Problem(error, message)};
}

// True when any character is in the Unicode control category, such as a newline, a tab or NUL.
bool HasControlCharacters(const QString& text)
{
    for (const QChar c : text) {
        if (c.category() == QChar::Other_Control) {
            return true;
        }
    }
    return false;
}

QString Range(const QString& name, int min, int max)
{
    // Message for a bounded number: Range("speed", 0, 4) gives "speed must be a whole number from
    // 0 to 4".
    return QStringLiteral("%1 must be a whole number from %2 to %3").arg(name).arg(min).arg(max);
}

// Reads one bounded number of `args`; false (with the problem) when it is there and wrong.
bool TakeInt(const ApiArgs& args, const char* name, int min, int max, std::optional<int>& out,
             ApiProblem& problem)
{
    // An absent setting is not an error and leaves `out` as it was, so a caller can preset a
    // default or reuse a cleared optional.
    const auto it = args.constFind(QString::fromLatin1(name));
    if (it == args.constEnd()) {
        return true;
    }
    // On a bad value `out` becomes empty, and the out-of-range message names the bounds that were
    // passed in.
    out = ParseBoundedInt(it.value(), min, max);
    if (!out) {
        problem = Problem(api_error::kOutOfRange, Range(QString::fromLatin1(name), min, max));
        return false;
    }
    return true;
}

bool TakeFlag(const ApiArgs& args, const char* name, std::optional<int>& out, ApiProblem& problem)
{
    const auto it = args.constFind(QString::fromLatin1(name));
    if (it == args.constEnd()) {
        return true;
    }
    const std::optional<bool> flag = ParseFlag(it.value());
    if (!flag) {
        problem = Problem(api_error::kOutOfRange,
                          QStringLiteral("%1 must be on or off").arg(QString::fromLatin1(name)));
        return false;
    }
    // A flag comes back as 1 or 0 in an int optional, to match the request fields it fills.
    out = *flag ? 1 : 0;
    return true;
}

// Every key of `args` must be one of `known`.
bool OnlyKnown(const ApiArgs& args, std::initializer_list<const char*> known, ApiProblem& problem)
{
    // Reports only the first unknown key in the map's iteration order. The key is cut to
    // kMaxTextLength before it goes into the message, and every known name is listed after it.
    for (auto it = args.constBegin(); it != args.constEnd(); ++it) {
        bool found = false;
        for (const char* k : known) {
            found = found || it.key() == QLatin1String(k);
        }
        if (!found) {
            QStringList names;
            for (const char* k : known) {
                names << QString::fromLatin1(k);
            }
            problem =
                Problem(api_error::kInvalidArgument,
                        QStringLiteral("unknown setting \"%1\" (known: %2)")
                            .arg(it.key().left(ApiLimits::kMaxTextLength), names.join(QStringLiteral(", "))));
            return false;
        }
    }
    return true;
}

// A name as compared: lower case, "-" and "_" as spaces, spaces single.
QString Simplified(const QString& text)
{
    // "Num_1" and "num-1 " both become "num 1": the text is lower-cased, both separators turn into
    // spaces, and simplified() trims the ends and collapses runs of whitespace.
    QString out = text.toLower();
    out.replace(QLatin1Char('_'), QLatin1Char(' ')).replace(QLatin1Char('-'), QLatin1Char(' '));
    return out.simplified();
}

// The English texts, for names given as the help lists them whatever the language in use. Read
// once the skin folder is known (the UI thread only, as every call of the device API).
const QHash<QString, QString>& EnglishTexts()
{
    // Filled on the first call. If it is still empty (the file is missing, unreadable or too
    // large), the next call tries again.
    static QHash<QString, QString> texts;
    if (texts.isEmpty()) {
        QFile file(CDialogBuilder::ResolvePath(QStringLiteral("lan_en.xml")));
        // A file of 16 MiB or more is not read; the hash then stays empty and English names never
        // match.
        if (file.open(QIODevice::ReadOnly) && file.size() < 16 * 1024 * 1024) {
            ParseLanguageFile(file.readAll(), texts);
        }
    }
    return texts;
}

// Whether `text` names the language key `key`: the key itself (also without `prefix`), or the
// key's text in the language in use or in English.
bool Names(const QString& text, const char* key, const char* prefix = "")
{
    const QString wanted = Simplified(text);
    // Empty or whitespace-only text never names anything, so a missing argument cannot match a key
    // whose texts are empty.
    if (wanted.isEmpty()) {
        return false;
    }
    const QString k = QString::fromLatin1(key);
    const QString simpleKey = Simplified(k);
    // The prefix allows the short form: with prefix "media_", the text "x" matches a key "media_x"
    // because both simplify to "media x".
    if (simpleKey == wanted || simpleKey == Simplified(QString::fromLatin1(prefix) + text)) {
        return true;
    }
    const CResourceManager& texts = CResourceManager::GetInstance();
    // The language in use is checked first and English after it, so both the name shown in the
    // window and the name the help lists are accepted.
    if (texts.HasText(k) && Simplified(texts.GetText(k)) == wanted) {
        return true;
    }
    const QString english = EnglishTexts().value(k);
    return !english.isEmpty() && Simplified(english) == wanted;
}

// A value given by its number or its name (see Names).
template <std::size_t N>
int FindItem(const QString& text, const std::array<PredefinedKeyRow, N>& table, const char* prefix)
{
    // A number in 0..N-1 is taken as the row index before any name lookup, so a text that is both
    // a valid index and a name resolves as the index.
    if (const std::optional<int> n = ParseBoundedInt(text, 0, static_cast<int>(N) - 1)) {
        return *n;
    }
    for (std::size_t i = 0; i < N; ++i) {
        // The first row whose name matches wins; -1 tells the caller that nothing matched.
        if (Names(text, table[i].nameKey, prefix)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A value given by its number, its word, or (when `nameKeys` is given) its name (see Names).
int FindName(const QString& text, const char* const* names, int count, const char* const* nameKeys = nullptr)
{
    // Same order as FindItem: the index first, then the plain word ignoring case, then the
    // language texts. When nameKeys is given it must have `count` entries in the same order as
    // `names`.
    if (const std::optional<int> n = ParseBoundedInt(text, 0, count - 1)) {
        return *n;
    }
    for (int i = 0; i < count; ++i) {
        if (text.compare(QString::fromLatin1(names[i]), Qt::CaseInsensitive) == 0 ||
            (nameKeys && Names(text, nameKeys[i]))) {
            return i;
        }
    }
    return -1;
}

// Both stripped from and added to key names, so a user can write a key's name without this prefix.
constexpr const char* kKeyPrefix = "keyboard_key_";
// KeyTable rows 8-113 are the keys a key can send (rows 0-7 are the modifiers).
constexpr int kFirstKeyRow = 8;
constexpr int kLastKeyRow = 113;

// Two passes over the sendable rows. The raw key names, with or without kKeyPrefix and ignoring
// case, are tried on every row before any shown text, so another row's display text never shadows
// a raw name.
int FindKeyRow(const QString& text)
{
    for (int row = kFirstKeyRow; row <= kLastKeyRow; ++row) {
        const QString key = QString::fromLatin1(kKeyTable[static_cast<std::size_t>(row)].nameKey);
        if (key.compare(text, Qt::CaseInsensitive) == 0 ||
            key.compare(QString::fromLatin1(kKeyPrefix) + text, Qt::CaseInsensitive) == 0) {
            return row;
        }
    }
    // As the window shows it ("Space", "Num 1" …).
    for (int row = kFirstKeyRow; row <= kLastKeyRow; ++row) {
        if (Names(text, kKeyTable[static_cast<std::size_t>(row)].nameKey)) {
            return row;
        }
    }
    return -1;
}

// Indexed by function number: a word's place here is the value FindName returns and the word
// KeyFunctionLabel gives. kFunctionNameKeys must keep the same order.
constexpr std::array<const char*, kKeyFunctionCount> kFunctionNames = {
    "default",  "mouse", "swing",  "wheel", "dpi", "fire",
    "keyboard", "media", "system", "macro", "gun", "shortcut"};
// The names the key page shows for them.
constexpr std::array<const char*, kKeyFunctionCount> kFunctionNameKeys = {
    "keyset_function_0", "keyset_function_1", "keyset_function_2",  "keyset_function_3",
    "keyset_function_4", "keyset_function_5", "keyset_function_6",  "keyset_function_7",
    "keyset_function_8", "keyset_function_9", "keyset_function_10", "keyset_function_11"};
// Index 0 is "none", which is also the modifier a keyboard function gets when none is given.
constexpr std::array<const char*, 5> kModifierNames = {"none", "ctrl", "shift", "alt", "win"};
constexpr std::array<const char*, 5> kModifierNameKeys = {"keyset_modifier_0", "keyset_modifier_1",
                                                          "keyset_modifier_2", "keyset_modifier_3",
                                                          "keyset_modifier_4"};

} // namespace

std::optional<int> ParseBoundedInt(const QString& text, int min, int max)
{
    // At most 12 characters, so every accepted text fits a qlonglong before the range check, and
    // the range check keeps the final cast to int exact.
    if (text.isEmpty() || text.size() > 12) {
        return std::nullopt;
    }
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // A sign counts only as the first character and only with something after it: "+7" gives
        // 7, a lone "-" is refused, and "1-2" fails on its inner sign.
        const bool sign = i == 0 && (c == QLatin1Char('-') || c == QLatin1Char('+')) && text.size() > 1;
        if (!sign && (c < QLatin1Char('0') || c > QLatin1Char('9'))) {
            return std::nullopt;
        }
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    // "300" with the range 0..255 parses but is refused here.
    if (!ok || v < min || v > max) {
        return std::nullopt;
    }
    return static_cast<int>(v);
}

std::optional<bool> ParseFlag(const QString& text)
{
    // Case-insensitive: "ON", "Yes" and "1" are true, and any text outside the eight words gives
    // no value.
    const QString t = text.toLower();
    if (t == QLatin1String("1") || t == QLatin1String("on") || t == QLatin1String("true") ||
        t == QLatin1String("yes")) {
        return true;
    }
    if (t == QLatin1String("0") || t == QLatin1String("off") || t == QLatin1String("false") ||
        t == QLatin1String("no")) {
        return false;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ParseColour(const QString& text)
{
    // Comma form: exactly three parts, each 0-255 after trimming, shifted in as red, green and
    // blue. "255, 0, 128" gives 0xFF0080.
    if (text.contains(QLatin1Char(','))) {
        const QStringList parts = text.split(QLatin1Char(','));
        if (parts.size() != 3) {
            return std::nullopt;
        }
        std::uint32_t rgb = 0;
        for (const QString& part : parts) {
            const std::optional<int> v = ParseBoundedInt(part.trimmed(), 0, 255);
            if (!v) {
                return std::nullopt;
            }
            rgb = rgb << 8 | static_cast<std::uint32_t>(*v);
        }
        return rgb;
    }
    // Hex form with an optional leading '#': six hex digits of either case, four bits each.
    // "#ff0080" also gives 0xFF0080, and "#fff" is refused.
    const QString hex = text.startsWith(QLatin1Char('#')) ? text.mid(1) : text;
    if (hex.size() != 6) {
        return std::nullopt;
    }
    std::uint32_t rgb = 0;
    for (const QChar c : hex) {
        const int digit = QStringLiteral("0123456789abcdef").indexOf(c.toLower());
        if (digit < 0) {
            return std::nullopt;
        }
        rgb = rgb << 4 | static_cast<std::uint32_t>(digit);
    }
    return rgb;
}

QString ColourText(std::uint8_t red, std::uint8_t green, std::uint8_t blue)
{
    // The inverse of ParseColour's hex form, always with two lower-case digits per channel: (255,
    // 0, 128) gives "#ff0080".
    return QStringLiteral("#%1%2%3")
        .arg(red, 2, 16, QLatin1Char('0'))
        .arg(green, 2, 16, QLatin1Char('0'))
        .arg(blue, 2, 16, QLatin1Char('0'));
}

int FindLightMode(const QString& text, const std::vector<QString>& modeKeys, const std::vector<int>& visible)
{
    // A mode is offered when its index lies inside modeKeys and `visible` either has no entry for
    // it or a nonzero one. With 5 keys and visible {1, 0}, mode 1 is hidden and modes 2-4 stay
    // offered.
    auto offered = [&](int i) {
        return i >= 0 && i < static_cast<int>(modeKeys.size()) &&
               (i >= static_cast<int>(visible.size()) || visible[static_cast<std::size_t>(i)] != 0);
    };
    if (const std::optional<int> n = ParseBoundedInt(text, 0, static_cast<int>(modeKeys.size()) - 1)) {
        // A number that names a hidden mode is refused outright rather than tried as a name.
        return offered(*n) ? *n : -1;
    }
    for (int i = 0; i < static_cast<int>(modeKeys.size()); ++i) {
        const QString& key = modeKeys[static_cast<std::size_t>(i)];
        // Keys match ignoring case, with or without the "light_mode_" prefix.
        if (offered(i) && (key.compare(text, Qt::CaseInsensitive) == 0 ||
                           key.compare(QStringLiteral("light_mode_") + text, Qt::CaseInsensitive) == 0)) {
            return i;
        }
    }
    return -1;
}

Parsed<LightRequest> ParseLightArgs(const ApiArgs& args, const std::vector<QString>& modeKeys,
                                    const std::vector<int>& visible, int brightnessMax)
{
    ApiProblem problem;
    // Both spellings of colour and colourful are accepted.
    if (!OnlyKnown(args,
                   {"mode", "brightness", "speed", "direction", "colour", "color", "colourful", "colorful"},
                   problem)) {
        return {std::nullopt, problem};
    }
    LightRequest r;
    if (args.contains(QStringLiteral("mode"))) {
        const int mode = FindLightMode(args.value(QStringLiteral("mode")), modeKeys, visible);
        if (mode < 0) {
            return Fail<LightRequest>(
                api_error::kOutOfRange,
                QStringLiteral("unknown light mode \"%1\" (see: orvidctl light modes)")
                    .arg(args.value(QStringLiteral("mode")).left(ApiLimits::kMaxTextLength)));
        }
        r.mode = mode;
    }
    // The values are checked in this order and parsing stops at the first bad one. When both
    // colourful and colorful are given, the later one, colorful, is the value kept.
    if (!TakeInt(args, "brightness", 0, brightnessMax, r.brightness, problem) ||
        !TakeInt(args, "speed", 0, ApiLimits::kSpeedMax, r.speed, problem) ||
        !TakeInt(args, "direction", 0, 1, r.direction, problem) ||
        !TakeFlag(args, "colourful", r.colourful, problem) ||
        !TakeFlag(args, "colorful", r.colourful, problem)) {
        return {std::nullopt, problem};
    }
    // When both spellings are given, each must parse, and "color" overwrites "colour".
    for (const char* name : {"colour", "color"}) {
        const auto it = args.constFind(QString::fromLatin1(name));
        if (it == args.constEnd()) {
            continue;
        }
        r.colour = ParseColour(it.value());
        if (!r.colour) {
            return Fail<LightRequest>(api_error::kOutOfRange,
                                      QStringLiteral("colour must be #rrggbb or r,g,b with each part 0-255"));
        }
    }
    return {r, {}};
}

Parsed<SettingsRequest> ParseSettingsArgs(const ApiArgs& args)
{
    ApiProblem problem;
    if (!OnlyKnown(args, {"polling", "winlock", "wflag", "key6", "repeat-rate", "repeat-delay"}, problem)) {
        return {std::nullopt, problem};
    }
    SettingsRequest r;
    if (args.contains(QStringLiteral("polling"))) {
        const QString text = args.value(QStringLiteral("polling"));
        // Read first as an option index, then as a rate in Hz. "250" is above the index range, so
        // the loop finds i = 2, where PollingRateHz(2) = 1000 >> 2 = 250. "1" stays option 1 (500
        // Hz) because the index is tried first.
        std::optional<int> option = ParseBoundedInt(text, 0, ApiLimits::kPollingMax);
        for (int i = 0; !option && i <= ApiLimits::kPollingMax; ++i) {
            if (ParseBoundedInt(text, 1, 1000) == PollingRateHz(i)) {
                option = i;
            }
        }
        if (!option) {
            return Fail<SettingsRequest>(
                api_error::kOutOfRange,
                QStringLiteral("polling must be 0-3 or a rate of 1000, 500, 250 or 125 Hz"));
        }
        r.polling = option;
    }
    if (args.contains(QStringLiteral("repeat-delay"))) {
        const QString text = args.value(QStringLiteral("repeat-delay"));
        // Same pattern as polling: the index first, then milliseconds as 250 × (index + 1), so
        // "750" gives index 2.
        std::optional<int> delay = ParseBoundedInt(text, 0, ApiLimits::kRepeatDelayMax);
        for (int i = 0; !delay && i <= ApiLimits::kRepeatDelayMax; ++i) {
            if (ParseBoundedInt(text, 1, 1000) == 250 * (i + 1)) {
                delay = i;
            }
        }
        if (!delay) {
            return Fail<SettingsRequest>(
                api_error::kOutOfRange,
                QStringLiteral("repeat-delay must be 0-3 or 250, 500, 750 or 1000 ms"));
        }
        r.repeatDelay = delay;
    }
    // The flags and the repeat rate are read after the two lookups, and the first bad one ends
    // parsing.
    if (!TakeFlag(args, "winlock", r.winLock, problem) || !TakeFlag(args, "wflag", r.wFlag, problem) ||
        !TakeFlag(args, "key6", r.key6, problem) ||
        !TakeInt(args, "repeat-rate", 0, ApiLimits::kRepeatRateMax, r.repeatRate, problem)) {
        return {std::nullopt, problem};
    }
    return {r, {}};
}

int PollingRateHz(int option)
{
    // Each option halves the rate: 0 → 1000, 1 → 500, 2 → 250, 3 → 125. An option outside the
    // range gives 0.
    return option >= 0 && option <= ApiLimits::kPollingMax ? 1000 >> option : 0;
}

QString KeyPositionName(int position)
{
    // Goes from the position to its default key code, then to the key-table row with that code,
    // then to the row's name key without kKeyPrefix. Empty for an out-of-range position or for a
    // code with no row.
    if (position < 0 || position >= kKeyboardKeyPositions) {
        return {};
    }
    const KeyCode code = kDefaultKeyCodes[static_cast<std::size_t>(position)];
    const std::optional<int> row = FindKeyRowByCode(code.type, code.data1, code.data2);
    if (!row) {
        return {};
    }
    QString key = QString::fromLatin1(kKeyTable[static_cast<std::size_t>(*row)].nameKey);
    if (key.startsWith(QLatin1String(kKeyPrefix))) {
        key = key.mid(static_cast<int>(qstrlen(kKeyPrefix)));
    }
    return key;
}

Parsed<int> ParseKeyPosition(const QString& text)
{
    // An index in the writable range comes first. After that, the name is matched against each
    // writable position's KeyPositionName, ignoring case and an optional kKeyPrefix.
    if (const std::optional<int> n = ParseBoundedInt(text, 0, kKeyboardWritablePositions - 1)) {
        return {*n, {}};
    }
    QString name = text;
    if (name.startsWith(QLatin1String(kKeyPrefix), Qt::CaseInsensitive)) {
        name = name.mid(static_cast<int>(qstrlen(kKeyPrefix)));
    }
    // An empty name would match any position whose name is empty, so an empty name skips the
    // search.
    if (!name.isEmpty()) {
        for (int p = 0; p < kKeyboardWritablePositions; ++p) {
            if (KeyPositionName(p).compare(name, Qt::CaseInsensitive) == 0) {
                return {p, {}};
            }
        }
    }
    return Fail<int>(api_error::kNotFound,
                     QStringLiteral("no key \"%1\": give a key name (A, F1, Esc …) or a "
                                    "position 0-%2")
                         .arg(text.left(ApiLimits::kMaxTextLength))
                         .arg(kKeyboardWritablePositions - 1));
}

QString KeyFunctionLabel(int function)
{
    // The plain word for a function number, or empty outside 0..kKeyFunctionCount-1.
    return function >= 0 && function < kKeyFunctionCount
               ? QString::fromLatin1(kFunctionNames[static_cast<std::size_t>(function)])
               : QString();
}

Parsed<KeyPageState> ParseKeyFunction(const ApiArgs& args, const std::vector<QString>& macroNames)
{
    ApiProblem problem;
    // The keys of every function are allowed together; each case below reads only its own.
    if (!OnlyKnown(args,
                   {"function", "item", "key", "modifier", "direction", "count", "pause", "speed", "interval",
                    "shots", "macro", "mode", "repeat"},
                   problem)) {
        return {std::nullopt, problem};
    }
    // Starts from the default state, so fields the chosen function leaves unset keep their
    // defaults.
    KeyPageState s = DefaultKeyPageState();
    // A missing function gives empty text, which matches no index, word or name, so it fails here.
    const QString functionText = args.value(QStringLiteral("function"));
    s.function = FindName(functionText, kFunctionNames.data(), kKeyFunctionCount, kFunctionNameKeys.data());
    if (s.function < 0) {
        return Fail<KeyPageState>(
            api_error::kInvalidArgument,
            QStringLiteral("function must be one of default, mouse, swing, wheel, dpi, fire, "
                           "keyboard, media, system, macro, gun, shortcut"));
    }
    const QString item = args.value(QStringLiteral("item"));
    // A missing item gives invalid-argument and an unknown item gives out-of-range. The message
    // quotes the item cut to kMaxTextLength.
    auto needItem = [&](int found) -> bool {
        if (found < 0) {
            problem = Problem(args.contains(QStringLiteral("item")) ? api_error::kOutOfRange
                                                                    : api_error::kInvalidArgument,
                              QStringLiteral("unknown or missing item \"%1\" for function %2")
                                  .arg(item.left(ApiLimits::kMaxTextLength),
                                       kFunctionNames[static_cast<std::size_t>(s.function)]));
            return false;
        }
        return true;
    };
    using L = KeyFieldLimits;
    std::optional<int> v;
    switch (s.function) {
    case kKeyFunctionMouse:
        s.mouseButton = FindItem(item, kMouseButtonTable, "mouse_key_");
        if (!needItem(s.mouseButton))
            return {std::nullopt, problem};
        break;
    case kKeyFunctionDpi:
        s.dpi = FindItem(item, kDpiKeyTable, "mouse_key_DPI_");
        if (!needItem(s.dpi))
            return {std::nullopt, problem};
        break;
    case kKeyFunctionMedia:
        s.media = FindItem(item, kMediaKeyTable, "media_");
        if (!needItem(s.media))
            return {std::nullopt, problem};
        break;
    case kKeyFunctionSystem:
        s.system = FindItem(item, kSystemKeyTable, "system_");
        if (!needItem(s.system))
            return {std::nullopt, problem};
        break;
    case kKeyFunctionShortcut:
        s.shortcut = FindItem(item, kShortcutKeyTable, "");
        if (!needItem(s.shortcut))
            return {std::nullopt, problem};
        break;
    case kKeyFunctionGun:
        // The gun names serve both as plain words and as language keys.
        s.gun = FindName(item, kGunKeyNames.data(), static_cast<int>(kGunKeyNames.size()), kGunKeyNames.data());
        if (!needItem(s.gun))
            return {std::nullopt, problem};
        break;
    case kKeyFunctionKeyboard: {
        // The key comes from "key", not "item". Its row supplies both the usage byte that is sent
        // and the name key that is shown.
        const int row = FindKeyRow(args.value(QStringLiteral("key")));
        if (row < 0) {
            return Fail<KeyPageState>(
                api_error::kOutOfRange,
                QStringLiteral("unknown or missing key \"%1\" for function keyboard")
                    .arg(args.value(QStringLiteral("key")).left(ApiLimits::kMaxTextLength)));
        }
        s.keyUsage = kKeyTable[static_cast<std::size_t>(row)].byte2;
        s.keyNameKey = kKeyTable[static_cast<std::size_t>(row)].nameKey;
        // Without a modifier argument the modifier is 0, the "none" entry.
        s.modifier = 0;
        if (args.contains(QStringLiteral("modifier"))) {
            s.modifier = FindName(args.value(QStringLiteral("modifier")), kModifierNames.data(),
                                  static_cast<int>(kModifierNames.size()), kModifierNameKeys.data());
            if (s.modifier < 0) {
                return Fail<KeyPageState>(api_error::kOutOfRange,
                                          QStringLiteral("modifier must be none, ctrl, shift, alt or win"));
            }
        }
        break;
    }
    case kKeyFunctionSwing:
    case kKeyFunctionWheel: {
        const bool swing = s.function == kKeyFunctionSwing;
        std::optional<int> direction, count, pause, speed;
        if (!TakeInt(args, "direction", 0, 1, direction, problem) ||
            !TakeInt(args, "count", L::kCountMin, L::kCountMax, count, problem) ||
            !TakeInt(args, "pause", L::kNibbleMin, L::kNibbleMax, pause, problem) ||
            !TakeInt(args, "speed", L::kNibbleMin, L::kNibbleMax, speed, problem)) {
            return {std::nullopt, problem};
        }
        (swing ? s.swingDirection : s.wheelDirection) = direction.value_or(0);
        (swing ? s.swingCount : s.wheelCount) = count.value_or(1);
        (swing ? s.swingPause : s.wheelPause) = pause.value_or(0);
        (swing ? s.swingSpeed : s.wheelSpeed) = speed.value_or(0);
        break;
    }
    case kKeyFunctionFire:
        if (!TakeInt(args, "interval", L::kIntervalMin, L::kIntervalMax, v, problem))
            return {std::nullopt, problem};
        // An absent interval or shots value keeps the default state's value.
        s.fireInterval = v.value_or(s.fireInterval);
        // TakeInt leaves `v` untouched when a setting is absent, so without this reset a missing
        // shots value would take the interval's value.
        v.reset();
        if (!TakeInt(args, "shots", L::kShotsMin, L::kShotsMax, v, problem))
            return {std::nullopt, problem};
        s.fireShots = v.value_or(s.fireShots);
        break;
    case kKeyFunctionMacro: {
        const QString macro = args.value(QStringLiteral("macro"));
        s.macro = -1;
        // A number in range is always taken as an index before any name. After that comes an
        // exact, case-sensitive match against the macro names.
        if (const std::optional<int> n = ParseBoundedInt(macro, 0, static_cast<int>(macroNames.size()) - 1)) {
            s.macro = *n;
        }
        for (int i = 0; s.macro < 0 && i < static_cast<int>(macroNames.size()); ++i) {
            // Empty text never matches, not even a macro with an empty name.
            if (!macro.isEmpty() && macroNames[static_cast<std::size_t>(i)] == macro) {
                s.macro = i;
            }
        }
        if (s.macro < 0) {
            return Fail<KeyPageState>(api_error::kNotFound,
                                      QStringLiteral("no macro \"%1\" (see: orvidctl macro list)")
                                          .arg(macro.left(ApiLimits::kMaxTextLength)));
        }
        // The play mode is 0-4 and defaults to 0; the repeat count defaults to 1.
        if (!TakeInt(args, "mode", 0, 4, v, problem))
            return {std::nullopt, problem};
        s.playMode = v.value_or(0);
        // The same reset again: a missing repeat must not inherit the mode value.
        v.reset();
        if (!TakeInt(args, "repeat", L::kRepeatMin, L::kRepeatMax, v, problem))
            return {std::nullopt, problem};
        s.repeat = v.value_or(1);
        break;
    }
    default:
        break;
    }
    return {s, {}};
}

Parsed<int> ParseProfileChoice(const QString& text, const std::vector<QString>& names)
{
    // Here, unlike the other lookups, names come before indexes, ignoring case: a profile named
    // "1" is chosen over the profile at index 1.
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        if (names[static_cast<std::size_t>(i)].compare(text, Qt::CaseInsensitive) == 0) {
            return {i, {}};
        }
    }
    if (const std::optional<int> n = ParseBoundedInt(text, 0, static_cast<int>(names.size()) - 1)) {
        return {*n, {}};
    }
    return Fail<int>(api_error::kNotFound,
                     QStringLiteral("no profile \"%1\"").arg(text.left(ApiLimits::kMaxTextLength)));
}

Parsed<QString> ParseProfileName(const QString& text)
{
    // Blank means empty after trimming. The name is returned as given, untrimmed.
    if (text.trimmed().isEmpty()) {
        return Fail<QString>(api_error::kInvalidArgument, QStringLiteral("a profile name must not be blank"));
    }
    if (text.size() > ApiLimits::kMaxTextLength || HasRefusedNameCharacters(text)) {
        return Fail<QString>(
            api_error::kInvalidArgument,
            QStringLiteral("a profile name has at most %1 characters and no control or bidirectional characters")
                .arg(ApiLimits::kMaxTextLength));
    }
    return {text, {}};
}

Parsed<QString> CheckCallerFile(const QString& path, bool forWrite, bool force)
{
    // Only non-empty absolute paths within kMaxPathLength and without control characters pass; the
    // cleaned form is what gets checked and returned.
    if (path.isEmpty() || path.size() > ApiLimits::kMaxPathLength || HasControlCharacters(path) ||
        !QDir::isAbsolutePath(path)) {
        return Fail<QString>(api_error::kFileRefused, QStringLiteral("give the file as an absolute path"));
    }
    const QString clean = QDir::cleanPath(path);
    const QFileInfo info(clean);
    if (info.isDir()) {
        return Fail<QString>(api_error::kFileRefused, QStringLiteral("%1 is a directory").arg(clean));
    }
    if (forWrite && info.isSymLink()) {
        // Written through, a link would let the program overwrite whatever it points at.
        return Fail<QString>(api_error::kFileRefused,
                             QStringLiteral("%1 is a symbolic link; give the file itself").arg(clean));
    }
    // A dangling link does not exist but is still a link. Its isFile is false, so it is refused as
    // not a regular file. When reading, a link to a regular file passes, because isFile follows
    // the link.
    if (info.exists() || info.isSymLink()) {
        if (!info.isFile()) {
            return Fail<QString>(api_error::kFileRefused,
                                 QStringLiteral("%1 is not a regular file").arg(clean));
        }
        // An existing file is overwritten only with force. Reading needs the file to exist.
        if (forWrite && !force) {
            return Fail<QString>(api_error::kFileExists,
                                 QStringLiteral("%1 exists; give --force to overwrite it").arg(clean));
        }
    } else if (!forWrite) {
        return Fail<QString>(api_error::kNotFound, QStringLiteral("%1 does not exist").arg(clean));
    }
    // The folder of a file to be written must already exist; it is not created here.
    if (forWrite && !QFileInfo(info.absolutePath()).isDir()) {
        return Fail<QString>(api_error::kFileRefused,
                             QStringLiteral("the folder of %1 does not exist").arg(clean));
    }
    return {clean, {}};
}

} // namespace orvid

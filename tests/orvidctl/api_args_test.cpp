// What the device API accepts from other programs, and what it refuses before anything reaches a
// device or a file.
#include "app/device_api_args.h"
#include "app/device_api_audio_args.h"
#include "app/device_api_mouse_args.h"
#include "platform/ui_builder.h"
#include "platform/ui_language.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace orvid;
using platform::ApiArgs;

// Each input string must be taken whole or refused. ParseBoundedInt is called with the bounds 0
// and 9, and ParseColour gets no bounds, so the limits seen here come from the call and the colour
// format. Every case adds its input text to a failure, so one run shows which strings misbehave.
TEST(ApiArgs, NumbersAndColoursAreTakenOnlyWhole)
{
    // One row of the number table: the text handed to the parser and the value expected back,
    // where nullopt means the parser must refuse it.
    struct Case
    {
        const char* text;
        std::optional<int> number;
    };
    // A plus sign is allowed ("+3" gives 3). Refused: "10", which is above the upper bound 9; a
    // leading space; trailing letters; the empty string; a lone sign; a digit run far too long for
    // an int; and a hex prefix. So no trimming, no partial parse and no base detection.
    for (const Case& c : std::vector<Case>{{"7", 7},
                                           {"+3", 3},
                                           {"0", 0},
                                           {"10", std::nullopt},
                                           {" 7", std::nullopt},
                                           {"7a", std::nullopt},
                                           {"", std::nullopt},
                                           {"-", std::nullopt},
                                           {"99999999999999", std::nullopt},
                                           {"0x5", std::nullopt}}) {
        // The input text is streamed into the failure message so a failing row names itself.
        EXPECT_EQ(ParseBoundedInt(QString::fromLatin1(c.text), 0, 9), c.number) << c.text;
    }
    // One row of the colour table: the text and the 24-bit RGB value expected, or nullopt for a
    // refusal.
    struct Colour
    {
        const char* text;
        std::optional<uint32_t> rgb;
    };
    // Three spellings give the same colour. "#ff8800" and bare "FF8800" are hex in either case,
    // and "255,136,0" is decimal per channel: 255 = 0xff, 136 = 0x88, 0 = 0x00, so 0xff8800.
    // Refused: five hex digits, a channel of 256, only two channels, and non-hex letters.
    for (const Colour& c : std::vector<Colour>{{"#ff8800", 0xff8800},
                                               {"FF8800", 0xff8800},
                                               {"255,136,0", 0xff8800},
                                               {"#ff880", std::nullopt},
                                               {"256,0,0", std::nullopt},
                                               {"1,2", std::nullopt},
                                               {"#gg0000", std::nullopt}}) {
        // Compares the optional result directly, so a refusal must come back as nullopt, not as 0.
        EXPECT_EQ(ParseColour(QString::fromLatin1(c.text)), c.rgb) << c.text;
    }
}

// FindLightMode takes a mode by its index or by its name, but only if the matching visible flag is
// non-zero. "Static" finds "light_mode_static", so the name match ignores case and allows the
// prefix to be left off. Mode 0 is hidden, so neither "none" nor "0" finds it; "3" is past the end
// of the list; every failure returns -1.
TEST(ApiArgs, LightModesByNumberOrNameOnlyWhenOffered)
{
    const std::vector<QString> modes = {QStringLiteral("light_mode_none"), QStringLiteral("light_mode_wave"),
                                        QStringLiteral("light_mode_static")};
    // The visible flags line up with modes by index: mode 0 is not offered, modes 1 and 2 are.
    const std::vector<int> visible = {0, 1, 1};
    EXPECT_EQ(FindLightMode(QStringLiteral("2"), modes, visible), 2);
    EXPECT_EQ(FindLightMode(QStringLiteral("Static"), modes, visible), 2);
    EXPECT_EQ(FindLightMode(QStringLiteral("light_mode_wave"), modes, visible), 1);
    EXPECT_EQ(FindLightMode(QStringLiteral("none"), modes, visible), -1); // hidden on the page
    EXPECT_EQ(FindLightMode(QStringLiteral("0"), modes, visible), -1);
    EXPECT_EQ(FindLightMode(QStringLiteral("3"), modes, visible), -1);

    // ParseLightArgs takes the mode by name and the spelling "colorful" with the value "on", and
    // turns it into 1. Brightness was not given, so it stays an empty optional rather than a
    // default.
    const Parsed<LightRequest> ok =
        ParseLightArgs(ApiArgs{{QStringLiteral("mode"), QStringLiteral("wave")},
                               {QStringLiteral("colorful"), QStringLiteral("on")}},
                       modes, visible);
    ASSERT_TRUE(ok.ok());
    EXPECT_EQ(ok.value->mode, 1);
    EXPECT_EQ(ok.value->colourful, 1);
    EXPECT_FALSE(ok.value->brightness.has_value());
    // Speed 5 is refused with kOutOfRange, and the message states the accepted range "0 to 4".
    // Callers therefore get both a stable error code and readable bounds.
    const Parsed<LightRequest> bad =
        ParseLightArgs(ApiArgs{{QStringLiteral("speed"), QStringLiteral("5")}}, modes, visible);
    ASSERT_FALSE(bad.ok());
    EXPECT_STREQ(bad.problem.error, platform::api_error::kOutOfRange);
    EXPECT_TRUE(bad.problem.message.contains(QLatin1String("0 to 4")));
}

// Rates and times are given in the units the window shows and are stored as indexes: polling 125
// becomes 3, repeat-delay 500 becomes 1, and winlock off becomes 0. The refusals show that an
// index is not accepted in place of a rate ("polling=4"). Also refused: a rate that is not offered
// (300), a delay that is not offered (600), a non-boolean value for key6, and repeat-rate 101.
TEST(ApiArgs, SettingsTakeRatesAndTimesAsTheyAreShown)
{
    const Parsed<SettingsRequest> r =
        ParseSettingsArgs(ApiArgs{{QStringLiteral("polling"), QStringLiteral("125")},
                                  {QStringLiteral("repeat-delay"), QStringLiteral("500")},
                                  {QStringLiteral("winlock"), QStringLiteral("off")}});
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.value->polling, 3);
    EXPECT_EQ(r.value->repeatDelay, 1);
    EXPECT_EQ(r.value->winLock, 0);
    for (const auto& [key, value] :
         std::vector<std::pair<const char*, const char*>>{{"polling", "4"},
                                                          {"polling", "300"},
                                                          {"repeat-delay", "600"},
                                                          {"key6", "maybe"},
                                                          {"repeat-rate", "101"}}) {
        // Each refusal row is parsed on its own, so one bad key cannot hide behind another that is
        // valid.
        EXPECT_FALSE(ParseSettingsArgs(ApiArgs{{QString::fromLatin1(key), QString::fromLatin1(value)}}).ok())
            << key << "=" << value;
    }
}

// A key position is taken by its short name, by its full "keyboard_key_" name or by its number.
// Position 125 is the highest accepted; 126 and an empty string are refused.
TEST(ApiArgs, KeysByNameOrPositionAndTheBytesOfTheirFunctions)
{
    EXPECT_EQ(ParseKeyPosition(QStringLiteral("F1")).value, 1);
    EXPECT_EQ(ParseKeyPosition(QStringLiteral("keyboard_key_F1")).value, 1);
    EXPECT_EQ(ParseKeyPosition(QStringLiteral("125")).value, 125);
    EXPECT_FALSE(ParseKeyPosition(QStringLiteral("126")).ok()); // never written to the key table
    EXPECT_FALSE(ParseKeyPosition(QString()).ok());

    const std::vector<QString> macros = {QStringLiteral("burst")};
    // A key-function case: the arguments, and the packed value EncodeKeyPage must produce from
    // them.
    struct Case
    {
        ApiArgs args;
        uint32_t packed; // 0: refused
    };
    // The same KeyAssignmentBytes value is passed for both byte arguments of EncodeKeyPage in
    // every case below.
    const KeyAssignmentBytes working{7, 0x20, 0x00, 0x3A};
    // Accepted: a keyboard key with a modifier, and a macro named from the macro list with a mode
    // and a repeat count. Refused: a wheel count of 128; a macro given as "1" when the only macro
    // is named "burst"; the mouse function with no item; LCtrl as a plain key; and a function name
    // that does not exist.
    const std::vector<Case> cases = {
        {{{QStringLiteral("function"), QStringLiteral("keyboard")},
          {QStringLiteral("key"), QStringLiteral("b")},
          {QStringLiteral("modifier"), QStringLiteral("shift")}},
         0x200205},
        {{{QStringLiteral("function"), QStringLiteral("macro")},
          {QStringLiteral("macro"), QStringLiteral("burst")},
          {QStringLiteral("mode"), QStringLiteral("4")},
          {QStringLiteral("repeat"), QStringLiteral("12")}},
         0x71000C},
        {{{QStringLiteral("function"), QStringLiteral("wheel")},
          {QStringLiteral("count"), QStringLiteral("128")}},
         0},
        {{{QStringLiteral("function"), QStringLiteral("macro")},
          {QStringLiteral("macro"), QStringLiteral("1")}},
         0},
        {{{QStringLiteral("function"), QStringLiteral("mouse")}}, 0},
        {{{QStringLiteral("function"), QStringLiteral("keyboard")},
          {QStringLiteral("key"), QStringLiteral("LCtrl")}},
         0},
        {{{QStringLiteral("function"), QStringLiteral("teleport")}}, 0},
    };
    // ASSERT_EQ stops the test at the first case whose acceptance differs from what is expected,
    // so the encode step only runs on parsed states. The function name labels the failure.
    for (const Case& c : cases) {
        const Parsed<KeyPageState> state = ParseKeyFunction(c.args, macros);
        ASSERT_EQ(state.ok(), c.packed != 0) << c.args.value(QStringLiteral("function")).toStdString();
        if (state.ok()) {
            // The last argument of EncodeKeyPage is 1 here and 0 in the next test; Packed() is
            // compared as a single 24-bit value.
            EXPECT_EQ(EncodeKeyPage(*state.value, working, working, 1).Packed(), c.packed);
        }
    }
}

// The names the window shows are taken as well as the internal ones, in the language in use (here
// Chinese) and in English, and orvidctl's help lists every item by its English name.
TEST(ApiArgs, KeyFunctionsByTheNamesTheWindowShows)
{
    // The skin folder of the source tree, found through ORVID_SOURCE_DIR, is made the resource
    // path before the Chinese language file is loaded by its file name alone.
    const QString skin = qEnvironmentVariable("ORVID_SOURCE_DIR") + QStringLiteral("/skin/");
    CDialogBuilder::SetResourcePath(skin);
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(QStringLiteral("lan_cn.xml")));
    struct Case
    {
        const char* function;
        const char* item;
        uint32_t packed; // 0: refused
    };
    // One item is reached by its internal key, by that key without its prefix, by its English
    // label, by that label in another case with a hyphen for the space, and by its Chinese label;
    // all give 0x30E900. Function names are matched the same way in either language. "Fire key"
    // needs no item. An unknown item and the plural "Mouse buttons" are refused, so names must
    // match whole.
    const Case cases[] = {
        {"media", "media_vol_add", 0x30E900},
        {"media", "vol_add", 0x30E900},
        {"media", "Volume up", 0x30E900},
        {"media", "volume-UP", 0x30E900},
        {"media", "音量加", 0x30E900},
        {"Mouse button", "Back button", 0x100800},
        {"鼠标按键", "鼠标后退键", 0x100800},
        {"shortcut", "select all", 0x201004},
        {"Gun key", "Gun key 2", 0x720100},
        {"Fire key", nullptr, 0x143202},
        {"media", "Volume sideways", 0},
        {"Mouse buttons", "Back button", 0},
    };
    const KeyAssignmentBytes working{7, 0x20, 0x00, 0x3A};
    for (const Case& c : cases) {
        // The item is added only when the row has one, which lets "Fire key" be parsed with the
        // function alone.
        ApiArgs args{{QStringLiteral("function"), QString::fromUtf8(c.function)}};
        if (c.item) {
            args.insert(QStringLiteral("item"), QString::fromUtf8(c.item));
        }
        // An empty macro list is enough here, because no row uses the macro function.
        const Parsed<KeyPageState> state = ParseKeyFunction(args, {});
        ASSERT_EQ(state.ok(), c.packed != 0) << c.function << " " << (c.item ? c.item : "");
        if (state.ok()) {
            EXPECT_EQ(EncodeKeyPage(*state.value, working, working, 0).Packed(), c.packed) << c.item;
        }
    }
    // The keyboard function is reached through its displayed name, with "space" as the key and
    // "Ctrl" as the modifier.
    const Parsed<KeyPageState> key = ParseKeyFunction({{QStringLiteral("function"), QStringLiteral("Keyboard key")},
                                                       {QStringLiteral("key"), QStringLiteral("space")},
                                                       {QStringLiteral("modifier"), QStringLiteral("Ctrl")}},
                                                      {});
    ASSERT_TRUE(key.ok());
    EXPECT_EQ(EncodeKeyPage(*key.value, working, working, 0).Packed(), 0x20012Cu);

    // The help names every item of every table as the English window shows it.
    QProcess help;
    // Runs the built orvidctl from ORVIDCTL_BIN and waits up to 10 s for it to finish.
    help.start(qEnvironmentVariable("ORVIDCTL_BIN"), {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    // simplified() folds every run of whitespace, line breaks included, into one space, so a name
    // that was wrapped onto a new line still counts as listed.
    const QString text = QString::fromUtf8(help.readAllStandardOutput()).simplified();
    // English is loaded only after the Chinese checks, so GetText below returns the English labels
    // that the help text must contain.
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(QStringLiteral("lan_en.xml")));
    QStringList missing;
    // A name counts as listed only when a comma or a space follows it. Names that are not found
    // are collected rather than asserted one at a time, so a single failure reports every missing
    // name.
    auto check = [&](const char* nameKey) {
        const QString name = CResourceManager::GetInstance().GetText(QString::fromLatin1(nameKey));
        if (!text.contains(name + QLatin1Char(',')) && !text.contains(name + QLatin1Char(' '))) {
            missing << name;
        }
    };
    // Every row of each item table is checked, so a row added to a table without a help entry
    // fails this test.
    for (const auto& row : kMouseButtonTable) check(row.nameKey);
    for (const auto& row : kDpiKeyTable) check(row.nameKey);
    for (const auto& row : kMediaKeyTable) check(row.nameKey);
    for (const auto& row : kSystemKeyTable) check(row.nameKey);
    for (const auto& row : kShortcutKeyTable) check(row.nameKey);
    for (const char* name : kGunKeyNames) check(name);
    EXPECT_TRUE(missing.isEmpty()) << missing.join(QStringLiteral("; ")).toStdString();
}

// CheckCallerFile accepts only absolute paths to regular files. An existing file is refused for
// writing unless force is set, and a missing file is refused for reading. When it accepts a path
// it returns the path in normalised form.
TEST(ApiArgs, CallerFilesAreRegularFilesNamedAbsolutely)
{
    // A real, empty file inside a temporary folder, for the cases that need something to exist.
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("there.json"));
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case
    {
        QString path;
        bool forWrite, force;
        const char* error; // nullptr: accepted
    };
    // Refused: a relative path; a folder, even with force; /dev/null, which is not a regular file;
    // a new file in a missing folder; a line break in the name; and a link for writing, forced or
    // not. The dangling link is refused as well. Reading through a link is accepted, and a missing
    // file to read gives kNotFound rather than kFileRefused.
    const std::vector<Case> cases = {
        {dir.filePath(QStringLiteral("new.json")), true, false, nullptr},
        {existing, true, false, platform::api_error::kFileExists},
        {existing, true, true, nullptr},
        {existing, false, false, nullptr},
        {QStringLiteral("relative.json"), true, false, platform::api_error::kFileRefused},
        {dir.path(), true, true, platform::api_error::kFileRefused},
        {QStringLiteral("/dev/null"), true, true, platform::api_error::kFileRefused},
        {dir.filePath(QStringLiteral("no/such/folder.json")), true, false, platform::api_error::kFileRefused},
        {dir.filePath(QStringLiteral("missing.json")), false, false, platform::api_error::kNotFound},
        {dir.filePath(QStringLiteral("line\nbreak.json")), true, false, platform::api_error::kFileRefused},
        // A forced export to a link would overwrite what it points at; reading through one is fine.
        {dir.filePath(QStringLiteral("link.json")), true, true, platform::api_error::kFileRefused},
        {dir.filePath(QStringLiteral("link.json")), true, false, platform::api_error::kFileRefused},
        {dir.filePath(QStringLiteral("dangling.json")), true, true, platform::api_error::kFileRefused},
        {dir.filePath(QStringLiteral("link.json")), false, false, nullptr},
    };
    // The links are made after the case list is built, since the list holds only paths. The
    // dangling link points at gone.json, which is never created.
    ASSERT_TRUE(QFile::link(existing, dir.filePath(QStringLiteral("link.json"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone.json")), dir.filePath(QStringLiteral("dangling.json"))));
    for (const Case& c : cases) {
        // Each case checks one path with its own write and force flags.
        const Parsed<QString> r = CheckCallerFile(c.path, c.forWrite, c.force);
        if (c.error) {
            ASSERT_FALSE(r.ok()) << c.path.toStdString();
            EXPECT_STREQ(r.problem.error, c.error) << c.path.toStdString();
        } else {
            EXPECT_TRUE(r.ok()) << c.path.toStdString() << ": " << r.problem.message.toStdString();
        }
    }
    // The "sub" folder does not exist, yet "/./sub/../there.json" comes back as the existing file.
    // The "." and ".." parts are removed from the path text without looking up "sub" on disk.
    EXPECT_EQ(CheckCallerFile(dir.path() + QStringLiteral("/./sub/../there.json"), false, false).value,
              existing);
}

// A profile name may hold any script and emoji sequences joined with U+200D, the zero-width
// joiner. It may not hold direction controls (U+202E, the isolates U+2066/U+2069, U+200F), the
// zero-width space U+200B, the line separator U+2028, a tab or DEL. Every refusal uses
// kInvalidArgument.
TEST(ApiArgs, ProfileNamesRefuseControlAndBidirectionalCharacters)
{
    const struct
    {
        const char* name;
        bool accepted;
    } cases[] = {
        {"Racing", true},
        {"游戏 1", true},
        {"family \U0001F468\u200D\U0001F469", true},
        {"evil\u202Egnp.exe", false},
        {"\u2066isolated\u2069", false},
        {"mark\u200F", false},
        {"zero\u200Bwidth", false},
        {"line\u2028break", false},
        {"tab\tname", false},
        {"del\x7f", false},
    };
    // The expected error code is checked only for the rows that must be refused.
    for (const auto& c : cases) {
        const Parsed<QString> r = ParseProfileName(QString::fromUtf8(c.name));
        EXPECT_EQ(r.ok(), c.accepted) << c.name;
        if (!c.accepted)
            EXPECT_STREQ(r.problem.error, platform::api_error::kInvalidArgument) << c.name;
    }
}

// Each key is parsed alone. EXPECT_STREQ compares text, so the api_error constants must hold
// exactly "OutOfRange" and "InvalidArgument".
TEST(ApiArgs, HeadsetSoundValuesAreCheckedBeforeAnythingHappens)
{
    struct Case
    {
        const char* key;
        const char* value;
        const char* error; // nullptr: taken
    };
    // Ranges shown by the rows: preset 1 to 13, band0 to band9 from -20 to 20, levels 0 to 100,
    // voice choice up to 4, and switches only on or off. band10 is an unknown key, which gives
    // InvalidArgument rather than OutOfRange. A blank or 41-character name is refused. "a\x07" "b"
    // is split so that the hex escape ends after 07 and does not take in the b.
    const Case cases[] = {
        {"preset", "13", nullptr},      {"preset", "0", "OutOfRange"},       {"preset", "14", "OutOfRange"},
        {"band0", "-20", nullptr},      {"band9", "20", nullptr},            {"band3", "21", "OutOfRange"},
        {"band10", "0", "InvalidArgument"}, {"mic-level", "100", nullptr},   {"mic-level", "101", "OutOfRange"},
        {"monitor-level", "-1", "OutOfRange"}, {"voice-choice", "4", nullptr}, {"voice-choice", "5", "OutOfRange"},
        {"voice-on", "maybe", "OutOfRange"}, {"mic-on", "off", nullptr},     {"save", "Night", nullptr},
        {"save", "   ", "InvalidArgument"}, {"delete", "a\x07" "b", "InvalidArgument"},
        {"custom", "0123456789012345678901234567890123456789x", "InvalidArgument"},
        {"volume", "5", "InvalidArgument"},
    };
    // A fresh ApiArgs is used for each row, so the rows do not affect one another.
    for (const Case& c : cases) {
        ApiArgs args;
        args.insert(QString::fromLatin1(c.key), QString::fromUtf8(c.value));
        const Parsed<AudioRequest> parsed = ParseAudioArgs(args);
        if (c.error) {
            EXPECT_FALSE(parsed.ok()) << c.key << "=" << c.value;
            EXPECT_STREQ(parsed.problem.error, c.error) << c.key << "=" << c.value;
        } else {
            EXPECT_TRUE(parsed.ok()) << c.key << "=" << c.value << ": " << parsed.problem.message.toStdString();
        }
    }
}

// A mouse's buttons, DPI changes and polling rate: what a script may send, and what is refused.
TEST(ApiArgs, MouseButtonsDpiAndPollingAreCheckedAgainstTheMouse)
{
    // Buttons are taken by name in any case ("Back") or by number 0 to 10. "11", "wheel" and the
    // empty string are refused; the row value -1 stands for a refusal.
    struct Button
    {
        const char* text;
        int position; // -1: refused
    };
    for (const Button& b : {Button{"left", 0}, Button{"Back", 4}, Button{"dpi_cycle", 7}, Button{"fire", 10},
                            Button{"10", 10}, Button{"11", -1}, Button{"wheel", -1}, Button{"", -1}}) {
        const Parsed<int> parsed = ParseMouseButton(QString::fromLatin1(b.text));
        EXPECT_EQ(parsed.ok() ? *parsed.value : -1, b.position) << b.text;
    }

    // The simulated mouse's scale: 50 … 25850 dpi.
    const MouseDpiScale scale{kTwoRangeSensor, 50, 165, 50};
    // A DPI case: the arguments, and the api_error expected, where nullptr means the arguments are
    // taken.
    struct Dpi
    {
        ApiArgs args;
        const char* error; // nullptr: taken
    };
    // 25850 and 50-ish bounds: 25850 is taken and 25851 and 49 are refused, matching the scale
    // comment. Stage 5 is refused, so stages run 0 to 4. A dpi with no stage and an unknown key
    // give InvalidArgument; bad values give OutOfRange. The pairs of C strings convert to QString
    // when the ApiArgs are built.
    const std::vector<Dpi> cases = {
        {{{"stage", "2"}, {"dpi", "1600"}, {"colour", "#00ff00"}, {"enabled", "on"}}, nullptr},
        {{{"active", "4"}}, nullptr},
        {{{"stage", "0"}, {"dpi", "25850"}}, nullptr},
        {{{"stage", "0"}, {"dpi", "25851"}}, platform::api_error::kOutOfRange},
        {{{"stage", "0"}, {"dpi", "49"}}, platform::api_error::kOutOfRange},
        {{{"stage", "5"}}, platform::api_error::kOutOfRange},
        {{{"active", "-1"}}, platform::api_error::kOutOfRange},
        {{{"dpi", "800"}}, platform::api_error::kInvalidArgument},
        {{{"stage", "1"}, {"enabled", "maybe"}}, platform::api_error::kOutOfRange},
        {{{"stage", "1"}, {"speed", "2"}}, platform::api_error::kInvalidArgument},
    };
    // A failure is labelled with the case's keys joined by commas, because the values are not
    // printed.
    for (const Dpi& c : cases) {
        const Parsed<DpiRequest> parsed = ParseDpiArgs(c.args, scale);
        EXPECT_EQ(parsed.ok(), c.error == nullptr) << c.args.keys().join(',').toStdString();
        if (c.error) {
            EXPECT_STREQ(parsed.problem.error, c.error) << c.args.keys().join(',').toStdString();
        }
    }
    // Before the mouse reported its scale, no DPI is taken.
    EXPECT_STREQ(ParseDpiArgs({{"stage", "0"}, {"dpi", "800"}}, MouseDpiScale{}).problem.error,
                 platform::api_error::kBusy);

    // The mouse takes polling as an index and returns it unchanged, so 4 is accepted; the keyboard
    // parser refused 4 and takes rates instead. 5 is refused, and so is any key other than
    // polling.
    EXPECT_EQ(ParseMousePollingArgs({{"polling", "4"}}).value, 4);
    EXPECT_FALSE(ParseMousePollingArgs({{"polling", "5"}}).ok());
    EXPECT_FALSE(ParseMousePollingArgs({{"winlock", "on"}}).ok());
}

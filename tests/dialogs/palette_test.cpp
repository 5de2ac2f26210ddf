// The colour palette: its file (kept, seeded, kept as ".bak" when unusable), a DPI stage's colour,
// the red/green/blue edits and the remembered and collected colours as the user picks them.
#include "app/windows/color_options.h"
#include "app/windows/color_select_wnd.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"
#include "tests/dialogs/child_window_fixture.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>

using namespace orvid;
using namespace orvid::test;

namespace {

// Path of the user's own colour option file, which sits in the user data folder under the same
// name as the default copy.
QString UserFile()
{
    return UserDataFolder() + QString::fromLatin1(kColorOptionFileName);
}

// Returns an empty array when the file cannot be opened, so a missing file and an empty file read
// the same here.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The ASSERT_TRUE inside this void helper ends only the helper on failure, not the calling test.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Each case starts with neither the user file nor its ".bak", then reads through
// ReadUserColorOptions, which must fall back to the default copy and write it over the user file.
TEST(ColorOptionsFile, UnusableFileIsKeptAsBakBeforeTheDefaultsReplaceIt)
{
    test::SetUpProgram();
    const QByteArray defaults = ReadAll(DefaultDataFolder() + QString::fromLatin1(kColorOptionFileName));
    // Every case expects the default copy's contents to end up in the user file, so that copy has
    // to exist and hold something.
    ASSERT_FALSE(defaults.isEmpty());
    // file content (none: missing) -> kept as .bak
    const struct
    {
        // A null content means no user file is written at all.
        const char* content;
        // Whether a ".bak" copy of the unusable content should appear afterwards.
        bool bak;
    } cases[] = {{nullptr, false}, {"{\"coloroptioninfo\": {\"palletDialogcoloroption\": [", true},
                 {"[1, 2, 3]", true}, {"{\"coloroptioninfo\": 7}", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content ? c.content : "missing");
        // Both files are removed so that one case's leftovers cannot satisfy the next case.
        QFile::remove(UserFile());
        QFile::remove(UserFile() + QStringLiteral(".bak"));
        if (c.content)
            WriteAll(UserFile(), c.content);
        const ColorOptions read = ReadColorOptions(ReadUserColorOptions());
        EXPECT_EQ(read.selectedOption, 4); // the default copy's choice
        // Reading the file again from disk shows that the defaults were written to it, not only
        // returned.
        EXPECT_EQ(ReadColorOptions(JsonFileHelper().ReadJsonFile(UserFile())).selectedOption, 4);
        EXPECT_EQ(QFile::exists(UserFile() + QStringLiteral(".bak")), c.bak);
        // The ".bak" must hold the unusable bytes exactly as they were written.
        if (c.bak)
            EXPECT_EQ(ReadAll(UserFile() + QStringLiteral(".bak")), QByteArray(c.content));
    }
}

// Parsing accepts either case and shorter text such as "7F00"; non-hex text, empty text and more
// than eight digits all give 0, while writing always pads to eight upper-case digits.
TEST(ColorOptionsFile, ColoursAreEightUpperCaseHexDigits)
{
    const struct
    {
        const char* text;
        QRgb value;
    } cases[] = {{"FF0099FF", 0xFF0099FF}, {"ff0099ff", 0xFF0099FF}, {"7F00", 0x7F00},
                 {"zz", 0},                {"", 0},                  {"FF0099FF00", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(ParseArgbText(c.text), c.value) << c.text;
    EXPECT_EQ(ArgbText(0xFF0099FF), "FF0099FF");
    EXPECT_EQ(ArgbText(0x0000000A), "0000000A");

    // Stored and read back, untouched members kept.
    Json::Value doc;
    // The vector has one slot per remembered option, and every slot except slot 2 stays empty.
    std::vector<std::optional<QRgb>> colours(kColorOptionCount);
    colours[2] = 0xFF112233;
    StoreOptionColours(doc, colours, 2);
    // Two collected slots are stored, the first empty and the second holding a colour, with slot 1
    // marked as the selected one.
    StoreCollectedColours(doc, {std::nullopt, CollectedColour{0xFFABCDEF, true}}, 1);
    const ColorOptions read = ReadColorOptions(doc);
    EXPECT_EQ(read.options[2], 0xFF112233u);
    // An empty slot is stored in a way that reads back as no colour.
    EXPECT_FALSE(read.options[0]);
    EXPECT_EQ(read.selectedOption, 2);
    ASSERT_EQ(read.collected.size(), 2u);
    EXPECT_FALSE(read.collected[0]);
    EXPECT_EQ(read.collected[1]->colour, 0xFFABCDEFu);
    EXPECT_TRUE(read.collected[1]->holds);
    // On disk a colour is kept as eight upper-case hex digits in the option's "color" member.
    EXPECT_EQ(doc["coloroptioninfo"]["palletDialogcoloroption"][2]["color"].asString(), "FF112233");
}

TEST(ColorOptionsFile, SelectedIndicesOfAnyFormReadAsNone)
{
    // These cover an index past the signed 64-bit range, the largest unsigned value, a huge
    // double, a negative value, an out-of-range value, a fraction, a string and an array.
    for (const char* index : {"9223372036854775808", "18446744073709551615", "1e300", "-1", "1000", "2.5",
                              "\"2\"", "[2]"}) {
        const std::string text = std::string(R"({"coloroptioninfo":{"palletDialogcoloroption_selectitem":)") +
                                 index + R"(,"palletDialogcollectcoloroption_selectitem":)" + index + "}}";
        Json::Value doc;
        // The text must still parse, so that any failure comes from ReadColorOptions itself.
        ASSERT_TRUE(JsonFileHelper::ParseJsonText(text, &doc)) << text;
        ColorOptions read;
        ASSERT_NO_THROW(read = ReadColorOptions(doc)) << index;
        EXPECT_FALSE(read.selectedOption) << index;
        EXPECT_FALSE(read.selectedCollected) << index;
    }
}

class Palette : public ChildWindowTest
{
protected:
    static QLineEdit* Edit(WindowImplBase* w, const char* name) { return w->FindControl<QLineEdit>(QLatin1String(name)); }
    static QAbstractButton* Button(WindowImplBase* w, const QString& name) { return w->FindControl<QAbstractButton>(name); }
    // Joins the red, green and blue edits with commas, for example "68,85,102".
    static QString Shown(WindowImplBase* w)
    {
        return Edit(w, "color_edit_r")->text() + QLatin1Char(',') + Edit(w, "color_edit_g")->text() + QLatin1Char(',') +
               Edit(w, "color_edit_b")->text();
    }
};

// Stages -1, 2 and 7 lie outside a list of two, and an empty list has no stage 0, so no palette is
// shown and none is left on the main window.
TEST_F(Palette, StageTheMouseDoesNotHaveOpensNothing)
{
    bool shown = false;
    RunWhenShown([&](WindowImplBase*) { shown = true; });
    const std::vector<QRgb> stages = {0xFF112233, 0xFF445566};
    for (int stage : {-1, 2, 7})
        EXPECT_FALSE(PickStageColour(*wnd, stages, stage)) << stage;
    EXPECT_FALSE(PickStageColour(*wnd, {}, 0));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(wnd->paletteWnd);
}

TEST_F(Palette, PicksAStageColourRemembersAndCollects)
{
    // With no user file, the values checked after the dialog closes can only come from this run.
    QFile::remove(UserFile());
    const std::vector<QRgb> stages = {0xFF112233, 0xFF445566};
    QRgb option7 = 0;
    RunWhenShown([&](WindowImplBase* w) {
        auto* palette = qobject_cast<CColorSelectWnd*>(w);
        ASSERT_TRUE(palette);
        // Stage 1 is 0xFF445566, so the edits show 0x44, 0x55 and 0x66 as 68, 85 and 102.
        EXPECT_EQ(Shown(w), QLatin1String("68,85,102")); // the stage's colour
        EXPECT_FALSE(w->FindControl(QStringLiteral("7color"))->isVisibleTo(w));
        EXPECT_FALSE(w->FindControl(QStringLiteral("7color"))->isEnabled());

        // Typed values: above 255 gives 255, empty gives 0, and the edits say so.
        Edit(w, "color_edit_r")->setText(QStringLiteral("300"));
        Edit(w, "color_edit_b")->setText(QString());
        w->SendNotify(Edit(w, "color_edit_b"), QStringLiteral("killfocus"));
        // Red 300 is clamped to 255, the empty blue becomes 0 and green keeps 85, which gives the
        // swatch 0xFFFF5500.
        EXPECT_EQ(Shown(w), QLatin1String("255,85,0"));
        EXPECT_EQ(CColorSelectWnd::SwatchColour(w->FindControl(QStringLiteral("color_show_btn"))), 0xFFFF5500u);
        EXPECT_EQ(palette->CurrentColour(), 0xFFFF5500u);

        // An empty collected slot only becomes the chosen slot.
        Button(w, QStringLiteral("collect_color_option_3"))->click();
        // Clicking an empty collected slot only selects it and leaves the current colour alone.
        EXPECT_EQ(palette->ChosenSlot(), 3);
        EXPECT_EQ(palette->CurrentColour(), 0xFFFF5500u);
        EXPECT_EQ(Shown(w), QLatin1String("255,85,0"));

        // A remembered colour: taken, kept as the last choice and collected into slot 3.
        QAbstractButton* option = Button(w, QStringLiteral("color_option_7"));
        // The option's swatch colour is read before the click so the results can be compared
        // against it.
        option7 = CColorSelectWnd::SwatchColour(option);
        option->click();
        EXPECT_EQ(palette->CurrentColour(), option7);
        // Because collected slot 3 is still the chosen slot, taking the remembered colour also
        // stores it there.
        EXPECT_EQ(CColorSelectWnd::SwatchColour(Button(w, QStringLiteral("collect_color_option_3"))), option7);
        Button(w, QStringLiteral("okbtn"))->click();
    });
    // Stage 1 opens the dialog, and the OK click inside the lambda makes the call return option
    // 7's colour.
    const std::optional<QRgb> picked = PickStageColour(*wnd, stages, 1);
    ASSERT_TRUE(picked);
    EXPECT_EQ(*picked, option7);
    EXPECT_FALSE(wnd->paletteWnd);

    const ColorOptions stored = ReadColorOptions(JsonFileHelper().ReadJsonFile(UserFile()));
    EXPECT_EQ(stored.selectedOption, 7);
    EXPECT_EQ(stored.selectedCollected, 3);
    // This check must pass before collected[3] is dereferenced.
    ASSERT_GT(stored.collected.size(), 3u);
    EXPECT_TRUE(stored.collected[3]->holds);
    EXPECT_EQ(stored.collected[3]->colour, option7);

    // Opened again: the collected colour is there to take; cancelled, nothing is picked.
    RunWhenShown([&](WindowImplBase* w) {
        auto* palette = qobject_cast<CColorSelectWnd*>(w);
        EXPECT_TRUE(Button(w, QStringLiteral("color_option_7"))->isChecked());
        Button(w, QStringLiteral("collect_color_option_0"))->click();
        // The last collected slot clicked decides the colour, so slot 3's stored colour wins over
        // whatever slot 0 holds.
        Button(w, QStringLiteral("collect_color_option_3"))->click();
        EXPECT_EQ(palette->CurrentColour(), option7);
        EXPECT_EQ(Shown(w), QStringLiteral("%1,%2,%3").arg(qRed(option7)).arg(qGreen(option7)).arg(qBlue(option7)));
        Button(w, QStringLiteral("laterbtn"))->click();
    });
    // Leaving through "laterbtn" cancels the dialog, so nothing is picked.
    EXPECT_FALSE(PickStageColour(*wnd, stages, 0));
}

} // namespace

// The lighting page built from its layout: which controls each device kind may use in each mode,
// its texts in the language in use, and changes made on it reaching the simulated keyboard's
// settings block, the profile file and the light thread's colours.
#include "platform/ui_colour_palette.h"
#include "pages/custom_controls.h"
#include "pages/light_control.h"
#include "platform/ui_builder.h"
#include "platform/ui_language.h"
#include "tests/devices/keyboard_fixture.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace orvid::test {
namespace {

// Layouts and language files are read from the skin folder under the source tree named by the
// ORVID_SOURCE_DIR environment variable, so every test here needs that variable set.
QString SkinFolder()
{
    return QString::fromLocal8Bit(std::getenv("ORVID_SOURCE_DIR")) + QStringLiteral("/skin/");
}

// The builder asks this callback for each class name in the layout. "LightControl", in any letter
// case, becomes the real page class, which is why the layout's root can be cast to CLightControlUI
// in BuildPage. Every other name goes to the shared custom-control factory.
class PageCallback : public IDialogBuilderCallback
{
public:
    QWidget* CreateControl(const QString& className, QWidget* parent) override
    {
        if (className.compare(QLatin1String("LightControl"), Qt::CaseInsensitive) == 0)
            return new CLightControlUI(parent);
        return CreateCustomControl(className, parent);
    }
};

void UseLanguage(const char* file)
{
    // The resource path is set before the language is loaded, so the file is looked up in the skin
    // folder and not in a folder left over from earlier.
    CDialogBuilder::SetResourcePath(SkinFolder());
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(QString::fromLatin1(file)));
}

// With no parent the caller owns the page, so the tests hold it in a unique_ptr. With the keyboard
// as parent, Qt's parent owns it. If the root is not the page class, null comes back and the
// builder's last error is logged.
CLightControlUI* BuildPage(QWidget* parent = nullptr)
{
    // Widgets cannot be made before a Qt application object exists.
    EnsureApplication();
    CDialogBuilder::SetResourcePath(SkinFolder());
    PageCallback callback;
    QWidget* root = CDialogBuilder::Create(QStringLiteral("XML/CustomControlXML/LightControl.ui"), &callback, parent);
    auto* page = qobject_cast<CLightControlUI*>(root);
    EXPECT_NE(page, nullptr) << CDialogBuilder::LastError().toStdString();
    return page;
}

// findChild searches every descendant by object name, not just direct children. A missing control
// records a failure that names it.
template <class T> T* Find(QWidget* page, const char* name)
{
    T* control = page->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// The keyboard's 31 modes (0 and 28 hidden), as the keyboard fills them.
void FillKeyboardModes(CLightControlUI* page)
{
    // Fills modes 0 to 30, 31 entries. Names and visibility flags are built in the same order, so
    // index i of each belongs to mode i.
    std::vector<QString> names;
    std::vector<int> visible;
    for (int i = 0; i <= 30; ++i) {
        // Mode 3 is named "light_mode_snake" rather than by number; the language test expects it
        // as "Snake" or "蛇形".
        names.push_back(QStringLiteral("light_mode_%1").arg(i == 3 ? QStringLiteral("snake") : QString::number(i)));
        visible.push_back(i == 0 || i == 28 ? 0 : 1);
    }
    page->FillModes(names, visible, 9, 4);
}

// What the user sees of the groups: enabled (+) or not (-) for colourful, colour, palette, brightness,
// speed and direction; then what is shown, the colour tab and the direction texts.
std::string Seen(CLightControlUI* page)
{
    // For example "---++- speed no-colours tab0 Right to left/Left to right" reads: colourful,
    // colour and palette disabled; brightness and speed enabled; direction disabled; the speed row
    // shown; the colour layout disabled; the colour tab at index 0; and the two direction texts.
    std::string s;
    for (const char* name : {"deng_7color_check", "deng_color_layout", "colorpallet_layout", "deng_light_layout",
                             "deng_speed_layout", "deng_fx_layout"})
        s += Find<QWidget>(page, name)->isEnabled() ? '+' : '-';
    // Each word is added only while its widget is not hidden. isHidden looks at the widget's own
    // hidden flag, so the result does not depend on the page being on screen.
    const std::pair<const char*, const char*> shown[] = {{"deng_speed_layout", "speed"},
                                                         {"light_combo_ZZCCmodeSelectLayout", "groups"},
                                                         {"lightcustom_layout", "custom"},
                                                         {"light_combo_AudiomodeSelectLayout", "music"},
                                                         {"deng_same_mode", "sync"}};
    for (const auto& [name, word] : shown) {
        if (!Find<QWidget>(page, name)->isHidden())
            s += std::string(" ") + word;
    }
    // This is a separate check from the "colour" group flag, because some modes enable the
    // brightness group yet disable the colour layout.
    if (!Find<QWidget>(page, "light_color_layout")->isEnabled())
        s += " no-colours";
    // Tab 1 shows up only for the music modes (keyboard mode 29, kind 2 mode 11); every other row
    // expects tab 0.
    s += " tab" + std::to_string(Find<QStackedWidget>(page, "light_color_tablayout")->currentIndex());
    s += " " + Find<QAbstractButton>(page, "deng_FXL_check")->text().toStdString() + "/" +
         Find<QAbstractButton>(page, "deng_FXR_check")->text().toStdString();
    return s;
}

TEST(LightPage, EachKindAndModeEnablesItsControls)
{
    UseLanguage("lan_en.xml");
    // kind is passed to SetDeviceKind, several to SetSeveralDevices, and seen is the expected
    // Seen() string for that kind and mode.
    struct Case
    {
        int kind, mode;
        bool several;
        const char* seen;
    };
    // Direction texts follow the mode. Mode 3 gives Clockwise/Anticlockwise, 12 Bottom to top, 18
    // Outside in and 21 Top to bottom. Kind 2 starts at Bottom to top. Kinds 1 and 3 share mode 2,
    // but only kind 3 with several devices shows "sync".
    const Case cases[] = {
        {1, 1, true, "++++++ speed tab0 Right to left/Left to right"},
        {1, 3, false, "++++++ speed tab0 Clockwise/Anticlockwise"},
        {1, 4, false, "---++- speed no-colours tab0 Right to left/Left to right"},
        {1, 6, false, "++++-- speed tab0 Right to left/Left to right"},
        {1, 12, false, "---+++ speed tab0 Bottom to top/Top to bottom"},
        {1, 17, false, "---++- groups no-colours tab0 Right to left/Left to right"},
        {1, 18, false, "---+-+ speed no-colours tab0 Outside in/Inside out"},
        {1, 20, false, "-+++-- custom tab0 Right to left/Left to right"},
        {1, 21, false, "++++++ speed tab0 Top to bottom/Bottom to top"},
        {1, 29, false, "++++-+ music tab1 Right to left/Left to right"},
        {1, 30, false, "---+-- speed no-colours tab0 Right to left/Left to right"},
        {1, 19, false, "------ speed tab0 Right to left/Left to right"},
        {1, 2, true, "++++++ speed tab0 Right to left/Left to right"}, // a keyboard never offers sync
        {2, 0, false, "++++++ speed tab0 Bottom to top/Top to bottom"},
        {2, 3, false, "-+++-- speed tab0 Bottom to top/Top to bottom"},
        {2, 11, true, "++++-+ music tab1 Bottom to top/Top to bottom"},
        {2, 10, false, "------ speed tab0 Bottom to top/Top to bottom"},
        {3, 2, true, "+++++- speed sync tab0 Right to left/Left to right"},
        {3, 2, false, "+++++- speed tab0 Right to left/Left to right"},
        {3, 0, true, "++++++ speed tab0 Right to left/Left to right"},
        {7, 8, true, "------ speed sync tab0 Right to left/Left to right"},
        {7, 6, true, "------ speed tab0 Right to left/Left to right"},
    };
    // Each case gets a fresh page, so no mode's state reaches the next case. Setup always follows
    // the same order: kind, mode list, several-devices flag, then the mode.
    for (const Case& c : cases) {
        std::unique_ptr<CLightControlUI> page(BuildPage());
        ASSERT_NE(page, nullptr);
        page->SetDeviceKind(c.kind);
        FillKeyboardModes(page.get());
        page->SetSeveralDevices(c.several);
        page->SelectMode(c.mode);
        EXPECT_EQ(Seen(page.get()), c.seen) << "kind " << c.kind << " mode " << c.mode;
    }

    // A mode's extras leave with it: the keyboard's starting state comes back first.
    std::unique_ptr<CLightControlUI> page(BuildPage());
    page->SetDeviceKind(1);
    FillKeyboardModes(page.get());
    // The path goes through groups (17), music with tab 1 (29), custom (20) and the clockwise
    // texts (3) before landing on mode 1. The result must equal mode 1's row in the table, so none
    // of those extras may stay.
    for (int mode : {17, 29, 20, 3, 1})
        page->SelectMode(mode);
    EXPECT_EQ(Seen(page.get()), "++++++ speed tab0 Right to left/Left to right");
    // A record whose mode is not in the list: nothing selected, every group off.
    LightInfo light;
    // 40 lies beyond the 31 modes that were filled.
    light.selectItem = 40;
    page->ShowRecord(light);
    EXPECT_EQ(page->GetMode(), -1);
    // Only the six enable marks are checked; what is shown after an unknown mode is not part of
    // the rule.
    EXPECT_EQ(Seen(page.get()).substr(0, 6), "------");
}

// In a music mode the lighting's colourful check and the music colour's are both on the page: each
// has its own text, in both languages.
TEST(LightPage, TheMusicModesChecksEachSayWhatTheyAreFor)
{
    // The language is loaded before each page is built, so the page takes its texts from that
    // language.
    for (const char* language : {"lan_en.xml", "lan_cn.xml"}) {
        UseLanguage(language);
        std::unique_ptr<CLightControlUI> page(BuildPage());
        ASSERT_NE(page, nullptr);
        page->SetDeviceKind(1);
        FillKeyboardModes(page.get());
        page->SelectMode(29);
        // isVisibleTo is judged relative to the page, so the page never has to be shown. Both
        // checks must be visible, or the loop below could pass without comparing them.
        ASSERT_TRUE(Find<QWidget>(page.get(), "deng_7color_check")->isVisibleTo(page.get()));
        ASSERT_TRUE(Find<QWidget>(page.get(), "deng_7audiocolor_check")->isVisibleTo(page.get()));
        std::map<QString, QString> seen; // text -> control
        for (QAbstractButton* check : page->findChildren<QAbstractButton*>()) {
            // Only visible, checkable buttons that carry text can show a duplicate to the user.
            if (!check->isCheckable() || !check->isVisibleTo(page.get()) || check->text().isEmpty())
                continue;
            // emplace keeps the first entry for a text. On a repeat, fresh is false and "at"
            // points to the control that already has that text, so the message names both.
            const auto [at, fresh] = seen.emplace(check->text(), check->objectName());
            EXPECT_TRUE(fresh) << language << ": " << check->objectName().toStdString() << " and "
                               << at->second.toStdString() << " both say " << check->text().toStdString();
        }
    }
}

TEST(LightPage, ChangedLanguageShowsThePageInEnglish)
{
    UseLanguage("lan_cn.xml");
    std::unique_ptr<CLightControlUI> page(BuildPage());
    ASSERT_NE(page, nullptr);
    page->SetDeviceKind(1);
    FillKeyboardModes(page.get());
    LightInfo light;
    // Mode 3 is the snake mode, which also gives the clockwise direction texts checked below.
    light.selectItem = 3;
    page->ShowRecord(light);
    auto* modes = Find<QComboBox>(page.get(), "light_combo_modeSelect");
    auto* left = Find<QAbstractButton>(page.get(), "deng_FXL_check");
    auto* brightness = Find<QLabel>(page.get(), "light_brightness_label");
    auto* styles = Find<QComboBox>(page.get(), "light_combo_audiomodeSelect");
    auto* red = Find<QLineEdit>(page.get(), "deng_edit_R");
    EXPECT_EQ(modes->currentText().toStdString(), "蛇形");
    EXPECT_EQ(left->text().toStdString(), "顺时针");
    EXPECT_EQ(brightness->text().toStdString(), "亮度");
    EXPECT_EQ(styles->itemText(3).toStdString(), "光环");
    // The accessible name of the red field is translated as well as its visible text.
    EXPECT_EQ(red->accessibleName().toStdString(), "红色");

    UseLanguage("lan_en.xml");
    // The same widget pointers are checked afterwards, so ReloadText must retranslate the existing
    // page in place rather than rebuild it.
    CResourceManager::GetInstance().ReloadText(page.get());
    EXPECT_EQ(modes->currentText().toStdString(), "Snake");
    EXPECT_EQ(left->text().toStdString(), "Clockwise");
    EXPECT_EQ(brightness->text().toStdString(), "Brightness");
    EXPECT_EQ(styles->itemText(3).toStdString(), "Rings");
    EXPECT_EQ(red->accessibleName().toStdString(), "Red");
}

// ---- with the simulated keyboard ----

class LightPageOnKeyboard : public KeyboardOnDevsim
{
protected:
    void SetUp() override
    {
        // Steps run in order: the simulated keyboard is set up, the English texts are loaded, the
        // page is built as the keyboard's child, the page is bound, and the profile is loaded. The
        // final assertion checks that the keyboard took this very page as its light page.
        KeyboardOnDevsim::SetUp();
        UseLanguage("lan_en.xml");
        keyboard->SetPageLayoutPath(QStringLiteral("keyboarddevice.ui"));
        keyboard->SetLightCount(kKeyboardKeyPositions);
        page = BuildPage(keyboard.get());
        ASSERT_NE(page, nullptr);
        keyboard->BindDevicePage();
        Load();
        ASSERT_EQ(keyboard->GetLightPage(), page);
    }

    // The user's action as the window's dispatch hands it to the page.
    void Notify(const char* type, const char* name)
    {
        // The page reports whether it handled the event; an unhandled control fails here, naming
        // the event type and control.
        ASSERT_TRUE(page->Notify(QString::fromLatin1(type), Find<QWidget>(page, name))) << type << " " << name;
    }
    void Select(const char* combo, int item)
    {
        // The control's value changes first and the notification follows, so the page reads the
        // new value when it handles the event.
        Find<QComboBox>(page, combo)->setCurrentIndex(item);
        Notify("itemselect", combo);
    }
    void Slide(const char* slider, int value)
    {
        Find<QAbstractSlider>(page, slider)->setValue(value);
        Notify("valuechanged", slider);
    }
    // Typed by the user (the field is marked edited), then the focus leaves it.
    void Type(const char* field, const char* text)
    {
        auto* edit = Find<QLineEdit>(page, field);
        edit->setText(QString::fromLatin1(text));
        // Without the modified mark, losing focus changes nothing; the test below relies on that.
        edit->setModified(true);
        Notify("killfocus", field);
    }

    // The settings block written to the keyboard (profile 0's place), once the job queue is done.
    std::vector<uint8_t> Written()
    {
        // The dump waits until the keyboard's job queue is empty, so it shows every write queued
        // by the actions before it.
        EXPECT_TRUE(RunUntil([this] { return keyboard->PendingDeviceJobs() == 0; }));
        return sim.dump("keyboard", "params", 0, 34);
    }

    Json::Value StoredProfile()
    {
        JsonFileHelper json;
        // The profile is read back from the file on disk; the first "Device" entry belongs to this
        // keyboard.
        return json.ReadJsonFile(keyboard->ProfileData().GetProfilePath())["Device"][0];
    }

    // The keyboard owns the page as its Qt child, so this pointer is never deleted here.
    CLightControlUI* page = nullptr;
};

TEST_F(LightPageOnKeyboard, ChangesReachTheSettingsBlockTheProfileAndTheLightThread)
{
    // Static red at full brightness: the light thread paints every key red.
    Select("light_combo_modeSelect", 6);
    Slide("deng_light_slider", 9);
    Notify("click", "color_option_0");
    std::vector<uint8_t> block = Written();
    // The mode byte is the keyboard's own code from its mode list, not the page's index 6.
    EXPECT_EQ(block[1], keyboard->GetLightModeList()[6]);
    EXPECT_EQ(block[2], 9);
    // Bytes 5 to 8 are the colourful flag, then red, green and blue; the first swatch gives 0,
    // 0xFF, 0, 0.
    EXPECT_EQ((std::vector<uint8_t>(block.begin() + 5, block.begin() + 9)), (std::vector<uint8_t>{0, 0xFF, 0, 0}));
    EXPECT_TRUE(RunUntil([this] {
        const std::vector<uint32_t> colours = keyboard->GetLightColours();
        // Red sits in the lowest byte of a colour entry, and the top byte must be non-zero before
        // a key counts as painted.
        return !colours.empty() && (colours[0] & 0xFFFFFF) == 0x0000FF && (colours[0] >> 24) != 0;
    }));

    struct Case
    {
        const char* what;
        std::function<void()> act;
        size_t byte; // in the settings block
        uint8_t value;
        const char* member; // of the profile's "LightInfo"
        int stored;
    };
    // The cases run in order on one page and build on each other. Green stays 255 and blue 0 after
    // their cases, and the red field is typed after colourful was turned on. For speed, slider
    // value 1 is sent as 3 while the profile stores 1.
    const Case cases[] = {
        {"speed 1 is sent counted the other way", [this] { Slide("deng_speed_slider", 1); }, 3, 3, "Speed", 1},
        {"direction right", [this] { 
             Find<QAbstractButton>(page, "deng_FXR_check")->setChecked(true);
             Notify("selectchanged", "deng_FXR_check"); }, 4, 0, "Fx", 0},
        {"green typed above 255 is cut", [this] { Type("deng_edit_G", "300"); }, 7, 255, "Green", 255},
        {"an empty blue field is 0", [this] { Type("deng_edit_B", ""); }, 8, 0, "Blue", 0},
        {"colourful", [this] {
             Find<QAbstractButton>(page, "deng_7color_check")->setChecked(true);
             Notify("selectchanged", "deng_7color_check"); }, 5, 1, "MultiColor", 1},
        {"the colour field turns colourful off", [this] { Type("deng_edit_R", "12"); }, 6, 12, "Red", 12},
        {"group mode", [this] { Select("light_combo_ZZCCmodeSelect", 2); }, 18, 2, "ZZCCLedMode", 2},
        {"custom group", [this] { Select("light_combo_custommodeSelect", 3); }, 28, 3, "CustomGroup", 3},
    };
    for (const Case& c : cases) {
        // Each action is followed by both checks: the byte written to the keyboard and the value
        // stored in the profile.
        c.act();
        block = Written();
        EXPECT_EQ(block[c.byte], c.value) << c.what;
        const Json::Value light = StoredProfile()["LightInfo"];
        EXPECT_EQ(light[c.member].asInt(), c.stored) << c.what;
    }
    // The focus leaving a field the user did not edit changes nothing (here: the colourful flag).
    Find<QAbstractButton>(page, "deng_7color_check")->setChecked(true);
    Notify("selectchanged", "deng_7color_check");
    // deng_edit_R is not marked modified, so losing focus must leave byte 5 at 1.
    Notify("killfocus", "deng_edit_R");
    EXPECT_EQ(Written()[5], 1);
    Type("deng_edit_R", "12");
    block = Written();
    EXPECT_EQ(block[5], 0) << "colourful cleared by the typed colour";
    EXPECT_FALSE(Find<QAbstractButton>(page, "deng_7color_check")->isChecked());
    // Green and blue show the values stored by the earlier cases: 300 cut to 255, and the empty
    // field stored as 0.
    EXPECT_EQ(Find<QLineEdit>(page, "deng_edit_G")->text().toStdString(), "255");
    EXPECT_EQ(Find<QLineEdit>(page, "deng_edit_B")->text().toStdString(), "0");
    // 0xFF0CFF00 is opaque with red 12 (0x0C), green 0xFF and blue 0, matching the record after
    // the red field was typed.
    EXPECT_EQ(Find<CColorPaletteUI>(page, "deng_Color_Pallet")->GetSelectColor(), 0xFF0CFF00u);
    EXPECT_EQ(ControlBackgroundColour(Find<QWidget>(page, "deng_colordp_btn")), 0xFF0CFF00u);
    // The light thread's state matches the earlier cases: speed 1, direction 0 and custom group 3.
    const DeviceLightState state = keyboard->GetLightState();
    EXPECT_EQ(state.speed, 1);
    EXPECT_EQ(state.direction, 0);
    EXPECT_EQ(state.customSlot, 3u);
}

TEST_F(LightPageOnKeyboard, APageShownAgainShowsTheRecordAsItIsNow)
{
    // The record changed elsewhere (synchronised lighting, another program) while the page was hidden.
    keyboard->show();
    // The page is shown once and hidden, so that showing it again is a re-show, not a first show.
    keyboard->hide();
    LightInfo light = keyboard->ProfileData().GetLightInfo();
    light.selectItem = 18;
    light.light = 4;
    light.green = 77;
    keyboard->ProfileData().SetLightInfo(light);
    keyboard->show();
    EXPECT_EQ(page->GetMode(), 18);
    EXPECT_EQ(Find<QAbstractSlider>(page, "deng_light_slider")->value(), 4);
    EXPECT_EQ(Find<QLineEdit>(page, "deng_edit_G")->text().toStdString(), "77");
    // "Outside in" is mode 18's direction text, as in the first test's table, so the direction
    // labels are refreshed along with the values.
    EXPECT_EQ(Find<QAbstractButton>(page, "deng_FXL_check")->text().toStdString(), "Outside in");
}

TEST_F(LightPageOnKeyboard, SyncIsLeftByTheDirectControlsButNotBySwatches)
{
    keyboard->SetLightSync(1);
    Notify("click", "color_option_4");
    // Clicking a swatch, and later choosing a group mode, leave sync on; only moving the
    // brightness slider turns it off.
    EXPECT_EQ(keyboard->GetLightSync(), 1);
    Select("light_combo_ZZCCmodeSelect", 1);
    EXPECT_EQ(keyboard->GetLightSync(), 1);
    Slide("deng_light_slider", 3);
    EXPECT_EQ(keyboard->GetLightSync(), 0);
    // Waiting for the queue here keeps these writes out of the block checked below.
    Written();

    // The palette's colour: the record takes it and the colourful option goes off.
    keyboard->SetLightSync(1);
    Find<QAbstractButton>(page, "deng_7color_check")->setChecked(true);
    Notify("selectchanged", "deng_7color_check");
    auto* palette = Find<CColorPaletteUI>(page, "deng_Color_Pallet");
    palette->SetSelectColor(0xFF3366CC);
    Notify("colorchanged", "deng_Color_Pallet");
    const std::vector<uint8_t> block = Written();
    // 0xFF3366CC is written without its top byte as 0x33, 0x66, 0xCC, and the leading 0 is the
    // colourful flag, now off.
    EXPECT_EQ((std::vector<uint8_t>(block.begin() + 5, block.begin() + 9)), (std::vector<uint8_t>{0, 0x33, 0x66, 0xCC}));
    // 204 is 0xCC, the palette colour's blue.
    EXPECT_EQ(Find<QLineEdit>(page, "deng_edit_B")->text().toStdString(), "204");
    EXPECT_EQ(keyboard->GetLightSync(), 0);
}

TEST_F(LightPageOnKeyboard, MusicControlsEditTheMusicRecord)
{
    Select("light_combo_modeSelect", 29);
    EXPECT_FALSE(Find<QWidget>(page, "light_combo_AudiomodeSelectLayout")->isHidden());
    AudioLightInfo music;
    music.colorTypeFlags = 1;
    music.sevenColorFlags = 1;
    // StoreMusicLight with false is called directly, and ShowLightOnPage then shows the stored
    // record; the check below confirms the colourful check followed it.
    ASSERT_TRUE(keyboard->StoreMusicLight(music, false));
    keyboard->ShowLightOnPage();
    EXPECT_TRUE(Find<QAbstractButton>(page, "deng_7audiocolor_check")->isChecked());

    struct Case
    {
        const char* what;
        std::function<void()> act;
        // style is AudioMode and colourful is 7ColorFlags. target is ColorTypeFlags, where 1 means
        // the foreground is edited and 0 the background.
        int style, bk, fg, colourful, target; // the record afterwards (colours 0xRRGGBB)
    };
    // The cases build on each other. The swatch paints the foreground 0xFFFF00 while the target is
    // still 1. After the background becomes the target, green 300 is cut to 255 (0x00FF00).
    // Closing the background clears it to 0 but leaves the foreground.
    const Case cases[] = {
        {"a swatch paints the foreground and turns colourful off",
         [this] { Notify("click", "audiocolor_option_2"); }, 0, 0x000000, 0xFFFF00, 0, 1},
        {"the background becomes the target", [this] {
             Find<QAbstractButton>(page, "audio_BkColor_check")->setChecked(true);
             Notify("selectchanged", "audio_BkColor_check"); }, 0, 0x000000, 0xFFFF00, 0, 0},
        {"green typed above 255 into the background", [this] { Type("deng_audioedit_G", "300"); },
         0, 0x00FF00, 0xFFFF00, 0, 0},
        {"style 2", [this] { Select("light_combo_audiomodeSelect", 2); }, 2, 0x00FF00, 0xFFFF00, 0, 0},
        {"background off", [this] { Notify("click", "Close_bkColor_btn"); }, 2, 0x000000, 0xFFFF00, 0, 0},
    };
    for (const Case& c : cases) {
        c.act();
        const Json::Value stored = StoredProfile()["AudioLightInfo"];
        // Packs the stored channels as 0xRRGGBB; red 0, green 255 and blue 0 give 0x00FF00.
        const int bk = stored["BkColorR"].asInt() << 16 | stored["BkColorG"].asInt() << 8 | stored["BkColorB"].asInt();
        const int fg = stored["FgColorR"].asInt() << 16 | stored["FgColorG"].asInt() << 8 | stored["FgColorB"].asInt();
        EXPECT_EQ(stored["AudioMode"].asInt(), c.style) << c.what;
        EXPECT_EQ(bk, c.bk) << c.what;
        EXPECT_EQ(fg, c.fg) << c.what;
        EXPECT_EQ(stored["7ColorFlags"].asBool() ? 1 : 0, c.colourful) << c.what;
        EXPECT_EQ(stored["ColorTypeFlags"].asBool() ? 1 : 0, c.target) << c.what;
    }
    // After the background was turned off, its green field shows 0 again.
    EXPECT_EQ(Find<QLineEdit>(page, "deng_audioedit_G")->text().toStdString(), "0");
    // The light effects play the style chosen.
    EXPECT_EQ(keyboard->GetLightTriple()[0], 2);
    // Style 3 has no colours.
    Select("light_combo_audiomodeSelect", 3);
    // Both music colour areas are disabled for style 3, while the light effects still switch to
    // that style.
    EXPECT_FALSE(Find<QWidget>(page, "light_audiocolor_layout")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(page, "audiocolorpallet_layout")->isEnabled());
    EXPECT_EQ(keyboard->GetLightTriple()[0], 3);
}

TEST(LightPage, WithoutADeviceChangesDoNothing)
{
    UseLanguage("lan_en.xml");
    std::unique_ptr<CLightControlUI> page(BuildPage());
    ASSERT_NE(page, nullptr);
    page->SetDeviceKind(1);
    FillKeyboardModes(page.get());
    // The page has no keyboard behind it, so nothing is stored.
    page->ShowRecord(LightInfo{});
    auto* green = Find<QLineEdit>(page.get(), "deng_edit_G");
    green->setText(QStringLiteral("300"));
    green->setModified(true);
    EXPECT_TRUE(page->Notify(QStringLiteral("killfocus"), green));
    // Losing focus is still handled, but the field is not redrawn from a record, so the text is
    // not cut to 255.
    EXPECT_EQ(green->text().toStdString(), "300"); // nothing was stored, nothing shown back
    EXPECT_TRUE(page->Notify(QStringLiteral("click"), Find<QWidget>(page.get(), "color_option_3")));
    // A control the page does not handle makes Notify return false.
    EXPECT_FALSE(page->Notify(QStringLiteral("click"), Find<QWidget>(page.get(), "music_setting_btn")));
}

} // namespace
} // namespace orvid::test

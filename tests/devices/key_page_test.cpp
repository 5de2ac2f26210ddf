// The key assignment page built from its layout: what the user sets on it becomes the three
// assignment bytes and comes back the same when the key is shown again; an assignment made on the
// page reaches the simulated keyboard's key table; the page speaks the language in use.
#include "devices/device_notice.h"
#include "pages/device_key_button.h"
#include "pages/key_set_control.h"
#include "pages/select_panel.h"
#include "platform/ui_builder.h"
#include "platform/ui_language.h"
#include "tests/devices/keyboard_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvid::test {
namespace {

// The skin folder under the source directory that ORVID_SOURCE_DIR names.
QString SkinFolder()
{
    return QString::fromLocal8Bit(std::getenv("ORVID_SOURCE_DIR")) + QStringLiteral("/skin/");
}

// Creates only the KeySetControl class, matching its name without regard to case. Any other class
// gets null.
class PageCallback : public IDialogBuilderCallback
{
public:
    QWidget* CreateControl(const QString& className, QWidget* parent) override
    {
        if (className.compare(QLatin1String("KeySetControl"), Qt::CaseInsensitive) == 0) {
            return new CKeySetControlUI(parent);
        }
        return nullptr;
    }
};

// The builder's resource path is set before the language file is loaded. A failed load is fatal
// only to this helper; the calling test goes on.
void UseLanguage(const char* file)
{
    CDialogBuilder::SetResourcePath(SkinFolder());
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(QString::fromLatin1(file)));
}

// The page as the device page builds it, in the language loaded.
CKeySetControlUI* BuildPage(QWidget* parent = nullptr)
{
    // The widgets need the application object to exist before the page is built.
    EnsureApplication();
    CDialogBuilder::SetResourcePath(SkinFolder());
    PageCallback callback;
    QWidget* root =
        CDialogBuilder::Create(QStringLiteral("XML/CustomControlXML/KeySetControl.ui"), &callback, parent);
    auto* page = qobject_cast<CKeySetControlUI*>(root);
    EXPECT_NE(page, nullptr) << CDialogBuilder::LastError().toStdString();
    if (page) {
        // The page is bound only when the layout's root is a key page. Otherwise null is returned
        // and the callers assert on it.
        page->Bind();
    }
    return page;
}

template <class T> T* Find(QWidget* page, const char* name)
{
    T* control = page->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// What the user sees on the page: the chosen function, the shown panel and the named controls.
std::string Seen(QWidget* page, const std::vector<const char*>& names)
{
    // Builds text such as "Wheel [keyset_panel_wheel] Down 3": the function's text, the shown
    // panel's object name, then one value per control. A combo gives its text, an edit its text,
    // and an option "on" or "off". Any other widget adds only the space.
    std::string seen = Find<QComboBox>(page, "keyset_function_combo")->currentText().toStdString();
    seen +=
        " [" +
        Find<QStackedWidget>(page, "function_switch_tablayout")->currentWidget()->objectName().toStdString() +
        "]";
    for (const char* name : names) {
        QWidget* w = Find<QWidget>(page, name);
        seen += " ";
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            seen += combo->currentText().toStdString();
        } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
            seen += edit->text().toStdString();
        } else if (auto* option = qobject_cast<QAbstractButton*>(w)) {
            seen += option->isChecked() ? "on" : "off";
        }
    }
    return seen;
}

KeyPageState State(int function, void (*set)(KeyPageState&))
{
    // Starts from a default KeyPageState. The function is set first, then the lambda fills the
    // fields; a captureless lambda converts to the function pointer.
    KeyPageState s;
    s.function = function;
    set(s);
    return s;
}

TEST(KeyPage, EveryFunctionBecomesItsBytesAndShowsAgain)
{
    UseLanguage("lan_en.xml");
    std::unique_ptr<CKeySetControlUI> page(BuildPage());
    ASSERT_NE(page, nullptr);
    page->SetMacroNames({QStringLiteral("jump"), QStringLiteral("reload"), QStringLiteral("dash")});
    // Packed() joins the last three bytes, high to low: this fallback packs to 0x20003C.
    const KeyAssignmentBytes fallback{3, 0x20, 0x00, 0x3C}; // F3

    struct Case
    {
        const char* what;
        KeyPageState state;
        uint32_t bytes;
        std::vector<const char*> controls;
        const char* seen;
    };
    // Each case gives the page state, its packed bytes, the controls to read, and the text the
    // page must show after a round trip.
    const Case cases[] = {
        {"default", State(0, [](KeyPageState&) {}), 0x20003C, {}, "Default [keyset_panel_default]"},
        {"mouse button",
         State(1, [](KeyPageState& s) { s.mouseButton = 2; }),
         0x100200,
         {"keyset_mousekey_combo"},
         "Mouse button [keyset_panel_mouse] Right button"},
        {"swing",
         State(2,
               [](KeyPageState& s) {
                   s.swingDirection = 1, s.swingCount = 3, s.swingPause = 2, s.swingSpeed = 5;
               }),
         0x112583,
         {"keyset_mouseswing_combo", "keyset_mouseswing_num_edit", "keyset_mouseswing_delay_edit",
          "keyset_mouseswing_speed_edit"},
         "Swing [keyset_panel_swing] Right 3 2 5"},
        {"swing count and nibbles clamped",
         State(2,
               [](KeyPageState& s) {
                   // Out-of-range input is clamped: count 500 shows as 127, pause 99 as 15, and
                   // speed -4 as 0.
                   s.swingDirection = 0, s.swingCount = 500, s.swingPause = 99, s.swingSpeed = -4;
               }),
         0x11F07F,
         {"keyset_mouseswing_num_edit", "keyset_mouseswing_delay_edit", "keyset_mouseswing_speed_edit"},
         "Swing [keyset_panel_swing] 127 15 0"},
        {"wheel down",
         State(3,
               [](KeyPageState& s) {
                   s.wheelDirection = 1, s.wheelCount = 3, s.wheelPause = 2, s.wheelSpeed = 5;
               }),
         0x1225FD,
         {"keyset_mousewheel_combo", "keyset_mousewheel_num_edit"},
         "Wheel [keyset_panel_wheel] Down 3"},
        {"wheel count 0 is 1",
         State(3, [](KeyPageState& s) { s.wheelDirection = 1, s.wheelCount = 0; }),
         0x1200FF,
         {"keyset_mousewheel_num_edit"},
         "Wheel [keyset_panel_wheel] 1"},
        {"wheel count 200 is 127",
         State(3, [](KeyPageState& s) { s.wheelDirection = 0, s.wheelCount = 200, s.wheelSpeed = 16; }),
         0x120F7F,
         {"keyset_mousewheel_num_edit", "keyset_mousewheel_speed_edit"},
         "Wheel [keyset_panel_wheel] 127 15"},
        {"DPI",
         State(4, [](KeyPageState& s) { s.dpi = 2; }),
         0x130300,
         {"keyset_mousedpi_combo"},
         "DPI [keyset_panel_dpi] DPI cycle"},
        {"fire clamped",
         State(5, [](KeyPageState& s) { s.fireInterval = 5, s.fireShots = 300; }),
         0x140AFF,
         {"keyset_mousefire_interval_edit", "keyset_mousefire_num_edit"},
         "Fire key [keyset_panel_fire] 10 255"},
        {"fire",
         State(5, [](KeyPageState& s) { s.fireInterval = 300, s.fireShots = 0; }),
         0x14FF00,
         {"keyset_mousefire_interval_edit", "keyset_mousefire_num_edit"},
         "Fire key [keyset_panel_fire] 255 0"},
        {"key with Alt",
         State(6,
               [](KeyPageState& s) { s.modifier = 3, s.keyUsage = 0x04, s.keyNameKey = "keyboard_key_A"; }),
         0x200404,
         {"keyset_keyboard_text_edit", "key_ComBox_check_3", "key_ComBox_check_0"},
         "Keyboard key [keyset_panel_keyboard] A on off"},
        {"plain key",
         State(6,
               [](KeyPageState& s) { s.modifier = 0, s.keyUsage = 0x06, s.keyNameKey = "keyboard_key_C"; }),
         0x200006,
         {"keyset_keyboard_text_edit", "key_ComBox_check_0"},
         "Keyboard key [keyset_panel_keyboard] C on"},
        {"media",
         State(7, [](KeyPageState& s) { s.media = 4; }),
         0x30B500,
         {"keyset_media_combo"},
         "Media [keyset_panel_media] Next track"},
        {"calculator",
         State(7, [](KeyPageState& s) { s.media = 16; }),
         0x309201,
         {"keyset_media_combo"},
         "Media [keyset_panel_media] Calculator"},
        {"system",
         State(8, [](KeyPageState& s) { s.system = 1; }),
         0x400200,
         {"keyset_system_combo"},
         "System [keyset_panel_system] Sleep"},
        {"macro",
         State(9, [](KeyPageState& s) { s.macro = 1, s.playMode = 2; }),
         0x700102,
         {"keyset_macro_combo", "keyset_macro_over_combo"},
         "Macro [keyset_panel_macro] reload Until pressed again"},
        {"macro repeated, count clamped",
         State(9, [](KeyPageState& s) { s.macro = 2, s.playMode = 4, s.repeat = 300; }),
         0x7102FF,
         {"keyset_macro_combo", "keyset_macro_over_combo", "keyset_macro_cycle_edit"},
         "Macro [keyset_panel_macro] dash A number of times 255"},
        {"macro repeated 0 times is once",
         State(9, [](KeyPageState& s) { s.macro = 0, s.playMode = 4, s.repeat = 0; }),
         0x710001,
         {"keyset_macro_cycle_edit"},
         "Macro [keyset_panel_macro] 1"},
        {"gun key",
         State(10, [](KeyPageState& s) { s.gun = 2; }),
         0x720200,
         {"keyset_gunkey_combo"},
         "Gun key [keyset_panel_gun] Gun key 3"},
        {"shortcut",
         State(11, [](KeyPageState& s) { s.shortcut = 4; }),
         0x201006,
         {"keyset_combokey_combo"},
         "Shortcut [keyset_panel_shortcut] Copy"},
    };
    for (const Case& c : cases) {
        // The fallback is shown as both the current and the default assignment, so the built
        // entry's defaultAssignment must stay the fallback.
        page->ShowKey({fallback, fallback});
        page->ShowPageState(c.state);
        const KeyListEntry built = page->Build();
        EXPECT_EQ(built.current.Packed(), c.bytes) << c.what;
        EXPECT_EQ(built.defaultAssignment, fallback) << c.what;
        // The default state is shown in between, so ShowKey(built) has to restore every control
        // from the bytes alone.
        page->ShowPageState(DefaultKeyPageState()); // another key was shown in between
        page->ShowKey(built);
        EXPECT_TRUE(page->findChild<QWidget*>(QStringLiteral("keyset_layout"))->isVisibleTo(page.get()))
            << c.what;
        EXPECT_EQ(Seen(page.get(), c.controls), c.seen) << c.what;
        // Building again from the restored page must give the same bytes, which shows the round
        // trip loses nothing.
        EXPECT_EQ(page->Build().current.Packed(), c.bytes) << c.what << ": shown again and built";
    }
}

TEST(KeyPage, ShowingAnAssignment)
{
    UseLanguage("lan_en.xml");
    std::unique_ptr<CKeySetControlUI> page(BuildPage());
    ASSERT_NE(page, nullptr);
    page->SetMacroNames({QStringLiteral("jump"), QStringLiteral("reload")});
    const KeyAssignmentBytes fallback{3, 0x20, 0x00, 0x3C};
    struct Case
    {
        const char* what;
        KeyAssignmentBytes shown;
        bool visible;
        std::vector<const char*> controls;
        const char* seen;
    };
    // Bytes equal to the default show the default panel, even though 0x20 is also the keyboard-key
    // kind. A 0x10 modifier with 0x06 shows as a shortcut. A macro number equal to the count of
    // names shows an empty choice. An unknown kind hides the layout.
    const Case cases[] = {
        {"the default, whatever its kind", {3, 0x20, 0x00, 0x3C}, true, {}, "Default [keyset_panel_default]"},
        {"Ctrl and C",
         {3, 0x20, 0x01, 0x06},
         true,
         {"keyset_keyboard_text_edit", "key_ComBox_check_1"},
         "Keyboard key [keyset_panel_keyboard] C on"},
        {"right Win and A",
         {3, 0x20, 0x80, 0x04},
         true,
         {"keyset_keyboard_text_edit", "key_ComBox_check_4"},
         "Keyboard key [keyset_panel_keyboard] A on"},
        {"Ctrl 0x10 is a shortcut",
         {3, 0x20, 0x10, 0x06},
         true,
         {"keyset_combokey_combo"},
         "Shortcut [keyset_panel_shortcut] Copy"},
        {"macro number equal to the count shows no macro",
         {3, 0x70, 2, 0},
         true,
         {"keyset_macro_combo"},
         "Macro [keyset_panel_macro] "},
        {"a kind the page does not know", {3, 0x55, 1, 2}, false, {}, ""},
    };
    for (const Case& c : cases) {
        page->ShowKey({c.shown, fallback});
        // Only a kind the page knows makes keyset_layout visible. For a hidden layout the controls
        // are not read.
        const bool visible =
            page->findChild<QWidget*>(QStringLiteral("keyset_layout"))->isVisibleTo(page.get());
        EXPECT_EQ(visible, c.visible) << c.what;
        if (c.visible) {
            EXPECT_EQ(Seen(page.get(), c.controls), c.seen) << c.what;
        }
    }
}

TEST(KeyPage, TypedKeysAndTheKeyboardsFunctionList)
{
    UseLanguage("lan_en.xml");
    std::unique_ptr<CKeySetControlUI> page(BuildPage());
    ASSERT_NE(page, nullptr);
    std::vector<KeyListEntry> applied;
    // The first hook records every entry the page applies; the second hook is left empty.
    page->SetDeviceHooks({[&applied](const KeyListEntry& e) { applied.push_back(e); }, nullptr});
    page->SetDeviceKind(CKeySetControlUI::kKeyboardKind);
    auto* functions = Find<QComboBox>(page.get(), "keyset_function_combo");
    for (int i = 0; i < functions->count(); ++i) {
        EXPECT_NE(functions->itemText(i), QStringLiteral("DPI"));
        EXPECT_NE(functions->itemText(i), QStringLiteral("Gun key"));
    }
    // The keyboard kind drops DPI and Gun key, leaving 10 of the 12 functions the first test goes
    // through.
    EXPECT_EQ(functions->count(), 10);

    const KeyAssignmentBytes fallback{3, 0x20, 0x00, 0x3C};
    page->ShowKey({fallback, fallback});
    // A typed modifier is applied at once. It checks its option and leaves the key text empty,
    // hence the two spaces in the expected text.
    EXPECT_TRUE(page->OnTypedKey(0x38, true)); // right Alt
    EXPECT_EQ(Seen(page.get(), {"keyset_keyboard_text_edit", "key_ComBox_check_3"}),
              "Keyboard key [keyset_panel_keyboard]  on");
    EXPECT_TRUE(page->OnTypedKey(0x1E, false)); // A
    EXPECT_EQ(Seen(page.get(), {"keyset_keyboard_text_edit", "key_ComBox_check_3"}),
              "Keyboard key [keyset_panel_keyboard] A on");
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0].current.Packed(), 0x200400u);
    EXPECT_EQ(applied[1].current.Packed(), 0x200404u);
    // An unknown code returns false and applies nothing.
    EXPECT_FALSE(page->OnTypedKey(0x7F, true)); // no such key
    EXPECT_EQ(applied.size(), 2u);
    // Cancel shows the last applied assignment and locks the buttons again.
    EXPECT_TRUE(Find<QWidget>(page.get(), "key_butt_keysave")->isEnabled());
    // Cancel shows the last applied entry and disables the save button again.
    page->Cancel();
    EXPECT_FALSE(Find<QWidget>(page.get(), "key_butt_keysave")->isEnabled());
    EXPECT_EQ(Seen(page.get(), {"keyset_keyboard_text_edit"}), "Keyboard key [keyset_panel_keyboard] A");
}

TEST(KeyPage, ChangedLanguageShowsThePageInEnglish)
{
    struct Language
    {
        const char* file;
        const char* media;    // the function and the media item shown
        const char* write;    // the write button
        const char* function; // the function list's accessible name
    };
    const Language languages[] = {
        {"lan_cn.xml", "多媒体 [keyset_panel_media] 静音", "保存到设备", "功能"},
        {"lan_en.xml", "Media [keyset_panel_media] Mute", "Save to device", "Function"},
    };
    UseLanguage(languages[0].file);
    std::unique_ptr<CKeySetControlUI> page(BuildPage());
    ASSERT_NE(page, nullptr);
    // The shown assignment is Mute in both languages. ReloadText re-translates the page that
    // already exists, without rebuilding it.
    page->ShowKey({{3, 0x30, 0xE2, 0x00}, {3, 0x20, 0x00, 0x3C}});
    for (const Language& l : languages) {
        SCOPED_TRACE(l.file);
        UseLanguage(l.file);
        CResourceManager::GetInstance().ReloadText(page.get());
        EXPECT_EQ(Seen(page.get(), {"keyset_media_combo"}), l.media);
        EXPECT_EQ(Find<QAbstractButton>(page.get(), "key_butt_prosave")->text().toStdString(), l.write);
        EXPECT_EQ(Find<QComboBox>(page.get(), "keyset_function_combo")->accessibleName().toStdString(),
                  l.function);
    }
    // The placeholder is checked only at the end, after the loop has left English loaded.
    EXPECT_EQ(Find<QLineEdit>(page.get(), "keyset_keyboard_text_edit")->placeholderText().toStdString(),
              "Click here and press a key");
}

// ---- with the simulated keyboard ----

// The keyboard with its key page, in English, loaded from the simulated keyboard.
class KeyPageOnKeyboard : public KeyboardOnDevsim
{
protected:
    // The page is built as a child of the keyboard object. BindDevicePage and Load run only when
    // the page was built.
    CKeySetControlUI* LoadWithPage()
    {
        UseLanguage("lan_en.xml");
        keyboard->SetPageLayoutPath(QStringLiteral("keyboarddevice.ui"));
        CKeySetControlUI* page = BuildPage(keyboard.get());
        if (page) {
            keyboard->BindDevicePage();
            Load();
        }
        return page;
    }
};

TEST_F(KeyPageOnKeyboard, AKeyAssignedOnThePageReachesTheKeyboard)
{
    keyboard->SetKeyCount(kKeyboardKeyPositions);
    // The panel and the F3 button are children of the keyboard and exist before LoadWithPage, so
    // the binding can find them by name.
    auto* panel = new CSelectPanelUI(keyboard.get());
    panel->setObjectName(QString::fromLatin1(CCorvaneKeyboardDevice::kKeyPanelName));
    auto* f3 = new CDeviceKeyButtonUI(panel);
    f3->setObjectName(QStringLiteral("key_3"));
    CKeySetControlUI* page = LoadWithPage();
    ASSERT_NE(page, nullptr);

    f3->click(); // the user picks F3 on the picture
    auto* functions = Find<QComboBox>(page, "keyset_function_combo");
    EXPECT_EQ(Seen(page, {}), "Default [keyset_panel_default]");
    // setCurrentIndex alone does not emit activated in Qt, so the signal is emitted by hand, as a
    // user's pick would emit it.
    auto choose = [](QComboBox* combo, const QString& text) {
        const int item = combo->findText(text);
        ASSERT_GE(item, 0) << text.toStdString();
        combo->setCurrentIndex(item);
        emit combo->activated(item);
    };
    choose(functions, QStringLiteral("Media"));
    choose(Find<QComboBox>(page, "keyset_media_combo"), QStringLiteral("Mute"));
    // Choosing applies the assignment at once: key 3's entry and the button's tooltip change
    // before any write.
    EXPECT_EQ(keyboard->GetKeyList()[3].current.Packed(), 0x30E200u);
    EXPECT_EQ(f3->toolTip().toStdString(), "Key function: Mute");
    EXPECT_EQ(f3->KeySetHidden(), 0);

    std::vector<QString> told;
    // Swaps in a handler that collects notice keys. The previous handler is put back at the end.
    const DeviceNoticeHandler previous =
        SetDeviceNoticeHandler([&told](QWidget*, const QString& key, int) { told.push_back(key); });
    Find<QAbstractButton>(page, "key_butt_prosave")->click();
    // The keyboard is written on its job queue; the page hears of it afterwards.
    ASSERT_TRUE(RunUntil([&] { return !Find<QWidget>(page, "key_butt_prosave")->isEnabled(); }));
    const KeyPositionMaps maps = keyboard->GetPositionMaps();
    const std::vector<uint8_t> table = sim.dump("keyboard", "keytable");
    // The key table holds three bytes per position, so key 3's bytes start at 3 × keyIndex[3].
    const size_t at = 3 * static_cast<size_t>(maps.keyIndex[3]);
    EXPECT_EQ(std::vector<uint8_t>(table.begin() + at, table.begin() + at + 3),
              (std::vector<uint8_t>{0x30, 0xE2, 0x00}));
    EXPECT_FALSE(Find<QWidget>(page, "key_butt_prosave")->isEnabled());
    JsonFileHelper json;
    const Json::Value profile = json.ReadJsonFile(keyboard->ProfileData().GetProfilePath());
    // The profile on disk stores the packed assignment.
    EXPECT_EQ(profile["Device"][0]["KeyList"][3]["Assignment"].asInt(), 0x30E200);

    // The default button puts the key back, on the page and in the keyboard.
    Find<QAbstractButton>(page, "key_butt_keydefalut")->click();
    // The default button writes the table again, so the test waits for those writes before reading
    // it.
    ASSERT_TRUE(WaitForTableWrites());
    const std::vector<uint8_t> after = sim.dump("keyboard", "keytable");
    EXPECT_EQ(std::vector<uint8_t>(after.begin() + at, after.begin() + at + 3),
              (std::vector<uint8_t>{0x20, 0x00, 0x3C}));
    EXPECT_EQ(Seen(page, {}), "Default [keyset_panel_default]");
    SetDeviceNoticeHandler(previous);
    EXPECT_TRUE(told.empty());
}

// The key picture's tooltip names what the key does now, for every kind of function the keyboard's
// page gives, in the language in use (the Chinese tooltip has no English word).
TEST_F(KeyPageOnKeyboard, TheKeyPicturesTooltipNamesEveryFunction)
{
    keyboard->SetKeyCount(kKeyboardKeyPositions);
    auto* panel = new CSelectPanelUI(keyboard.get());
    panel->setObjectName(QString::fromLatin1(CCorvaneKeyboardDevice::kKeyPanelName));
    auto* f3 = new CDeviceKeyButtonUI(panel);
    f3->setObjectName(QStringLiteral("key_3"));
    CKeySetControlUI* page = LoadWithPage();
    ASSERT_NE(page, nullptr);
    f3->click();
    struct Case
    {
        KeyPageState state;
        const char* english;
        const char* chinese;
    };
    const Case cases[] = {
        {State(1, [](KeyPageState& s) { s.mouseButton = 4; }), "Back button", "鼠标后退键"},
        {State(2, [](KeyPageState& s) { s.swingDirection = 1, s.swingCount = 5; }), "Swing Right, 5 times",
         "摆动向右，5 次"},
        {State(3, [](KeyPageState& s) { s.wheelDirection = 1, s.wheelCount = 3; }), "Wheel Down, 3 times",
         "滚轮向下，3 次"},
        {State(5, [](KeyPageState& s) { s.fireInterval = 40, s.fireShots = 3; }),
         "Fire key, every 40 ms, 3 shots", "连发键，每 40 毫秒，3 发"},
        {State(6,
               [](KeyPageState& s) {
                   s.modifier = 2, s.keyUsage = 0x04, s.keyNameKey = "keyboard_key_A";
               }),
         "Left Shift + A", "左上档键 + A"},
        {State(8, [](KeyPageState& s) { s.system = 1; }), "Sleep", "睡眠"},
        {State(11, [](KeyPageState& s) { s.shortcut = 3; }), "Save", "保存"},
    };
    for (const Case& c : cases) {
        UseLanguage("lan_en.xml");
        page->ShowPageState(c.state);
        // Apply is run in English. Then, with Chinese loaded, ShowKeyFunctions rewrites the
        // tooltip without applying anything.
        page->Apply();
        EXPECT_EQ(f3->toolTip().toStdString(), std::string("Key function: ") + c.english);
        UseLanguage("lan_cn.xml");
        keyboard->ShowKeyFunctions();
        EXPECT_EQ(f3->toolTip().toStdString(), std::string("按键功能：") + c.chinese);
    }
}

// Writing a key whose macro does not fit the keyboard tells the user by how much, puts the key back
// to its default on the page and in the key list, and writes nothing: the keyboard keeps its table
// and its macro area.
TEST_F(KeyPageOnKeyboard, AMacroTooLargeForTheKeyboardPutsTheKeyBackAndWritesNothing)
{
    std::string forty = "[";
    for (int i = 0; i < 40; ++i) {
        forty += std::string(i ? "," : "") + R"({"Action": "down", "Button": 4, "Type": 10, "Delay": "1"})";
    }
    WriteMacros({forty + "]"});
    sim.run({"poke", "keyboard", "info", "6", "01"}); // 128 bytes hold 16 + 6 + 4 × 40 = 182 less 14 actions
    CKeySetControlUI* page = LoadWithPage();
    ASSERT_NE(page, nullptr);
    keyboard->SelectKey(3);
    page->ShowPageState(State(9, [](KeyPageState& s) { s.macro = 0, s.playMode = 0; }));
    page->Apply();
    // The oversized macro is assigned to key 3 in the key list, but nothing has been written yet.
    ASSERT_EQ(keyboard->GetKeyList()[3].current.Packed(), 0x700000u);
    // The table, the macro area and the request log are all taken before the save, to show
    // afterwards that nothing changed.
    const std::vector<uint8_t> table = sim.dump("keyboard", "keytable");
    const std::vector<uint8_t> macros = sim.dump("keyboard", "macro");
    sim.log("keyboard");

    std::vector<std::string> told;
    const DeviceNoticeHandler previous = SetDeviceNoticeHandler([&told](QWidget*, const QString& key, int n) {
        told.push_back(DeviceNoticeText(key, n).toStdString());
    });
    Find<QAbstractButton>(page, "key_butt_prosave")->click();
    // Waits until both the job queue and the table writes are empty.
    RunUntil([&] { return keyboard->PendingDeviceJobs() == 0 && keyboard->PendingTableWrites() == 0; });
    SetDeviceNoticeHandler(previous);
    ASSERT_EQ(told.size(), 1u);
    // The notice carries 14, the count of actions that do not fit.
    EXPECT_EQ(told[0], DeviceNoticeText(QStringLiteral("message_text_16"), 14).toStdString());
    EXPECT_EQ(Seen(page, {}), "Default [keyset_panel_default]");
    EXPECT_EQ(keyboard->GetKeyList()[3].current, keyboard->GetKeyList()[3].defaultAssignment);
    EXPECT_EQ(sim.dump("keyboard", "keytable"), table);
    EXPECT_EQ(sim.dump("keyboard", "macro"), macros);
    // Neither a 0x09 request nor a 0x15 request was sent.
    EXPECT_TRUE(sim.requests("keyboard", 0x09).empty());
    EXPECT_TRUE(sim.requests("keyboard", 0x15).empty());
}

TEST_F(KeyPageOnKeyboard, AKeyTableTheKeyboardRefusesIsToldToTheUser)
{
    CKeySetControlUI* page = LoadWithPage();
    ASSERT_NE(page, nullptr);
    keyboard->SelectKey(3);
    page->ShowPageState(State(7, [](KeyPageState& s) { s.media = 7; }));
    page->Apply();
    std::vector<std::string> told;
    const DeviceNoticeHandler previous = SetDeviceNoticeHandler([&told](QWidget*, const QString& key, int n) {
        told.push_back(DeviceNoticeText(key, n).toStdString());
    });
    sim.run({"mute", "keyboard", "3"}); // the keyboard stops answering
    Find<QAbstractButton>(page, "key_butt_prosave")->click();
    // Each lost request takes its time-out on the job queue.
    EXPECT_TRUE(RunUntil([&] { return !told.empty(); }, 15000));
    SetDeviceNoticeHandler(previous);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(
        told[0],
        DeviceNoticeText(QString::fromLatin1(CCorvaneKeyboardDevice::kTableRefusedText), 0).toStdString());
    // The notice is a translated sentence, not the raw key text.
    EXPECT_NE(told[0], CCorvaneKeyboardDevice::kTableRefusedText); // a sentence, not the key
    // The buttons stay enabled: the assignment is still to be written.
    EXPECT_TRUE(Find<QWidget>(page, "key_butt_prosave")->isEnabled());
}

} // namespace
} // namespace orvid::test

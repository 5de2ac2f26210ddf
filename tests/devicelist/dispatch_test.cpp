// The main window's dispatch, driven through the notification bridge in process with the
// simulator's keyboard, mouse and headset: which operation a notification reaches for the current
// device's kind, what the keyboard's settings rows leave on the keyboard, the flows that ask the
// user, the desktop's settings programs, and macros through the file pickers.
#include "app/device_api_service.h"
#include "app/device_option.h"
#include "app/dispatch_table.h"
#include "app/file_pickers.h"
#include "app/indexed_name.h"
#include "app/main_wnd.h"
#include "app/windows/dialog_entries.h"
#include "app/text_fill.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "devices/corvane_vo6533_device.h"
#include "pages/device_profile_ui.h"
#include "pages/select_panel.h"
#include "pages/macro_control.h"
#include "pages/shoot_control.h"
#include "macros/gun_file.h"
#include "platform/ui_language.h"
#include "platform/ui_menu.h"
#include "platform/ui_message_box.h"
#include "platform/window_messages.h"
#include "platform/ui_window.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"
#include "tests/shell/program_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QStackedWidget>
#include <QTextEdit>
#include <QtTest/QTest>

#include <set>

#include <algorithm>
#include <cstdlib>
#include <functional>

using namespace orvid;
using orvid::test::SetUpProgram;
using orvid::test::WaitFor;

namespace orvid::detail {
// The fixture sets this hook to record each dispatch operation reached and its argument.
extern std::function<void(DispatchOp op, int arg)> g_dispatchReached;
// Replaces starting a program; the fixture's version records the call and reports success without
// launching anything.
extern std::function<bool(const QString& program, const QStringList& arguments)> g_startProgram;
} // namespace orvid::detail

namespace {

TEST(SplitIndexedName, CutsAtTheLastUnderscore)
{
    // The cases show the rules: a non-digit or empty tail still counts as indexed with number 0,
    // leading digits are read up to the first non-digit ("7a" gives 7), a name with no underscore
    // is not indexed and has an empty prefix, and a number too large for int clamps to 2147483647.
    struct Case
    {
        const char* name;
        bool indexed;
        const char* prefix;
        int number;
    } const cases[] = {
        {"key_12", true, "key_", 12},
        {"DPI_color_option_3", true, "DPI_color_option_", 3},
        {"key_x", true, "key_", 0},
        {"key_7a", true, "key_", 7},
        {"key_", true, "key_", 0},
        {"closebtn", false, "", 0},
        {"velto_DPI_edit_99999999999", true, "velto_DPI_edit_", 2147483647},
    };
    for (const Case& c : cases) {
        const IndexedName split = SplitIndexedName(QString::fromLatin1(c.name));
        EXPECT_EQ(split.indexed, c.indexed) << c.name;
        EXPECT_EQ(split.prefix, QString::fromLatin1(c.prefix)) << c.name;
        EXPECT_EQ(split.number, c.number) << c.name;
    }
}

// Runs the program's window with the simulated keyboard, mouse and headset. Message boxes, file
// pickers, dispatch and program starts are replaced by hooks that record what happened, so the
// tests read it back from the fields below.
class DispatchTest : public orvid::test::ProgramWindowTest
{
protected:
    // The keyboard's data folder and colour collection file are removed before the window opens,
    // so the window starts without them.
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        QDir(DeviceDataFolder(QStringLiteral("keyboard"))).removeRecursively();
        QFile::remove(UserDataFolder() + QStringLiteral("color_option_info.config"));
        // Records the box's message, then clicks cancel only when the box shows a cancel button
        // and answer is 0; a box without cancel is always confirmed.
        detail::g_messageBoxShown = [this](QWidget* window) {
            auto* wnd = static_cast<WindowImplBase*>(window);
            told.push_back(wnd->FindControl<QLabel>(QStringLiteral("MessageText"))->text());
            auto* cancel = wnd->FindControl<QAbstractButton>(QStringLiteral("cancel_btn"));
            const bool asked = cancel && cancel->isVisible();
            wnd->FindControl<QAbstractButton>(
                   QString::fromLatin1(asked && answer == 0 ? "cancel_btn" : "confirm_btn"))
                ->click();
        };
        // Whatever kind is asked for, the picker returns the path in picked; kind and save flag
        // are recorded for checks.
        detail::g_filePicker = [this](FileKind kind, bool save) {
            pickedKinds.push_back({kind, save});
            return picked;
        };
        detail::g_dispatchReached = [this](DispatchOp op, int arg) { reached.push_back({op, arg}); };
        // Records "file-name arguments"; with no arguments the entry ends in a space, as in
        // "xfce4-keyboard-settings ".
        detail::g_startProgram = [this](const QString& program, const QStringList& arguments) {
            started << QFileInfo(program).fileName() + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
            return true;
        };
        // Classes 1, 2 and 7 below are the keyboard, mouse and headset; the wait also needs the
        // keyboard's settings loaded and all three tabs present.
        ASSERT_NO_FATAL_FAILURE(Plug({"keyboard", "mouse", "headset"}));
        ASSERT_NO_FATAL_FAILURE(OpenWindow(QSize(1000, 640)));
        ASSERT_TRUE(WaitFor([&] {
            return Device(1) && Device(2) && Device(7) && Keyboard()->LoadCount() > 0 &&
                   wnd->DeviceList().Tabs().size() >= 3;
        }));
        // The keyboard is made current, so Send, Sender and the notifications without a
        // MakeCurrent act on its page.
        ASSERT_TRUE(MakeCurrent(1));
    }
    void TearDown() override
    {
        // The hooks capture this fixture, so they are cleared before the base teardown ends the
        // window.
        detail::g_messageBoxShown = nullptr;
        detail::g_filePicker = nullptr;
        detail::g_dispatchReached = nullptr;
        detail::g_startProgram = nullptr;
        ProgramWindowTest::TearDown();
    }
    // Returns the first device of that class in a snapshot of the list, or nullptr when none is
    // attached.
    CCorvaneUSBDevice* Device(int cls)
    {
        for (CCorvaneUSBDevice* d : wnd->DeviceList().Devices().SnapshotAll())
            if (d->ClassKind() == cls)
                return d;
        return nullptr;
    }
    // Gives nullptr when the class-1 device is not a CCorvaneKeyboardDevice.
    CCorvaneKeyboardDevice* Keyboard() { return qobject_cast<CCorvaneKeyboardDevice*>(Device(1)); }
    // Selects the tab whose device is that class and returns true only when the list then reports
    // it current; false when no tab has it.
    bool MakeCurrent(int cls)
    {
        const auto& tabs = wnd->DeviceList().Tabs();
        for (size_t i = 0; i < tabs.size(); ++i) {
            if (tabs[i]->GetDevice() == Device(cls)) {
                wnd->DeviceList().SelectTab(int(i));
                return wnd->DeviceList().CurrentDevice() == Device(cls);
            }
        }
        return false;
    }
    // The control of that name on the current device's page; one is made where the page has none.
    QWidget* Sender(const char* name)
    {
        QWidget* page = wnd->DeviceList().CurrentDevice();
        if (auto* w = page->findChild<QWidget*>(QString::fromLatin1(name)))
            return w;
        // The made button is parented to the page and hidden, so later calls find it by name
        // instead of making another.
        auto* made = new QPushButton(page);
        made->setObjectName(QString::fromLatin1(name));
        made->hide();
        return made;
    }
    void Send(const char* type, const char* name, qint64 wParam = 0)
    {
        // The notification goes through the bridge with an lParam of 0, as if the named control
        // had sent it.
        wnd->GetBridge()->SendNotify(Sender(name), QString::fromLatin1(type), wParam, 0);
    }
    // The page's button when it has one (the user's click), else the notification alone.
    void Press(const char* name)
    {
        // A real click follows the button's own signal path; names the keyboard page lacks are
        // sent as a bare click notification.
        if (auto* b = Keyboard()->findChild<QAbstractButton*>(QString::fromLatin1(name)))
            b->click();
        else
            Send("click", name);
    }
    QAbstractButton* Button(const char* name)
    {
        // A missing button is a non-fatal failure and returns nullptr; callers that go on to click
        // it would crash.
        auto* b = Keyboard()->findChild<QAbstractButton*>(QString::fromLatin1(name));
        EXPECT_TRUE(b) << name;
        return b;
    }
    // The text of the key in the language currently loaded.
    QString Text(const char* key) { return CResourceManager::GetInstance().GetText(QString::fromLatin1(key)); }
    Json::Value Stages()
    {
        // Reads the stored profile file, so it shows what reached disk rather than what the device
        // holds in memory.
        return JsonFileHelper().ReadJsonFile(Keyboard()->GetProfilePath())["Device"][0u]["SystemStages"];
    }

    // Message texts in the order the boxes were shown.
    std::vector<QString> told;
    // 0 cancels a box that offers cancel; any other value confirms.
    int answer = 0;
    // The path every picker call returns.
    QString picked;
    std::vector<std::pair<FileKind, bool>> pickedKinds;
    std::vector<std::pair<DispatchOp, int>> reached;
    QStringList started;
};

// Each notification is sent with the given device current and compared with the exact list of
// operations reached.
TEST_F(DispatchTest, EachNotificationReachesItsRowForTheCurrentDevicesKind)
{
    using enum DispatchOp;
    using Reached = std::vector<std::pair<DispatchOp, int>>;
    struct Case
    {
        const char* type;
        const char* sender;
        int kind; // class of the current device: 1 keyboard, 2 mouse, 7 headset
        qint64 wParam;
        Reached expected;
    } const cases[] = {
        {"click", "key_12", 1, 0, {{KeyClick, 12}}},
        {"click", "key_x", 2, 0, {{KeyClick, 0}}},
        {"click", "color_option_3", 1, 0, {{TakeCollectedColour, 3}}},
        {"click", "DPI_color_option_2", 7, 0, {{OpenDpiPalette, 2}}},
        {"click", "windowdeviceset_1", 1, 0, {{OpenControlPanel, 1}}},
        {"click", "reset_repeat_btn", 1, 0, {{ClearRepeatTest, 0}}},
        {"click", "reset_repeat_btn", 2, 0, {}},
        {"click", "DEFAULT_BTN", 2, 0, {{RestoreDefaults, 0}}},
        {"click", "key_butt_keysave", 7, 0, {}},
        {"click", "macro_btn_export", 2, 0, {{MacroExport, 0}}},
        {"click", "macro_btn_downbottom", 1, 0, {{MacroMoveAction, 3}}},
        {"click", "macro_inset_moveleftkey_btn", 1, 0, {{MacroInsertHorizontalMove, 1}}},
        {"click", "MACRO_INSET_MOVELEFTKEY_BTN", 1, 0, {}},
        {"click", "shootdate_import_btn", 1, 0, {}},
        {"click", "shootdate_import_btn", 2, 0, {{ShootImport, 0}}},
        {"click", "bullet_selected_next", 2, 0, {{BulletStep, 1}}},
        {"click", "custom_off_color_btn", 1, 0, {{CustomLightColour, 0}}},
        {"click", "custom_off_color_btn", 2, 0, {}},
        {"click", "hs_EQ_btn_save", 7, 0, {{HeadsetEqSave, 0}}},
        {"click", "hs_EQ_btn_save", 1, 0, {}},
        {"selectchanged", "polling_rate_option_2", 2, 1, {{PollingRate, 2}}},
        {"selectchanged", "polling_rate_option_2", 1, 0, {}},
        {"selectchanged", "6flag_option", 1, 0, {{KeyboardFlag, 2}}},
        {"selectchanged", "winlockflag_option", 2, 1, {}},
        {"selectchanged", "magic_option_4", 7, 1, {{MagicVoice, 4}}},
        {"selectchanged", "key_ComBox_check_5", 1, 1, {{KeyCombination, 5}}},
        {"selectchanged", "macro_Op_tab", 7, 1, {{PageTab, 3}}},
        {"selectchanged", "synchro_device_select", 1, 1, {}},
        {"selectchanged", "deng_7audiocolor_check", 7, 1, {{MusicColourful, 0}}},
        {"valuechanged", "DPI_slider_3", 2, 800, {{DpiStageValue, 3}}},
        {"valuechanged", "DPI_slider_3", 1, 800, {}},
        {"valuechanged", "G_light_slider", 1, 9, {{ColourChannelLabel, 1}}},
        {"valuechanged", "6533_MicMoniter_slider", 7, 9, {{MicrophoneLevel, 1}}},
        {"movevaluechanged", "velto_DPI_slider_1", 1, 400, {{LiveDpiEdit, 1}}},
        {"movevaluechanged", "DPI_slider_4", 2, 400, {{LiveDpiStage, 4}}},
        {"itemselect", "keyset_function_combo", 1, 2, {{KeyFunctionGroup, 0}, {KeySaveAfterChange, 0}}},
        {"itemselect", "keyset_mousekey_combo", 2, 2, {{KeySaveAfterChange, 0}}},
        {"itemselect", "light_combo_custommodeSelect", 2, 2, {}},
        {"itemselect", "custom_eq_name_combo", 7, 1, {{HeadsetCustomEq, 0}}},
        {"colorchanged", "deng_audioColor_Pallet", 2, 0, {{MusicColour, 0}}},
        {"killfocus", "velto_DPI_edit_2", 7, 0, {{DpiEditTyped, 2}}},
        {"killfocus", "keyset_macro_cycle_edit", 1, 0, {{KeySaveAfterChange, 0}}},
        {"killfocus", "deng_edit_G", 1, 0, {{LightChannelTyped, 1}}},
        {"return", "deng_edit_G", 1, 0, {{LightChannelTyped, 1}}},
        {"return", "deng_audioedit_B", 2, 0, {{MusicChannelTyped, 2}}},
        {"return", "velto_DPI_edit_2", 7, 0, {}},
        {"killfocus", "bullet_delay_eidt", 2, 0, {{BulletValueTyped, 2}}},
        {"click_select_end", "mouse_device_key_light", 2, 0, {{PictureSelection, 2}}},
        {"click_select_end", "mouse_device_key_light", 1, 0, {}},
        {"itemclick", "keyset_function_combo", 1, 0, {}},
        {"textchanged", "deng_edit_R", 1, 0, {}},
        {"click_wpadd", "key_3", 1, 0, {}},
    };
    // MakeCurrent runs for every case because the same sender maps differently by kind, e.g.
    // reset_repeat_btn reaches ClearRepeatTest for the keyboard and nothing for the mouse;
    // "MACRO_INSET_MOVELEFTKEY_BTN" in capitals reaches nothing, and keyset_function_combo's
    // itemselect reaches two operations in order.
    for (const Case& c : cases) {
        ASSERT_TRUE(MakeCurrent(c.kind)) << c.kind;
        // Cleared so only this notification's operations are compared.
        reached.clear();
        Send(c.type, c.sender, c.wParam);
        EXPECT_EQ(reached, c.expected) << c.type << " " << c.sender << " kind " << c.kind;
    }
}

// Enter in a colour field applies the value typed, as leaving the field does; leaving it afterwards
// changes nothing more.
TEST_F(DispatchTest, EnterInAColourFieldAppliesTheTypedValue)
{
    auto* red = Keyboard()->findChild<QLineEdit*>(QStringLiteral("deng_edit_R"));
    ASSERT_TRUE(red);
    // The typed value always differs from the current red, so the wait cannot pass on the old
    // value: with red at 37, 38 is typed.
    const int typed = Keyboard()->GetLightState().red == 37 ? 38 : 37;
    red->setText(QString::number(typed));
    // setText leaves the field unmodified, so it is marked as the user's typing would mark it.
    red->setModified(true);
    reached.clear();
    QTest::keyClick(red, Qt::Key_Return);
    EXPECT_TRUE(WaitFor([&] { return Keyboard()->GetLightState().red == typed; }));
    EXPECT_EQ(reached, (std::vector<std::pair<DispatchOp, int>>{{DispatchOp::LightChannelTyped, 0}}));
    // Applying clears the modified flag; a later loss of focus then finds nothing new to apply.
    EXPECT_FALSE(red->isModified());
}

// A key set through the device API (orvidctl key set) while the key page shows that key: the page
// shows its new function at once.
TEST_F(DispatchTest, AKeySetThroughTheDeviceApiShowsOnTheKeyPage)
{
    auto* functions = Keyboard()->findChild<QComboBox*>(QStringLiteral("keyset_function_combo"));
    auto* media = Keyboard()->findChild<QComboBox*>(QStringLiteral("keyset_media_combo"));
    ASSERT_TRUE(functions && media);
    // F1 starts on function 0, checked below, so the later change is visible.
    Keyboard()->SelectKey(1); // F1, as a click on the picture chooses it
    ASSERT_EQ(functions->currentText(), Text("keyset_function_0"));
    // The API call updates the combos before it returns, so the checks need no wait.
    const platform::ApiReply reply = wnd->ApiService()->SetKey(
        QString(), QStringLiteral("F1"), {{QStringLiteral("function"), QStringLiteral("media")},
                                          {QStringLiteral("item"), QStringLiteral("Mute")}});
    ASSERT_TRUE(reply.ok()) << reply.message.toStdString();
    EXPECT_EQ(functions->currentText(), Text("keyset_function_7"));
    EXPECT_EQ(media->currentText(), Text("media_mute"));
    // Waits for the table writes so none is still running when the test ends.
    EXPECT_TRUE(WaitFor([&] { return Keyboard()->PendingTableWrites() == 0; }));
}

TEST_F(DispatchTest, KeyboardSettingsReachTheKeyboardAndItsProfile)
{
    // Polling rate and the flags are in the keyboard's settings block; the repeat rate and delay
    // only in the profile.
    Button("polling_rate_option_2")->click();
    // Byte 24 of the block holds the Windows-key lock flag and byte 25 the polling rate, so {1, 2}
    // means lock on and rate 2.
    Button("winlockflag_option")->click();
    // Each click writes the block on the job queue: the second write is the one that holds both.
    ASSERT_TRUE(WaitFor([&] { return sim.dump("keyboard", "params", 24, 2) == (std::vector<uint8_t>{1, 2}); }));
    Button("winlockflag_option")->click();
    // The second click clears the lock flag; byte 24 returns to 0.
    EXPECT_TRUE(WaitFor([&] { return sim.dump("keyboard", "params", 24, 1) == std::vector<uint8_t>{0}; }));
    EXPECT_EQ(Stages()["PollingRate"].asInt(), 2);

    Button("repeat_delay_check_3")->click();
    auto* rate = Keyboard()->findChild<QAbstractSlider*>(QStringLiteral("repeat_rate_slider"));
    ASSERT_TRUE(rate);
    // SliderToMaximum fires the slider's own value change, as a user's drag would.
    rate->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_TRUE(WaitFor([&] { return Stages()["Repeat"].asInt() == rate->maximum(); }));
    EXPECT_EQ(Stages()["RepeatDelay"].asInt(), 3);
    auto* delayShown = Keyboard()->findChild<QLabel*>(QStringLiteral("repeat_delay_time_label1"));
    ASSERT_TRUE(delayShown);
    EXPECT_EQ(delayShown->text(), QStringLiteral("重复延迟：1000 毫秒"));
    // The delay choices are exclusive: only the fourth of the four is checked.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Button(qPrintable(QStringLiteral("repeat_delay_check_%1").arg(i)))->isChecked(), i == 3) << i;
    // A language switch keeps the chosen delay in the label, in the new language.
    wnd->ApplyLanguage(1);
    EXPECT_EQ(delayShown->text(), QStringLiteral("Repeat delay: 1000ms"));
    wnd->ApplyLanguage(0);
    EXPECT_EQ(delayShown->text(), QStringLiteral("重复延迟：1000 毫秒"));

    // The test box empties.
    auto* box = Keyboard()->findChild<QTextEdit*>(QStringLiteral("repeat_input_richedit"));
    ASSERT_TRUE(box);
    // The reset empties the box at once, without a wait.
    box->setPlainText(QStringLiteral("aaaa"));
    Button("reset_repeat_btn")->click();
    EXPECT_TRUE(box->toPlainText().isEmpty());
}

TEST_F(DispatchTest, LightingPageChangesReachTheKeyboard)
{
    // The user's choices on the lighting page go through the window's dispatch to the page, and
    // from there into the keyboard's settings block: static mode, then the red swatch.
    auto* modes = Keyboard()->findChild<QComboBox*>(QStringLiteral("light_combo_modeSelect"));
    ASSERT_TRUE(modes);
    // Mode index 6 shows as byte 1 of the block; the red swatch as the four bytes {0, 0xFF, 0, 0}
    // from byte 5.
    modes->setCurrentIndex(6);
    Button("color_option_0")->click();
    EXPECT_TRUE(WaitFor([&] {
        return sim.dump("keyboard", "params", 1, 1) == std::vector<uint8_t>{6} &&
               sim.dump("keyboard", "params", 5, 4) == (std::vector<uint8_t>{0, 0xFF, 0, 0});
    }));
}

TEST_F(DispatchTest, HeadsetPagesReachItsChip)
{
    ASSERT_TRUE(MakeCurrent(7));
    auto* headset = qobject_cast<CCorvaneVO6533Device*>(Device(7));
    ASSERT_TRUE(headset);
    // The chip's writes can only be logged once the headset reports its chip.
    ASSERT_TRUE(WaitFor([&] { return headset->HasChip(); }));
    // Clears the log so that writes() sees only what the steps below cause.
    sim.run({"chip", "headset", "log", "--clear"});
    // The chip's successful writes since the last look, as "NAME VALUE".
    auto writes = [&] {
        std::vector<std::string> out;
        const Json::Value log = sim.run({"chip", "headset", "log", "--clear"});
        for (const Json::Value& e : log["entries"]) {
            if (e["set"].asInt() == 1 && e["result"].asInt() == 0)
                out.push_back(e["name"].asString() + " " + e["value"].asString());
        }
        return out;
    };
    auto control = [&](const char* name) {
        auto* w = headset->findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_TRUE(w) << name;
        return w;
    };
    qobject_cast<QAbstractButton*>(control("6533_eq_option_3"))->click();
    std::vector<std::string> expected{"Enable_EQ_GFX 1"};
    // Preset 3 writes the enable flag, then ten band values: "EQ_Slider1 10" through "EQ_Slider10
    // 0".
    for (int b = 1; b <= 10; ++b)
        expected.push_back("EQ_Slider" + std::to_string(b) + " " +
                           std::to_string(std::vector<int>{10, 4, 0, -3, -4, -3, -2, -1, 0, 0}[size_t(b - 1)]));
    EXPECT_EQ(writes(), expected);

    qobject_cast<QAbstractSlider*>(control("6533_MicIn_slider"))->triggerAction(QAbstractSlider::SliderToMinimum);
    qobject_cast<QAbstractButton*>(control("magic_enable_option"))->click();
    std::vector<std::string> seen;
    // Writes are gathered across polls because each read clears the log; the slider's write and
    // the magic-voice pair may come in either order, so both orders pass.
    EXPECT_TRUE(WaitFor([&] {
        for (const std::string& w : writes())
            seen.push_back(w);
        return seen == std::vector<std::string>{"Enable_MAGICVOICE 1", "Enable_MICECHO 0",
                                                "VolumeScalarControl 0.000000"} ||
               seen == std::vector<std::string>{"VolumeScalarControl 0.000000", "Enable_MAGICVOICE 1",
                                                "Enable_MICECHO 0"};
    })) << seen.size();

    // A custom equaliser's name used already (case ignored): the window says so.
    qobject_cast<QAbstractButton*>(control("6533_eq_option_13"))->click();
    auto* name = qobject_cast<QLineEdit*>(control("custom_eq_name_edit"));
    name->setText(QStringLiteral("Night"));
    qobject_cast<QAbstractButton*>(control("hs_EQ_btn_save"))->click();
    // The first save of "Night" asks nothing, so no message is recorded.
    EXPECT_TRUE(told.empty());
    name->setText(QStringLiteral("NIGHT"));
    qobject_cast<QAbstractButton*>(control("hs_EQ_btn_save"))->click();
    // "NIGHT" matches "Night" ignoring case: one message and still one name.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], Text("message_text_5"));
    EXPECT_EQ(headset->GetCustomEqNames(), std::vector<QString>{QStringLiteral("Night")});
}

TEST_F(DispatchTest, LightingAndSettingsWrittenTogetherBothReachTheKeyboardWhole)
{
    // Lighting and settings page write the same block, one right after the other: the last block
    // on the keyboard holds the choices of both.
    auto* modes = Keyboard()->findChild<QComboBox*>(QStringLiteral("light_combo_modeSelect"));
    ASSERT_TRUE(modes);
    modes->setCurrentIndex(6);
    Button("polling_rate_option_3")->click();
    Button("color_option_0")->click();
    Button("winlockflag_option")->click();
    // The four clicks write the same block in turn; the final block must hold mode 6, red, lock on
    // and rate 3 together.
    EXPECT_TRUE(WaitFor([&] {
        return sim.dump("keyboard", "params", 1, 1) == std::vector<uint8_t>{6} &&
               sim.dump("keyboard", "params", 5, 4) == (std::vector<uint8_t>{0, 0xFF, 0, 0}) &&
               sim.dump("keyboard", "params", 24, 2) == (std::vector<uint8_t>{1, 3});
    }));
}

// The controls Tab reaches from the focused one, once around the window.
std::vector<QWidget*> TabChain()
{
    // Presses Tab from the focused control and collects each control reached until focus returns
    // to the first one.
    std::vector<QWidget*> chain;
    QWidget* first = QApplication::focusWidget();
    // The 1000-step cap ends the loop when focus never comes back; it also stops if focus is lost.
    for (int i = 0; i < 1000 && QApplication::focusWidget(); ++i) {
        QWidget* now = QApplication::focusWidget();
        // At step 0 the focus is the first control itself, so the check starts from step 1.
        if (i > 0 && now == first)
            break;
        chain.push_back(now);
        QTest::keyClick(now, Qt::Key_Tab);
    }
    return chain;
}

// True when any character of the text is a letter.
bool HasLetter(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

TEST_F(DispatchTest, EveryButtonOfTheKeyboardsPagesIsReachedWithTabAndNamed)
{
    struct Case
    {
        int language; // 0 Chinese, 1 English
        const char* tab;
        const char* named; // a button of that page
        const char* name;  // its accessible name's language key
    } const cases[] = {
        {0, "deng_Op_tab", "color_option_0", nullptr},  {1, "deng_Op_tab", "deng_Op_tab", "page_tab_lighting"},
        {1, "key_Op_tab", "key_64", nullptr},           {0, "key_Op_tab", "key_butt_keydefalut", nullptr},
        {0, "macro_Op_tab", "macro_btn_save", nullptr}, {1, "macro_Op_tab", "macro_btn_name_add", nullptr},
        {1, "system_Op_tab", "reset_repeat_btn", nullptr}, {0, "system_Op_tab", "windowdeviceset_0", nullptr},
    };
    // Four or more Latin letters in a row count as an English word, so "DPI 1" passes and
    // "Lighting" does not.
    const QRegularExpression latinWord(QStringLiteral("[A-Za-z]{4,}"));
    // The CJK Unified Ideographs range; any character from it is Chinese text in the English
    // window.
    const QRegularExpression chinese(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    // Focus can only land on the window's controls once it is active.
    wnd->activateWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.tab) + " language " + std::to_string(c.language));
        wnd->ApplyLanguage(c.language);
        QAbstractButton* tab = Button(c.tab);
        ASSERT_TRUE(tab);
        tab->click();
        tab->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == tab; }));
        // The chain must come back to the tab, checked next; otherwise Tab never closed its loop.
        const std::vector<QWidget*> chain = TabChain();
        ASSERT_EQ(QApplication::focusWidget(), tab) << "Tab does not come round";
        const std::set<QWidget*> reached(chain.begin(), chain.end());
        // Of a set of exclusive choices Tab reaches one, the arrow keys the others.
        const auto reachedOrChoice = [&](QAbstractButton* b) {
            if (reached.count(b))
                return true;
            if (!b->autoExclusive())
                return false;
            for (auto* other : b->parentWidget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
                if (other->autoExclusive() && reached.count(other))
                    return true;
            return false;
        };
        int buttons = 0;
        for (QAbstractButton* b : Keyboard()->findChildren<QAbstractButton*>()) {
            // Hidden, disabled and noTabStop buttons are neither counted nor checked.
            if (!b->isVisibleTo(wnd.get()) || !b->isEnabled() || b->property("noTabStop").toBool())
                continue;
            ++buttons;
            const std::string name = b->objectName().toStdString();
            EXPECT_TRUE(reachedOrChoice(b)) << name << " not reached with Tab";
            const QString said = b->accessibleName();
            EXPECT_FALSE(said.isEmpty()) << name;
            // Named in the language in use: the Chinese window says no English word.
            if (c.language == 0) {
                EXPECT_FALSE(said.contains(latinWord)) << name << " " << said.toStdString();
            } else {
                EXPECT_FALSE(said.contains(chinese)) << name << " " << said.toStdString();
            }
        }
        // More than 20 buttons must be counted, so an empty or wrong page cannot pass.
        EXPECT_GT(buttons, 20);
        QAbstractButton* named = Button(c.named);
        ASSERT_TRUE(named);
        EXPECT_TRUE(named->isVisibleTo(wnd.get()) && reached.count(named));
        // Only some cases also check the exact accessible name against its language key.
        if (c.name) {
            EXPECT_EQ(named->accessibleName(), Text(c.name));
        }
    }
    // Chinese is restored for the tests that follow.
    wnd->ApplyLanguage(0);
}

TEST_F(DispatchTest, LightingIsChangedWithTheKeyboardAlone)
{
    // Space on the lighting tab, the arrow keys in the mode list, then Space on the red swatch
    // and Enter on the orange one: each reaches the keyboard's settings block.
    wnd->activateWindow();
    QAbstractButton* tab = Button("deng_Op_tab");
    tab->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == tab; }));
    // Space on the focused tab shows the lighting page, as a click would.
    QTest::keyClick(tab, Qt::Key_Space);
    auto* modes = Keyboard()->findChild<QComboBox*>(QStringLiteral("light_combo_modeSelect"));
    ASSERT_TRUE(modes);
    ASSERT_TRUE(WaitFor([&] { return modes->isVisible(); }));
    // Presses Tab from the focused control until the target has focus, at most 1000 times.
    auto tabTo = [&](QWidget* target) {
        for (int i = 0; i < 1000 && QApplication::focusWidget() != target; ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        return QApplication::focusWidget() == target;
    };
    ASSERT_TRUE(tabTo(modes));
    // Home selects the first mode, then Down steps to index 6, at most 20 presses.
    QTest::keyClick(modes, Qt::Key_Home);
    for (int i = 0; i < 20 && modes->currentIndex() != 6; ++i)
        QTest::keyClick(modes, Qt::Key_Down);
    ASSERT_EQ(modes->currentIndex(), 6);
    // Red is chosen with Space and orange with Enter; each must show in the block from byte 5.
    const struct
    {
        const char* swatch;
        Qt::Key key;
        std::vector<uint8_t> colour;
    } cases[] = {{"color_option_0", Qt::Key_Space, {0, 0xFF, 0, 0}}, {"color_option_1", Qt::Key_Return, {0, 0xFF, 0x80, 0}}};
    for (const auto& c : cases) {
        ASSERT_TRUE(tabTo(Button(c.swatch))) << c.swatch;
        QTest::keyClick(QApplication::focusWidget(), c.key);
        EXPECT_TRUE(WaitFor([&] {
            return sim.dump("keyboard", "params", 1, 1) == std::vector<uint8_t>{6} &&
                   sim.dump("keyboard", "params", 5, 4) == c.colour;
        })) << c.swatch;
    }
}

TEST_F(DispatchTest, KeysClickedInTheCustomModeTakeTheChosenColour)
{
    // The custom mode with red from the first swatch; the lighting page shown.
    Button("deng_Op_tab")->click();
    auto* modes = Keyboard()->findChild<QComboBox*>(QStringLiteral("light_combo_modeSelect"));
    ASSERT_TRUE(modes);
    modes->setCurrentIndex(CCorvaneKeyboardDevice::kCustomMode);
    Button("color_option_0")->click();
    ASSERT_TRUE(WaitFor([&] { return Keyboard()->GetLightMode() == CCorvaneKeyboardDevice::kCustomMode; }));
    // The custom colours of the current slot are written to the colour area.
    const int group = int(Keyboard()->GetLightState().customSlot);
    // Key 64 is A; its light number places it in the colour area.
    const int light = Keyboard()->LightNumberOf(64); // A
    ASSERT_GE(light, 0);
    // Each slot takes 512 bytes and each light 3; with slot 1 and light 10 the colour is at 512 +
    // 30 = 542.
    auto written = [&] { return sim.dump("keyboard", "colour", size_t(group * 512 + 3 * light), 3); };
    struct Case
    {
        const char* choice;
        std::vector<uint8_t> colour;
    } const cases[] = {{"custom_bright_color_btn", {0xFF, 0, 0}}, {"custom_off_color_btn", {0, 0, 0}},
                       {"custom_bright_color_btn", {0xFF, 0, 0}}};
    for (const Case& c : cases) {
        Press(c.choice);
        Button("key_64")->click();
        EXPECT_TRUE(WaitFor([&] { return written() == c.colour; })) << c.choice;
        // The stored colour packs red in the low byte: {0xFF, 0, 0} gives 0x0000FF.
        EXPECT_EQ(Keyboard()->GetCustomColours()[64] & 0xFFFFFF,
                  uint32_t(c.colour[0]) | uint32_t(c.colour[1]) << 8 | uint32_t(c.colour[2]) << 16)
            << c.choice;
    }
    // With the key page shown a click chooses the key and colours nothing.
    Press("custom_off_color_btn");
    // The key page is shown; a click there only chooses the key, so A keeps the red from the last
    // case.
    Button("key_Op_tab")->click();
    Button("key_64")->click();
    EXPECT_EQ(written(), (std::vector<uint8_t>{0xFF, 0, 0}));
}

TEST_F(DispatchTest, KeysDraggedOverInTheCustomModeTakeTheChosenColours)
{
    Button("deng_Op_tab")->click();
    auto* modes = Keyboard()->findChild<QComboBox*>(QStringLiteral("light_combo_modeSelect"));
    ASSERT_TRUE(modes);
    modes->setCurrentIndex(CCorvaneKeyboardDevice::kCustomMode);
    Button("color_option_0")->click(); // red
    ASSERT_TRUE(WaitFor([&] { return Keyboard()->GetLightMode() == CCorvaneKeyboardDevice::kCustomMode; }));
    auto* panel = Keyboard()->findChild<CSelectPanelUI*>(QStringLiteral("device_key_light"));
    ASSERT_TRUE(panel);
    ASSERT_TRUE(WaitFor([&] { return panel->isVisible(); }));
    const int group = int(Keyboard()->GetLightState().customSlot);
    // A and S, side by side; D beyond them stays out of the band.
    const int a = 64, s = 65, d = 66;
    auto written = [&](int key) {
        const int light = Keyboard()->LightNumberOf(key);
        EXPECT_GE(light, 0) << key;
        return sim.dump("keyboard", "colour", size_t(group * 512 + 3 * light), 3);
    };
    // D's colour before any band, for checking that nothing reaches it.
    const std::vector<uint8_t> dBefore = written(d);
    auto centre = [&](int key) {
        QWidget* button = Keyboard()->findChild<QWidget*>(QStringLiteral("key_%1").arg(key));
        EXPECT_TRUE(button) << key;
        // The centre is mapped into the panel's coordinates, where the band is drawn.
        return button->mapTo(panel, button->rect().center());
    };
    // From a little above the first key's centre to a little below the second's: a band of some
    // height over the row.
    auto band = [&](int from, int to) {
        // Starting 4 pixels above and ending 4 below gives the band a height over the row; one
        // move in the middle and one at the end, then release.
        const QPoint start = centre(from) - QPoint(0, 4), end = centre(to) + QPoint(0, 4);
        panel->PressAt(start);
        panel->MoveTo((start + end) / 2);
        panel->MoveTo(end);
        panel->Release();
    };
    band(a, s);
    EXPECT_EQ(Keyboard()->SelectedKeys(), (std::vector<int>{a, s}));

    using Colour = std::vector<uint8_t>;
    struct Step
    {
        const char* what;
        std::function<void()> act;
        // The first step does nothing: the band itself colours A and S with the red chosen.
        Colour colour; // of A and S, in the keyboard's memory
    } const steps[] = {
        {"the band", [] {}, {0xFF, 0, 0}},
        {"the off choice", [&] { Press("custom_off_color_btn"); }, {0, 0, 0}},
        {"the bright choice", [&] { Press("custom_bright_color_btn"); }, {0xFF, 0, 0}},
        {"a swatch", [&] { Button("color_option_1")->click(); }, {0xFF, 0x80, 0}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        EXPECT_TRUE(WaitFor([&] { return written(a) == step.colour && written(s) == step.colour; }));
        // D lies outside every band, so its colour must stay as it was.
        EXPECT_EQ(written(d), dBefore);
        EXPECT_EQ(Keyboard()->GetCustomColours()[size_t(a)] & 0xFFFFFF,
                  uint32_t(step.colour[0]) | uint32_t(step.colour[1]) << 8 | uint32_t(step.colour[2]) << 16);
    }

    // With the key page shown a band has no use: no outline stays, nothing is coloured.
    Button("key_Op_tab")->click();
    // With the key page shown, the band selects nothing and colours nothing.
    band(d, s);
    EXPECT_TRUE(Keyboard()->SelectedKeys().empty());
    // The pause gives a late write time to show before D is checked.
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(written(d), dBefore);
}

TEST_F(DispatchTest, PageTabsShowTheirPages)
{
    auto* functions = Keyboard()->findChild<QStackedWidget*>(QStringLiteral("device_function_switch"));
    auto* keys = Keyboard()->findChild<QStackedWidget*>(QStringLiteral("device_key_function_switch"));
    ASSERT_TRUE(functions && keys);
    // A keyPage of -1 means the key page is not checked for that tab.
    struct Case
    {
        const char* tab;
        int functionPage;
        int keyPage;
    } const cases[] = {{"system_Op_tab", 3, -1}, {"key_Op_tab", 0, 1}, {"macro_Op_tab", 1, -1}, {"deng_Op_tab", 0, 0}};
    for (const Case& c : cases) {
        Button(c.tab)->click();
        EXPECT_EQ(functions->currentIndex(), c.functionPage) << c.tab;
        if (c.keyPage >= 0) {
            EXPECT_EQ(keys->currentIndex(), c.keyPage) << c.tab;
        }
        EXPECT_TRUE(Button(c.tab)->isChecked()) << c.tab;
    }
}

TEST_F(DispatchTest, FlowsThatAskDoNothingWhenCancelled)
{
    const QString colours = UserDataFolder() + QStringLiteral("color_option_info.config");
    auto macroCount = [&] { return Keyboard()->findChild<QListWidget*>(QStringLiteral("macro_name_list"))->count(); };
    auto profileLight = [&] {
        return JsonFileHelper().ReadJsonFile(Keyboard()->GetProfilePath())["Device"][0u]["LightInfo"];
    };
    // A changed light in the profile shows whether the profile took its defaults again; the
    // colour collection file whether the reset removed it.
    auto prepare = [&] {
        CKeyboardProfiledata& data = Keyboard()->ProfileData();
        LightInfo changed = data.GetLightInfo();
        changed.light = changed.light == 1 ? 2 : 1;
        data.SetLightInfo(changed);
        ASSERT_TRUE(Keyboard()->StoreProfile(false));
        QFile f(colours);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("{}");
    };
    // The macro editor only takes the keyboard's folder once its tab is shown, so macroCount reads
    // the right list.
    Button("macro_Op_tab")->click(); // the macro editor takes the keyboard's folder when shown
    struct State
    {
        Json::Value light;
        bool colours;
        int macros;
        // The defaulted comparison compares the stored light, the colour file's presence and the
        // macro count together.
        bool operator==(const State&) const = default;
    };
    auto state = [&] { return State{profileLight(), QFile::exists(colours), macroCount()}; };

    // The resets name the profile they act on.
    const QString profile =
        Keyboard()->findChild<QComboBox*>(QString::fromLatin1(CDeviceProfileUI::kListName))->currentText();
    ASSERT_FALSE(profile.isEmpty());
    // Both reset buttons ask with the same question, filled with the current profile's name.
    const QString reset = FillText(Text("message_text_profile_reset"), profile);
    struct Case
    {
        const char* button;
        QString asked;
        bool resetsProfile, removesColours;
        int addsMacros;
    } const cases[] = {
        {"device_reset_btn", reset, true, true, 0},
        {"default_btn", reset, true, false, 0},
        {"macro_btn_name_add", Text("message_text_28"), false, false, 1},
    };
    for (const Case& c : cases) {
        prepare();
        const State before = state();
        told.clear();
        // Cancelled first: the question must be shown and nothing may change.
        answer = 0;
        Press(c.button);
        ASSERT_FALSE(told.empty()) << c.button;
        EXPECT_EQ(told.front(), c.asked) << c.button;
        EXPECT_TRUE(state() == before) << c.button << " cancelled";

        // Then confirmed: each case shows its own effect, e.g. default_btn resets the profile but
        // keeps the colour file.
        answer = 1;
        Press(c.button);
        const State after = state();
        EXPECT_EQ(after.light != before.light, c.resetsProfile) << c.button;
        EXPECT_EQ(!after.colours, c.removesColours) << c.button;
        EXPECT_EQ(after.macros - before.macros, c.addsMacros) << c.button;
    }
}

TEST_F(DispatchTest, TypedDpiIsKeptWithinItsRange)
{
    // These edit and slider are made with the names of DPI stage 2, so the dispatch finds them as
    // a pair.
    auto* edit = new QLineEdit(Keyboard());
    edit->setObjectName(QStringLiteral("velto_DPI_edit_2"));
    auto* slider = new QSlider(Keyboard());
    slider->setObjectName(QStringLiteral("velto_DPI_slider_2"));
    slider->setRange(0, 10000);
    // Typed values are clamped to 200–6500; text that is not a number shows 200, and a number too
    // large for int shows 6500.
    struct Case
    {
        const char* typed;
        int shown;
    } const cases[] = {{"100", 200}, {"9000", 6500}, {"abc", 200}, {"1600", 1600}, {"99999999999999", 6500}};
    for (const Case& c : cases) {
        edit->setText(QString::fromLatin1(c.typed));
        wnd->GetBridge()->SendNotify(edit, QStringLiteral("killfocus"));
        EXPECT_EQ(edit->text(), QString::number(c.shown)) << c.typed;
        EXPECT_EQ(slider->value(), c.shown) << c.typed;
    }
    // Dragging the slider shows its value in the edit.
    wnd->GetBridge()->SendNotify(slider, QStringLiteral("movevaluechanged"), 3200);
    EXPECT_EQ(edit->text(), QStringLiteral("3200"));
}

TEST_F(DispatchTest, MouseStagesReachTheMouseOncePerChange)
{
    ASSERT_TRUE(MakeCurrent(2));
    auto* mouse = qobject_cast<CCorvaneMouseDevice*>(Device(2));
    ASSERT_TRUE(mouse);
    // The stage sliders only hold the mouse's values after its settings have loaded.
    ASSERT_TRUE(WaitFor([&] { return mouse->Loads() > 0; }));
    const auto find = [&](const QString& name) {
        auto* w = mouse->findChild<QWidget*>(name);
        EXPECT_TRUE(w) << name.toStdString();
        return w;
    };
    auto* slider = qobject_cast<QAbstractSlider*>(find(QStringLiteral("DPI_slider_1")));
    auto* edit = qobject_cast<QLineEdit*>(find(QStringLiteral("DPI_edit_1")));
    ASSERT_TRUE(slider && edit);
    // The simulated mouse: 50 dpi per step from 50 dpi, two ranges.
    const auto stageSteps = [&](int stage) {
        // The stage's step count as two little-endian bytes at 14 + 9 × stage + 2; stage 1 gives
        // offset 25.
        const std::vector<uint8_t> b = sim.dump("mouse", "params", 14 + 9 * stage + 2, 2);
        return int(b[0]) | int(b[1]) << 8;
    };
    const auto begins = [&] { return sim.requests("mouse", 0x01, false).size(); };
    sim.log("mouse");

    // Dragging shows the DPI and writes nothing; the release writes the block once.
    for (int v = 30; v <= 49; ++v) {
        slider->setValue(v);
        wnd->GetBridge()->SendNotify(slider, QStringLiteral("movevaluechanged"), v);
    }
    EXPECT_EQ(edit->text(), QStringLiteral("2650")); // 48 × 50 + 200 + 50
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(begins(), 0u);
    // The release sends valuechanged, which writes the block once with 49 steps.
    wnd->GetBridge()->SendNotify(slider, QStringLiteral("valuechanged"), 49);
    ASSERT_TRUE(WaitFor([&] { return stageSteps(1) == 49; }));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(begins(), 1u);

    // A typed DPI goes to the nearest step at or below it.
    edit->setText(QStringLiteral("5600"));
    wnd->GetBridge()->SendNotify(edit, QStringLiteral("killfocus"));
    // 5600 is not a step; the edit shows the step at or below it and 63 steps are stored.
    EXPECT_EQ(edit->text(), QStringLiteral("5450")); // 63 steps
    ASSERT_TRUE(WaitFor([&] { return stageSteps(1) == 63; }));

    // Stage 2 chosen: the mouse takes it as its active stage, in one write.
    sim.requests("mouse", 0x01);
    qobject_cast<QAbstractButton*>(find(QStringLiteral("DPI_select_check_2")))->click();
    // Byte 12 of the mouse's block holds the active stage.
    ASSERT_TRUE(WaitFor([&] { return sim.dump("mouse", "params", 12, 1)[0] == 2; }));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(begins(), 1u);
    EXPECT_EQ(mouse->GetActiveDpiStage(), 2);

    // The polling rate.
    qobject_cast<QAbstractButton*>(find(QStringLiteral("polling_rate_option_3")))->click();
    // Byte 11 holds the polling rate.
    EXPECT_TRUE(WaitFor([&] { return sim.dump("mouse", "params", 11, 1)[0] == 3; }));
}

TEST_F(DispatchTest, TheMouseMacroEditorFitsItsPageAndTheKeyboardsKeepsItsColumns)
{
    ASSERT_TRUE(MakeCurrent(2));
    auto* mouse = Device(2);
    auto* scroll = mouse->findChild<QScrollArea*>(QStringLiteral("macro_page_scroll"));
    ASSERT_TRUE(scroll && scroll->widget());
    auto* pages = mouse->findChild<QStackedWidget*>(QStringLiteral("device_function_switch"));
    ASSERT_TRUE(pages);
    // The macro page is shown directly, then laid out by processing events before it is measured.
    pages->setCurrentIndex(pages->indexOf(mouse->findChild<QWidget*>(QStringLiteral("device_function_page_1"))));
    QCoreApplication::processEvents();
    ASSERT_TRUE(scroll->isVisible());
    // Nothing of the editor lies beyond the page's width: no sideways scrolling.
    EXPECT_LE(scroll->widget()->minimumSizeHint().width(), scroll->viewport()->width());
    EXPECT_FALSE(scroll->horizontalScrollBar()->isVisible());
    // The keyboard's recorder keeps its two columns side by side.
    auto* recorder = Keyboard()->findChild<QWidget*>(QStringLiteral("macro_tab_macrodelay_edit"));
    ASSERT_TRUE(recorder);
    auto* box = qobject_cast<QBoxLayout*>(recorder->layout());
    ASSERT_TRUE(box);
    // The keyboard's recorder lays its two columns out left to right.
    EXPECT_EQ(box->direction(), QBoxLayout::LeftToRight);
}

TEST_F(DispatchTest, DesktopSettingsProgramsOrAMessage)
{
    // A folder under the test root that becomes the only entry on PATH.
    const QString bin = QDir(qEnvironmentVariable("ORVID_TEST_ROOT")).filePath(QStringLiteral("bin"));
    QDir().mkpath(bin);
    const QByteArray path = qgetenv("PATH");
    struct Case
    {
        const char* program; // the one program on the PATH, or none
        const char* button;
        const char* started;
    } const cases[] = {
        {"xfce4-keyboard-settings", "windowdeviceset_0", "xfce4-keyboard-settings "},
        {"systemsettings", "windowdeviceset_1", "systemsettings kcm_mouse"},
        {nullptr, "windowdeviceset_0", nullptr},
    };
    for (const Case& c : cases) {
        // The folder is rebuilt for each case, so only that case's program can be found.
        QDir(bin).removeRecursively();
        QDir().mkpath(bin);
        if (c.program) {
            QFile f(QDir(bin).filePath(QString::fromLatin1(c.program)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("#!/bin/sh\n");
            f.close();
            // An empty shell script with owner execute permission is enough to be found on PATH.
            f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        qputenv("PATH", bin.toLocal8Bit());
        started.clear();
        told.clear();
        Send("click", c.button);
        // PATH is restored right after the click, before the checks.
        qputenv("PATH", path);
        // With a program found it is started and no message is shown; with none, the user is told
        // instead.
        if (c.started) {
            EXPECT_EQ(started, QStringList{QString::fromLatin1(c.started)}) << c.button;
            EXPECT_TRUE(told.empty());
        } else {
            EXPECT_TRUE(started.isEmpty());
            EXPECT_EQ(told, std::vector<QString>{Text("message_text_no_settings_program")});
        }
    }
}

TEST_F(DispatchTest, MacrosGoThroughThePickers)
{
    // A macro recorded earlier (keys a and b).
    const QString recorded = QString::fromLocal8Bit(std::getenv("ORVID_SOURCE_DIR")) + "/tests/data/macros/recorded/";
    const QString folder = DeviceDataFolder(QStringLiteral("keyboard"));
    // Copied into the keyboard's folder before the macro tab is shown, so the editor lists it.
    for (const QString& name : QDir(recorded).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(recorded + name, folder + name)) << name.toStdString();
    // Confirms any question, so the export below is not stopped by a box.
    answer = 1;
    Button("macro_Op_tab")->click(); // the macro editor takes the keyboard's folder when shown
    auto* list = Keyboard()->findChild<QListWidget*>(QStringLiteral("macro_name_list"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->count(), 1);
    list->setCurrentRow(0);

    // Export: the extension is added; the same name again is asked about, and cancelled leaves
    // the file as it was.
    const QString root = qEnvironmentVariable("ORVID_TEST_ROOT");
    // The path has no extension; the export appends ".mac".
    picked = QDir(root).filePath(QStringLiteral("mine"));
    told.clear();
    Button("macro_btn_export")->click();
    const QString file = picked + QStringLiteral(".mac");
    ASSERT_FALSE(pickedKinds.empty());
    ASSERT_TRUE(QFile::exists(file)) << told.size() << " " << (told.empty() ? "" : told[0].toStdString());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(pickedKinds.back(), std::make_pair(FileKind::Macro, true));
    // Cutting the file to one byte shows whether a cancelled overwrite left it alone.
    QFile::resize(file, 1);
    // The same name again asks about overwriting; 0 cancels it.
    answer = 0;
    Button("macro_btn_export")->click();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], FillText(Text("message_text_overwrite"), QDir::toNativeSeparators(file)));
    EXPECT_EQ(QFileInfo(file).size(), 1);

    // Import, the extension in capitals: the macro is named after the file.
    answer = 1;
    // A confirmed export writes the full file again before it is copied for the import.
    Button("macro_btn_export")->click();
    const QString upper = QDir(root).filePath(QStringLiteral("Game.MAC"));
    ASSERT_TRUE(QFile::copy(file, upper));
    picked = upper;
    const int count = list->count();
    Button("macro_btn_import")->click();
    ASSERT_EQ(list->count(), count + 1);
    // The macro takes the file's name without the capital ".MAC".
    EXPECT_EQ(list->item(count)->text(), QStringLiteral("Game"));
    EXPECT_EQ(wnd->LastPickedName(), QStringLiteral("Game"));

    // A file name of 15 characters is refused.
    told.clear();
    // "abcdefghijk.mac" is 15 characters; the import is refused with a message and the list keeps
    // its count.
    picked = QDir(root).filePath(QStringLiteral("abcdefghijk.mac"));
    ASSERT_TRUE(QFile::copy(file, picked));
    Button("macro_btn_import")->click();
    EXPECT_EQ(told, std::vector<QString>{Text("message_text_32")});
    EXPECT_EQ(list->count(), count + 1);
}

TEST_F(DispatchTest, TrayMenuItemsAndTheSettingsButtonOpenTheirWindows)
{
    struct Case
    {
        const char* item; // a tray menu item, or a button of the window
        bool menu;
        const char* opened;
    } const cases[] = {{"about_menu", true, "AboutWnd"}, {"SETWND_MENU", true, "SetWnd"}, {"setbtn", false, "SetWnd"}};
    for (const Case& c : cases) {
        QString opened;
        // The hook clears itself on the first window shown, records its class and closes it, so
        // each case sees one window.
        detail::g_childWindowShown = [&opened](WindowImplBase* child) {
            detail::g_childWindowShown = nullptr;
            opened = child->GetWindowClassName();
            child->HandleMessage(platform::WM_CLOSE);
        };
        if (c.menu)
            wnd->SendMessage(platform::WM_MENUCLICK_MSG,
                             reinterpret_cast<std::uintptr_t>(new MenuCmd{QString::fromLatin1(c.item), {}, {}}));
        else
            wnd->FindControl<QAbstractButton>(QString::fromLatin1(c.item))->click();
        EXPECT_EQ(opened, QString::fromLatin1(c.opened)) << c.item;
    }
    // Cleared again in case a case opened no window and the hook stayed set.
    detail::g_childWindowShown = nullptr;
}

// The shooting page end to end: a bullet typed on the mouse's page is stored when its field is
// left and reaches the simulated mouse's shooting area with the save button; export and import go
// through the pickers; a mouse that does not answer is told, not reported as done.
TEST_F(DispatchTest, ABulletTypedOnTheShootingPageReachesTheMouse)
{
    ASSERT_TRUE(MakeCurrent(2));
    CCorvaneUSBDevice* mouse = Device(2);
    auto* page = mouse->findChild<CShootControlUI*>();
    ASSERT_TRUE(page);
    const auto control = [&](const char* name) { return mouse->findChild<QWidget*>(QString::fromLatin1(name)); };
    // Gun 1, bullet 2 is chosen; CurrentGun and CurrentBullet confirm the page took it.
    qobject_cast<QAbstractButton*>(control("shoot_gun_op_1"))->click();
    qobject_cast<QAbstractButton*>(control("bullet_op_2"))->click();
    ASSERT_EQ(page->CurrentGun(), 1);
    ASSERT_EQ(page->CurrentBullet(), 2);
    auto* y = qobject_cast<QAbstractButton*>(control("bullet_y_check"));
    // Y is made checked whatever its state, and X unchecked, before the values are typed.
    if (!y->isChecked())
        y->click();
    EXPECT_EQ(y->text(), Text("mouse_move_to_up_text"));
    qobject_cast<QAbstractButton*>(control("bullet_x_check"))->setChecked(false);
    qobject_cast<QLineEdit*>(control("bullet_x_eidt"))->setText(QStringLiteral("3"));
    qobject_cast<QLineEdit*>(control("bullet_y_eidt"))->setText(QStringLiteral("7"));
    // A negative delay is shown as 0 when the field is left; 45 is then typed and stored.
    qobject_cast<QLineEdit*>(control("bullet_delay_eidt"))->setText(QStringLiteral("-45"));
    Send("killfocus", "bullet_delay_eidt");
    EXPECT_EQ(qobject_cast<QLineEdit*>(control("bullet_delay_eidt"))->text(), QStringLiteral("0"));
    qobject_cast<QLineEdit*>(control("bullet_delay_eidt"))->setText(QStringLiteral("45"));
    Send("killfocus", "bullet_delay_eidt");

    told.clear();
    qobject_cast<QAbstractButton*>(control("shootdate_save_btn"))->click();
    // The save's result arrives as a message box, within 10 seconds.
    ASSERT_TRUE(WaitFor([&] { return !told.empty(); }, 10000));
    EXPECT_EQ(told.back(), Text("shoot_message_sent"));
    const std::vector<uint8_t> head = sim.dump("mouse", "shooting", 0, 24);
    // Gun 1's start is read little-endian from bytes 18 and 19 of the area's head; bullet 2 lies 4
    // + 48 bytes further.
    const std::size_t gun1 = head[18] | head[19] << 8;
    const std::vector<uint8_t> bullet = sim.dump("mouse", "shooting", gun1 + 4 + 4 * 12, 24);
    EXPECT_EQ(bullet, (std::vector<uint8_t>{0x0A, 0x00, 0x81, 0x01, 0x00, 0x00, 0x01, 0x01, 0x05, 0x00, 0x04, 0x03,
                                            0x2D, 0x00, 0x85, 0x07, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x85, 0x00}));

    // Export, then import into gun 0: gun 0's bullet 2 is the typed one.
    picked = QDir(UserDataFolder()).filePath(QStringLiteral("exported.Shoot"));
    qobject_cast<QAbstractButton*>(control("shootdate_export_btn"))->click();
    ASSERT_TRUE(QFile::exists(picked));
    qobject_cast<QAbstractButton*>(control("shoot_gun_op_0"))->click();
    qobject_cast<QAbstractButton*>(control("shootdate_import_btn"))->click();
    EXPECT_EQ(BulletAt(page->Guns().Load(0), 2), (Bullet{3, 7, 45, false, true}));
    EXPECT_EQ(qobject_cast<QLineEdit*>(control("bullet_y_eidt"))->text(), QStringLiteral("7"));

    // A mouse that stops answering: the user is told the guns were not written.
    sim.run({"mute", "mouse", "1000"});
    told.clear();
    qobject_cast<QAbstractButton*>(control("shootdate_save_btn"))->click();
    ASSERT_TRUE(WaitFor([&] { return !told.empty(); }, 10000));
    EXPECT_EQ(told.back(), Text("shoot_message_send_failed"));
    sim.run({"mute", "mouse", "0"});
}

TEST(FilePickers, FiltersMatchBothCasesAndNamesLoseFolderAndExtension)
{
    SetUpProgram();
    // The filters read as the user expects them and still match both cases.
    const auto Text = [](const char* key) { return CResourceManager::GetInstance().GetText(QString::fromLatin1(key)); };
    // Each extension is listed in the cases it comes in, so a case-sensitive dialog still matches
    // the files.
    EXPECT_EQ(FileKindFilter(FileKind::Macro), Text("macro_file_filter") + QStringLiteral(" (*.mac *.MAC)"));
    // The gun files are named ".Shoot": a case-sensitive dialog finds them too.
    EXPECT_EQ(FileKindFilter(FileKind::Shoot), Text("shoot_file_filter") + QStringLiteral(" (*.shoot *.Shoot *.SHOOT)"));
    const QString profiles = FileKindFilter(FileKind::Profile);
    EXPECT_EQ(profiles, Text("profile_file_filter") + QStringLiteral(" (*.json *.JSON)"));
    // The patterns between the parentheses: "(*.json *.JSON)" gives "*.json" and "*.JSON".
    const QStringList patterns =
        profiles.mid(profiles.indexOf(QLatin1Char('(')) + 1).chopped(1).split(QLatin1Char(' '));
    for (const char* name : {"Racing.json", "RACING.JSON"}) {
        EXPECT_TRUE(std::any_of(patterns.begin(), patterns.end(), [name](const QString& p) {
            // Matching is case-sensitive, so each of the two names needs a pattern of its own
            // case.
            return QRegularExpression::fromWildcard(p, Qt::CaseSensitive).match(QLatin1String(name)).hasMatch();
        })) << name;
    }
    // PickedName drops the folder with either separator and only the last extension:
    // "my.game.json" gives "my.game", "/a/.mac" keeps ".mac", and "plain" is unchanged.
    struct Case
    {
        const char* path;
        const char* name;
    } const cases[] = {
        {"/a/b/game.mac", "game"}, {"C:\\x\\my.game.json", "my.game"}, {"/a/.mac", ".mac"}, {"plain", "plain"}};
    for (const Case& c : cases)
        EXPECT_EQ(PickedName(QString::fromLatin1(c.path)), QString::fromLatin1(c.name)) << c.path;
}

} // namespace

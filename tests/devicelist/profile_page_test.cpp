// The profile control on a device page, driven through the main window's dispatch with the
// simulator's keyboard: the buttons ask and tell through the message window, change the files of
// the keyboard's data folder, and a selection reaches the keyboard's memory after the apply timer.
#include "app/file_pickers.h"
#include "app/main_wnd.h"
#include "app/profile_binding.h"
#include "app/text_fill.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_usb_device.h"
#include "devices/keyboard_settings_block.h"
#include "pages/device_profile_ui.h"
#include "platform/ui_language.h"
#include "platform/ui_message_box.h"
#include "platform/ui_window.h"
#include "profiles/data_folders.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/profile_manager.h"
#include "tests/platform/trace_capture.h"
#include "tests/shell/program_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>

#include <algorithm>
#include <optional>


using namespace orvid;
using orvid::test::WaitFor;

namespace {

class ProfilePageTest : public orvid::test::ProgramWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        // Every test starts as on a first start: no profiles of an earlier test.
        QDir(DeviceDataFolder(QStringLiteral("keyboard"))).removeRecursively();
        // The message window is answered as the user would: confirm, or cancel when asked and
        // `answer` is 0; what it showed is kept.
        detail::g_messageBoxShown = [this](QWidget* window) {
            auto* wnd = static_cast<WindowImplBase*>(window);
            told.push_back(wnd->FindControl<QLabel>(QStringLiteral("MessageText"))->text());
            auto* cancel = wnd->FindControl<QAbstractButton>(QStringLiteral("cancel_btn"));
            const bool asked = cancel && cancel->isVisible();
            wnd->FindControl<QAbstractButton>(
                   QString::fromLatin1(asked && answer == 0 ? "cancel_btn" : "confirm_btn"))
                ->click();
        };
        detail::g_filePicker = [this](FileKind, bool) { return picked; };
        ASSERT_NO_FATAL_FAILURE(Plug({"keyboard"}));
        ASSERT_GE(F1Index(), 0); // from the factory table
        ASSERT_NO_FATAL_FAILURE(OpenWindow(QSize(1000, 640)));
        ASSERT_TRUE(WaitFor([&] { return Keyboard() && wnd->DeviceList().CurrentDevice() == Keyboard(); }));
        page = qobject_cast<CDeviceProfileUI*>(Keyboard()->GetProfileControl());
        ASSERT_TRUE(page);
        folder = Keyboard()->GetUserDataFolder();
    }
    void TearDown() override
    {
        detail::g_messageBoxShown = nullptr;
        detail::g_filePicker = nullptr;
        ProgramWindowTest::TearDown();
    }
    CCorvaneUSBDevice* Keyboard() { return First(DeviceClass::Keyboard); }
    CCorvaneKeyboardDevice* Kb() { return qobject_cast<CCorvaneKeyboardDevice*>(Keyboard()); }
    void Click(const char* name)
    {
        auto* button = Keyboard()->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        button->click();
    }
    QComboBox* List() { return page->findChild<QComboBox*>(QStringLiteral("device_profile_combo")); }
    QStringList Shown()
    {
        QStringList names;
        for (int i = 0; i < List()->count(); ++i)
            names << List()->itemText(i);
        return names;
    }
    Json::Value ListFile() { return JsonFileHelper().ReadJsonFile(folder + "ProfileList.ini"); }
    std::string StoredId(int i) { return ListFile()["profilelist"][i]["profileUUID"].asString(); }
    // The device object takes the stored selection once the apply timer has run.
    bool DeviceOn(const std::string& id)
    {
        return WaitFor([&] { return Keyboard()->GetProfileFileName().toStdString() == id; }, 2000);
    }
    QString Text(const char* key)
    {
        return CResourceManager::GetInstance().GetText(QString::fromLatin1(key));
    }

    // What makes the keyboard behave as a profile says, in one row: its settings block (mode,
    // brightness, speed byte, red, green, blue, W flag, 6 flag, Windows-key lock, polling rate) and
    // the 3 bytes of F1 (position 1) in its key table. Read from the simulator's memory...
    std::vector<int> OnKeyboard()
    {
        const std::vector<uint8_t> block = sim.dump("keyboard", "params", 0, 34);
        const std::vector<uint8_t> table = sim.dump("keyboard", "keytable");
        std::vector<int> row;
        for (size_t i : {1, 2, 3, 6, 7, 8, 19, 23, 24, 25})
            row.push_back(block.at(i));
        for (int i = 0; i < 3; ++i)
            row.push_back(table.at(static_cast<size_t>(3 * F1Index() + i)));
        return row;
    }
    // ... and as profile file i holds it.
    std::vector<int> OfProfile(int i)
    {
        CKeyboardProfiledata data;
        data.SetDefaultProfilePath(Keyboard()->GetDefaultProfilePath());
        data.LoadProfile(folder + QString::fromStdString(StoredId(i)) + ".Json");
        const LightInfo l = data.GetLightInfo();
        const KeyboardSettings o = data.GetKeyboardSettings();
        const KeyAssignmentBytes f1 = data.GetKeyList().at(1).current;
        return {DeviceModeOf(l.selectItem, Kb()->GetLightModeList()),
                l.light,
                kMaxKeyboardSpeed - std::min<int>(l.speed, kMaxKeyboardSpeed),
                l.red, l.green, l.blue, o.wFlag, o.key6Flag, o.winFlag, o.pollingRate, f1.a2, f1.a1, f1.a0};
    }
    static std::string Row(const std::vector<int>& row)
    {
        std::string text;
        for (int v : row)
            text += std::to_string(v) + ' ';
        return text;
    }
    // The key index of F1: where the factory table holds its code 20 00 3a (first asked in SetUp).
    int F1Index()
    {
        if (f1Index < 0) {
            const std::vector<uint8_t> factory = sim.dump("keyboard", "keytable");
            for (size_t i = 0; i + 3 <= factory.size() && f1Index < 0; i += 3)
                if (factory[i] == 0x20 && factory[i + 1] == 0x00 && factory[i + 2] == 0x3a)
                    f1Index = static_cast<int>(i / 3);
        }
        return f1Index;
    }
    // The current profile gets its own light, options and F1, through the paths of the lighting
    // page, the settings page and the key page's write button (each writes the keyboard).
    void Customise(uint8_t level, uint8_t red, uint8_t green, uint8_t blue, uint16_t flags, uint16_t polling,
                   uint8_t f1Key)
    {
        ASSERT_TRUE(WaitFor([&] { return Kb() && Kb()->LoadCount() > 0; }, 5000));
        CCorvaneKeyboardDevice* kb = Kb();
        LightInfo light = kb->ProfileData().GetLightInfo();
        light.light = level;
        light.multiColor = 0;
        light.red = red;
        light.green = green;
        light.blue = blue;
        ASSERT_TRUE(kb->StoreLightInfo(light, false, false));
        KeyboardSettings options = kb->GetOptions();
        options.winFlag = flags;
        options.wFlag = flags;
        options.pollingRate = polling;
        ASSERT_TRUE(kb->StoreOptions(options));
        kb->WriteSettings(0, 0);
        std::vector<KeyListEntry> keys = kb->GetKeyList();
        keys.at(1).current = {keys[1].current.keyIndex, 0x20, 0x00, f1Key};
        kb->SetKeyList(keys);
        std::optional<bool> written;
        kb->WriteAssignments([&](bool took) { written = took; });
        ASSERT_TRUE(WaitFor([&] { return written.has_value(); }));
        ASSERT_TRUE(*written);
    }
    // Waits until the keyboard holds `row`; false (with what it holds) when it does not.
    ::testing::AssertionResult KeyboardHolds(const std::vector<int>& row)
    {
        if (WaitFor([&] { return OnKeyboard() == row; }, 3000))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "the keyboard holds " << Row(OnKeyboard()) << ", the profile " << Row(row);
    }
    QLineEdit* NameEdit()
    {
        return Keyboard()->findChild<QLineEdit*>(QStringLiteral("device_profile_name_edit"));
    }
    // The program started again on the same keyboard and data: a new window, new device objects.
    void Restart()
    {
        wnd->Close();
        wnd.reset();
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(OpenWindow(QSize(1000, 640)));
        ASSERT_TRUE(WaitFor([&] { return Kb() && Kb()->LoadCount() > 0; }, 5000));
        page = qobject_cast<CDeviceProfileUI*>(Keyboard()->GetProfileControl());
        ASSERT_TRUE(page);
    }

    CDeviceProfileUI* page = nullptr;
    QString folder;
    std::vector<QString> told;
    int answer = 1;
    QString picked;
    int f1Index = -1;
};

} // namespace

TEST_F(ProfilePageTest, FirstSightShowsProfile1AndTheDeviceUsesIt)
{
    EXPECT_EQ(Shown(), QStringList{"profile1"});
    EXPECT_EQ(List()->currentIndex(), 0);
    EXPECT_EQ(page->GetNameEditText(), QStringLiteral("profile1"));
    EXPECT_EQ(Keyboard()->GetProfileFileName().toStdString(), StoredId(0));
    EXPECT_TRUE(QFile::exists(Keyboard()->GetProfilePath()));
    // The menu opens over the page and closes again.
    EXPECT_FALSE(page->IsFunctionPanelVisible());
    Click("profile_fun_spread_btn");
    EXPECT_TRUE(page->IsFunctionPanelVisible());
    Click("profile_fun_spread_btn");
    EXPECT_FALSE(page->IsFunctionPanelVisible());
}

TEST_F(ProfilePageTest, AddCopyRenameDeleteThroughTheButtons)
{
    // Cancelled: nothing changes.
    answer = 0;
    Click("device_add_btn");
    EXPECT_EQ(told, std::vector<QString>{Text("message_text_27")});
    EXPECT_EQ(Shown(), QStringList{"profile1"});

    // Confirmed: the new profile is the one shown, stored and, after the timer, on the device.
    answer = 1;
    Click("device_add_btn");
    EXPECT_EQ(Shown(), (QStringList{"profile1", "profile2"}));
    EXPECT_EQ(List()->currentIndex(), 1);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 1);
    EXPECT_TRUE(DeviceOn(StoredId(1)));

    told.clear();
    Click("device_copy_btn"); // the confirmation names the profile copied
    EXPECT_EQ(told, std::vector<QString>{FillText(Text("message_text_profile_copy"), QStringLiteral("profile2"))});
    EXPECT_EQ(Shown(), (QStringList{"profile1", "profile2", "profile2 copy"}));
    EXPECT_EQ(List()->currentIndex(), 1);

    // Rename through the menu's name field: taken, blank, empty and a good name.
    Click("profile_fun_spread_btn");
    ASSERT_TRUE(page->IsFunctionPanelVisible());
    struct Case
    {
        const char* name;
        const char* told; // language key, or null for none
        const char* shown;
    };
    const Case cases[] = {
        {"PROFILE1", "message_text_5", "profile2"},
        {"   ", "message_text_5_2", "profile2"},
        {"", "message_text_5_1", "profile2"},
        {"Racing", nullptr, "Racing"},
    };
    for (const Case& c : cases) {
        told.clear();
        NameEdit()->setText(QString::fromUtf8(c.name));
        Click("device_profile_edit_save_btn");
        EXPECT_EQ(told, c.told ? std::vector<QString>{Text(c.told)} : std::vector<QString>{}) << c.name;
        EXPECT_EQ(List()->itemText(1).toStdString(), c.shown) << c.name;
        EXPECT_EQ(page->GetNameEditText().toStdString(), c.shown) << c.name;
        EXPECT_EQ(ListFile()["profilelist"][1]["profilename"].asString(), c.shown) << c.name;
    }

    // Deleting the selected profile moves the device to the new current entry, never to the
    // removed file.
    const QString removed = Keyboard()->GetProfilePath();
    told.clear();
    Click("device_sub_btn");
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.front(), FillText(Text("message_text_profile_delete"), QStringLiteral("Racing")));
    EXPECT_EQ(Shown(), (QStringList{"profile1", "profile2 copy"}));
    EXPECT_EQ(List()->currentIndex(), 0);
    EXPECT_FALSE(QFile::exists(removed));
    EXPECT_TRUE(DeviceOn(StoredId(0)));
    EXPECT_TRUE(QFile::exists(Keyboard()->GetProfilePath()));
}

// A profile chosen in the list, a new one and a reset one reach the keyboard itself: its settings
// block and key table hold the profile's values, not the previous profile's.
TEST_F(ProfilePageTest, SwitchingCreatingAndResettingPutTheProfileOnTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(Customise(3, 10, 20, 30, 1, 1, 0x05)); // F1 types B
    const std::vector<int> first = OfProfile(0);
    EXPECT_EQ(first[1], 3);
    EXPECT_EQ(first[8], 1);
    EXPECT_EQ(std::vector<int>(first.begin() + 10, first.end()), (std::vector<int>{0x20, 0x00, 0x05}));
    ASSERT_TRUE(KeyboardHolds(first));

    // A new profile: its defaults, not profile1's values.
    Click("device_add_btn");
    ASSERT_TRUE(DeviceOn(StoredId(1)));
    const std::vector<int> defaults = OfProfile(1);
    ASSERT_NE(defaults, first);
    EXPECT_TRUE(KeyboardHolds(defaults));

    // Chosen in the list: not at once (the apply flow waits for the timer), then on the keyboard.
    List()->setCurrentIndex(0);
    EXPECT_EQ(Keyboard()->GetProfileFileName().toStdString(), StoredId(1));
    EXPECT_TRUE(DeviceOn(StoredId(0)));
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0);
    EXPECT_TRUE(KeyboardHolds(first));

    // Reset (asked, confirmed): profile1 and the keyboard take the defaults.
    Click("device_reset_btn");
    EXPECT_EQ(OfProfile(0), defaults);
    EXPECT_TRUE(KeyboardHolds(defaults));
    EXPECT_EQ(told, (std::vector<QString>{Text("message_text_27"),
                                          FillText(Text("message_text_profile_reset"), QStringLiteral("profile1"))}));
}

// A keyboard that takes nothing any more: the profile chosen is shown, and the user is told once
// that the keyboard did not take it.
TEST_F(ProfilePageTest, AProfileTheKeyboardDoesNotTakeIsTold)
{
    ASSERT_TRUE(WaitFor([&] { return Kb()->LoadCount() > 0; }, 5000));
    Click("device_add_btn");
    ASSERT_TRUE(DeviceOn(StoredId(1)));
    ASSERT_TRUE(WaitFor([&] { return Keyboard()->PendingDeviceJobs() == 0; }, 5000));
    told.clear();
    sim.run({"mute", "keyboard", "100000"});
    List()->setCurrentIndex(0);
    EXPECT_TRUE(DeviceOn(StoredId(0)));
    EXPECT_TRUE(WaitFor([&] { return !told.empty(); }, 15000));
    EXPECT_EQ(told, std::vector<QString>{Text("message_text_profile_not_written")});
}

// Two profiles with their own light and flags, switched, and the program started again: each
// profile keeps its own values (the load reads the keyboard's block back into the selected one),
// and the keyboard holds the selected profile's.
TEST_F(ProfilePageTest, EachProfileKeepsItsOwnValuesOverSwitchesAndARestart)
{
    ASSERT_NO_FATAL_FAILURE(Customise(3, 10, 20, 30, 1, 1, 0x05));
    Click("device_add_btn");
    ASSERT_TRUE(DeviceOn(StoredId(1)));
    ASSERT_NO_FATAL_FAILURE(Customise(7, 200, 100, 50, 0, 2, 0x06)); // F1 types C
    const std::vector<int> first = OfProfile(0);
    const std::vector<int> second = OfProfile(1);
    ASSERT_NE(first, second);

    List()->setCurrentIndex(0);
    EXPECT_TRUE(KeyboardHolds(first));
    List()->setCurrentIndex(1);
    EXPECT_TRUE(KeyboardHolds(second));
    List()->setCurrentIndex(0);
    EXPECT_TRUE(KeyboardHolds(first));

    ASSERT_NO_FATAL_FAILURE(Restart());
    EXPECT_EQ(Keyboard()->GetProfileFileName().toStdString(), StoredId(0));
    EXPECT_EQ(Row(OfProfile(0)), Row(first));
    EXPECT_EQ(Row(OfProfile(1)), Row(second));
    EXPECT_EQ(Row(OnKeyboard()), Row(first));
    EXPECT_EQ(Kb()->GetOptions().winFlag, 1);
    EXPECT_EQ(Kb()->ProfileData().GetLightInfo().light, 3);
    EXPECT_EQ(told, std::vector<QString>{Text("message_text_27")}); // the new profile's question
}

// A keyboard that does not answer the settings read (both 0x05 requests lost after event 0x0401)
// leaves the profile as it was, and the failure is traced; a read that comes through is taken.
TEST_F(ProfilePageTest, ALostSettingsReadChangesNothing)
{
    ASSERT_NO_FATAL_FAILURE(Customise(3, 10, 20, 30, 1, 1, 0x05));
    const std::vector<int> before = OfProfile(0);
    ASSERT_TRUE(KeyboardHolds(before));
    const LightInfo light = Kb()->ProfileData().GetLightInfo();
    const KeyboardSettings options = Kb()->GetOptions();

    orvid::test::TraceCapture trace;
    int refreshes = Kb()->PageRefreshCount();
    sim.run({"mute", "keyboard", "2"});
    sim.run({"event", "keyboard", "0x0401"});
    ASSERT_TRUE(WaitFor([&] { return Kb()->PageRefreshCount() > refreshes; }, 8000));
    EXPECT_EQ(Row(OfProfile(0)), Row(before));
    EXPECT_EQ(Kb()->ProfileData().GetLightInfo(), light);
    EXPECT_EQ(Kb()->GetOptions(), options);
    EXPECT_TRUE(trace.taken().join('\n').contains(QStringLiteral("设置不变"))) << trace.taken().join('\n').toStdString();

    // Answered again: the keyboard's own change (brightness 5) comes into the profile. (The read
    // stops at the lost profile number, so the second lost request may take the next sync's.)
    sim.run({"poke", "keyboard", "params", "2", "05"});
    bool taken = false;
    for (int i = 0; i < 3 && !taken; ++i) {
        sim.run({"event", "keyboard", "0x0401"});
        taken = WaitFor([&] { return Kb()->ProfileData().GetLightInfo().light == 5; }, 4000);
    }
    EXPECT_TRUE(taken);
    EXPECT_EQ(OfProfile(0)[1], 5);
}

// Event 0x0402 (the keyboard changed its profile): the profile control reads its list again.
TEST_F(ProfilePageTest, AProfileChangeOnTheKeyboardReloadsTheList)
{
    ProfileManager elsewhere(folder, Keyboard()->GetDefaultProfilePath(), 1);
    ASSERT_TRUE(elsewhere.Load().ok());
    ASSERT_TRUE(elsewhere.Add().ok()); // "profile2", now the selection
    EXPECT_EQ(Shown(), QStringList{"profile1"});
    sim.run({"event", "keyboard", "0x0402"});
    EXPECT_TRUE(WaitFor([&] { return Shown() == QStringList({"profile1", "profile2"}); }))
        << Shown().join(',').toStdString();
    EXPECT_EQ(List()->currentIndex(), 1);
    EXPECT_EQ(page->GetNameEditText(), QStringLiteral("profile2"));
    EXPECT_EQ(Keyboard()->GetProfileFileName().toStdString(), StoredId(1));
}

// The menu opens with the current name in its field, and closes on its button, on Esc and on a
// click outside it; a click inside it leaves it open.
TEST_F(ProfilePageTest, TheMenuShowsTheCurrentNameAndClosesOnEscAndOutside)
{
    Click("device_add_btn");
    ASSERT_TRUE(DeviceOn(StoredId(1)));
    Click("profile_fun_spread_btn");
    ASSERT_TRUE(page->IsFunctionPanelVisible());
    EXPECT_EQ(NameEdit()->text(), QStringLiteral("profile2"));
    NameEdit()->setText(QStringLiteral("half typed"));

    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(NameEdit(), &esc);
    EXPECT_FALSE(page->IsFunctionPanelVisible());

    // Opened again: the name of the profile, not what was left typed.
    Click("profile_fun_spread_btn");
    ASSERT_TRUE(page->IsFunctionPanelVisible());
    EXPECT_EQ(NameEdit()->text(), QStringLiteral("profile2"));

    auto press = [](QWidget* w) {
        const QPointF at(w->width() / 2.0, w->height() / 2.0);
        QMouseEvent event(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(w, &event);
    };
    press(NameEdit());
    EXPECT_TRUE(page->IsFunctionPanelVisible());
    auto* picture = Keyboard()->findChild<QWidget*>(QStringLiteral("device_key_light"));
    ASSERT_TRUE(picture);
    press(picture);
    EXPECT_FALSE(page->IsFunctionPanelVisible());

    // Renamed with the menu open after all that: the name typed is the one taken.
    Click("profile_fun_spread_btn");
    told.clear();
    NameEdit()->setText(QStringLiteral("Evening"));
    Click("device_profile_edit_save_btn");
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Shown(), (QStringList{"profile1", "Evening"}));
}

// A page tab marked by the program or clicked by the user leaves exactly that tab marked; the tab
// its group unchecks reports too, and must not send the window marking tabs back and forth.
TEST_F(ProfilePageTest, PageTabsEndWithTheChosenTabMarked)
{
    const char* const tabs[] = {"key_Op_tab", "macro_Op_tab", "deng_Op_tab", "system_Op_tab"};
    auto marked = [&] {
        QStringList names;
        for (auto* tab : Keyboard()->findChildren<QAbstractButton*>())
            if (tab->objectName().endsWith(QLatin1String("_Op_tab")) && tab->isChecked())
                names << tab->objectName();
        return names;
    };
    for (bool byClick : {false, true}) {
        for (const char* name : tabs) {
            auto* tab = Keyboard()->findChild<QAbstractButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(tab) << name;
            if (byClick)
                tab->click();
            else
                tab->setChecked(true);
            EXPECT_EQ(marked(), QStringList{QString::fromLatin1(name)}) << name << " by click " << byClick;
        }
    }
    // Marked again by the profile control itself, while the user's last choice is shown.
    page->SelectPageTab(2);
    EXPECT_EQ(marked(), QStringList{"key_Op_tab"});
}

// The part of `w` its parents leave on screen: a layout that gives a widget less than its size
// shows it cut.
static QSize ShownSize(const QWidget* w)
{
    QRect r = w->rect();
    for (const QWidget* c = w; c->parentWidget() && !c->isWindow(); c = c->parentWidget()) {
        r.translate(c->pos());
        r &= c->parentWidget()->rect();
    }
    return r.size();
}

// The window's size leaves the picture its whole body and the page below its buttons, on every tab
// and in each language (the wrapped texts of the macro editor differ in height between them).
TEST_F(ProfilePageTest, EveryTabShowsTheWholePictureAndUncutButtons)
{
    auto* pages = Keyboard()->findChild<QStackedWidget*>(QStringLiteral("device_function_switch"));
    auto* keyPages = Keyboard()->findChild<QStackedWidget*>(QStringLiteral("device_key_function_switch"));
    auto* picture = Keyboard()->findChild<QWidget*>(QStringLiteral("device_key_light"));
    ASSERT_TRUE(pages && keyPages && picture);
    struct Tab {
        const char* name;
        int page, keyPage;
    };
    const Tab tabs[] = {{"lighting", 0, 0}, {"keys", 0, 1}, {"macros", 1, 0}, {"settings", 3, 0}};
    const int language = wnd->LanguageIndex();
    for (int lang : {0, 1}) {
        wnd->ApplyLanguage(lang);
        for (const Tab& tab : tabs) {
            keyPages->setCurrentIndex(tab.keyPage);
            pages->setCurrentIndex(tab.page);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(ShownSize(picture), picture->size()) << tab.name << " language " << lang;
            QWidget* shown = tab.page == 0 ? keyPages->currentWidget() : pages->currentWidget();
            for (auto* b : shown->findChildren<QAbstractButton*>()) {
                if (b->isVisible()) {
                    EXPECT_EQ(ShownSize(b), b->size())
                        << tab.name << " language " << lang << " " << b->objectName().toStdString();
                }
            }
        }
    }
    wnd->ApplyLanguage(language < 0 ? 0 : language);
}

TEST_F(ProfilePageTest, ExportAsksBeforeOverwritingAndImportTakesTheFileBack)
{
    const QString out = QDir(qEnvironmentVariable("ORVID_TEST_ROOT")).filePath("saved");
    picked = out;
    Click("device_export_btn");
    const QString file = out + ".json"; // the extension is added
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(JsonFileHelper().ReadJsonFile(file),
              JsonFileHelper().ReadJsonFile(Keyboard()->GetProfilePath()));

    // The same name again: asked; cancelled leaves the file alone.
    QFile::resize(file, 3);
    answer = 0;
    Click("device_export_btn");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(file)));
    EXPECT_EQ(QFileInfo(file).size(), 3);
    answer = 1;
    Click("device_export_btn");
    EXPECT_NE(QFileInfo(file).size(), 3);

    // Import with an upper-case extension: named after the file.
    told.clear();
    const QString upper = out + "_Game.JSON";
    ASSERT_TRUE(QFile::copy(file, upper));
    picked = upper;
    Click("device_import_btn");
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Shown(), (QStringList{"profile1", "saved_Game"}));
    EXPECT_EQ(JsonFileHelper().ReadJsonFile(folder + QString::fromStdString(StoredId(1)) + ".Json")["Device"],
              JsonFileHelper().ReadJsonFile(file)["Device"]);

    // A file that is no profile is refused with its name.
    const QString bad = out + "_bad.json";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[1,2,3]");
    f.close();
    picked = bad;
    Click("device_import_btn");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(bad)));
    EXPECT_EQ(Shown().size(), 2);

    // A save that cannot be written is told with the file's name.
    told.clear();
    picked = file + "/inside.json";
    Click("device_export_btn");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], Text("message_text_save_failed").arg(QDir::toNativeSeparators(picked)));
}

TEST(ProfileTexts, TranslationsAreFilledNeverUsedAsFormats)
{
    struct Case
    {
        const char* text;
        long long number;
        const char* expected;
    };
    const Case cases[] = {
        {"Error %d.", 3, "Error 3."},
        {"%s%s%n%d %d", -2, "%s%s%n-2 %d"},
        {"no number", 7, "no number"},
        {"%", 1, "%"},
        {"", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillNumber(QString::fromUtf8(c.text), c.number).toStdString(), c.expected) << c.text;
    EXPECT_EQ(FillText(QStringLiteral("%1 and %1"), QStringLiteral("%1x")).toStdString(), "%1x and %1");
}

// The device list end to end: the simulator plays the devices, the main window runs in process
// with its scan thread, and the test looks at the window's pages, tabs and hint, the device
// objects and the simulator's packet log.
#include "app/control_factory.h"
#include "app/device_list.h"
#include "app/device_option.h"
#include "app/main_wnd.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_usb_device.h"
#include "pages/device_key_button.h"
#include "pages/device_profile_ui.h"
#include "platform/settings_store.h"
#include "platform/ui_builder.h"
#include "platform/ui_language.h"
#include "profiles/data_folders.h"
#include "tests/devsim/devsim_fixture.h"
#include "tests/shell/program_setup.h"
#include "tests/shell/qt_app.h"
#include "tests/shell/visible_texts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRegularExpression>
#include <QStackedWidget>

#include <cstdlib>

using namespace orvid;
using orvid::test::EnsureApp;
using orvid::test::SetUpProgram;
using orvid::test::WaitFor;

namespace {

class DeviceListTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.running());
        setenv("ORVID_DEVSIM", sim.folder().c_str(), 1);
        SetUpProgram();
    }
    void TearDown() override
    {
        if (wnd && !wnd->IsDestroyed())
            wnd->Close();
        wnd.reset();
    }
    void Open()
    {
        wnd = std::make_unique<CMainWnd>();
        ASSERT_TRUE(wnd->Create(nullptr, QStringLiteral("Orvid Sync"), QRect(0, 0, 800, 572), false));
        ASSERT_TRUE(WaitFor([&] { return wnd->isVisible(); }));
    }
    CDeviceList& list() { return wnd->DeviceList(); }
    // The tab of the first device of a class, or none.
    CDeviceOptionUI* TabOf(DeviceClass cls)
    {
        auto v = list().Devices().Snapshot(cls);
        return v.empty() ? nullptr : qobject_cast<CDeviceOptionUI*>(v.front()->GetDeviceTab());
    }
    CCorvaneUSBDevice* DeviceOf(DeviceClass cls)
    {
        auto v = list().Devices().Snapshot(cls);
        return v.empty() ? nullptr : v.front();
    }
    bool NoDeviceShown() { return !wnd->FindControl(QStringLiteral("No_device_Link"))->isHidden(); }

    orvid::test::Devsim sim;
    std::unique_ptr<CMainWnd> wnd;
};

} // namespace

TEST_F(DeviceListTest, KeyboardByCableGetsPageAndTabAndGoesAgain)
{
    Open();
    EXPECT_TRUE(NoDeviceShown());
    wnd->hide();
    sim.run({"plug", "keyboard"});
    ASSERT_TRUE(
        WaitFor([&] { return TabOf(DeviceClass::Keyboard) && TabOf(DeviceClass::Keyboard)->IsShown(); }));
    // Brought forward, its page selected, the hint hidden, the channel open by cable.
    EXPECT_TRUE(wnd->isVisible());
    auto* pages = wnd->FindControl<QStackedWidget>(QStringLiteral("device_switch"));
    CCorvaneUSBDevice* keyboard = DeviceOf(DeviceClass::Keyboard);
    EXPECT_EQ(pages->currentWidget(), keyboard);
    EXPECT_EQ(wnd->DeviceList().CurrentDevice(), keyboard);
    EXPECT_FALSE(NoDeviceShown());
    EXPECT_TRUE(keyboard->IsOpen());
    EXPECT_FALSE(keyboard->IsReceiverMode());
    EXPECT_EQ(keyboard->GetKind(), 1);
    EXPECT_EQ(keyboard->GetDeviceFolderName(), QStringLiteral("keyboard"));
    EXPECT_EQ(TabOf(DeviceClass::Keyboard)->Kind(), 1);
    // The tab names the device in the language in use.
    auto* name = TabOf(DeviceClass::Keyboard)->findChild<QLabel*>(QStringLiteral("device_select_name"));
    ASSERT_TRUE(name);
    EXPECT_EQ(CResourceManager::ControlTextKey(name), QStringLiteral("kb_device_name_text"));
    EXPECT_EQ(name->text(), CResourceManager::GetInstance().GetText(QStringLiteral("kb_device_name_text")));
    EXPECT_NE(name->text(), QStringLiteral("kb_device_name_text"));
    EXPECT_TRUE(TabOf(DeviceClass::Keyboard)->Images()[3].endsWith(QLatin1String("kb_device_normal.png")));

    sim.run({"unplug", "keyboard"});
    ASSERT_TRUE(WaitFor([&] { return !TabOf(DeviceClass::Keyboard)->IsShown(); }));
    EXPECT_TRUE(NoDeviceShown());
    EXPECT_FALSE(keyboard->IsOpen());
    EXPECT_EQ(wnd->DeviceList().CurrentDevice(), nullptr);
    // The object stays; plugging again reuses it.
    sim.run({"plug", "keyboard"});
    ASSERT_TRUE(WaitFor([&] { return TabOf(DeviceClass::Keyboard)->IsShown(); }));
    EXPECT_EQ(DeviceOf(DeviceClass::Keyboard), keyboard);
    EXPECT_EQ(list().Devices().Count(), 1);
}

TEST_F(DeviceListTest, ADeviceThatComesWhileTheWindowIsUpIsScaledAndLitLikeTheOthers)
{
    // The mouse's page is made before the window is scaled to a large monitor and activated; the
    // keyboard's after.
    sim.run({"plug", "mouse"});
    Open();
    ASSERT_TRUE(WaitFor([&] { return TabOf(DeviceClass::Mouse) && TabOf(DeviceClass::Mouse)->IsShown(); }));
    ASSERT_TRUE(wnd->SetDPI(144));
    wnd->activateWindow();
    ASSERT_TRUE(WaitFor([&] { return wnd->HoverFlag() == 1; }));
    sim.run({"plug", "keyboard"});
    ASSERT_TRUE(
        WaitFor([&] { return TabOf(DeviceClass::Keyboard) && TabOf(DeviceClass::Keyboard)->IsShown(); }));
    CCorvaneUSBDevice* mouse = DeviceOf(DeviceClass::Mouse);
    CCorvaneUSBDevice* keyboard = DeviceOf(DeviceClass::Keyboard);

    // Both pages hold the profile control of one layout: each of its controls has the same size
    // limits and font on both, and the window's scale shows in them.
    auto profileParts = [](CCorvaneUSBDevice* device) {
        QWidget* profile = device->findChild<QWidget*>(QStringLiteral("DeviceProfileItem"));
        return profile ? profile->findChildren<QWidget*>() : QList<QWidget*>();
    };
    const QList<QWidget*> mouseParts = profileParts(mouse);
    const QList<QWidget*> keyboardParts = profileParts(keyboard);
    ASSERT_FALSE(mouseParts.isEmpty());
    ASSERT_EQ(keyboardParts.size(), mouseParts.size());
    int scaled = 0;
    for (qsizetype i = 0; i < mouseParts.size(); ++i) {
        SCOPED_TRACE(mouseParts[i]->objectName().toStdString());
        EXPECT_EQ(keyboardParts[i]->minimumSize(), mouseParts[i]->minimumSize());
        EXPECT_EQ(keyboardParts[i]->maximumSize(), mouseParts[i]->maximumSize());
        EXPECT_EQ(keyboardParts[i]->font(), mouseParts[i]->font());
        scaled += mouseParts[i]->property("orvid_base_min").toSize() != mouseParts[i]->minimumSize() ? 1 : 0;
    }
    EXPECT_GT(scaled, 0);
    auto nameFont = [&](DeviceClass cls) {
        return TabOf(cls)->findChild<QLabel*>(QStringLiteral("device_select_name"))->font();
    };
    EXPECT_EQ(nameFont(DeviceClass::Keyboard), nameFont(DeviceClass::Mouse));
    EXPECT_EQ(TabOf(DeviceClass::Keyboard)->SelectButton()->iconSize(),
              TabOf(DeviceClass::Mouse)->SelectButton()->iconSize());
    // Its picture follows its lights while the window is active.
    EXPECT_EQ(keyboard->GetWindowActive(), 1);
}

TEST_F(DeviceListTest, MouseFollowsItsLinkFromCableToReceiverAndBack)
{
    sim.run({"plug", "mouse"});
    sim.run({"plug", "mouse", "--receiver"});
    Open();
    ASSERT_TRUE(WaitFor([&] { return TabOf(DeviceClass::Mouse) && TabOf(DeviceClass::Mouse)->IsShown(); }));
    CCorvaneUSBDevice* mouse = DeviceOf(DeviceClass::Mouse);
    ASSERT_TRUE(
        WaitFor([&] { return list().Interfaces().entry(6).inUse && list().Interfaces().entry(7).inUse; }));
    WaitFor([] { return false; }, 100);
    // The receiver arriving while the cable is in switches nothing.
    EXPECT_FALSE(mouse->IsReceiverMode());
    sim.log("mouse", true);

    sim.run({"unplug", "mouse", "--cable"});
    ASSERT_TRUE(WaitFor([&] { return mouse->IsReceiverMode(); }));
    EXPECT_TRUE(mouse->IsOpen());
    EXPECT_TRUE(TabOf(DeviceClass::Mouse)->IsShown());
    // The link is queried on the device's job queue, after the switch.
    const auto linkQueried = [&] {
        for (const auto& p : sim.requests("mouse", 0xAA, false))
            if (p.via == "receiver")
                return true;
        return false;
    };
    EXPECT_TRUE(WaitFor(linkQueried)) << "no link query through the receiver";

    sim.run({"plug", "mouse", "--cable"});
    ASSERT_TRUE(WaitFor([&] { return !mouse->IsReceiverMode(); }));
    EXPECT_TRUE(mouse->IsOpen());
    EXPECT_TRUE(TabOf(DeviceClass::Mouse)->IsShown());
    EXPECT_EQ(list().Devices().Count(), 1);
}

TEST_F(DeviceListTest, DeviceReachedOnlyThroughItsReceiverGetsNoPage)
{
    sim.run({"plug", "keyboard", "--receiver"});
    Open();
    ASSERT_TRUE(WaitFor([&] { return list().Interfaces().entry(2).inUse; }));
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(list().Devices().Count(), 0);
    EXPECT_TRUE(list().Tabs().empty());
    EXPECT_TRUE(NoDeviceShown());
}

TEST_F(DeviceListTest, ReceiverWithoutLinkKeepsTheTabHiddenUntilTheLinkIsBack)
{
    sim.run({"plug", "mouse"});
    Open();
    ASSERT_TRUE(WaitFor([&] { return TabOf(DeviceClass::Mouse) && TabOf(DeviceClass::Mouse)->IsShown(); }));
    CCorvaneUSBDevice* mouse = DeviceOf(DeviceClass::Mouse);
    // Cable out, receiver in with the mouse switched off: attached, but not shown.
    sim.run({"unplug", "mouse"});
    ASSERT_TRUE(WaitFor([&] { return !TabOf(DeviceClass::Mouse)->IsShown(); }));
    sim.run({"link", "mouse", "off"});
    sim.run({"plug", "mouse", "--receiver"});
    ASSERT_TRUE(WaitFor([&] { return mouse->IsOpen() && mouse->IsReceiverMode(); }));
    WaitFor([] { return false; }, 1200);
    EXPECT_FALSE(TabOf(DeviceClass::Mouse)->IsShown());
    // The mouse wakes: the retry (every 3000 ms) shows the tab.
    sim.run({"link", "mouse", "on"});
    EXPECT_TRUE(WaitFor([&] { return TabOf(DeviceClass::Mouse)->IsShown(); }, 5000));
    EXPECT_FALSE(NoDeviceShown());
}

TEST_F(DeviceListTest, TwoShownDevicesSetTheFlagAndLosingOneClearsLightSync)
{
    sim.run({"plug", "keyboard"});
    sim.run({"plug", "mouse"});
    Open();
    ASSERT_TRUE(WaitFor([&] { return list().FindFirstShown().second == 2; }));
    EXPECT_TRUE(list().SeveralDevices());
    for (CCorvaneUSBDevice* d : list().Devices().SnapshotAll())
        d->SetLightSync(1);
    TabOf(DeviceClass::Keyboard)->SetSynchro(true);
    TabOf(DeviceClass::Mouse)->SetSynchro(true);

    sim.run({"unplug", "mouse"});
    ASSERT_TRUE(WaitFor([&] { return list().FindFirstShown().second == 1; }));
    EXPECT_FALSE(list().SeveralDevices());
    for (CCorvaneUSBDevice* d : list().Devices().SnapshotAll())
        EXPECT_EQ(d->GetLightSync(), 0);
    EXPECT_FALSE(TabOf(DeviceClass::Keyboard)->IsSynchro());
    // The keyboard's tab is the one left, and selected.
    EXPECT_EQ(list().CurrentDevice(), DeviceOf(DeviceClass::Keyboard));
}

TEST_F(DeviceListTest, UpdateListAndDeletingADevice)
{
    sim.run({"plug", "keyboard"});
    sim.run({"plug", "headset"});
    Open();
    ASSERT_TRUE(WaitFor([&] { return list().FindFirstShown().second == 2; }));
    auto rows = list().BuildUpdateList();
    ASSERT_EQ(rows.size(), kFirmwareTable.size());
    // Each connected device's row gets its interface's version number, the absent mouse none; the
    // program's own row keeps the program's version.
    struct Row
    {
        size_t index;
        int deviceClass;
        const char* typeCode;
        int state;
    };
    const int installed = QString(platform::installedVersion()).remove(QLatin1Char('.')).toInt();
    ASSERT_NE(installed, 0x0105);
    // The simulated devices' firmware is 1.05.
    for (const Row& r : {Row{0, kKindMouse, "MS", 0}, Row{1, kKindKeyboard, "KB", 0x0105},
                         Row{3, kKindHeadset, "HS", 0x0105}, Row{4, 0, "AP", installed}}) {
        SCOPED_TRACE(r.typeCode);
        EXPECT_EQ(rows[r.index].deviceClass, r.deviceClass);
        EXPECT_EQ(rows[r.index].typeCode, r.typeCode);
        EXPECT_EQ(rows[r.index].state, r.state);
    }
    EXPECT_EQ(rows[4].modelCode, "ALL");
    EXPECT_EQ(rows[4].version, "V" + platform::installedVersion().toStdString());

    CCorvaneUSBDevice* headset = DeviceOf(DeviceClass::Headset);
    ASSERT_NE(headset, nullptr);
    list().DeleteDevice(headset);
    EXPECT_EQ(list().Devices().Count(), 1);
    EXPECT_EQ(list().Tabs().size(), 1u);
    EXPECT_EQ(list().FindFirstShown().second, 1);
    EXPECT_EQ(list().Tabs()[0]->TabIndex(), 0);
}

// Every text the window shows with its devices loaded (also the texts the pages fill in, not only
// those of their layouts) is in the language in use: no English word in the Chinese window, no Chinese
// character in the English one. Key-cap legends and the user's profile names are what they are.
TEST_F(DeviceListTest, TheWindowWithItsDevicesShowsOnlyTheLanguageInUse)
{
    for (const char* device : {"keyboard", "mouse", "mousepad", "headset"})
        sim.run({"plug", device});
    Open();
    ASSERT_TRUE(WaitFor(
        [&] {
            for (DeviceClass cls :
                 {DeviceClass::Keyboard, DeviceClass::Mouse, DeviceClass::MousePad, DeviceClass::Headset}) {
                if (!TabOf(cls) || !TabOf(cls)->IsShown())
                    return false;
            }
            auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(DeviceOf(DeviceClass::Keyboard));
            return keyboard->LoadCount() > 0 && keyboard->PendingDeviceJobs() == 0;
        },
        20000));
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    for (int language : {0, 1}) {
        wnd->ApplyLanguage(language);
        QStringList wrong;
        auto check = [&](const QWidget* w, const QString& what, const QString& text) {
            if (language == 0 ? !test::ForeignWordsInChinese(text).isEmpty() : text.contains(han))
                wrong << QStringLiteral("%1.%2 \"%3\"").arg(w->objectName(), what, text);
        };
        for (const QWidget* w : wnd->findChildren<QWidget*>()) {
            if (qobject_cast<const CDeviceKeyButtonUI*>(w) ||
                w->objectName() == QLatin1String("device_profile_combo"))
                continue;
            check(w, QStringLiteral("toolTip"), w->toolTip());
            check(w, QStringLiteral("accessibleName"), w->accessibleName());
            if (auto* label = qobject_cast<const QLabel*>(w))
                check(w, QStringLiteral("text"), label->text());
            if (auto* button = qobject_cast<const QAbstractButton*>(w))
                check(w, QStringLiteral("text"), button->text());
            if (auto* combo = qobject_cast<const QComboBox*>(w)) {
                for (int i = 0; i < combo->count(); ++i)
                    check(w, QStringLiteral("item %1").arg(i), combo->itemText(i));
            }
        }
        EXPECT_EQ(wrong.join(QLatin1Char('\n')).toStdString(), "")
            << (language == 0 ? "in Chinese" : "in English");
    }
}

// A device page's profile control marks the page tabs of its own page only: a tab its page lacks
// (the headset has no macro or key tab) is not looked for on the keyboard's page beside it.
TEST_F(DeviceListTest, PageTabsAreMarkedOnTheirOwnPageOnly)
{
    for (const char* device : {"keyboard", "headset"})
        sim.run({"plug", device});
    Open();
    ASSERT_TRUE(WaitFor([&] {
        return TabOf(DeviceClass::Keyboard) && TabOf(DeviceClass::Keyboard)->IsShown() &&
               TabOf(DeviceClass::Headset) && TabOf(DeviceClass::Headset)->IsShown();
    }));
    auto marked = [](CCorvaneUSBDevice* device) {
        QStringList names;
        for (auto* tab : device->findChildren<QAbstractButton*>()) {
            if (tab->objectName().endsWith(QLatin1String("_Op_tab")) && tab->isChecked())
                names << tab->objectName();
        }
        return names.join(QLatin1Char(' ')).toStdString();
    };
    CCorvaneUSBDevice* keyboard = DeviceOf(DeviceClass::Keyboard);
    CCorvaneUSBDevice* headset = DeviceOf(DeviceClass::Headset);
    auto* headsetProfile = qobject_cast<CDeviceProfileUI*>(headset->GetProfileControl());
    ASSERT_TRUE(headsetProfile);
    const std::string keyboardMarked = marked(keyboard);
    ASSERT_EQ(keyboardMarked, "deng_Op_tab");
    struct Case
    {
        int page;
        const char* headsetMarked; // the tab the headset's page shows marked afterwards
    };
    const Case cases[] = {{8, "Virtual7.1_Op_tab"}, {2, "Virtual7.1_Op_tab"}, {3, "Virtual7.1_Op_tab"},
                          {6, "6533_voice_Op_tab"}, {4, "6533_voice_Op_tab"}, {1, "deng_Op_tab"}};
    for (const Case& c : cases) {
        headsetProfile->SelectPageTab(c.page);
        EXPECT_EQ(marked(headset), c.headsetMarked) << "page " << c.page;
        EXPECT_EQ(marked(keyboard), keyboardMarked) << "page " << c.page;
    }
}

// The settings window as the user and a companion program see it: opened from the main window,
// its update list driven with dbus-send on a private bus, its language choice, its keyboard use,
// and closing it (which closes only this window).
#include "app/main_wnd.h"
#include "app/windows/dialog_entries.h"
#include "app/windows/set_wnd.h"
#include "app/windows/update_list_item.h"
#include "platform/dbus_bridge.h"
#include "platform/registered_messages.h"
#include "platform/settings_store.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"
#include "tests/dialogs/child_window_fixture.h"
#include "tests/platform/private_bus.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QProcess>
#include <QStackedWidget>

using namespace orvid;
using namespace orvid::test;

namespace {

// What docs/dbus.md tells a companion to run.
bool SendUpdateStatus(const PrivateBus& bus, unsigned status, int value)
{
    return DBusSend(bus.address(), QStringLiteral("UpdateStatus"),
                    {QStringLiteral("uint32:%1").arg(status), QStringLiteral("int32:%1").arg(value)});
}

QString Text(WindowImplBase* wnd, CUpdateInfoListItemUI* item, const char* part)
{
    (void)wnd;
    auto* label = item->findChild<QLabel*>(QString::fromLatin1(part));
    return label ? label->text() : QString();
}

class SetWnd : public ChildWindowTest
{
};

TEST_F(SetWnd, CompanionDrivesTheUpdateListOverTheBus)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    platform::DBusBridge bridge;
    ASSERT_TRUE(bridge.start(wnd->GetHWND(), bus.address()));
    LoadLanguage("lan_en.xml");

    bool ran = false;
    QString dateFile;
    RunWhenShown([&](WindowImplBase* child) {
        auto* set = qobject_cast<CSetWnd*>(child);
        ASSERT_TRUE(set);
        ran = true;
        // The program itself is the one item (no device connected), up to date.
        ASSERT_EQ(set->Items().size(), 1u);
        CUpdateInfoListItemUI* item = set->ItemControl(0);
        EXPECT_EQ(item->CheckBox()->text(), QLatin1String("Orvid Sync"));
        EXPECT_EQ(Text(set, item, "OldRev"), QLatin1String("V") + platform::installedVersion());
        EXPECT_EQ(Text(set, item, "update_status_text"), QLatin1String("Up to date"));
        EXPECT_FALSE(item->CheckBox()->isEnabled());
        auto* update = set->FindControl<QAbstractButton>(QStringLiteral("update_fw_and_ap"));
        EXPECT_FALSE(update->isVisible());
        // No companion has spoken yet: the status area says so, with no busy ring turning forever.
        EXPECT_EQ(set->FindControl<QLabel>(QStringLiteral("Update_Status_text"))->text(),
                  QLatin1String("Updates are checked by a companion program, and none is running."));
        EXPECT_FALSE(set->FindControl<QWidget>(QStringLiteral("update_status_ring"))->isVisible());
        EXPECT_FALSE(set->FindControl<QWidget>(QStringLiteral("update_status_image"))->isVisible());

        // The companion offers version 1.06 of the program.
        ASSERT_TRUE(SendUpdateStatus(bus, kUpdateStatusSelect, 0));
        ASSERT_TRUE(SendUpdateStatus(bus, kUpdateStatusNewVersion, 0x106));
        ASSERT_TRUE(SendUpdateStatus(bus, kUpdateStatusItemState, 1));
        ASSERT_TRUE(SendUpdateStatus(bus, kUpdateStatusOverall, 1));
        ASSERT_TRUE(WaitFor([&] { return item->GetState() == 1 && set->OverallStatus() == 1; }));
        EXPECT_EQ(Text(set, item, "updateRev"), QLatin1String("V0106"));
        EXPECT_TRUE(item->findChild<QLabel*>(QStringLiteral("updateRev"))->isVisible());
        EXPECT_EQ(Text(set, item, "update_status_text"), QLatin1String("Update available"));
        EXPECT_EQ(set->FindControl<QLabel>(QStringLiteral("Update_Status_text"))->text(),
                  QLatin1String("Updates are available."));
        EXPECT_TRUE(item->CheckBox()->isEnabled());

        // The user ticks it, asks for the update and starts it: the item waits for its download.
        item->CheckBox()->click();
        EXPECT_TRUE(update->isVisible());
        update->click();
        auto* tabs = set->FindControl<QStackedWidget>(QStringLiteral("get_update_tab_layout"));
        EXPECT_EQ(tabs->currentIndex(), 1);
        set->FindControl<QAbstractButton>(QStringLiteral("update_OK_btn"))->click();
        EXPECT_EQ(tabs->currentIndex(), 0);
        EXPECT_EQ(item->GetState(), kUpdateStateWaiting);
        EXPECT_EQ(Text(set, item, "update_status_text"), QLatin1String("Waiting to download"));
        EXPECT_FALSE(update->isEnabled());

        // While it downloads the window stays open, whatever closes it.
        ASSERT_TRUE(SendUpdateStatus(bus, kUpdateStatusItemState, 4));
        ASSERT_TRUE(SendUpdateStatus(bus, kUpdateStatusProgress, 42));
        ASSERT_TRUE(WaitFor([&] { return Text(set, item, "update_progress_value") == QLatin1String("42%"); }));
        EXPECT_TRUE(item->findChild<QWidget*>(QStringLiteral("update_status_ing"))->isVisible());
        set->FindControl<QAbstractButton>(QStringLiteral("closebtn"))->click();
        set->SendMessage(platform::WM_CLOSE);
        EXPECT_FALSE(set->IsDestroyed());
        EXPECT_TRUE(set->isVisible());

        // Written: the new version is in use, the status area gives the last check date, and the
        // finished update closes the window.
        ASSERT_TRUE(SendUpdateStatus(bus, kUpdateStatusFinished, 0));
        ASSERT_TRUE(WaitFor([&] { return set->IsDestroyed(); }));
        EXPECT_EQ(Text(set, item, "OldRev"), QLatin1String("V0106"));
        EXPECT_EQ(item->GetState(), kUpdateStateDone);
        EXPECT_EQ(set->OverallStatus(), 4);
        EXPECT_EQ(set->FindControl<QLabel>(QStringLiteral("Update_Status_text"))->text(),
                  QLatin1String("Everything is up to date. Last check: ") + set->LastCheckDate());
        dateFile = UserDataFolder() + QStringLiteral("updatetime.config");
    });
    Click("setbtn");
    EXPECT_TRUE(ran);
    EXPECT_FALSE(wnd->settingsWnd);
    // The date of the check was kept for the next time.
    const Json::Value stored = JsonFileHelper().ReadJsonFile(dateFile);
    const QDate today = QDate::currentDate();
    EXPECT_EQ(QString::fromStdString(stored["updatelasttime"]["value"].asString()),
              QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day()));
    EXPECT_FALSE(wnd->IsDestroyed());
}

TEST_F(SetWnd, LanguageChoiceSwitchesTheMainWindowAndThisOne)
{
    wnd->ApplyLanguage(0);
    RunWhenShown([&](WindowImplBase* child) {
        auto* combo = child->FindControl<QComboBox>(QStringLiteral("Language_combox_info"));
        ASSERT_TRUE(combo);
        ASSERT_EQ(combo->count(), 2);
        EXPECT_EQ(combo->currentIndex(), 0);
        auto* title = child->FindControl<QLabel>(QStringLiteral("setwnd_title_text"));
        EXPECT_EQ(title->text(), QStringLiteral("设置"));
        combo->setCurrentIndex(1); // as the user's choice
        EXPECT_EQ(wnd->LanguageIndex(), 1);
        EXPECT_EQ(title->text(), QLatin1String("Settings"));
        EXPECT_EQ(child->FindControl(QStringLiteral("closebtn"))->accessibleName(),
                  QLatin1String("Close the settings"));
        child->Close(0);
    });
    EXPECT_EQ(ShowSetWnd(*wnd, true), 0);
    wnd->ApplyLanguage(0);
}

} // namespace

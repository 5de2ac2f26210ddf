// Game mode (the title bar's button) and the game light effect (the game messages other programs
// send), end to end: the window in process on the simulator's keyboard, what the keyboard's memory
// and its profile file hold.
#include "app/light_sync.h"
#include "app/main_wnd.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/device_light_record.h"
#include "devices/keyboard_settings_block.h"
#include "platform/registered_messages.h"
#include "platform/ui_menu.h"
#include "platform/window_messages.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"
#include "tests/shell/program_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>

using namespace orvid;
using orvid::test::WaitFor;

namespace {

using Bytes = std::vector<uint8_t>;

class GameTest : public orvid::test::ProgramWindowTest
{
protected:
    void Open(std::initializer_list<const char*> devices)
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        // The keyboard comes with the shipped profile (no lock), whatever an earlier test left.
        QDir(UserDataFolder() + QStringLiteral("keyboard")).removeRecursively();
        ASSERT_NO_FATAL_FAILURE(Plug(devices));
        ASSERT_NO_FATAL_FAILURE(OpenWindow(QSize(1000, 640)));
    }
    CCorvaneKeyboardDevice* Keyboard() { return qobject_cast<CCorvaneKeyboardDevice*>(First(DeviceClass::Keyboard)); }
    // Waits for the keyboard's first load and the writes that follow it.
    void WaitForKeyboard()
    {
        ASSERT_TRUE(WaitFor([&] { return Keyboard() && Keyboard()->LoadCount() > 0; }));
        WaitFor([] { return false; }, 300);
    }
    // The Windows-key lock in the keyboard's memory (its settings block at address 0).
    int DeviceWinLock() { return sim.dump("keyboard", "params", settings_byte::kWinLock, 1).at(0); }
    // The Windows-key lock in the keyboard's profile file.
    int ProfileWinLock()
    {
        return JsonFileHelper()
            .ReadJsonFile(Keyboard()->ProfileData().GetProfilePath())["Device"][0]["SystemStages"]["WinFlag"]
            .asInt();
    }
    QAbstractButton* GameModeButton()
    {
        return qobject_cast<QAbstractButton*>(wnd->FindControl(QStringLiteral("gamemodebtn")));
    }
    void SendGameMessage(int which, std::uintptr_t w, std::intptr_t mode)
    {
        wnd->SendMessage(platform::appMessages().game[size_t(which)], w, mode);
    }
    int DeviceMode() { return sim.dump("keyboard", "params", settings_byte::kMode, 1).at(0); }
};

DeviceLightState Record(int mode, int level, Bytes rgb)
{
    DeviceLightState s;
    s.mode = uint8_t(mode);
    s.level = uint8_t(level);
    s.speed = 2;
    s.red = rgb[0];
    s.green = rgb[1];
    s.blue = rgb[2];
    return s;
}

} // namespace

TEST_F(GameTest, GameModeLocksTheWindowsKeyAndGivesEachKeyboardItsOwnSettingBack)
{
    ASSERT_NO_FATAL_FAILURE(Open({"keyboard"}));
    ASSERT_NO_FATAL_FAILURE(WaitForKeyboard());
    CCorvaneKeyboardDevice* kb = Keyboard();
    QAbstractButton* button = GameModeButton();
    ASSERT_TRUE(button && button->isVisible());
    EXPECT_FALSE(button->accessibleName().isEmpty());
    // The title bar offers no button without a function.
    for (const char* unused : {"cloudbtn", "smarteyesbtn"})
        EXPECT_FALSE(wnd->FindControl(QLatin1String(unused))->isVisible()) << unused;

    struct Case
    {
        const char* what;
        bool ownLock; // the user's own setting, on the keyboard's page
    };
    for (const Case c : {Case{"own setting unlocked", false}, Case{"own setting locked", true}}) {
        SCOPED_TRACE(c.what);
        auto* own = kb->findChild<QAbstractButton*>(QStringLiteral("winlockflag_option"));
        ASSERT_TRUE(own);
        if (own->isChecked() != c.ownLock)
            own->click();
        ASSERT_TRUE(WaitFor([&] { return DeviceWinLock() == int(c.ownLock); }));

        button->click();
        EXPECT_TRUE(wnd->GameMode());
        EXPECT_TRUE(button->isChecked());
        EXPECT_TRUE(WaitFor([&] { return DeviceWinLock() == 1; })) << "locked on the keyboard";
        EXPECT_EQ(ProfileWinLock(), int(c.ownLock)) << "the profile keeps the user's setting";
        EXPECT_EQ(own->isChecked(), c.ownLock);

        button->click();
        EXPECT_FALSE(wnd->GameMode());
        EXPECT_FALSE(button->isChecked());
        EXPECT_TRUE(WaitFor([&] { return DeviceWinLock() == int(c.ownLock); })) << "the keyboard's own again";
        EXPECT_EQ(ProfileWinLock(), int(c.ownLock));
    }
}

// Left locked at the end, the keyboard would be read at the next start as locked by the user.
TEST_F(GameTest, ClosingTheProgramInGameModeGivesTheKeyboardItsOwnSettingBack)
{
    ASSERT_NO_FATAL_FAILURE(Open({"keyboard"}));
    ASSERT_NO_FATAL_FAILURE(WaitForKeyboard());
    ASSERT_EQ(ProfileWinLock(), 0);
    GameModeButton()->click();
    ASSERT_TRUE(WaitFor([&] { return DeviceWinLock() == 1; }));
    wnd->SendMessage(platform::WM_MENUCLICK_MSG,
                     reinterpret_cast<platform::WParam>(new MenuCmd{QStringLiteral("exit"), {}, {}}), 0);
    ASSERT_TRUE(wnd->IsDestroyed());
    EXPECT_EQ(DeviceWinLock(), 0);
}

TEST_F(GameTest, KeyboardPluggedInGameModeIsLockedToo)
{
    ASSERT_NO_FATAL_FAILURE(Open({"mouse"}));
    ASSERT_TRUE(WaitFor([&] { return First(DeviceClass::Mouse) != nullptr; }));
    GameModeButton()->click();
    ASSERT_TRUE(wnd->GameMode());
    sim.run({"plug", "keyboard"});
    ASSERT_NO_FATAL_FAILURE(WaitForKeyboard());
    EXPECT_TRUE(WaitFor([&] { return DeviceWinLock() == 1; }));
    EXPECT_EQ(ProfileWinLock(), 0);
    EXPECT_EQ(Keyboard()->GetWinLock(), 0) << "the page shows the user's own setting";
}

// A game message shows its mode on the current keyboard, takes it out of synchronised lighting,
// and five seconds later the keyboard has its own mode back: in its profile and in its memory,
// also when another device's page is shown by then.
TEST_F(GameTest, GameLightShowsItsModeAndGivesTheKeyboardItsOwnBack)
{
    ASSERT_NO_FATAL_FAILURE(Open({"keyboard", "mouse"}));
    ASSERT_NO_FATAL_FAILURE(WaitForKeyboard());
    CCorvaneKeyboardDevice* kb = Keyboard();
    ASSERT_TRUE(WaitFor([&] { return First(DeviceClass::Mouse) && wnd->DeviceList().SeveralDevices(); }));
    // What the keyboard's memory holds for the two modes.
    ApplyLightRecord(*kb, Record(4, 9, {0, 0, 0}));
    ASSERT_TRUE(WaitFor([&] { return ReadLightRecord(*kb).mode == 4; }));
    WaitFor([] { return false; }, 300);
    const int spectrumByte = DeviceMode();
    // The user's orange flashing (mode 23: past 20, still the mode to come back to).
    ApplyLightRecord(*kb, Record(23, 7, {255, 128, 0}));
    ASSERT_TRUE(WaitFor([&] { return DeviceMode() != spectrumByte; }));
    const int ownByte = DeviceMode();

    wnd->DeviceList().SelectTab(wnd->DeviceList().TabIndexOf(kb));
    ASSERT_TRUE(wnd->SameMode());
    ASSERT_EQ(kb->GetLightSync(), 1);

    SendGameMessage(0, 0, 4); // Game_Start: spectrum, the mode in use kept
    EXPECT_EQ(kb->GetLightSync(), 0) << "out of synchronised lighting";
    EXPECT_EQ(ReadLightRecord(*kb).mode, 4);
    EXPECT_TRUE(WaitFor([&] { return DeviceMode() == spectrumByte; }));
    // A mode the keyboard does not have changes nothing.
    SendGameMessage(2, 1, 99);
    EXPECT_EQ(ReadLightRecord(*kb).mode, 4);

    // The user turns to the mouse's page; the keyboard still gets its own mode back.
    wnd->DeviceList().SelectTab(wnd->DeviceList().TabIndexOf(First(DeviceClass::Mouse)));
    EXPECT_TRUE(WaitFor([&] { return ReadLightRecord(*kb).mode == 23; }, 8000));
    EXPECT_TRUE(WaitFor([&] { return DeviceMode() == ownByte; }));
    const DeviceLightState back = ReadLightRecord(*kb);
    EXPECT_EQ(back.red, 255);
    EXPECT_EQ(back.green, 128);
    EXPECT_EQ(back.level, 7);
    EXPECT_EQ(JsonFileHelper().ReadJsonFile(kb->ProfileData().GetProfilePath())["Device"][0]["LightInfo"]["SelectItem"]
                  .asInt(),
              23);
}

// The keyboard's settings block, options and event reports, end to end through the simulated
// keyboard.
#include "platform/ui_timers.h"
#include "tests/devices/keyboard_fixture.h"

#include "devices/device_tables.h"
#include "pages/mp_device_power.h"
#include "platform/ui_language.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

namespace orvid::test {
namespace {

// Profile 2's block (address 66) with every byte the program keeps set to a value of its own.
std::vector<uint8_t> StoredBlock(uint8_t mode)
{
    std::vector<uint8_t> b(34);
    for (size_t i = 0; i < b.size(); ++i) {
        b[i] = static_cast<uint8_t>(0xA0 + i);
    }
    b[0] = 2;
    b[1] = mode;
    b[2] = 7;     // brightness
    b[3] = 1;     // speed 3
    b[4] = 1;     // Fx
    b[5] = 0;     // not colourful
    b[6] = 0x11;  // red
    b[7] = 0x22;  // green
    b[8] = 0x33;  // blue
    b[16] = 0x77; // always read and written as 0
    b[17] = 0x05; // the keyboard's own
    b[18] = 2;    // group mode
    b[19] = 1;    // W flag
    b[23] = 0;    // 6 flag
    b[24] = 1;    // Windows-key lock
    b[25] = 1;    // polling rate (not read into the program)
    b[28] = 3;    // custom group
    return b;
}

std::string Hex(const std::vector<uint8_t>& bytes)
{
    std::string text;
    char byte[4];
    for (uint8_t b : bytes) {
        std::snprintf(byte, sizeof(byte), "%02x ", b);
        text += byte;
    }
    return text;
}

using KeyboardSettingsBlockTest = KeyboardOnDevsim;

TEST_F(KeyboardSettingsBlockTest, SettingsAreReadFromTheCurrentProfileAndWrittenBackByteForByte)
{
    Load();
    struct Case
    {
        int profileMode;
        int profileSpeed;
        uint8_t modeByte;
        uint8_t speedByte;
    };
    // Light modes reach the keyboard through the light mode list (the shipped one numbers the modes
    // as the page does); the music modes are driven by the program: 254.
    for (const Case& c : {Case{6, 0, 6, 4}, Case{29, 4, 254, 0}, Case{30, 2, 254, 2}, Case{20, 3, 20, 1}}) {
        sim.run({"poke", "keyboard", "params", "0", "02"});
        sim.run({"poke", "keyboard", "params", "66", Hex(StoredBlock(9))});
        ASSERT_EQ(keyboard->ReadSettings(), 1);

        const KeyboardSettingsBlock kept = keyboard->GetSettingsBlock();
        EXPECT_EQ(kept[0], 2);
        EXPECT_EQ(kept[16], 0);
        LightInfo light = keyboard->ProfileData().GetLightInfo();
        EXPECT_EQ(light.selectItem, 9);
        EXPECT_EQ(light.speed, 3);
        EXPECT_EQ(light.light, 7);
        EXPECT_EQ(light.customGroup, 3);
        EXPECT_EQ(light.zzccLedMode, 2);
        const KeyboardSettings options = keyboard->ProfileData().GetKeyboardSettings();
        EXPECT_EQ(options.wFlag, 1);
        EXPECT_EQ(options.winFlag, 1);
        EXPECT_EQ(options.key6Flag, 0);

        light.selectItem = static_cast<uint8_t>(c.profileMode);
        light.speed = static_cast<uint8_t>(c.profileSpeed);
        keyboard->ProfileData().SetLightInfo(light);
        keyboard->SetPollingRate(2);
        keyboard->SetKey6Flag(1);
        ASSERT_EQ(keyboard->WriteSettings(0, 0), 1);
        const auto write = keyboard->LastSettingsBlockWrite();
        ASSERT_TRUE(write->done.wait(std::chrono::seconds(5)));
        EXPECT_FALSE(write->failed.load());

        // The block goes to profile 0's place, address 0: byte 0 is the value 0.
        std::vector<uint8_t> expected = StoredBlock(c.modeByte);
        expected[0] = 0;
        expected[3] = c.speedByte;
        expected[16] = 0;
        expected[23] = 1;
        expected[25] = 2;
        EXPECT_EQ(sim.dump("keyboard", "params", 0, 34), expected) << c.profileMode;
    }
}

TEST_F(KeyboardSettingsBlockTest, AMusicModeOnTheKeyboardKeepsTheProgramsMode)
{
    Load();
    LightInfo light = keyboard->ProfileData().GetLightInfo();
    light.selectItem = 29;
    keyboard->ProfileData().SetLightInfo(light);
    keyboard->SetLightState(29, 0, 0, 0);
    sim.run({"poke", "keyboard", "params", "0", "00 fe"});
    keyboard->ReadSettings();
    EXPECT_EQ(keyboard->GetLightMode(), 29);
    EXPECT_EQ(keyboard->ProfileData().GetLightInfo().selectItem, 29);
}

QAbstractButton* AddOption(QWidget* page, const QString& name)
{
    auto* button = new QPushButton(page);
    button->setObjectName(name);
    button->setCheckable(true);
    return button;
}

TEST_F(KeyboardSettingsBlockTest, ThePageShowsTheOptionsAndHandsBackWhatTheUserChose)
{
    std::vector<QAbstractButton*> polling, delay;
    for (int i = 0; i < 4; ++i) {
        polling.push_back(AddOption(keyboard.get(), QStringLiteral("polling_rate_option_%1").arg(i)));
        delay.push_back(AddOption(keyboard.get(), QStringLiteral("repeat_delay_check_%1").arg(i)));
    }
    QAbstractButton* winLock = AddOption(keyboard.get(), QStringLiteral("winlockflag_option"));
    auto* label = new QLabel(keyboard.get());
    label->setObjectName(QStringLiteral("repeat_delay_time_label1"));
    CResourceManager::GetInstance().SetTexts({{QStringLiteral("Repeat_Delay_Time"), QStringLiteral("Delay ")},
                                              {QStringLiteral("Repeat_Delay_Unit"), QStringLiteral("ms")}});
    Load(); // the shipped profile: polling rate 3, delay 1, no lock

    struct Case
    {
        int polling, delay, checkedPolling, checkedDelay;
        const char* label;
    };
    // Values outside 0-3 select the first option.
    for (const Case& c : {Case{3, 1, 3, 1, "Delay 500ms"}, Case{5, 2, 0, 2, "Delay 750ms"},
                          Case{1, 7, 1, 0, "Delay 250ms"}}) {
        keyboard->SetPollingRate(c.polling);
        keyboard->SetRepeatDelay(c.delay);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(polling[i]->isChecked(), i == c.checkedPolling) << c.polling << " option " << i;
            EXPECT_EQ(delay[i]->isChecked(), i == c.checkedDelay) << c.delay << " option " << i;
        }
        EXPECT_EQ(label->text().toStdString(), c.label);
        EXPECT_EQ(keyboard->GetPollingRate(), c.checkedPolling);
    }
    // The user's click is what the getters report; the setter stores it in the profile.
    winLock->click();
    EXPECT_EQ(keyboard->GetWinLock(), 1);
    keyboard->SetWinLock(keyboard->GetWinLock());
    JsonFileHelper json;
    EXPECT_EQ(
        json.ReadJsonFile(keyboard->ProfileData().GetProfilePath())["Device"][0]["SystemStages"]["WinFlag"]
            .asInt(),
        1);
}

TEST_F(KeyboardSettingsBlockTest, PowerStatusReachesThePowerDisplayWithTheWayItCame)
{
    CMpDevicePowerUI power;
    power.SetKind(kKindKeyboard, 0);
    power.SetParts(PowerDisplayPartsOf(kKindKeyboard));
    auto* value = new QLabel(&power);
    value->setObjectName(QStringLiteral("device_power_value"));
    auto* logo = new QWidget(&power);
    logo->setObjectName(QStringLiteral("device_wuxian_logo"));
    (new QProgressBar(&power))->setObjectName(QStringLiteral("device_Power_progress"));
    (new QWidget(&power))->setObjectName(QStringLiteral("device_power_status"));
    (new QWidget(&power))->setObjectName(QStringLiteral("device_phone_type"));
    power.show();
    keyboard->SetPowerControl(&power);
    Load();

    // Byte 3 says how the keyboard is reached: by cable 0, whatever the keyboard sent.
    sim.run({"poke", "keyboard", "status", "0", "42 01 00 07 00 00"});
    sim.log("keyboard");
    keyboard->QueryPowerStatus();
    ASSERT_TRUE(RunUntil([&] { return value->text() == QStringLiteral("66%"); }));
    EXPECT_EQ(sim.requests("keyboard", 0x1A).size(), 1u);
    EXPECT_TRUE(logo->isHidden());

    // A keyboard that does not answer holds neither the caller nor the display: the query returns
    // at once (a command waits 1000 ms for its answer), the display keeps what it showed.
    sim.run({"poke", "keyboard", "status", "0", "10"});
    sim.run({"mute", "keyboard", "1"});
    QElapsedTimer clock;
    clock.start();
    keyboard->QueryPowerStatus();
    EXPECT_LT(clock.elapsed(), 500);
    ASSERT_TRUE(RunUntil([&] { return keyboard->PendingDeviceJobs() == 0; }));
    RunUntil([] { return false; }, 100);
    EXPECT_EQ(value->text(), QStringLiteral("66%"));

    // Paused (window minimised): nothing is asked and the display stays.
    sim.log("keyboard");
    keyboard->SetPollingPaused(1);
    keyboard->QueryPowerStatus();
    RunUntil([&] { return keyboard->PendingDeviceJobs() == 0; });
    RunUntil([] { return false; }, 100);
    EXPECT_TRUE(sim.requests("keyboard", 0x1A).empty());
    EXPECT_EQ(value->text(), QStringLiteral("66%"));
    keyboard->SetPowerControl(nullptr);
}

// A tab that records its timers, and a keyboard that records where its page was refreshed.
class RecordingTab : public QWidget, public ITimerControl
{
public:
    void OnControlTimer(int id) override
    {
        CControlTimers::KillTimer(this, id);
        fired.push_back(id);
    }
    std::vector<int> fired;
};

class PageRecordingKeyboard : public CCorvaneKeyboardDevice
{
public:
    void ApplyProfileToPage() override
    {
        CCorvaneKeyboardDevice::ApplyProfileToPage();
        onUiThread = QThread::currentThread() == QCoreApplication::instance()->thread();
        ++refreshes;
    }
    std::atomic<bool> onUiThread{false};
    std::atomic<int> refreshes{0};
};

class KeyboardEvents : public KeyboardOnDevsim
{
protected:
    std::unique_ptr<CCorvaneKeyboardDevice> MakeKeyboard() override
    {
        auto device = std::make_unique<PageRecordingKeyboard>();
        device->SetDeviceFolderName(QStringLiteral("keyboard"));
        return device;
    }
    PageRecordingKeyboard& Recording() { return static_cast<PageRecordingKeyboard&>(*keyboard); }
};

TEST_F(KeyboardEvents, AProfileChosenOnTheKeyboardReachesTheSettingsAndThePageOnTheUiThread)
{
    Load();
    ASSERT_TRUE(
        keyboard->OpenEventInterface(CommandChannel::Wired, InterfacePath(sim, "kb-wired-if1", 1, 3)));
    struct Case
    {
        const char* code;
        uint8_t profile;
        uint8_t byte17;
    };
    for (const Case& c : {Case{"0x1003", 3, 0}, Case{"0x1121", 1, 2}}) {
        const int before = Recording().refreshes;
        sim.run({"event", "keyboard", c.code});
        ASSERT_TRUE(RunUntil([&] { return Recording().refreshes > before; })) << c.code;
        EXPECT_TRUE(Recording().onUiThread) << c.code;
        EXPECT_EQ(keyboard->GetSettingsBlock()[0], c.profile) << c.code;
        EXPECT_EQ(keyboard->GetSettingsBlock()[17], c.byte17) << c.code;
    }
}

TEST_F(KeyboardEvents, SyncRequestsArmTheTabTimerAndAProfileChangeReloadsTheProfile)
{
    RecordingTab tab;
    keyboard->SetDeviceTab(&tab);
    Load();
    ASSERT_TRUE(
        keyboard->OpenEventInterface(CommandChannel::Wired, InterfacePath(sim, "kb-wired-if1", 1, 3)));
    // (The light frame timer may fire too: the load brought the picture up to date.)
    const auto syncs = [&] {
        return std::count(tab.fired.begin(), tab.fired.end(), CCorvaneKeyboardDevice::kSyncTimerId);
    };
    for (const char* code : {"0x0401", "0x0402"}) {
        tab.fired.clear();
        sim.run({"event", "keyboard", code});
        ASSERT_TRUE(RunUntil([&] { return syncs() > 0; })) << code;
        RunUntil([] { return false; }, 100);
        EXPECT_EQ(syncs(), 1) << code;
    }
    // What the timer runs: the settings of the keyboard's profile are read again.
    sim.run({"poke", "keyboard", "params", "0", "00 05"});
    sim.log("keyboard");
    const int refreshes = Recording().refreshes;
    keyboard->OnDeviceSyncRequest();
    ASSERT_TRUE(RunUntil([&] { return Recording().refreshes > refreshes; }));
    EXPECT_TRUE(Recording().onUiThread);
    EXPECT_EQ(sim.requests("keyboard", 0x05).size(), 2u);
    EXPECT_EQ(keyboard->GetLightMode(), 5);
}

} // namespace
} // namespace orvid::test

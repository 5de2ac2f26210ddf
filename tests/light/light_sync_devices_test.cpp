// Synchronised lighting end to end: the simulator plays a keyboard and a mouse, the main window runs
// in process with its light synchronisation worker, and the test compares the light frames the two
// devices received.
#include "app/device_list.h"
#include "app/device_option.h"
#include "app/light_sync.h"
#include "app/main_wnd.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_usb_device.h"
#include "devices/device_light_record.h"
#include "devices/keyboard_light_tables.h"
#include "pages/light_control.h"
#include "tests/shell/program_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>

#include <array>
#include <cstdlib>
#include <map>
#include <set>

using namespace orvid;
using orvid::test::WaitFor;

namespace {

using Rgb = std::array<uint8_t, 3>;

constexpr size_t kKeyboardFrameBytes = 3 * 126;
constexpr size_t kMouseFrameBytes = 3 * 15;

// The colour most lights of a frame show.
Rgb FrameColour(const std::vector<uint8_t>& frame)
{
    std::map<Rgb, int> counts;
    for (size_t i = 0; i + 2 < frame.size(); i += 3)
        ++counts[{frame[i], frame[i + 1], frame[i + 2]}];
    Rgb best{};
    int most = 0;
    for (const auto& [rgb, n] : counts) {
        if (n > most) {
            most = n;
            best = rgb;
        }
    }
    return best;
}

// The colour wheel's entry nearest to a colour sent at full brightness.
int NearestWheelIndex(const Rgb& c)
{
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < kblight::kWheelSize; ++i) {
        const uint32_t w = kblight::kColourWheel[size_t(i)];
        const int d = std::abs(int(w & 0xFF) * 255 / 256 - c[0]) + std::abs(int(w >> 8 & 0xFF) * 255 / 256 - c[1]) +
                      std::abs(int(w >> 16 & 0xFF) * 255 / 256 - c[2]);
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

DeviceLightState Record(int mode, int level, int speed, int colourful, Rgb rgb = {0, 0, 0})
{
    DeviceLightState s;
    s.mode = uint8_t(mode);
    s.level = uint8_t(level);
    s.speed = uint8_t(speed);
    s.colourful = uint8_t(colourful);
    s.red = rgb[0];
    s.green = rgb[1];
    s.blue = rgb[2];
    return s;
}

class LightSyncDevicesTest : public orvid::test::ProgramWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(Plug({"keyboard", "mouse"}));
        ASSERT_NO_FATAL_FAILURE(OpenWindow(QSize(800, 572)));
        ASSERT_TRUE(WaitFor([&] { return Keyboard() && Mouse() && wnd->DeviceList().SeveralDevices(); }));
        ASSERT_TRUE(WaitFor([&] { return Keyboard()->HasInfoBlock(); }));
        WaitFor([] { return false; }, 500); // the rest of the first loads
    }
    CCorvaneUSBDevice* Keyboard() { return First(DeviceClass::Keyboard); }
    CCorvaneUSBDevice* Mouse() { return First(DeviceClass::Mouse); }
    void ShowPageOf(CCorvaneUSBDevice* device)
    {
        wnd->DeviceList().SelectTab(wnd->DeviceList().TabIndexOf(device));
        ASSERT_EQ(wnd->DeviceList().CurrentDevice(), device);
    }
    // The tab's sync mark of the device is on.
    bool Marked(CCorvaneUSBDevice* device)
    {
        for (CDeviceOptionUI* tab : wnd->DeviceList().Tabs()) {
            if (tab->GetDevice() != device)
                continue;
            auto* mark = tab->findChild<QAbstractButton*>(QStringLiteral("synchro_device_select"));
            return mark && mark->isChecked() && tab->IsSynchro();
        }
        return false;
    }
    // The last frames both devices received, read at one moment: the frames go out from this
    // (the UI) thread, so none is sent between the two reads.
    std::pair<Rgb, Rgb> LastFrames()
    {
        return {FrameColour(sim.dump("keyboard", "frame", 0, kKeyboardFrameBytes)),
                FrameColour(sim.dump("mouse", "frame", 0, kMouseFrameBytes))};
    }
};

} // namespace

TEST_F(LightSyncDevicesTest, KeyboardAndMouseCycleInStepUntilOneIsUnplugged)
{
    CCorvaneUSBDevice* kb = Keyboard();
    CCorvaneUSBDevice* mouse = Mouse();
    // The keyboard's spectrum (its mode 4), colourful, at full brightness and the slowest speed: a
    // step of the wheel every 8 ticks of the light clock.
    ApplyLightRecord(*kb, Record(4, 9, 0, 1));
    ShowPageOf(kb);
    // The lighting page's sync button, through the window's dispatch.
    auto* button = kb->findChild<QAbstractButton*>(QStringLiteral("deng_same_mode"));
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(Marked(kb) || Marked(mouse));
    button->click();
    EXPECT_EQ(kb->GetLightSync(), 1);
    EXPECT_EQ(mouse->GetLightSync(), 1);
    // The tabs show which devices light in step.
    EXPECT_TRUE(WaitFor([&] { return Marked(kb) && Marked(mouse); }));
    EXPECT_EQ(mouse->GetLightMode(), 1); // the mouse's spectrum
    EXPECT_EQ(ReadLightRecord(*mouse).level, 9);

    // Once the first shared colour reached both (a frame of the keyboard's own effect may go out
    // as the synchronisation begins).
    ASSERT_TRUE(WaitFor([&] {
        const auto [k, m] = LastFrames();
        return k != Rgb{} && k == m;
    }));
    std::set<int> seen;
    int same = 0, samples = 0;
    for (; samples < 24; ++samples) {
        const auto [k, m] = LastFrames();
        const int ki = NearestWheelIndex(k), mi = NearestWheelIndex(m);
        const int apart = std::min((ki - mi + 192) % 192, (mi - ki + 192) % 192);
        // At most one step apart: a step may fall between the two devices' frame ticks.
        EXPECT_LE(apart, 1) << "keyboard " << ki << " mouse " << mi;
        same += k == m ? 1 : 0;
        seen.insert(ki);
        WaitFor([] { return false; }, 100);
    }
    EXPECT_GE(same, samples / 2);
    EXPECT_GE(seen.size(), 8u) << "the colours move round the wheel";

    // Unplugged, the mouse leaves; with one device left nothing is synchronised any more: the
    // worker stops writing and the keyboard goes back to running its own effect (no frames).
    sim.run({"unplug", "mouse"});
    ASSERT_TRUE(WaitFor([&] { return !wnd->DeviceList().SeveralDevices(); }));
    EXPECT_EQ(kb->GetLightSync(), 0);
    EXPECT_EQ(mouse->GetLightSync(), 0);
    EXPECT_TRUE(WaitFor([&] { return !Marked(kb); }));
    WaitFor([] { return false; }, 300);
    const uint64_t steps = wnd->LightSync()->StepsRun();
    sim.requests("keyboard", 0x12);
    WaitFor([] { return false; }, 500);
    EXPECT_EQ(sim.requests("keyboard", 0x12).size(), 0u);
    EXPECT_EQ(wnd->LightSync()->StepsRun(), steps);
    EXPECT_TRUE(wnd->Workers().hasThread(CMainWnd::kLightSyncSlot));
}

TEST_F(LightSyncDevicesTest, EachKindTakesItsOwnCodeOfTheSharedMode)
{
    CCorvaneUSBDevice* kb = Keyboard();
    CCorvaneUSBDevice* mouse = Mouse();
    struct Step
    {
        const char* what;
        bool fromKeyboard;
        DeviceLightState record;
        bool synchronised;
        int keyboardMode, mouseMode;
        Rgb frame; // both devices' last frame
    };
    const Step steps[] = {
        {"keyboard static", true, Record(6, 9, 2, 0, {200, 10, 0}), true, 6, 3, {199, 9, 0}},
        {"keyboard off", true, Record(19, 9, 2, 1), true, 19, 10, {0, 0, 0}},
        // A keyboard mode without a shared one changes nothing: the devices stay off.
        {"keyboard reactive", true, Record(7, 9, 2, 0, {0, 0, 255}), false, 7, 10, {0, 0, 0}},
        // The mouse's lighting is not built: its record (even one in a shared mode) leads nothing.
        {"mouse static", false, Record(3, 9, 2, 0, {0, 255, 0}), false, 7, 3, {0, 0, 0}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        CCorvaneUSBDevice* current = s.fromKeyboard ? kb : mouse;
        ApplyLightRecord(*current, s.record);
        ShowPageOf(current);
        const SharedLightSettings before = wnd->LightSync()->Settings();
        EXPECT_EQ(wnd->SameMode(), s.synchronised);
        if (!s.synchronised) {
            EXPECT_EQ(wnd->LightSync()->Settings(), before);
        }
        EXPECT_EQ(ReadLightRecord(*kb).mode, s.keyboardMode);
        EXPECT_EQ(mouse->GetLightMode(), s.mouseMode);
        // Each lighting page shows its device's mode.
        for (auto [device, mode] : {std::pair{kb, s.keyboardMode}, std::pair{mouse, s.mouseMode}}) {
            auto* page = qobject_cast<CLightControlUI*>(device->GetLightPage());
            ASSERT_NE(page, nullptr);
            EXPECT_EQ(page->GetMode(), mode);
        }
        EXPECT_EQ(kb->GetLightSync(), 1);
        EXPECT_EQ(mouse->GetLightSync(), 1);
        // Frames keep coming to both, in the shared colour.
        sim.requests("keyboard", 0x12);
        sim.requests("mouse", 0x12);
        size_t keyboardFrames = 0, mouseFrames = 0;
        EXPECT_TRUE(WaitFor([&] {
            keyboardFrames += sim.requests("keyboard", 0x12).size();
            mouseFrames += sim.requests("mouse", 0x12).size();
            return keyboardFrames > 0 && mouseFrames > 0 && LastFrames() == std::pair{s.frame, s.frame};
        })) << "keyboard frames " << keyboardFrames << ", mouse frames " << mouseFrames;
    }
}

TEST_F(LightSyncDevicesTest, MousePadBreathesWithTheKeyboardAndItsPageOffersSync)
{
    sim.run({"plug", "mousepad"});
    ASSERT_TRUE(WaitFor([&] { return First(DeviceClass::MousePad) && First(DeviceClass::MousePad)->IsOpen(); }));
    CCorvaneUSBDevice* pad = First(DeviceClass::MousePad);
    CCorvaneUSBDevice* kb = Keyboard();
    CCorvaneUSBDevice* mouse = Mouse();
    // The pad keeps lighting of its own: its page offers the sync button in a shared mode.
    ApplyLightRecord(*pad, Record(2, 9, 4, 0, {0, 200, 100}));
    ShowPageOf(pad);
    auto* padButton = pad->findChild<QAbstractButton*>(QStringLiteral("deng_same_mode"));
    ASSERT_NE(padButton, nullptr);
    EXPECT_TRUE(WaitFor([&] { return padButton->isVisible(); }));

    // The keyboard's breathing (its mode 5), one colour, at the fastest speed, handed to the others.
    ApplyLightRecord(*kb, Record(5, 9, 4, 0, {0, 200, 100}));
    ShowPageOf(kb);
    ASSERT_TRUE(wnd->SameMode());
    EXPECT_EQ(mouse->GetLightMode(), 2);
    EXPECT_EQ(pad->GetLightMode(), 2);
    for (CCorvaneUSBDevice* d : {kb, mouse, pad})
        EXPECT_EQ(d->GetLightSync(), 1);

    // The three frames breathe together: the same colour at levels that rise and fall in step.
    const auto levelOf = [](const Rgb& c) { return int(c[1]); };
    std::set<int> levels;
    for (int i = 0; i < 12; ++i) {
        WaitFor([] { return false; }, 70);
        const auto [k, m] = LastFrames();
        const Rgb p = FrameColour(sim.dump("mousepad", "frame", 0, 3 * size_t(pad->GetLightCount())));
        // One breathing step is 1/64 s: the three frames are at most a few steps apart.
        EXPECT_LE(std::abs(levelOf(k) - levelOf(m)), 24) << "step " << i;
        EXPECT_LE(std::abs(levelOf(k) - levelOf(p)), 24) << "step " << i;
        levels.insert(levelOf(k) / 16);
    }
    EXPECT_GE(levels.size(), 3u) << "the level moves";

    // The pad goes; the keyboard and the mouse breathe on.
    sim.run({"unplug", "mousepad"});
    ASSERT_TRUE(WaitFor([&] { return !pad->IsOpen(); }));
    // A step that saw the pad open just before it closed may still finish; two light-clock ticks
    // later no step can have started with the pad in the list.
    WaitFor([] { return false; }, 40);
    const uint32_t padColours = pad->ColourGeneration();
    sim.requests("keyboard", 0x12);
    WaitFor([] { return false; }, 300);
    EXPECT_EQ(kb->GetLightSync(), 1);
    EXPECT_EQ(mouse->GetLightSync(), 1);
    EXPECT_GT(sim.requests("keyboard", 0x12).size(), 0u);
    EXPECT_EQ(pad->ColourGeneration(), padColours) << "nothing is written to a device that went away";
}

// The mouse's page shows a place-holder record (its lighting is not built). A synchronisation asked
// for from there leaves the keyboard as the user set it: its profile on disk, the settings in its
// memory, and its own effect running (no streamed frames).
TEST_F(LightSyncDevicesTest, SyncFromTheMousePageLeavesTheKeyboardAsItWas)
{
    CCorvaneUSBDevice* mouse = Mouse();
    auto* kb = qobject_cast<CCorvaneKeyboardDevice*>(Keyboard());
    ASSERT_NE(kb, nullptr);
    ApplyLightRecord(*kb, Record(6, 7, 2, 0, {255, 128, 0})); // static orange
    ASSERT_TRUE(WaitFor([&] { return sim.dump("keyboard", "params", 1, 1) == std::vector<uint8_t>{6}; }));
    WaitFor([] { return false; }, 300);
    const auto profileBytes = [&] {
        QFile file(kb->ProfileData().GetProfilePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray profileBefore = profileBytes();
    ASSERT_FALSE(profileBefore.isEmpty());
    const std::vector<uint8_t> paramsBefore = sim.dump("keyboard", "params");
    sim.requests("keyboard", 0x12);

    // The user picks the mouse's static mode on its page: its place-holder record (off, black) in
    // a mode that a mouse shares with the others.
    ShowPageOf(mouse);
    auto* modes = mouse->findChild<QComboBox*>(QStringLiteral("light_combo_modeSelect"));
    ASSERT_NE(modes, nullptr);
    modes->setCurrentIndex(3);
    ASSERT_TRUE(WaitFor([&] { return mouse->GetLightMode() == 3; }));
    auto* button = mouse->findChild<QAbstractButton*>(QStringLiteral("deng_same_mode"));
    WaitFor([] { return false; }, 200);
    EXPECT_TRUE(!button || !button->isVisible()) << "no sync offered from a device without lighting of its own";
    // Asked for all the same (through the window): nothing happens.
    EXPECT_FALSE(wnd->SameMode());
    WaitFor([] { return false; }, 500);

    EXPECT_EQ(profileBytes(), profileBefore);
    EXPECT_EQ(sim.dump("keyboard", "params"), paramsBefore);
    EXPECT_EQ(ReadLightRecord(*kb).mode, 6);
    EXPECT_EQ(ReadLightRecord(*kb).red, 255);
    for (CCorvaneUSBDevice* d : {static_cast<CCorvaneUSBDevice*>(kb), mouse})
        EXPECT_EQ(d->GetLightSync(), 0);
    EXPECT_EQ(sim.requests("keyboard", 0x12).size(), 0u) << "the keyboard runs its own effect";
}

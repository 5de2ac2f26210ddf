// The tab's light frame timer runs only while it has work: while the device streams frames, and while
// its shown picture moves. A static picture costs nothing: no timer, no frame sent, no button
// painted; a colour that changes afterwards still reaches the picture.
#include "app/device_list.h"
#include "app/device_option.h"
#include "app/main_wnd.h"
#include "devices/corvane_usb_device.h"
#include "devices/light_rules.h"
#include "pages/device_key_button.h"
#include "platform/ui_timers.h"
#include "tests/shell/program_window.h"

#include <gtest/gtest.h>

#include <QEvent>

#include <thread>

using namespace orvid;
using orvid::test::WaitFor;

namespace {

constexpr uint32_t kLevel9 = 9u << 8;

// Counts the paint events of the widgets it watches.
class PaintCounter : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++count;
        return false;
    }
};

class FrameTimerTest : public orvid::test::ProgramWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(Plug({"keyboard"}));
        ASSERT_NO_FATAL_FAILURE(OpenWindow(QSize(800, 572)));
        ASSERT_TRUE(WaitFor([&] { return Keyboard() && Tab()->IsShown(); }));
        wnd->activateWindow();
        WaitFor([] { return false; }, 800); // the first load and its first frames
        ASSERT_TRUE(Tab()->PictureShown());
    }
    CCorvaneUSBDevice* Keyboard() { return First(DeviceClass::Keyboard); }
    CDeviceOptionUI* Tab() { return qobject_cast<CDeviceOptionUI*>(Keyboard()->GetDeviceTab()); }
    bool TimerArmed() { return CControlTimers::IsTimerArmed(Tab(), CDeviceOptionUI::kTimerLightFrame); }
    // Frames (0x12) the keyboard received since the log was last read.
    size_t FramesSent() { return sim.requests("keyboard", 0x12).size(); }
};

} // namespace

TEST_F(FrameTimerTest, StaticPictureStopsTheTimerAndPaintsNothing)
{
    CCorvaneUSBDevice* kb = Keyboard();
    // Static, one colour (red 0x20, green 0xC0, blue 0xFF), drawn by the light thread's step.
    kb->SetLightState(6 | kLevel9, 0x20u << 8 | 0xC0u << 16 | 0xFFu << 24, 0, 0);
    ASSERT_TRUE(kb->StartLightThread());
    // The colours change once and the picture shows them.
    ASSERT_TRUE(WaitFor([&] { return kb->LightButton(0)->DrawnLightColour() == QColor(0x20, 0xC0, 0xFF); }));
    WaitFor([] { return false; }, 300);

    PaintCounter paints;
    for (QWidget* w : kb->GetKeyPanel()->findChildren<QWidget*>())
        w->installEventFilter(&paints);
    kb->GetKeyPanel()->installEventFilter(&paints);
    FramesSent();
    // Meanwhile the light thread's static step writes the same colours again and again.
    WaitFor([] { return false; }, 1000);
    EXPECT_FALSE(TimerArmed());
    EXPECT_EQ(paints.count, 0);
    EXPECT_EQ(FramesSent(), 0u);
}

TEST_F(FrameTimerTest, StreamedModeRunsTheTimerAndSendsFramesUntilItEnds)
{
    CCorvaneUSBDevice* kb = Keyboard();
    uint8_t info[kInfoBlockSize] = {};
    info[5] = 126;
    kb->SetInfoBlock(info);
    FramesSent();
    // Mode 30: the keyboard streams its music colours (the program sends every frame).
    kb->SetLightState(30 | kLevel9, 0, 0, 0);
    WaitFor([] { return false; }, 500);
    EXPECT_TRUE(TimerArmed());
    EXPECT_GT(FramesSent(), 10u);

    kb->SetLightState(6 | kLevel9, 0, 0, 0);
    WaitFor([] { return false; }, 300);
    FramesSent();
    WaitFor([] { return false; }, 300);
    EXPECT_FALSE(TimerArmed());
    EXPECT_EQ(FramesSent(), 0u);
}

TEST_F(FrameTimerTest, ColourChangedWhileIdleReachesThePicture)
{
    CCorvaneUSBDevice* kb = Keyboard();
    kb->SetLightState(6 | kLevel9, 0, 0, 0);
    WaitFor([] { return false; }, 300);
    ASSERT_FALSE(TimerArmed());
    CDeviceKeyButtonUI* light = nullptr;
    int index = -1;
    for (int i = 0; i < kb->GetLightCount() && !light; ++i) {
        if (kb->LightButton(i) && kb->LightButton(i)->isVisible()) {
            light = kb->LightButton(i);
            index = i;
        }
    }
    ASSERT_NE(light, nullptr);
    // Set from another thread, as the light thread and the light synchronisation do.
    std::thread([kb, index] { kb->SetLightColour(index, MakeLightEntry(255, 0, 0, 255)); }).join();
    EXPECT_TRUE(WaitFor([&] { return light->DrawnLightColour() == QColor(255, 0, 0); }, 1000));
    // Hidden with the window, the picture is not kept up to date, nor the timer running for it.
    wnd->hide();
    kb->SetLightColour(index, MakeLightEntry(0, 255, 0, 255));
    WaitFor([] { return false; }, 300);
    EXPECT_FALSE(TimerArmed());
    EXPECT_EQ(light->DrawnLightColour(), QColor(255, 0, 0));
}

TEST_F(FrameTimerTest, MovingEffectRunsOnlyWhileSomethingShowsIt)
{
    CCorvaneUSBDevice* kb = Keyboard();
    ASSERT_TRUE(kb->StartLightThread());
    // The colour wheel at its fastest: the device runs it itself, the program only for the picture.
    kb->SetLightState(4 | kLevel9 | 4u << 16, 0, 0, 0);
    const auto movesWithin = [&](int ms) {
        const uint32_t before = kb->ColourGeneration();
        WaitFor([] { return false; }, ms);
        return kb->ColourGeneration() - before;
    };
    EXPECT_GT(movesWithin(400), 5u);

    // Its page put away (as another tab does): after the pass that saw it go, the effect's clock
    // stands still.
    kb->hide();
    ASSERT_FALSE(Tab()->PictureShown());
    WaitFor([] { return false; }, 200);
    EXPECT_EQ(movesWithin(500), 0u);
    // A new light state is still taken at once: the colours follow it.
    kb->SetLightState(6 | kLevel9, 0x20u << 8 | 0xC0u << 16 | 0xFFu << 24, 0, 0);
    EXPECT_TRUE(WaitFor([&] {
        const std::vector<uint32_t> colours = kb->GetLightColours();
        return !colours.empty() && (colours[0] & 0xFFFFFF) == MakeLightEntry(0x20, 0xC0, 0xFF, 0);
    }, 1000));

    // Shown again, the effect moves on.
    kb->SetLightState(4 | kLevel9 | 4u << 16, 0, 0, 0);
    kb->show();
    ASSERT_TRUE(Tab()->PictureShown());
    EXPECT_GT(movesWithin(400), 5u);
}

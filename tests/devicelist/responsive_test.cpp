// A device that stops answering never freezes the window. The simulator loses every request of the
// device (its "mute" fault) while the device is plugged in again, switched to its receiver, or
// while a second start brings the window forward; a 5 ms heartbeat timer on the UI thread measures
// the longest time the event loop waited instead of running. The device's page was built while it still
// answered, so that building it is not what is measured.
#include "app/device_list.h"
#include "app/device_option.h"
#include "app/main_wnd.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_usb_device.h"
#include "platform/message_target.h"
#include "platform/registered_messages.h"
#include "profiles/data_folders.h"
#include "profiles/json_file_helper.h"
#include "tests/devsim/devsim_fixture.h"
#include "tests/shell/program_setup.h"
#include "tests/shell/qt_app.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace orvid;
using orvid::test::SetUpProgram;
using orvid::test::WaitFor;

namespace {

// A 5 ms timer on the UI thread. Between two of its ticks the thread either worked (painting a page
// shown again, laying it out), stood ready while other programs had the cores, or waited; a wait is
// what a device that does not answer causes. The heartbeat keeps the longest gap and the longest wait
// (the gap less the thread's CPU time and its time ready to run, both from the kernel's counters), so
// a loaded machine does not count as a stall.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { Tick(); });
    }
    void Start()
    {
        m_longestGap = m_longestWait = 0;
        m_clock.start();
        m_cpu = ThreadCpuMs();
        m_timer.start();
    }
    qint64 LongestGapMs() const { return m_longestGap; }
    qint64 LongestWaitMs() const { return m_longestWait; }

private:
    // Time the thread ran plus the time it stood ready to run, in ms ("schedstat": ns on the CPU, ns
    // waiting on a run queue, time slices). Without the file, CPU time alone.
    static qint64 ThreadCpuMs()
    {
        std::ifstream stat("/proc/thread-self/schedstat");
        unsigned long long onCpu = 0, ready = 0;
        if (stat >> onCpu >> ready)
            return static_cast<qint64>((onCpu + ready) / 1000000);
        timespec ts{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
        return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
    }
    void Tick()
    {
        const qint64 gap = m_clock.restart();
        const qint64 cpu = ThreadCpuMs();
        m_longestGap = std::max(m_longestGap, gap);
        m_longestWait = std::max(m_longestWait, gap - (cpu - m_cpu));
        m_cpu = cpu;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_cpu = 0;
    qint64 m_longestGap = 0;
    qint64 m_longestWait = 0;
};

// Runs the event loop for `ms`.
void RunEvents(int ms)
{
    WaitFor([] { return false; }, ms);
}

class ResponsiveTest : public ::testing::Test
{
public:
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

    // Opens the window with `device` plugged by cable and waits until its page is shown and loaded.
    void OpenWith(const std::string& device, DeviceClass cls)
    {
        sim.run({"plug", device});
        wnd = std::make_unique<CMainWnd>();
        ASSERT_TRUE(wnd->Create(nullptr, QStringLiteral("Orvid Sync"), QRect(0, 0, 800, 572), false));
        ASSERT_TRUE(WaitFor([&] { return wnd->isVisible(); }));
        ASSERT_TRUE(WaitFor([&] { return Tab(cls) && Tab(cls)->IsShown(); }));
        RunEvents(800); // the first load (500 ms after attach) and the first frames
    }
    CCorvaneUSBDevice* Device(DeviceClass cls)
    {
        auto v = wnd->DeviceList().Devices().Snapshot(cls);
        return v.empty() ? nullptr : v.front();
    }
    CDeviceOptionUI* Tab(DeviceClass cls)
    {
        CCorvaneUSBDevice* d = Device(cls);
        return d ? qobject_cast<CDeviceOptionUI*>(d->GetDeviceTab()) : nullptr;
    }

    orvid::test::Devsim sim;
    std::unique_ptr<CMainWnd> wnd;
};

// What a case does to the silent device, and what the user sees afterwards.
struct SilentCase
{
    const char* name;
    const char* device;
    DeviceClass cls;
    // Before the device falls silent (it still answers).
    std::vector<std::vector<std::string>> prepare;
    // After it fell silent: what makes the program talk to it.
    std::function<void(orvid::test::Devsim&, CMainWnd&)> trigger;
    // Checked once the window was watched: true when the user sees the right thing.
    std::function<bool(ResponsiveTest&)> seen;
};

class SilentDevice : public ResponsiveTest, public ::testing::WithParamInterface<int>
{
};

const std::vector<SilentCase>& Cases()
{
    static const std::vector<SilentCase> cases = {
        {"keyboard plugged in again by cable",
         "keyboard",
         DeviceClass::Keyboard,
         {{"unplug", "keyboard"}},
         [](orvid::test::Devsim& sim, CMainWnd&) {
             sim.run({"plug", "keyboard"});
         },
         // Plugged: its tab comes back, whether or not it answers.
         [](ResponsiveTest& t) { return t.Tab(DeviceClass::Keyboard)->IsShown(); }},
        {"keyboard plugged in again through its receiver",
         "keyboard",
         DeviceClass::Keyboard,
         {{"unplug", "keyboard"}},
         [](orvid::test::Devsim& sim, CMainWnd&) {
             sim.run({"plug", "keyboard", "--receiver"});
         },
         // Attached but not linked: its tab stays hidden.
         [](ResponsiveTest& t) {
             return t.Device(DeviceClass::Keyboard)->IsReceiverMode() &&
                    !t.Tab(DeviceClass::Keyboard)->IsShown();
         }},
        {"mouse switched from its cable to its receiver",
         "mouse",
         DeviceClass::Mouse,
         {{"plug", "mouse", "--receiver"}},
         [](orvid::test::Devsim& sim, CMainWnd&) {
             sim.run({"unplug", "mouse", "--cable"});
         },
         [](ResponsiveTest& t) { return t.Device(DeviceClass::Mouse)->IsReceiverMode(); }},
        {"window brought forward by a second start",
         "keyboard",
         DeviceClass::Keyboard,
         {},
         [](orvid::test::Devsim&, CMainWnd& wnd) {
             wnd.hide();
             platform::postMessage(wnd.GetHWND(), platform::appMessages().instance, 0, 1);
         },
         [](ResponsiveTest& t) { return t.wnd->isVisible() && t.Tab(DeviceClass::Keyboard)->IsShown(); }},
    };
    return cases;
}

} // namespace

TEST_P(SilentDevice, WindowKeepsAnswering)
{
    const SilentCase& c = Cases()[size_t(GetParam())];
    SCOPED_TRACE(c.name);
    OpenWith(c.device, c.cls);
    for (const auto& step : c.prepare)
        sim.run(step);
    RunEvents(300);
    sim.run({"mute", c.device, "100000"});

    Heartbeat heartbeat;
    heartbeat.Start();
    c.trigger(sim, *wnd);
    // Long enough for every read of a plug-in, a load and a link switch to begin and wait.
    RunEvents(3000);
    EXPECT_LT(heartbeat.LongestWaitMs(), 100) << "the window waited that long without answering (longest gap "
                                              << heartbeat.LongestGapMs() << " ms)";
    EXPECT_TRUE(c.seen(*this));
}

INSTANTIATE_TEST_SUITE_P(Cases, SilentDevice, ::testing::Range(0, 4));

// Once the silent keyboard answers again, what was waiting for it goes on: its tab shows through
// the receiver at the next retry of the link.
TEST_F(ResponsiveTest, SilentKeyboardThroughItsReceiverShowsWhenItAnswersAgain)
{
    OpenWith("keyboard", DeviceClass::Keyboard);
    sim.run({"unplug", "keyboard"});
    ASSERT_TRUE(WaitFor([&] { return !Tab(DeviceClass::Keyboard)->IsShown(); }));
    sim.run({"mute", "keyboard", "100000"});
    sim.run({"plug", "keyboard", "--receiver"});
    RunEvents(1500);
    EXPECT_FALSE(Tab(DeviceClass::Keyboard)->IsShown());
    sim.run({"reset", "keyboard"});
    EXPECT_TRUE(WaitFor([&] { return Tab(DeviceClass::Keyboard)->IsShown(); }, 20000));
    EXPECT_TRUE(Device(DeviceClass::Keyboard)->IsReceiverMode());
}

// A long macro write through the receiver (two macros of 250 actions, 85 packets of 24 bytes, with
// one answer held back 1.5 s) runs on the keyboard's job queue: the window keeps answering while it
// goes, and the macro area arrives whole.
TEST_F(ResponsiveTest, LongMacroWriteThroughTheReceiverLeavesTheWindowAnswering)
{
    OpenWith("keyboard", DeviceClass::Keyboard);
    auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(Device(DeviceClass::Keyboard));
    ASSERT_TRUE(keyboard);
    const int loads = keyboard->LoadCount();
    sim.run({"plug", "keyboard", "--receiver"});
    sim.run({"unplug", "keyboard", "--cable"});
    ASSERT_TRUE(WaitFor(
        [&] {
            return keyboard->IsReceiverMode() && Tab(DeviceClass::Keyboard)->IsShown() &&
                   keyboard->LoadCount() > loads && keyboard->PendingDeviceJobs() == 0;
        },
        20000));

    // Macro m, action i: button 4 + m, type 10, down for even i, pause i ms.
    constexpr int kActions = 250;
    const QString folder = DeviceDataFolder(QStringLiteral("keyboard"));
    JsonFileHelper json;
    Json::Value list(Json::objectValue);
    list["MacroInfo"] = Json::Value(Json::arrayValue);
    std::vector<uint8_t> area = {0xAA, 0x55, 0xEC, 0x07, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // L = 2028
                                 20,   0,    0,    4};                                      // offsets
    for (int m = 0; m < 2; ++m) {
        const std::string guid = "long" + std::to_string(m);
        Json::Value entry(Json::objectValue);
        entry["MacroName"] = guid;
        entry["Guid"] = guid;
        list["MacroInfo"].append(entry);
        Json::Value file(Json::objectValue);
        file["MacroName"] = guid;
        file["Guid"] = guid;
        file["Version"] = 64;
        file["Events"] = Json::Value(Json::arrayValue);
        area.insert(area.end(), {kActions, 0, 0, 0});
        for (int i = 0; i < kActions; ++i) {
            Json::Value event(Json::objectValue);
            event["Action"] = i % 2 ? "up" : "down";
            event["Button"] = 4 + m;
            event["Type"] = 10;
            event["Delay"] = std::to_string(i);
            file["Events"].append(event);
            area.insert(area.end(), {uint8_t(i), 0, uint8_t(i % 2 ? 0x0A : 0x8A), uint8_t(4 + m)});
        }
        ASSERT_TRUE(json.WriteJsonFile(folder + QString::fromStdString(guid) + QStringLiteral(".mac"), file));
    }
    ASSERT_TRUE(json.WriteJsonFile(folder + QStringLiteral("macro.config"), list));
    std::vector<KeyListEntry> keys = keyboard->GetKeyList();
    keys[1].current = {keys[1].current.keyIndex, 0x70, 0, 0}; // F1 plays macro 0
    keys[2].current = {keys[2].current.keyIndex, 0x70, 1, 0}; // F2 plays macro 1
    keyboard->SetKeyList(keys);

    sim.run({"timing", "full-speed"});
    sim.run({"delay", "keyboard", "1500"});
    Heartbeat heartbeat;
    heartbeat.Start();
    std::optional<bool> written;
    keyboard->WriteAssignments([&written](bool took) { written = took; });
    EXPECT_TRUE(WaitFor([&] { return written.has_value(); }, 20000));
    EXPECT_LT(heartbeat.LongestWaitMs(), 100) << "the window waited that long without answering (longest gap "
                                              << heartbeat.LongestGapMs() << " ms)";
    EXPECT_EQ(written, std::optional<bool>(true));
    EXPECT_EQ(sim.dump("keyboard", "macro", 0, area.size()), area);

    // The other tests of this program start without macros.
    for (const QString& name : {QStringLiteral("macro.config"), QStringLiteral("long0.mac"), QStringLiteral("long1.mac")})
        QFile::remove(folder + name);
}

// The keyboard's lighting against orvid-devsim (full-speed USB timing), a keyboard object loaded from
// the simulated keyboard as the program loads it, and the device tab's frame timer (10 ms by cable,
// running only while it has work) played by a tab of the benchmark on this thread.
//
// Cpu/...: the process's CPU time over 30 s as a share of one core, with the keyboard in a still
// effect and its picture hidden (the timer runs only while it has frames to send: not at all here),
// and in a moving effect with its picture shown (112 keys, each with its glow under it, on the
// keyboard's body) and the timer running. Counters: "cpu_share_pct" and "goal_pct"; "ratio_to_goal" below 1
// meets the goal.
//
// Stream/...: the music colour mode (30) with levels changing every 10 ms: the frames that reach
// the simulator per second against the full-speed bound for a frame of 3 x N bytes (one packet per
// 1 ms frame: 1000 / packets per frame), and, with another thread using the channel for a command
// every 20 ms, the frame packets dropped because the channel was busy, against the packets of the
// frames sent (by the timer and by the light thread, counted where they arrive).
#include "devices/corvane_keyboard_device.h"
#include "pages/device_key_button.h"
#include "pages/select_panel.h"
#include "platform/ui_timers.h"
#include "profiles/data_folders.h"
#include "profiles/json_numbers.h"
#include "tools/devsim/control_client.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace orvid;

constexpr int kFramePeriodMs = 10;

double ProcessCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void Run(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Bench
{
public:
    static Bench& get()
    {
        static Bench bench;
        return bench;
    }
    bool ready() const { return m_ready; }
    CCorvaneKeyboardDevice& keyboard() { return *m_keyboard; }
    const std::string& folder() const { return m_folder; }

    ~Bench()
    {
        if (m_keyboard) {
            m_keyboard->StopThreads();
            m_keyboard->GetCommandChannel().close();
        }
        m_keyboard.reset();
        if (!m_folder.empty()) {
            devsim::SendControl(m_folder, {"stop"});
            std::system(("rm -rf '" + m_root + "'").c_str());
        }
    }

    // The light state: mode | level << 8 | speed << 16 | direction << 24, colourful.
    void SetMode(int mode, int speed, int colourful)
    {
        m_keyboard->SetLightState(uint32_t(mode) | 9u << 8 | uint32_t(speed) << 16 | 1u << 24,
                                  uint32_t(colourful), 0, 0);
    }

private:
    Bench()
    {
        char pattern[] = "/tmp/orvid-light-bench.XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        m_root = pattern;
        m_folder = m_root + "/devsim";
        std::vector<std::string> args = {ORVID_DEVSIM_BINARY, "start", m_folder, "--timing", "full-speed"};
        std::vector<char*> argv;
        for (std::string& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        int status = 1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0 ||
            waitpid(pid, &status, 0) != pid || status != 0) {
            m_folder.clear();
            return;
        }
        setenv("ORVID_DEVSIM", m_folder.c_str(), 1);
        setenv("XDG_DATA_HOME", (m_root + "/data").c_str(), 1);
        SetProgramDataFolder(QStringLiteral(ORVID_SOURCE_DIR));
        devsim::SendControl(m_folder, {"plug", "keyboard", "--cable"});

        m_keyboard = std::make_unique<CCorvaneKeyboardDevice>();
        m_keyboard->SetDeviceFolderName(QStringLiteral("keyboard"));
        m_keyboard->SetKeyCount(170);
        m_keyboard->SetLightCount(170);
        BuildPicture();
        for (const HidPathInfo& info : HidInterface::listInterfaces()) {
            if (info.attributes.productId == 0x5055 && info.usagePage == 0xFF1C) {
                CommandChannel& channel = m_keyboard->GetCommandChannel();
                channel.setMode(CommandChannel::Wired);
                channel.setOpen(channel.openInterface(CommandChannel::Wired, info.path));
            }
        }
        if (!m_keyboard->IsOpen()) {
            return;
        }
        m_keyboard->ReadFromDevice(); // as the tab's job queue does
        m_keyboard->LoadFromDevice(); // starts the light thread
        m_ready = m_keyboard->IsLightThreadRunning();
    }

    // A picture like the keyboard page's: a key panel with a key button and a light button for
    // each of 112 keys, 22 to a row.
    void BuildPicture()
    {
        m_keyboard->SetPageLayoutPath(QStringLiteral("bench"));
        m_keyboard->resize(800, 260);
        auto* panel = new CSelectPanelUI(m_keyboard.get());
        panel->setObjectName(QString::fromLatin1(CCorvaneKeyboardDevice::kKeyPanelName));
        panel->setGeometry(0, 0, 800, 260);
        panel->setBody(QStringLiteral("keyboard"));
        // As the keyboard page lays them out: the light under its key, at the same place.
        for (int p = 0; p < 112; ++p) {
            const QRect r(12 + (p % 22) * 35, 12 + (p / 22) * 40, 34, 36);
            auto* light = new CDeviceKeyButtonUI(panel);
            light->setObjectName(QStringLiteral("light_%1").arg(p));
            light->setShape(QStringLiteral("glow"));
            light->setGeometry(r);
            auto* key = new CDeviceKeyButtonUI(panel);
            key->setObjectName(QStringLiteral("key_%1").arg(p));
            key->setText(QStringLiteral("K%1").arg(p));
            key->setGeometry(r);
        }
        m_keyboard->BindDevicePage();
    }

    std::string m_root;
    std::string m_folder;
    std::unique_ptr<CCorvaneKeyboardDevice> m_keyboard;
    bool m_ready = false;
};

// The device tab's frame timer as the tab runs it: a tick (frames, the picture repainted where a
// colour changed) every 10 ms while the device has work, stopped otherwise until the device wakes it.
class FrameTab : public QWidget, public ITimerControl
{
public:
    FrameTab(CCorvaneKeyboardDevice& keyboard, bool pictureShown)
        : m_keyboard(keyboard), m_shown(pictureShown)
    {
        m_keyboard.SetDeviceTab(this);
        CControlTimers::SetTimer(this, CCorvaneUSBDevice::kLightFrameTimer, kFramePeriodMs);
    }
    ~FrameTab() override
    {
        CControlTimers::KillAllTimers(this);
        m_keyboard.SetDeviceTab(nullptr);
    }
    void OnControlTimer(int id) override
    {
        CControlTimers::KillTimer(this, id);
        ++ticks;
        if (m_keyboard.LightFrameTick(m_shown))
            CControlTimers::SetTimer(this, id, kFramePeriodMs);
    }
    int ticks = 0;

private:
    CCorvaneKeyboardDevice& m_keyboard;
    bool m_shown;
};

void Cpu(benchmark::State& state, bool shown)
{
    Bench& bench = Bench::get();
    if (!bench.ready()) {
        state.SkipWithError("orvid-devsim or the keyboard did not start");
        return;
    }
    CCorvaneKeyboardDevice& keyboard = bench.keyboard();
    if (shown) {
        bench.SetMode(1, 4, 1); // the colour wave at its fastest
        keyboard.show();
    } else {
        bench.SetMode(6, 2, 0); // one still colour
        keyboard.hide();
    }
    FrameTab frames(keyboard, shown);
    const double goal = shown ? 3.0 : 0.2;
    Run(500); // settle
    for (auto _ : state) {
        frames.ticks = 0;
        const double cpu0 = ProcessCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        Run(30000);
        const double share = 100.0 * (ProcessCpuSeconds() - cpu0) / (double(wall.elapsed()) / 1000.0);
        state.counters["cpu_share_pct"] = share;
        state.counters["goal_pct"] = goal;
        state.counters["ratio_to_goal"] = share / goal;
        state.counters["timer_ticks_per_s"] = frames.ticks / (double(wall.elapsed()) / 1000.0);
    }
    keyboard.hide();
}

uint64_t SimFrames(const std::string& folder)
{
    const Json::Value reply = devsim::SendControl(folder, {"status"});
    for (const Json::Value& d : reply["data"]["devices"]) {
        if (d["name"].asString() == "keyboard") {
            return static_cast<uint64_t>(
                orvid::JsonWholeNumber(d["light_frames"], 0, std::numeric_limits<std::int64_t>::max()).value_or(0));
        }
    }
    return 0;
}

// The light frame packets the simulated keyboard received, and the frames they belong to. Frames
// go out from the tab's timer and from the light thread (at new music input), so the frames sent
// are counted where they arrive: a packet whose place in the frame (bytes 5-6) is not past the
// previous packet's begins another frame. Two frames whose packets were left out where they meet
// may count as one, and a frame that lost every packet is not seen: the drops are a lower bound.
struct FramePackets
{
    size_t packets = 0;
    size_t frames = 0;
};

FramePackets LoggedFramePackets(const std::string& folder)
{
    const Json::Value reply = devsim::SendControl(folder, {"log", "keyboard", "--clear"});
    FramePackets seen;
    long lastPlace = -1;
    for (const Json::Value& e : reply["data"]["entries"]) {
        const std::string hex = e["hex"].asString(); // "04 cs cs 12 ll aa aa ..."
        if (e["dir"].asString() != "request" || hex.size() < 20 || hex.compare(9, 2, "12") != 0) {
            continue;
        }
        const long place =
            std::stol(hex.substr(15, 2), nullptr, 16) | std::stol(hex.substr(18, 2), nullptr, 16) << 8;
        if (lastPlace < 0 || place <= lastPlace) {
            ++seen.frames;
        }
        lastPlace = place;
        ++seen.packets;
    }
    return seen;
}

void Stream(benchmark::State& state)
{
    Bench& bench = Bench::get();
    if (!bench.ready()) {
        state.SkipWithError("orvid-devsim or the keyboard did not start");
        return;
    }
    const bool busy = state.range(0) != 0;
    CCorvaneKeyboardDevice& keyboard = bench.keyboard();
    CommandChannel& channel = keyboard.GetCommandChannel();
    bench.SetMode(30, 0, 0);
    const size_t frameBytes = size_t(keyboard.GetInfoBlock()[5]) * 3;
    const double packetsPerFrame = double((frameBytes + channel.chunkSize() - 1) / channel.chunkSize());
    int level = 0;
    int attempts = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        const int32_t levels[6] = {level, 255 - level, level / 2, 0, 0, 0};
        level = (level + 5) % 256;
        keyboard.FeedLevels(levels, 6);
        keyboard.SendLightFrame();
        ++attempts;
    });
    std::atomic<bool> stop{false};
    std::thread load;
    for (auto _ : state) {
        Run(100);
        LoggedFramePackets(bench.folder());
        attempts = 0;
        const uint64_t before = SimFrames(bench.folder());
        if (busy) {
            // Another user of the channel: a settings read every 20 ms, as a page's changes go out.
            load = std::thread([&] {
                uint8_t buffer[34];
                while (!stop.load()) {
                    readParameters(channel, buffer, sizeof buffer, 0);
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            });
        }
        QElapsedTimer wall;
        wall.start();
        timer.start(kFramePeriodMs);
        Run(10000);
        timer.stop();
        const double seconds = double(wall.elapsed()) / 1000.0;
        stop = true;
        if (load.joinable()) {
            load.join();
        }
        const double reached = double(SimFrames(bench.folder()) - before);
        const FramePackets sent = LoggedFramePackets(bench.folder());
        const double expected = double(sent.frames) * packetsPerFrame;
        state.counters["frames_per_s"] = reached / seconds;
        state.counters["frames_sent_per_s"] = double(sent.frames) / seconds;
        state.counters["timer_per_s"] = attempts / seconds;
        state.counters["usb_bound_per_s"] = 1000.0 / packetsPerFrame;
        state.counters["ratio_to_bound"] = reached / seconds / (1000.0 / packetsPerFrame);
        state.counters["packets_dropped"] = expected - double(sent.packets);
        state.counters["dropped_share"] = expected > 0 ? 1.0 - double(sent.packets) / expected : 0.0;
    }
    bench.SetMode(6, 2, 0);
}

} // namespace

BENCHMARK_CAPTURE(Cpu, hidden_static, false)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK_CAPTURE(Cpu, shown_animated, true)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);
BENCHMARK(Stream)->ArgName("busy")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// The music light end to end, against an audio server and an X server started here:
//
//  latency  A player feeds the default sink in real time (silence, then a tone). The figure is the
//           time from the tone's first sample leaving the sink (the moment it was written plus the
//           playback latency the server reported then) to the music light handing the keyboard
//           levels that show it (the onset raises the level group of the tone's bin). The bound
//           beside it is the capture side's own buffering in the same run: one capture packet plus
//           the record stream's latency as the server reports it. "above" = p50/p95 minus that
//           buffering (goal p95 <= 20 ms).
//  cpu      The process's CPU time per wall second (share of one core), the player in a process of
//           its own: with music playing and a keyboard in the music mode (capture + transform +
//           music light); the sampler on a 1920 x 1080 screen with a keyboard in the screen mode,
//           the screen still and the screen drawn on at every tick (by a thread of this process
//           whose own time is left out); music and screen together (the mouse in its music mode,
//           the keyboard in the screen mode, the screen drawn on); and with no device in either
//           mode (both paused, as the trace lines printed beside say). The X server's share is
//           printed beside the sampler's. The sampler's bound, measured first: the same thread at
//           the same tick sending a fixed block, from a screen that costs nothing to read.
//
// Run: build/bench/music/music_bench [trials]   (default 40 trials)
//      build/bench/music/music_bench screen     (the sampler's figures alone)
#include "bench/common/bench_stats.h"
#include "devices/corvane_usb_device.h"
#include "input_audio/music_inputs.h"
#include "input_audio/music_light.h"
#include "platform/audio_recorder.h"
#include "platform/screen_sampler.h"
#include "platform/tone_player.h"
#include "platform/trace.h"
#include "platform/xtest/x_painter.h"
#include "tests/audio/pulse_server.h"
#include "tests/audio/virtual_screen.h"
#include "tests/platform/event_loop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <pthread.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orvid;
using namespace orvid::platform;
using orvid::bench::Percentile;

namespace {

double ProcessCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double ThreadCpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// CPU seconds of another process (user + system), from /proc.
double OtherProcessCpuSeconds(qint64 pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    double user = 0, system = 0;
    for (int i = 3; fields >> field; ++i) {
        if (i == 14)
            user = std::stod(field);
        if (i == 15) {
            system = std::stod(field);
            break;
        }
    }
    return (user + system) / double(sysconf(_SC_CLK_TCK));
}

// A screen that costs nothing to read: the sampler's thread, tick and sends alone.
class FixedScreen : public ScreenSource
{
public:
    bool WorkArea(int& width, int& height) override
    {
        width = 1920;
        height = 1080;
        return true;
    }
    bool ReadPoints(const std::vector<SamplePoint>& points, int, int,
                    std::vector<std::uint32_t>& colours) override
    {
        colours.assign(points.size(), 0x336699);
        return true;
    }
    std::string Problem() const override { return {}; }
};

// Another program drawing on the screen at every tick (a small square changing colour).
class ScreenDrawer
{
public:
    explicit ScreenDrawer(const std::string& display)
    {
        thread_ = std::thread([this, display] {
            xtest::XPainter painter(display);
            for (int i = 0; painter.ok(); ++i) {
                painter.Show(i % 2 ? 0x3070B0 : 0xB07030, 760, 600, 64, 64);
                if (stop_.wait(std::chrono::milliseconds(15)))
                    break;
            }
        });
        pthread_getcpuclockid(thread_.native_handle(), &clock_);
    }
    ~ScreenDrawer()
    {
        stop_.set();
        thread_.join();
    }
    double CpuSeconds() const { return ThreadCpuSeconds(clock_); }

private:
    Event stop_{ResetMode::Manual, false};
    std::thread thread_;
    clockid_t clock_{};
};

class TimedKeyboard : public CCorvaneUSBDevice
{
public:
    int watchGroup = 0;
    std::int32_t threshold = 0;
    bool reacted = false;
    TonePlayer::Clock::time_point reactedAt;
    void FeedSpectrum(const int32_t* values, int count) override
    {
        if (count > watchGroup && values[watchGroup] >= threshold && !reacted) {
            reacted = true;
            reactedAt = TonePlayer::Clock::now();
        }
    }
};

} // namespace

int main(int argc, char** argv)
{
    const bool screenOnly = argc > 1 && std::string(argv[1]) == "screen";
    const int trials = argc > 1 && !screenOnly ? std::max(5, std::atoi(argv[1])) : 40;
    QTemporaryDir root;
    qputenv("XDG_RUNTIME_DIR", (root.path() + QStringLiteral("/runtime")).toUtf8());
    qputenv("HOME", root.path().toUtf8());
    QDir(root.path()).mkpath(QStringLiteral("runtime"));
    QFile::setPermissions(root.path() + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qunsetenv("DISPLAY");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    test::PulseServer server(QStringLiteral("bench_sink"), 1, 48000);
    CAudioRecorImpl facade;
    CMusicLight light;
    TimedKeyboard keyboard, mouse;
    const std::vector<int> kinds{1, 9, 1, 9, 2, 6, 2, 6};
    std::int64_t spectra = 0;
    MessageTarget window([&](MessageId m, WParam, LParam l) -> LResult {
        const auto* cds = reinterpret_cast<const CopyDataStruct*>(l);
        if (m == WM_COPYDATA && cds->dwData == COPYDATA_SPECTRUM && cds->lpData) {
            CMusicLight::Spectrum s;
            std::memcpy(s.data(), cds->lpData, sizeof s);
            light.OnSpectrum(s, kinds, &keyboard, &mouse);
            ++spectra;
        }
        if (m == WM_COPYDATA && cds->dwData == COPYDATA_SCREEN_COLOURS && cds->cbData == 24) {
            CMusicLight::ScreenColours c;
            std::memcpy(c.data(), cds->lpData, sizeof c);
            light.OnScreenColours(c, &keyboard);
        }
        return 0;
    });
    facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::SetTarget, window.handle());
    facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::StartCapture, 0);
    if (!test::runUntil([&] { return facade.Manager().Capture().RecordedSink() == "bench_sink"; },
                        std::chrono::seconds(10))) {
        std::fprintf(stderr, "music_bench: the capture did not start\n");
        return 1;
    }

    std::vector<double> latencies, playbackLatencies;
    TonePlayer player;
    const int bin = 60; // level group 12 (bins 60-63)
    const auto tone = test::PulseServer::Sine(bin, 4000);
    if (!screenOnly) {
        // ---- latency ----
        keyboard.watchGroup = bin / CMusicLight::kBinsPerLevel;
        keyboard.threshold = 1000;
        if (!player.Start("bench_sink", 48000, tone)) {
            std::fprintf(stderr, "music_bench: no playback stream\n");
            return 1;
        }
        test::runUntil([] { return false; }, std::chrono::milliseconds(500));
        int missed = 0;
        for (int t = 0; t < trials; ++t) {
            player.SetTone(false);
            test::runUntil([] { return false; }, std::chrono::milliseconds(300)); // levels fall back
            keyboard.reacted = false;
            player.SetTone(true);
            const auto askedAt = TonePlayer::Clock::now();
            if (test::runUntil(
                    [&] {
                        return keyboard.reacted && player.TonePlayedAt() > askedAt - std::chrono::seconds(1);
                    },
                    std::chrono::seconds(2))) {
                latencies.push_back(
                    std::chrono::duration<double, std::milli>(keyboard.reactedAt - player.TonePlayedAt())
                        .count());
                playbackLatencies.push_back(player.LatencyUs() / 1000.0);
            } else {
                ++missed;
            }
        }
        // The audio path's own buffering after the sink's output: the capture's packet and the record
        // stream's latency as the server reports it.
        const double record = std::max(0.0, server.StreamLatencyMs("source-outputs", "Orvid Sync"));
        const double buffering = LoopbackCapture::kPacketMs + record;
        const double playback = Percentile(playbackLatencies, 0.5);
        player.SetTone(false);
        if (qEnvironmentVariableIsSet("MUSIC_BENCH_ALL")) {
            for (double l : latencies)
                std::printf("%.1f ", l);
            std::printf("\n");
        }
        const double p50 = Percentile(latencies, 0.5), p95 = Percentile(latencies, 0.95);
        std::printf(
            "latency sound at the sink's output -> keyboard levels: trials %d, missed %d, p50 %.1f ms, "
            "p95 %.1f ms\n",
            trials, missed, p50, p95);
        std::printf("  (the player's playback latency before that, not counted: p50 %.1f ms)\n", playback);
        std::printf("  capture-side buffering of the server (packet %d ms + record %.1f ms) = %.1f ms\n",
                    LoopbackCapture::kPacketMs, record, buffering);
        std::printf("  above the buffering: p50 %.1f ms, p95 %.1f ms (goal p95 <= 20 ms: ratio %.2f)\n",
                    p50 - buffering, p95 - buffering, (p95 - buffering) / 20.0);
    }

    // ---- CPU ----
    // The player runs in a process of its own from here on (the server's command-line player), so
    // that this process's CPU time is the capture's, the transform's, the music light's and the
    // sampler's alone. They are started and paused as the program does it, by the light mode of the
    // devices; the trace says which (printed here).
    player.Stop();
    facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::StopCapture, 0);
    platform::setTraceEnabled(true);
    static QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (QLatin1String(context.category) == QLatin1String("orvid.trace"))
                std::printf("  trace: %s\n", text.toUtf8().constData());
            else if (previous)
                previous(type, context, text);
        });
    MusicInputSwitch inputs(facade);
    inputs.Begin(window.handle());
    auto setModes = [&](int keyboardMode, int mouseMode) {
        keyboard.SetLightState(static_cast<std::uint32_t>(keyboardMode), 0, 0, 0);
        mouse.SetLightState(static_cast<std::uint32_t>(mouseMode), 0, 0, 0);
        inputs.Apply(MusicInputsWanted({&keyboard}, {&mouse}));
    };
    qint64 xServer = 0;
    // The share of one core over `seconds`; `excluded` gives CPU seconds of this process not to count.
    auto measure = [&](const char* what, int seconds, const char* goal,
                       const std::function<double()>& excluded = {}) {
        const double cpu0 = ProcessCpuSeconds() - (excluded ? excluded() : 0);
        const double server0 = xServer ? OtherProcessCpuSeconds(xServer) : 0;
        const std::int64_t spectra0 = spectra;
        QElapsedTimer wall;
        wall.start();
        QEventLoop idle; // no polling of our own while measured
        QTimer::singleShot(seconds * 1000, &idle, &QEventLoop::quit);
        idle.exec();
        const double elapsed = wall.nsecsElapsed() / 1e9;
        const double share = (ProcessCpuSeconds() - (excluded ? excluded() : 0) - cpu0) / elapsed;
        std::printf("cpu %-50s %6.3f %% of a core (%lld spectra; goal %s)", what, 100.0 * share,
                    static_cast<long long>(spectra - spectra0), goal);
        if (xServer)
            std::printf("; X server %.3f %%", 100.0 * (OtherProcessCpuSeconds(xServer) - server0) / elapsed);
        std::printf("\n");
        return share;
    };
    if (!screenOnly) {
        server.Play(QStringLiteral("bench_sink"), tone);
        setModes(kKeyboardMusicMode, 0);
        test::runUntil([&] { return facade.Manager().Capture().RecordedSink() == "bench_sink"; });
        measure("music playing: capture+transform+light", 10, "<= 2 %");
    }

    test::VirtualScreen screen(1920, 1080);
    if (!screen.display().isEmpty()) {
        qputenv("DISPLAY", screen.display().toUtf8());
        xServer = screen.processId();
        setModes(0, 0);
        double bound = 0;
        {
            std::atomic<WindowHandle> target{window.handle()};
            ScreenSampler fixed(target);
            fixed.Start(std::make_unique<FixedScreen>());
            bound = measure("bound: the sampler's tick and sends alone", 10, "-");
        }
        setModes(kKeyboardScreenMode, 0);
        const double still = measure("screen mode: sampler (1920 x 1080, 64 Hz), still", 10, "<= 2 %");
        double drawn = 0, both = 0;
        {
            ScreenDrawer drawer(screen.display().toStdString());
            const auto drawing = [&] { return drawer.CpuSeconds(); };
            drawn = measure("screen mode: sampler, screen drawn at every tick", 10, "<= 2 %", drawing);
            if (!screenOnly) {
                setModes(kKeyboardScreenMode, kMouseMusicMode);
                test::runUntil([&] { return facade.Manager().Capture().RecordedSink() == "bench_sink"; });
                both = measure("music and screen: capture+transform+light+sampler", 10, "<= 2 %", drawing);
            }
        }
        std::printf("  sampler / its bound: still %.2f, drawn at every tick %.2f (bound %.3f %%)\n",
                    still / bound, drawn / bound, 100.0 * bound);
        if (!screenOnly)
            std::printf("  music and screen together / goal 2 %%: %.2f\n", both / 0.02);
        xServer = 0;
    }
    setModes(0, 0);
    if (!screenOnly) {
        measure("no device in a music or screen mode: paused", 5, "~0");
        server.StopPlaying();
    }
    return 0;
}

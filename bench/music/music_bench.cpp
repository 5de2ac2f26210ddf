// The music light end to end, against an audio server and an X server started here:
//
//  latency  A player feeds the default sink in real time (silence, then a tone). The figure is the
//           time from the tone's first sample leaving the sink (the moment it was written plus the
//           playback latency the server reported then) to the music light handing the keyboard
//           levels that show it (the onset raises the level group of the tone's bin). The bound
//           beside it is the capture side's own buffering in the same run: one capture packet plus
//           the record stream's latency as the server reports it. "above" = p50/p95 minus that
//           buffering (goal p95 <= 20 ms).
//  cpu      The process's CPU time per wall second (share of one core) over 10 s: with music playing
//           (capture + transform + music light), with the screen sampler running on a 1920 x 1080
//           screen, and with both paused.
//
// Run: build/bench/music/music_bench [trials]   (default 40 trials)
#include "bench/common/bench_stats.h"
#include "devices/corvane_usb_device.h"
#include "input_audio/music_light.h"
#include "platform/audio_recorder.h"
#include "platform/screen_sampler.h"
#include "platform/tone_player.h"
#include "tests/audio/pulse_server.h"
#include "tests/audio/virtual_screen.h"
#include "tests/platform/event_loop.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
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

// "Latency: 12345 usec" style figures of the server's stream lists, in milliseconds.
double StreamLatencyMs(const test::PulseServer& server, const char* list, const char* client)
{
    QByteArray out;
    server.Pactl({QStringLiteral("list"), QString::fromLatin1(list)}, &out);
    const QStringList blocks = QString::fromUtf8(out).split(QRegularExpression(QStringLiteral("\n(?=\\S)")));
    for (const QString& b : blocks) {
        if (!b.contains(QString::fromLatin1(client)))
            continue;
        double total = 0;
        QRegularExpression re(QStringLiteral("(Buffer|Sink|Source) Latency: ([0-9.]+) usec"));
        for (auto it = re.globalMatch(b); it.hasNext();)
            total += it.next().captured(2).toDouble();
        return total / 1000.0;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    const int trials = argc > 1 ? std::max(5, std::atoi(argv[1])) : 40;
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
    TimedKeyboard keyboard;
    const std::vector<int> kinds{1, 9, 1, 9, 2, 6, 2, 6};
    std::int64_t spectra = 0;
    MessageTarget window([&](MessageId m, WParam, LParam l) -> LResult {
        const auto* cds = reinterpret_cast<const CopyDataStruct*>(l);
        if (m == WM_COPYDATA && cds->dwData == COPYDATA_SPECTRUM && cds->lpData) {
            CMusicLight::Spectrum s;
            std::memcpy(s.data(), cds->lpData, sizeof s);
            light.OnSpectrum(s, kinds, &keyboard, nullptr);
            ++spectra;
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

    // ---- latency ----
    const int bin = 60; // level group 12 (bins 60-63)
    const auto tone = test::PulseServer::Sine(bin, 4000);
    keyboard.watchGroup = bin / CMusicLight::kBinsPerLevel;
    keyboard.threshold = 1000;
    TonePlayer player;
    if (!player.Start("bench_sink", 48000, tone)) {
        std::fprintf(stderr, "music_bench: no playback stream\n");
        return 1;
    }
    test::runUntil([] { return false; }, std::chrono::milliseconds(500));
    std::vector<double> latencies, playbackLatencies;
    int missed = 0;
    for (int t = 0; t < trials; ++t) {
        player.SetTone(false);
        test::runUntil([] { return false; }, std::chrono::milliseconds(300)); // levels fall back
        keyboard.reacted = false;
        player.SetTone(true);
        const auto askedAt = TonePlayer::Clock::now();
        if (test::runUntil(
                [&] { return keyboard.reacted && player.TonePlayedAt() > askedAt - std::chrono::seconds(1); },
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
    const double record = std::max(0.0, StreamLatencyMs(server, "source-outputs", "Orvid Sync"));
    const double buffering = LoopbackCapture::kPacketMs + record;
    const double playback = Percentile(playbackLatencies, 0.5);
    player.SetTone(false);
    if (qEnvironmentVariableIsSet("MUSIC_BENCH_ALL")) {
        for (double l : latencies)
            std::printf("%.1f ", l);
        std::printf("\n");
    }
    const double p50 = Percentile(latencies, 0.5), p95 = Percentile(latencies, 0.95);
    std::printf("latency sound at the sink's output -> keyboard levels: trials %d, missed %d, p50 %.1f ms, "
                "p95 %.1f ms\n",
                trials, missed, p50, p95);
    std::printf("  (the player's playback latency before that, not counted: p50 %.1f ms)\n", playback);
    std::printf("  capture-side buffering of the server (packet %d ms + record %.1f ms) = %.1f ms\n",
                LoopbackCapture::kPacketMs, record, buffering);
    std::printf("  above the buffering: p50 %.1f ms, p95 %.1f ms (goal p95 <= 20 ms: ratio %.2f)\n",
                p50 - buffering, p95 - buffering, (p95 - buffering) / 20.0);

    // ---- CPU ----
    auto measure = [&](const char* what, int seconds) {
        const double cpu0 = ProcessCpuSeconds();
        const std::int64_t spectra0 = spectra;
        QElapsedTimer wall;
        wall.start();
        test::runUntil([] { return false; }, std::chrono::seconds(seconds));
        const double share = (ProcessCpuSeconds() - cpu0) / (wall.nsecsElapsed() / 1e9);
        std::printf("cpu %-42s %5.2f %% of a core (%lld spectra)\n", what, 100.0 * share,
                    static_cast<long long>(spectra - spectra0));
        return share;
    };
    player.SetTone(true);
    // The player's own feeding runs in this process: measured alone first and taken off.
    facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::StopCapture, 0);
    const double feeding = measure("player feeding only (bound, taken off)", 5);
    facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::StartCapture, 0);
    test::runUntil([&] { return facade.Manager().Capture().RecordedSink() == "bench_sink"; });
    const double music = measure("music playing: capture+transform+light", 10);
    std::printf("  capture + transform + music light: %.2f %% of a core (goal <= 2 %%)\n",
                100.0 * std::max(0.0, music - feeding));
    player.SetTone(false);

    test::VirtualScreen screen(1920, 1080);
    if (!screen.display().isEmpty()) {
        qputenv("DISPLAY", screen.display().toUtf8());
        facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::StartSampler, 0);
        const double sampler = measure("screen sampler (1920 x 1080, 64 Hz)", 10) - feeding;
        std::printf("  screen sampler alone: %.2f %% of a core\n", 100.0 * std::max(0.0, sampler));
        facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::StopSampler, 0);
    }
    facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::StopCapture, 0);
    const double paused = measure("both paused (player still feeding)", 5) - feeding;
    std::printf("  paused: %.3f %% of a core\n", 100.0 * std::max(0.0, paused));
    return 0;
}

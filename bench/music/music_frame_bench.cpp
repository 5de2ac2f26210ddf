// The music mode end to end, from the sound to the keyboard: the program's main window runs against
// orvid-devsim (full-speed USB timing) and a private audio server; a player feeds the default sink
// in real time, silence and then a tone, trial after trial. Measured is the time from the tone's
// first sample leaving the sink (written, plus the playback latency the server reported then) to
// the moment the simulated keyboard has received the first whole light frame that is lit (in the
// music mode silence keeps the frame dark), as the simulator's packet log stamps it on the same
// monotonic clock.
//
// Beside it, the bound of the same run: the audio server's own buffering on the capture side (one
// capture packet plus the record stream's latency as the server reports it). "above" = p50/p95 minus
// that buffering; the goal is p95 <= 20 ms above it.
//
// Run: build/bench/music/music_frame_bench [trials]   (default 30)
#include "app/control_factory.h"
#include "app/device_list.h"
#include "app/main_wnd.h"
#include "bench/common/bench_stats.h"
#include "devices/corvane_usb_device.h"
#include "platform/loopback_capture.h"
#include "platform/tone_player.h"
#include "platform/ui_builder.h"
#include "profiles/data_folders.h"
#include "profiles/json_numbers.h"
#include "tests/audio/pulse_server.h"
#include "tools/devsim/control_client.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <optional>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

using namespace orvid;
using orvid::bench::Percentile;
using Clock = std::chrono::steady_clock;

namespace {

bool RunUntil(const std::function<bool()>& done, int ms, int pollMs = 10)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(pollMs);
    if (!done())
        loop.exec();
    return done();
}

bool StartSimulator(const std::string& folder)
{
    std::vector<std::string> args = {ORVID_DEVSIM_BINARY, "start", folder, "--timing", "full-speed"};
    std::vector<char*> argv;
    for (std::string& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int status = 1;
    return posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) == 0 &&
           waitpid(pid, &status, 0) == pid && status == 0;
}

// Replays the keyboard's light frame packets of the simulator's log (the log is emptied) and gives
// when each whole frame arrived and whether it was lit.
struct FrameSeen
{
    Clock::time_point started, at; // its first packet, its last
    bool lit;
};

class FrameLog
{
public:
    FrameLog(std::string folder, std::size_t frameBytes)
        : folder_(std::move(folder)), frame_(frameBytes, 0)
    {
    }
    std::vector<FrameSeen> Take()
    {
        std::vector<FrameSeen> frames;
        const Json::Value reply = devsim::SendControl(folder_, {"log", "keyboard", "--clear"});
        for (const Json::Value& e : reply["data"]["entries"]) {
            if (e["dir"].asString() != "request")
                continue;
            const std::string hex = e["hex"].asString(); // "04 cs cs 12 len lo hi 00 data..."
            if (hex.size() < 24 || hex.compare(9, 2, "12") != 0)
                continue;
            auto byteAt = [&hex](std::size_t i) { return std::stoi(hex.substr(3 * i, 2), nullptr, 16); };
            const std::size_t length = std::size_t(byteAt(4));
            const std::size_t address = std::size_t(byteAt(5)) | std::size_t(byteAt(6)) << 8;
            if (address + length > frame_.size() || hex.size() < 3 * (8 + length) - 1)
                continue;
            const Clock::time_point at(std::chrono::microseconds(
                orvid::JsonWholeNumber(e["at_us"], 0, std::numeric_limits<std::int64_t>::max()).value_or(0)));
            if (address == 0)
                started_ = at;
            for (std::size_t i = 0; i < length; ++i)
                frame_[address + i] = std::uint8_t(byteAt(8 + i));
            if (address + length == frame_.size()) {
                const bool lit = std::any_of(frame_.begin(), frame_.end(), [](std::uint8_t b) { return b; });
                frames.push_back({started_, at, lit});
            }
        }
        return frames;
    }

private:
    std::string folder_;
    std::vector<std::uint8_t> frame_;
    Clock::time_point started_;
};

} // namespace

int main(int argc, char** argv)
{
    const int trials = argc > 1 ? std::max(5, std::atoi(argv[1])) : 30;
    QTemporaryDir root;
    const QString r = root.path();
    for (const char* d : {"runtime", "home", "config", "data", "devsim"})
        QDir(r).mkpath(QString::fromLatin1(d));
    QFile::setPermissions(r + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", (r + QStringLiteral("/runtime")).toUtf8());
    qputenv("HOME", (r + QStringLiteral("/home")).toUtf8());
    qputenv("XDG_CONFIG_HOME", (r + QStringLiteral("/config")).toUtf8());
    qputenv("XDG_DATA_HOME", (r + QStringLiteral("/data")).toUtf8());
    qunsetenv("DISPLAY");
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    test::PulseServer server(QStringLiteral("bench_sink"), 1, 48000);
    const std::string sim = (r + QStringLiteral("/devsim/sim")).toStdString();
    if (!StartSimulator(sim)) {
        std::fprintf(stderr, "music_frame_bench: orvid-devsim did not start\n");
        return 1;
    }
    qputenv("ORVID_DEVSIM", QByteArray::fromStdString(sim));
    devsim::SendControl(sim, {"plug", "keyboard", "--cable"});

    SetProgramDataFolder(QStringLiteral(ORVID_SOURCE_DIR));
    CDialogBuilder::SetResourcePath(QStringLiteral(ORVID_SOURCE_DIR "/skin"));
    if (!CDialogBuilder::LoadResource(QStringLiteral("res.xml"))) {
        std::fprintf(stderr, "music_frame_bench: no skin\n");
        return 1;
    }
    RegisterControlClasses();

    int status = 0;
    {
        CMainWnd wnd;
        if (!wnd.Create(nullptr, QStringLiteral("Orvid Sync"), QRect(0, 0, 800, 572), false)) {
            std::fprintf(stderr, "music_frame_bench: no main window\n");
            return 1;
        }
        CCorvaneUSBDevice* keyboard = nullptr;
        if (!RunUntil(
                [&] {
                    if (!wnd.isVisible()) // the device list is prepared when the window shows
                        return false;
                    auto v = wnd.DeviceList().Devices().Snapshot(DeviceClass::Keyboard);
                    keyboard = v.empty() ? nullptr : v.front();
                    return keyboard && keyboard->HasInfoBlock() && keyboard->IsLightThreadRunning();
                },
                15000)) {
            std::fprintf(stderr, "music_frame_bench: the keyboard was not loaded\n");
            return 1;
        }
        FrameLog frames(sim, std::size_t(keyboard->GetInfoBlock()[5]) * 3);

        platform::TonePlayer player;
        if (!player.Start("bench_sink", 48000, test::PulseServer::Sine(60, 4000))) {
            std::fprintf(stderr, "music_frame_bench: no playback stream\n");
            return 1;
        }
        keyboard->SetLightState(29 | 9u << 8, 0, 0, 0); // music mode, full brightness, style 0
        RunUntil([] { return false; }, 1000);

        std::vector<double> latencies, transfers;
        int missed = 0, neverDark = 0;
        for (int t = 0; t < trials; ++t) {
            player.SetTone(false);
            // Silence until the keyboard's frames are dark again.
            bool dark = false;
            RunUntil(
                [&] {
                    for (const FrameSeen& f : frames.Take())
                        dark = !f.lit;
                    return dark;
                },
                3000, 50);
            if (!dark) {
                ++neverDark;
                continue;
            }
            RunUntil([] { return false; }, 150);
            frames.Take();
            const Clock::time_point asked = Clock::now();
            player.SetTone(true);
            std::optional<FrameSeen> lit;
            RunUntil(
                [&] {
                    for (const FrameSeen& f : frames.Take())
                        if (f.lit && !lit)
                            lit = f;
                    return lit && player.TonePlayedAt() >= asked;
                },
                3000, 20);
            if (!lit || player.TonePlayedAt() < asked) {
                ++missed;
                continue;
            }
            latencies.push_back(std::chrono::duration<double, std::milli>(lit->at - player.TonePlayedAt()).count());
            transfers.push_back(std::chrono::duration<double, std::milli>(lit->at - lit->started).count());
        }
        player.SetTone(false);
        const double record = std::max(0.0, server.StreamLatencyMs("source-outputs", "Orvid Sync"));
        const double buffering = platform::LoopbackCapture::kPacketMs + record;
        const double p50 = Percentile(latencies, 0.5), p95 = Percentile(latencies, 0.95);
        std::printf("latency sound at the sink's output -> first lit light frame in the simulated keyboard:\n"
                    "  trials %d, measured %zu, missed %d, not dark before %d: p50 %.1f ms, p95 %.1f ms\n",
                    trials, latencies.size(), missed, neverDark, p50, p95);
        std::printf("  of which the lit frame's own transfer (first to last packet): p50 %.1f ms, p95 %.1f ms\n",
                    Percentile(transfers, 0.5), Percentile(transfers, 0.95));
        std::printf("  capture-side buffering of the server (packet %d ms + record %.1f ms) = %.1f ms\n",
                    platform::LoopbackCapture::kPacketMs, record, buffering);
        std::printf("  above the buffering: p50 %.1f ms, p95 %.1f ms (goal p95 <= 20 ms: ratio %.2f)\n",
                    p50 - buffering, p95 - buffering, (p95 - buffering) / 20.0);
        // What the pacing may add after the capture, at worst: the keyboard takes every spectrum,
        // its light thread shows it and sends the frame at once; that frame may wait for one already
        // on its way, then takes its own transfer.
        const double transfer = Percentile(transfers, 0.95);
        std::printf("  the pacing at worst (a frame on its way %.1f ms + the frame's own transfer %.1f ms): %.1f ms;"
                    " p95 above the buffering against it: ratio %.2f\n",
                    transfer, transfer, 2 * transfer, (p95 - buffering) / (2 * transfer));
        status = latencies.empty() ? 1 : 0;
        player.Stop();
        wnd.Close();
    }
    devsim::SendControl(sim, {"stop"});
    return status;
}

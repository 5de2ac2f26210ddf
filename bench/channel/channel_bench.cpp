// Command channel throughput against orvid-devsim with the USB full-speed timing (one report per
// direction per 1 ms frame, an answer in a later frame than its request). The timing model's bound
// is one transaction per frame; each figure is given as a ratio to the frames that passed during
// the same measurement ("ratio", goal ≥ 0.9).
#include "device_io/command_set.h"
#include "tools/devsim/control_client.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kKeys = 126;           // the simulated keyboard's key indices
constexpr size_t kFrame = 3 * kKeys; // a keyboard light frame

// One simulator with the keyboard plugged by cable and through its receiver, full-speed timing,
// and a channel open on each way.
class Bench
{
public:
    static Bench& get()
    {
        static Bench bench;
        return bench;
    }

    orvid::CommandChannel& channel(bool receiver) { return receiver ? m_receiver : m_wired; }
    bool ready() const { return m_ready; }

    ~Bench()
    {
        m_wired.close();
        m_receiver.close();
        if (!m_folder.empty()) {
            orvid::devsim::SendControl(m_folder, {"stop"}); // returns once the simulator is gone
        }
        if (!m_root.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_root, ignored);
        }
    }

private:
    Bench()
    {
        char pattern[] = "/tmp/orvid-bench.XXXXXX";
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
        orvid::devsim::SendControl(m_folder, {"plug", "keyboard", "--cable"});
        orvid::devsim::SendControl(m_folder, {"plug", "keyboard", "--receiver"});
        m_ready = open(m_wired, 0x5055, orvid::CommandChannel::Wired) &&
                  open(m_receiver, 0x50EC, orvid::CommandChannel::Receiver);
    }

    bool open(orvid::CommandChannel& channel, uint16_t product, orvid::CommandChannel::Mode mode)
    {
        for (const orvid::HidPathInfo& info : orvid::HidInterface::listInterfaces()) {
            if (info.attributes.productId == product && info.usagePage == 0xFF1C) {
                channel.setMode(mode);
                channel.setOpen(channel.openInterface(mode, info.path));
                return channel.isOpen() && channel.setMaxBlockLength(kFrame);
            }
        }
        return false;
    }

    std::string m_root; // the temporary folder, removed at the end
    std::string m_folder;
    orvid::CommandChannel m_wired;
    orvid::CommandChannel m_receiver;
    bool m_ready = false;
};

void report(benchmark::State& state, double items, double packetsPerItem, Clock::duration elapsed,
            int failures)
{
    const double seconds = std::chrono::duration<double>(elapsed).count();
    const double frames = seconds * 1000.0; // the bound: one transaction per 1 ms frame
    state.counters["per_s"] = items / seconds;
    state.counters["bound_per_s"] = 1000.0 / packetsPerItem;
    state.counters["ratio"] = items * packetsPerItem / frames;
    state.counters["failures"] = failures;
}

void Transactions(benchmark::State& state)
{
    Bench& bench = Bench::get();
    if (!bench.ready()) {
        state.SkipWithError("orvid-devsim did not start");
        return;
    }
    orvid::CommandChannel& channel = bench.channel(state.range(0) != 0);
    int failures = 0;
    double count = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        failures += orvid::sendBegin(channel) != 1;
        ++count;
    }
    report(state, count, 1.0, Clock::now() - start, failures);
}

void LightFrames(benchmark::State& state)
{
    Bench& bench = Bench::get();
    if (!bench.ready()) {
        state.SkipWithError("orvid-devsim did not start");
        return;
    }
    orvid::CommandChannel& channel = bench.channel(state.range(0) != 0);
    std::vector<uint8_t> frame(kFrame);
    const double packets = static_cast<double>((kFrame + channel.chunkSize() - 1) / channel.chunkSize());
    int failures = 0;
    double count = 0;
    const auto start = Clock::now();
    for (auto _ : state) {
        frame[count > 0 ? static_cast<size_t>(count) % kFrame : 0] ^= 0x55;
        failures += orvid::sendLightFrame(channel, frame.data(), frame.size()) != 1;
        ++count;
    }
    report(state, count, packets, Clock::now() - start, failures);
}

} // namespace

BENCHMARK(Transactions)
    ->ArgName("receiver")
    ->Arg(0)
    ->Arg(1)
    ->MinTime(2.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(LightFrames)
    ->ArgName("receiver")
    ->Arg(0)
    ->Arg(1)
    ->MinTime(2.0)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

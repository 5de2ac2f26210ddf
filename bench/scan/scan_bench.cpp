// The device scan thread's CPU cost while nothing changes, with the simulator and four devices
// plugged (keyboard and mouse by cable, the mouse's receiver, the mouse pad: nine interfaces of the
// table in use). The bound, measured in the same run, is what scanning every 100 ms would cost:
// a reference thread that does exactly that (wait 100 ms, enumerate with the identity look-ups,
// check each interface in use) runs for the same time, and its CPU time per second is the bound.
// "ratio" is the scan thread's CPU time per second over it (the lower the better). On a machine
// where one wake-up costs tens of microseconds the 100 ms presence pace sets the floor;
// "ratio_enum" compares with the enumerations alone (one enumeration's CPU time x 10 per second).
#include "app/device_scan.h"
#include "device_io/hid_interface.h"
#include "device_io/hid_path.h"
#include "platform/hid_presence.h"
#include "profiles/json_numbers.h"
#include "tools/devsim/control_client.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

class Simulator
{
public:
    static Simulator& get()
    {
        static Simulator sim;
        return sim;
    }
    bool ready() const { return m_ready; }
    ~Simulator()
    {
        if (!m_folder.empty())
            orvid::devsim::SendControl(m_folder, {"stop"}); // returns once the simulator is gone
        if (!m_root.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_root, ignored);
        }
    }

private:
    Simulator()
    {
        char pattern[] = "/tmp/orvid-bench.XXXXXX";
        if (mkdtemp(pattern) == nullptr)
            return;
        m_root = pattern;
        m_folder = m_root + "/devsim";
        std::vector<std::string> args = {ORVID_DEVSIM_BINARY, "start", m_folder};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawn(&pid, ORVID_DEVSIM_BINARY, nullptr, nullptr, argv.data(), environ) != 0)
            return;
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return;
        setenv("ORVID_DEVSIM", m_folder.c_str(), 1);
        for (const auto& plug : std::vector<std::vector<std::string>>{{"plug", "keyboard"},
                                                                      {"plug", "mouse"},
                                                                      {"plug", "mouse", "--receiver"},
                                                                      {"plug", "mousepad"}}) {
            if (!orvid::JsonFlag(orvid::devsim::SendControl(m_folder, plug)["ok"]))
                return;
        }
        m_ready = true;
    }
    std::string m_root; // the temporary folder, removed at the end
    std::string m_folder;
    bool m_ready = false;
};

// One enumeration with the identity of every interface: the work the specified 100 ms pass does.
void BM_OneEnumeration(benchmark::State& state)
{
    if (!Simulator::get().ready()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    for (auto _ : state) {
        orvid::HidInterface scan;
        benchmark::DoNotOptimize(scan.enumerate());
        for (const auto& info : scan.pathInfos())
            benchmark::DoNotOptimize(scan.pathInfo(info.path));
    }
}
BENCHMARK(BM_OneEnumeration)->MinTime(0.5);

void BM_ScanIdle(benchmark::State& state)
{
    if (!Simulator::get().ready()) {
        state.SkipWithError("simulator did not start");
        return;
    }
    constexpr int kIdleMs = 2000;
    constexpr int kBoundSamples = 50;
    for (auto _ : state) {
        // The bound: one enumeration's CPU time on this thread, averaged.
        const double b0 = ThreadCpuSeconds();
        for (int i = 0; i < kBoundSamples; ++i) {
            orvid::HidInterface scan;
            scan.enumerate();
            for (const auto& info : scan.pathInfos())
                benchmark::DoNotOptimize(scan.pathInfo(info.path));
        }
        const double enumeration = (ThreadCpuSeconds() - b0) / kBoundSamples;
        const double bound = enumeration * 10.0; // CPU seconds per second at one pass every 100 ms

        orvid::InterfaceList list;
        orvid::platform::Event stop(orvid::platform::ResetMode::Manual, false);
        std::mutex m;
        std::condition_variable cv;
        int arrivals = 0;
        double idleCpu = 0;
        orvid::DeviceScan scan(list,
                               [&](orvid::platform::MessageId, orvid::platform::WParam) {
                                   std::lock_guard<std::mutex> lock(m);
                                   ++arrivals;
                                   cv.notify_all();
                                   return true;
                               },
                               {});
        double cpuAtStart = 0, cpuAtEnd = 0;
        std::thread thread([&] {
            scan.Run(stop);
            cpuAtEnd = ThreadCpuSeconds();
        });
        {
            std::unique_lock<std::mutex> lock(m);
            cv.wait_for(lock, std::chrono::seconds(3), [&] { return arrivals >= 9; });
        }
        // CPU of the scan thread from here on: read through its clock id.
        clockid_t cid{};
        pthread_getcpuclockid(thread.native_handle(), &cid);
        timespec ts{};
        clock_gettime(cid, &ts);
        cpuAtStart = double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
        const auto enumerationsBefore = scan.Enumerations();
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
        clock_gettime(cid, &ts);
        idleCpu = double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9 - cpuAtStart;
        const auto enumerationsIdle = scan.Enumerations() - enumerationsBefore;
        stop.set();
        thread.join();
        (void)cpuAtEnd;

        const double perSecond = idleCpu / (kIdleMs / 1000.0);

        // The reference: the specified pass every 100 ms, on its own thread, for the same time.
        orvid::platform::Event refStop(orvid::platform::ResetMode::Manual, false);
        double refCpu = 0;
        std::thread reference([&] {
            const double r0 = ThreadCpuSeconds();
            while (!refStop.wait(std::chrono::milliseconds(100))) {
                orvid::HidInterface scan;
                scan.enumerate();
                for (const auto& info : scan.pathInfos())
                    benchmark::DoNotOptimize(scan.pathInfo(info.path));
                for (const auto& [index, path] : list.inUse())
                    benchmark::DoNotOptimize(orvid::hidNodePresent(orvid::hidNodePathOf(path)));
            }
            refCpu = ThreadCpuSeconds() - r0;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(kIdleMs));
        refStop.set();
        reference.join();
        const double refPerSecond = refCpu / (kIdleMs / 1000.0);
        state.counters["interfaces"] = arrivals;
        state.counters["enumeration_us"] = enumeration * 1e6;
        state.counters["scan_cpu_us_per_s"] = perSecond * 1e6;
        state.counters["bound_us_per_s"] = bound * 1e6;
        state.counters["idle_enumerations"] = double(enumerationsIdle);
        state.counters["reference_us_per_s"] = refPerSecond * 1e6;
        state.counters["ratio"] = refPerSecond > 0 ? perSecond / refPerSecond : 0;
        state.counters["ratio_enum"] = bound > 0 ? perSecond / bound : 0;
    }
}
BENCHMARK(BM_ScanIdle)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();

// The light synchronisation worker's CPU time while two devices are synchronised (a keyboard with
// 170 lights and a mouse with 15, their channels marked open, no tab: the colours are only stored),
// as a share of one core over 10 s of the worker's own thread.
//
// Worker/<mode>/<speed>: the worker on the light clock, in the shared mode at the speed level.
// Bound: the same work paced by a 1 ms poll (a wait on the stop event of 1 ms, counting the
// milliseconds that passed), measured in the same run. Counters: "cpu_share_pct" and
// "poll_cpu_share_pct"; "ratio_to_poll" is the worker's share over the poll's.
#include "app/device_vectors.h"
#include "app/light_sync.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "platform/event.h"
#include "platform/tick_count.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace {

using namespace orvid;
using namespace std::chrono;

constexpr seconds kMeasure{10};

double ThreadCpuSeconds(std::thread& thread)
{
    clockid_t clock{};
    timespec t{};
    if (pthread_getcpuclockid(thread.native_handle(), &clock) != 0 || clock_gettime(clock, &t) != 0) {
        return -1;
    }
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Runs `body` on a thread for the measured time and gives its CPU share of one core in percent;
// `counter` (when given) is read at the start and the end of the measured time into `perSecond`.
double CpuShare(const std::function<void(platform::Event&)>& body, const std::function<uint64_t()>& counter = {},
                double* perSecond = nullptr)
{
    platform::Event stop;
    std::thread thread([&] { body(stop); });
    std::this_thread::sleep_for(milliseconds(300)); // settle
    const double cpu0 = ThreadCpuSeconds(thread);
    const uint64_t count0 = counter ? counter() : 0;
    const auto wall0 = steady_clock::now();
    std::this_thread::sleep_for(kMeasure);
    const double cpu = ThreadCpuSeconds(thread) - cpu0;
    const double wall = duration<double>(steady_clock::now() - wall0).count();
    if (counter && perSecond) {
        *perSecond = double(counter() - count0) / wall;
    }
    stop.set();
    thread.join();
    return 100.0 * cpu / wall;
}

struct Devices
{
    Devices()
    {
        keyboard.SetLightCount(170);
        mouse.SetLightCount(15);
        for (CCorvaneUSBDevice* d : {static_cast<CCorvaneUSBDevice*>(&keyboard), static_cast<CCorvaneUSBDevice*>(&mouse)}) {
            d->GetCommandChannel().setOpen(true);
            d->SetLightSync(1);
        }
        vectors.Add(DeviceClass::Keyboard, &keyboard);
        vectors.Add(DeviceClass::Mouse, &mouse);
    }
    ~Devices() { vectors.Clear(); }
    CCorvaneKeyboardDevice keyboard;
    CCorvaneMouseDevice mouse;
    DeviceVectors vectors;
};

void Worker(benchmark::State& state)
{
    Devices devices;
    CLightSync sync(devices.vectors);
    // The keyboard's lighting in the shared mode (its own code) at the speed level, colourful.
    const auto mode = SyncLightMode(state.range(0));
    const int speed = int(state.range(1));
    DeviceLightState record;
    record.mode = CodeOfSharedMode(SyncCodeColumn::Keyboard, mode);
    record.level = 9;
    record.speed = uint8_t(speed);
    record.colourful = 1;
    devices.keyboard.SetLightState(uint32_t(record.mode) | 9u << 8 | uint32_t(speed) << 16, 1, 0, 0);
    // SameMode reads the leading keyboard's record from its profile.
    LightInfo light;
    light.selectItem = record.mode;
    light.light = record.level;
    light.speed = record.speed;
    light.multiColor = record.colourful;
    devices.keyboard.ProfileData().SetLightInfo(light);
    if (!sync.SameMode(&devices.keyboard)) {
        state.SkipWithError("the mode has no shared mode");
        return;
    }
    const SharedLightSettings settings = sync.Settings();
    for (auto _ : state) {
        double stepsPerSecond = 0;
        const double worker = CpuShare(
            [&](platform::Event& stop) {
                platform::WorkerContext context{nullptr, &stop, 8};
                sync.LightSyncWorker(context);
            },
            [&] { return sync.StepsRun(); }, &stepsPerSecond);
        // The bound: the same steps paced by a 1 ms poll of the stop event.
        LightSyncSteps pollSteps;
        const double poll = CpuShare([&](platform::Event& stop) {
            int count = 0;
            uint32_t last = platform::tickCount();
            const int pace = SyncPaceTicks(mode, settings.speed);
            while (!stop.wait(milliseconds(1))) {
                const uint32_t now = platform::tickCount();
                if (now - last > 1) {
                    last = now;
                    ++count;
                }
                if (pace <= count) {
                    count = 0;
                    if (const auto colour = pollSteps.Step(settings, now)) {
                        devices.vectors.ForEach([&](DeviceClass, CCorvaneUSBDevice* d) {
                            for (int light = 0; light < d->GetLightCount(); ++light)
                                d->SetLightColour(light, colour->Entry());
                        });
                    }
                }
            }
        });
        state.counters["cpu_share_pct"] = worker;
        state.counters["poll_cpu_share_pct"] = poll;
        state.counters["ratio_to_poll"] = poll > 0 ? worker / poll : 0;
        state.counters["steps_per_s"] = stepsPerSecond;
    }
}

} // namespace

// Breathing at the slowest and the fastest speed level; the spectrum at the fastest.
BENCHMARK(Worker)
    ->ArgNames({"mode", "speed"})
    ->Args({0, 0})
    ->Args({0, 4})
    ->Args({3, 4})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kSecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

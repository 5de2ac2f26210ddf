// How much later than an ordinary X program the window hears of desktop input while the hook is
// installed. On a private Xvfb, input is injected through the test extension; measured is the time
// from the injection to (a) the hook message being handled in a window on the UI thread and (b) a
// plain X program, blocked on its connection on its own thread, receiving the same event.
//   buttons: the hook and the plain program see the same presses (the pointer is not grabbed);
//   keys:    the keyboard is grabbed while the hook is installed, so the keys are sent twice: with
//            the hook installed (the window gets them), then with it removed (the plain program).
// Figures: p50 and p95 in microseconds for each path, and "ratio_p50" / "ratio_p95" = hook over
// plain program (1.0: no delay added by the hook beyond the X server's own delivery).
#include "bench/common/bench_stats.h"
#include "input_audio/device_hook.h"
#include "platform/message_target.h"
#include "platform/x_input_codes.h"
#include "platform/xtest/x_injector.h"
#include "platform/xtest/x_plain_client.h"
#include "platform/xtest/xvfb_server.h"

#include <QEventLoop>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace orvid;
using orvid::bench::Percentile;

struct Samples
{
    std::vector<double> hook, plain;
};

// The plain program: its own thread, blocked on its connection, noting when each event arrives.
class PlainProgram
{
public:
    explicit PlainProgram(const std::string& display) : client_(display)
    {
        thread_ = std::thread([this] {
            while (!stop_)
                client_.waitForEvents(static_cast<std::size_t>(-1), std::chrono::milliseconds(200));
        });
    }
    std::vector<xtest::ClientEvent> finish()
    {
        stop_ = true;
        thread_.join();
        return client_.pendingEvents();
    }
    bool ok() const { return client_.ok(); }

private:
    xtest::XPlainClient client_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Injects one event and runs the UI thread's loop until the window has handled its message.
Clock::time_point injectAndWait(const std::function<void()>& inject, Clock::time_point& handled,
                                QEventLoop& loop)
{
    handled = {};
    const auto t0 = Clock::now();
    inject();
    QTimer::singleShot(2000, &loop, &QEventLoop::quit);
    if (handled == Clock::time_point{})
        loop.exec();
    return t0;
}

void BM_HookLatency(benchmark::State& state)
{
    xtest::XvfbServer server;
    if (!server.start()) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    ::setenv("DISPLAY", server.display().c_str(), 1);
    xtest::XInjector inject(server.display());
    constexpr int kSamples = 200;
    const std::uint8_t keyA = platform::scanCodeToXKey(0x1E, false).value_or(0);

    for (auto _ : state) {
        QEventLoop loop;
        Clock::time_point handled{};
        platform::MessageTarget window(
            [&](platform::MessageId, platform::WParam, platform::LParam) -> platform::LResult {
                if (handled == Clock::time_point{}) {
                    handled = Clock::now();
                    loop.quit();
                }
                return 0;
            });
        CDeviceHook hook;
        Samples buttons, keys;
        std::vector<Clock::time_point> buttonStarts, keyStarts;

        {
            PlainProgram plain(server.display());
            inject.motion(100, 100); // over the plain program's window
            inject.sync();
            if (!plain.ok() || !hook.Install(HOOK_KBMACRO, window.handle(), true, true)) {
                state.SkipWithError("cannot install the hook");
                return;
            }
            for (int i = 0; i < kSamples; ++i) {
                const bool press = i % 2 == 0;
                buttonStarts.push_back(injectAndWait([&] { inject.button(1, press); }, handled, loop));
                buttons.hook.push_back(
                    std::chrono::duration<double, std::micro>(handled - buttonStarts.back()).count());
            }
            hook.Remove();
            const auto events = plain.finish();
            std::size_t at = 0;
            for (const auto& e : events) {
                if (!e.key && at < buttonStarts.size())
                    buttons.plain.push_back(
                        std::chrono::duration<double, std::micro>(e.received - buttonStarts[at++]).count());
            }
        }
        {
            // Keys: first with the hook installed (the keyboard is grabbed, the plain program gets
            // nothing), then the same keys with the hook removed, which the plain program gets.
            PlainProgram plain(server.display());
            std::vector<Clock::time_point> plainStarts;
            if (!hook.Install(HOOK_KBMACRO, window.handle(), true, true)) {
                state.SkipWithError("cannot install the hook");
                return;
            }
            for (int i = 0; i < kSamples; ++i) {
                const bool press = i % 2 == 0;
                keyStarts.push_back(injectAndWait([&] { inject.key(keyA, press); }, handled, loop));
                keys.hook.push_back(
                    std::chrono::duration<double, std::micro>(handled - keyStarts.back()).count());
            }
            hook.Remove();
            for (int i = 0; i < kSamples; ++i) {
                const bool press = i % 2 == 0;
                plainStarts.push_back(Clock::now());
                inject.key(keyA, press);
                inject.sync();
                std::this_thread::sleep_for(std::chrono::milliseconds(2)); // one at a time
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const auto events = plain.finish();
            std::size_t at = 0;
            for (const auto& e : events) {
                if (e.key && at < plainStarts.size())
                    keys.plain.push_back(
                        std::chrono::duration<double, std::micro>(e.received - plainStarts[at++]).count());
            }
        }
        auto report = [&](const char* name, const Samples& s) {
            const std::string n(name);
            state.counters[n + "_hook_p50_us"] = Percentile(s.hook, 0.5);
            state.counters[n + "_hook_p95_us"] = Percentile(s.hook, 0.95);
            state.counters[n + "_plain_p50_us"] = Percentile(s.plain, 0.5);
            state.counters[n + "_plain_p95_us"] = Percentile(s.plain, 0.95);
            state.counters[n + "_ratio_p50"] =
                Percentile(s.hook, 0.5) / std::max(1.0, Percentile(s.plain, 0.5));
            state.counters[n + "_ratio_p95"] =
                Percentile(s.hook, 0.95) / std::max(1.0, Percentile(s.plain, 0.95));
            state.counters[n + "_samples"] = double(std::min(s.hook.size(), s.plain.size()));
        };
        report("button", buttons);
        report("key", keys);
    }
}
BENCHMARK(BM_HookLatency)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

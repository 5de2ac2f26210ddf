#include "platform/message_target.h"
#include "platform/worker_slots.h"
#include "tests/platform/trace_capture.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace std::chrono_literals;
using namespace orvid::platform;
using Clock = std::chrono::steady_clock;

TEST(WorkerSlots, CooperativeWorkersStopWithinTheBoundedWait)
{
    int owner = 0;
    WorkerSlots workers(&owner);
    std::atomic<int> sawOwner{0};
    for (int slot : {0, 8, 19}) {
        ASSERT_TRUE(workers.start(slot, [&, slot](const WorkerContext& ctx) {
            if (ctx.owner == &owner && ctx.slot == slot && ctx.stopEvent == &workers.stopEvent(slot))
                ++sawOwner;
            ctx.stopEvent->wait(); // the scan thread's loop: block until told to stop
        }));
    }
    EXPECT_FALSE(workers.start(0, [](const WorkerContext&) {})) << "slot 0 still holds a thread";
    EXPECT_FALSE(workers.start(20, [](const WorkerContext&) {}));
    EXPECT_FALSE(workers.start(-1, [](const WorkerContext&) {}));

    orvid::test::TraceCapture capture;
    const auto t0 = Clock::now();
    const StopReport report = workers.stopAll();
    EXPECT_LT(Clock::now() - t0, 500ms);
    EXPECT_TRUE(report.allInTime());
    EXPECT_EQ(report.ended, (std::vector<int>{0, 8, 19}));
    EXPECT_EQ(sawOwner, 3);
    EXPECT_EQ(capture.taken().count(QStringLiteral("所有对象处于激发状态")), 3);
    for (int slot = 0; slot < WorkerSlots::kSlotCount; ++slot) {
        EXPECT_FALSE(workers.hasThread(slot));
        EXPECT_FALSE(workers.stopEvent(slot).isSet());
    }
    // Slots can be used again after a stop.
    EXPECT_TRUE(workers.start(0, [](const WorkerContext& ctx) { ctx.stopEvent->wait(); }));
}

TEST(WorkerSlots, AWorkerThatMissesItsBoundedWaitIsReportedAndStillJoined)
{
    WorkerSlots workers;
    std::atomic<bool> ended{false};
    ASSERT_TRUE(workers.start(3, [](const WorkerContext& ctx) { ctx.stopEvent->wait(); }));
    ASSERT_TRUE(workers.start(5, [&](const WorkerContext&) {
        std::this_thread::sleep_for(400ms); // ignores its stop event for a while
        ended = true;
    }));
    orvid::test::TraceCapture capture;
    const auto t0 = Clock::now();
    const StopReport report = workers.stopAll(100ms);
    const auto waited = Clock::now() - t0;
    EXPECT_FALSE(report.allInTime());
    EXPECT_EQ(report.late, std::vector<int>{5});
    EXPECT_EQ(report.ended, std::vector<int>{3});
    EXPECT_TRUE(ended) << "the late worker is joined, not left running";
    EXPECT_FALSE(workers.hasThread(5));
    EXPECT_GE(waited, 300ms);
    EXPECT_TRUE(capture.taken().contains(QStringLiteral("所有对象处于非激发状态，超时")));
}

TEST(WorkerSlots, ABlockedSendToTheUiThreadEndsWhenTheWorkerIsStopped)
{
    // The UI thread stops the workers without handling messages meanwhile; a worker blocked in a
    // send to it must return, or the stop would run into its bound.
    MessageTarget window([](MessageId, WParam, LParam) -> LResult { return 1; });
    WorkerSlots workers;
    std::atomic<int> sends{0};
    std::atomic<bool> delivered{false};
    Event sending(ResetMode::Manual);
    ASSERT_TRUE(workers.start(0, [&](const WorkerContext& ctx) {
        while (!ctx.stopEvent->isSet()) {
            sending.set();
            const SendResult r = sendMessage(window.handle(), WM_DEVICE_ARRIVED_MSG, 1, 0);
            delivered = delivered || r.delivered;
            ++sends;
        }
    }));
    ASSERT_TRUE(sending.wait(5s));
    std::this_thread::sleep_for(20ms);
    // Should the stop not reach the send, closing the window after a while turns a hang into a failure.
    Event finished(ResetMode::Manual);
    std::thread watchdog([&] {
        if (!finished.wait(3s))
            window.close();
    });
    const auto t0 = Clock::now();
    const StopReport report = workers.stopAll();
    finished.set();
    watchdog.join();
    EXPECT_LT(Clock::now() - t0, 500ms);
    EXPECT_TRUE(report.allInTime());
    EXPECT_FALSE(delivered);
    EXPECT_GE(sends, 1);
}

/*
 * Tests Event, a flag that threads wait on and that resets either by hand or automatically. The
 * tests cover timed waits, releasing several waiting threads, waitAny over an array of events, and
 * a poll descriptor that is readable only while the event is set. Timing checks use steady_clock,
 * and their upper bounds are far above the expected times.
 */
#include "platform/event.h"

#include <atomic>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <vector>

using namespace std::chrono_literals;
using orvid::platform::Event;
using orvid::platform::ResetMode;
using Clock = std::chrono::steady_clock;

namespace {

// Starts `n` threads that each wait once (up to `timeout`) and count how many were released.
struct Waiters
{
    std::vector<std::thread> threads;
    std::atomic<int> released{0};
    std::atomic<int> started{0};
    // Each thread captures the event by reference and the timeout by value; started counts threads
    // that have begun, not threads already blocked in wait.
    Waiters(Event& e, int n, Event::Duration timeout)
    {
        for (int i = 0; i < n; ++i)
            threads.emplace_back([&, timeout] {
                ++started;
                if (e.wait(timeout))
                    ++released;
            });
    }
    // Destroying a joinable std::thread calls std::terminate, so the destructor joins any thread
    // still running, including after a failed assertion.
    ~Waiters() { join(); }
    void join()
    {
        for (auto& t : threads)
            if (t.joinable())
                t.join();
    }
};

} // namespace

TEST(Event, TimedWaitTimesOutAfterItsTimeAndNotLongAfter)
{
    for (ResetMode mode : {ResetMode::Manual, ResetMode::Automatic}) {
        Event e(mode);
        const auto t0 = Clock::now();
        EXPECT_FALSE(e.wait(60ms));
        const auto waited = Clock::now() - t0;
        // The wait must last at least its timeout, and the one-second upper bound catches a wait
        // that ignores it.
        EXPECT_GE(waited, 60ms);
        EXPECT_LT(waited, 1000ms);
        // A zero timeout only checks the state, without blocking.
        EXPECT_FALSE(e.wait(0ms));
    }
}

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet)
{
    Event e(ResetMode::Manual);
    Waiters w(e, 4, 5s);
    // The sleep lets the waiters block before set; a manual event also releases any that arrive
    // later, so the count is 4 either way.
    std::this_thread::sleep_for(30ms);
    e.set();
    w.join();
    EXPECT_EQ(w.released, 4);
    EXPECT_TRUE(e.isSet());
    EXPECT_TRUE(e.wait(0ms));
    e.reset();
    EXPECT_FALSE(e.wait(0ms));
}

TEST(Event, AutomaticResetReleasesExactlyOneWaiterPerSet)
{
    Event e(ResetMode::Automatic);
    Waiters w(e, 3, 400ms);
    // Waiting until all three have started, then sleeping, lets them block first; a thread
    // arriving after set would find the event already taken.
    while (w.started < 3)
        std::this_thread::yield();
    std::this_thread::sleep_for(30ms);
    e.set();
    w.join(); // two of them run into their time-out
    // The single set releases one waiter and is used up; the other two time out after 400ms.
    EXPECT_EQ(w.released, 1);
    EXPECT_FALSE(e.isSet());

    // Set with nobody waiting: stays set until one wait takes it.
    e.set();
    EXPECT_TRUE(e.isSet());
    EXPECT_TRUE(e.wait(0ms));
    // The first zero-timeout wait takes the set and the second finds the event clear.
    EXPECT_FALSE(e.wait(0ms));
}

TEST(Event, WaitAnyReportsTheFirstSetEventAndTakesOnlyThat)
{
    Event a(ResetMode::Automatic), b(ResetMode::Automatic), m(ResetMode::Manual);
    Event* all[] = {&a, &b, &m};

    // With nothing set, waitAny waits the full 40ms and returns kTimeout.
    EXPECT_EQ(Event::waitAny(all, 40ms), Event::kTimeout);

    b.set();
    m.set();
    EXPECT_EQ(Event::waitAny(all, 0ms), 1); // lowest set position
    EXPECT_FALSE(b.isSet());                // taken
    EXPECT_TRUE(m.isSet());                 // untouched
    // Only m is still set, at position 2.
    EXPECT_EQ(Event::waitAny(all, 0ms), 2);
    EXPECT_TRUE(m.isSet()); // manual reset stays set
    m.reset();

    // Woken from another thread while blocked.
    std::thread setter([&] {
        std::this_thread::sleep_for(40ms);
        a.set();
    });
    const auto t0 = Clock::now();
    // The blocking waitAny returns as soon as a is set, long before its five-second timeout.
    EXPECT_EQ(Event::waitAny(all, 5s), 0);
    EXPECT_LT(Clock::now() - t0, 2s);
    setter.join();
}

TEST(Event, AutomaticEventSharedByWaitAndWaitAnyGoesToOneOfThem)
{
    Event e(ResetMode::Automatic), other(ResetMode::Manual);
    std::atomic<int> released{0};
    std::thread plain([&] { released += e.wait(300ms) ? 1 : 0; });
    std::thread any([&] {
        Event* list[] = {&other, &e};
        released += Event::waitAny(list, 300ms) == 1 ? 1 : 0;
    });
    std::this_thread::sleep_for(50ms);
    // Both threads compete for the same automatic event, so one gets it and the other times out,
    // leaving released at 1.
    e.set();
    plain.join();
    any.join();
    EXPECT_EQ(released, 1);
}

TEST(Event, PollDescriptorFollowsTheState)
{
    Event e(ResetMode::Automatic);
    const int fd = e.pollDescriptor();
    ASSERT_GE(fd, 0);
    pollfd p{fd, POLLIN, 0};
    // Not set: a zero-timeout poll reports no ready descriptor.
    EXPECT_EQ(::poll(&p, 1, 0), 0);
    e.set();
    EXPECT_EQ(::poll(&p, 1, 0), 1);
    // tryWait takes an automatic event without blocking.
    EXPECT_TRUE(e.tryWait()); // taking it clears the descriptor
    p.revents = 0;
    EXPECT_EQ(::poll(&p, 1, 0), 0);

    std::thread setter([&] {
        std::this_thread::sleep_for(30ms);
        e.set();
    });
    // A blocking poll on the descriptor wakes on set.
    EXPECT_EQ(::poll(&p, 1, 5000), 1); // a blocking poll wakes on set
    setter.join();
}

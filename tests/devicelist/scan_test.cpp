// The device scan thread against the simulator, without a window: which interfaces it reports, how
// quickly, and that it enumerates only when something changed.
#include "app/device_scan.h"
#include "tests/devsim/devsim_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

using namespace orvid;
using namespace orvid::platform;
using namespace std::chrono_literals;

namespace {

class ScanRun
{
public:
    explicit ScanRun(InterfaceList& list)
        : scan(
              list,
              [this](MessageId m, WParam i) {
                  std::lock_guard<std::mutex> lock(mutex);
                  messages.emplace_back(m, int(i));
                  cv.notify_all();
                  return true;
              },
              [this] {
                  std::lock_guard<std::mutex> lock(mutex);
                  firstPass = true;
                  cv.notify_all();
              })
    {
        thread = std::thread([this] { scan.Run(stop); });
    }
    ~ScanRun()
    {
        stop.set();
        thread.join();
    }
    // Waits until `count` messages were seen; returns them all.
    std::vector<std::pair<MessageId, int>> waitMessages(size_t count, std::chrono::milliseconds bound = 3s)
    {
        std::unique_lock<std::mutex> lock(mutex);
        cv.wait_for(lock, bound, [&] { return messages.size() >= count; });
        return messages;
    }
    bool waitFirstPass()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return cv.wait_for(lock, 3s, [&] { return firstPass; });
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        messages.clear();
    }

    Event stop{ResetMode::Manual, false};
    DeviceScan scan;
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::pair<MessageId, int>> messages;
    bool firstPass = false;
    std::thread thread;
};

class Scan : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.running());
        setenv("ORVID_DEVSIM", sim.folder().c_str(), 1);
    }
    orvid::test::Devsim sim;
    InterfaceList list;
};

// Messages [from, to) as a sorted list: one pass reports its interfaces in enumeration order.
std::vector<std::pair<MessageId, int>> Batch(const std::vector<std::pair<MessageId, int>>& all, size_t from,
                                             size_t to)
{
    std::vector<std::pair<MessageId, int>> b(all.begin() + long(from),
                                             all.begin() + long(std::min(to, all.size())));
    std::sort(b.begin(), b.end());
    return b;
}

using Msgs = std::vector<std::pair<MessageId, int>>;
constexpr MessageId kIn = WM_DEVICE_ARRIVED_MSG;
constexpr MessageId kOut = WM_DEVICE_REMOVED_MSG;

} // namespace

TEST_F(Scan, ReportsEachInterfaceOfTheTableAsItComesAndGoes)
{
    sim.run({"plug", "keyboard"});
    ScanRun run(list);
    ASSERT_TRUE(run.waitFirstPass());
    // Keyboard by cable: the command row 0 and the event row 1.
    auto got = run.waitMessages(2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(Batch(got, 0, 2), (Msgs{{kIn, 0}, {kIn, 1}}));
    EXPECT_TRUE(list.entry(0).inUse);
    EXPECT_NE(list.entry(0).path.find("&col04"), std::string::npos);

    // The mouse's receiver: rows 6 and 7, found by an enumeration the change woke (how soon is
    // bench/scan's figure, not this test's).
    const auto enumerations = run.scan.Enumerations();
    sim.run({"plug", "mouse", "--receiver"});
    got = run.waitMessages(4);
    ASSERT_EQ(got.size(), 4u);
    EXPECT_GT(run.scan.Enumerations(), enumerations);
    EXPECT_EQ(Batch(got, 2, 4), (Msgs{{kIn, 6}, {kIn, 7}}));

    // Unplugging frees the entries and reports them gone.
    sim.run({"unplug", "keyboard"});
    got = run.waitMessages(6);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(Batch(got, 4, 6), (Msgs{{kOut, 0}, {kOut, 1}}));
    EXPECT_FALSE(list.entry(0).inUse);
    EXPECT_TRUE(list.entry(0).path.empty());

    // And plugging again reports it again.
    sim.run({"plug", "keyboard"});
    got = run.waitMessages(8);
    ASSERT_EQ(got.size(), 8u);
    EXPECT_EQ(Batch(got, 6, 8), (Msgs{{kIn, 0}, {kIn, 1}}));
}

TEST_F(Scan, HeadsetAndPadUseTheirOwnRows)
{
    sim.run({"plug", "headset"});
    sim.run({"plug", "mousepad"});
    ScanRun run(list);
    auto got = run.waitMessages(3);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(Batch(got, 0, 3), (Msgs{{kIn, 8}, {kIn, 9}, {kIn, 10}}));
}

TEST_F(Scan, EnumeratesOnlyWhenSomethingChanged)
{
    sim.run({"plug", "mouse"});
    ScanRun run(list);
    ASSERT_EQ(run.waitMessages(2).size(), 2u);
    // Idle: the watcher reports the going of the simulated node in use, so the thread neither
    // enumerates nor looks at the node while nothing changes (it sleeps without a time-out). The
    // pass that reported the mouse ends first.
    std::this_thread::sleep_for(std::chrono::milliseconds(DeviceScan::kPresencePeriodMs) * 2);
    const auto enumerations = run.scan.Enumerations();
    const auto checks = run.scan.PresenceChecks();
    std::this_thread::sleep_for(std::chrono::milliseconds(DeviceScan::kPresencePeriodMs) * 5);
    EXPECT_EQ(run.scan.PresenceChecks(), checks);
    EXPECT_EQ(run.scan.Enumerations(), enumerations);
    sim.run({"plug", "keyboard"});
    ASSERT_EQ(run.waitMessages(4).size(), 4u);
    EXPECT_GT(run.scan.Enumerations(), enumerations);
    // A node that goes is noticed through the change alone.
    sim.run({"unplug", "mouse"});
    const auto got = run.waitMessages(6, 2s);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(Batch(got, 4, 6), (Msgs{{kOut, 4}, {kOut, 5}}));
}

TEST_F(Scan, StopsAtOnceWhileWaitingForAChange)
{
    auto run = std::make_unique<ScanRun>(list);
    ASSERT_TRUE(run->waitFirstPass());
    const auto t0 = std::chrono::steady_clock::now();
    run.reset();
    // Nothing is in use: without the stop event the thread would wait for a change for ever, or
    // at best for its retry pace.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(DeviceScan::kRetryPeriodMs) * 9 / 10);
}

// The device's light thread and event threads: they run against the simulator and stop within
// their bounded waits.
#include "devices/corvane_usb_device.h"
#include "platform/event.h"
#include "tests/devices/device_test_support.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

namespace orvid::test {
namespace {

using Clock = std::chrono::steady_clock;

// Records every event code the device reports, so a test can wait for an event and then read what
// arrived.
class RecordingDevice : public CCorvaneUSBDevice
{
public:
    // Stopping the threads in this destructor ends them while lock, codes and got still exist: by
    // the language's rules, these members are destroyed before the base class destructor runs.
    ~RecordingDevice() override { StopThreads(); }

    std::mutex lock;
    std::vector<uint32_t> codes;
    // Starts unset. OnDeviceEvent sets it only after the code is stored, so a wait that succeeds
    // means codes already holds that code.
    platform::Event got{platform::ResetMode::Automatic, false};

protected:
    // Runs on the device's event thread; the mode is ignored and only the code is kept.
    void OnDeviceEvent(CommandChannel::Mode, uint32_t code) override
    {
        {
            // The lock is held just for the push, and is released before got is set, so the
            // waiting test thread can take it at once.
            std::lock_guard guard(lock);
            codes.push_back(code);
        }
        got.set();
    }
};

// Each test gets the application object and a simulated keyboard that is plugged in before the
// test body runs.
class DeviceThreads : public ::testing::Test
{
protected:
    void SetUp() override
    {
        EnsureApplication();
        sim.run({"plug", "keyboard"});
    }
    Devsim sim;
};

TEST_F(DeviceThreads, LightThreadSendsFramesAndStopsWithinItsWait)
{
    RecordingDevice device;
    device.SetLightCount(170);
    ASSERT_TRUE(OpenCommandChannel(device, CommandChannel::Wired, InterfacePath(sim, "kb-wired-if1", 1, 4)));
    uint8_t info[kInfoBlockSize] = {};
    info[5] = 126;
    device.SetInfoBlock(info);
    device.SetLightState(11 | 9 << 8 | 4 << 16, 0x00FF0000, 0, 0); // mode 11, speed 4, red
    // The request log is taken before the thread starts, so the 0x12 requests checked below come
    // from the light thread.
    sim.log("keyboard");

    ASSERT_TRUE(device.StartLightThread());
    EXPECT_TRUE(device.IsLightThreadRunning());
    // Gives the running thread time to send at least one 0x12 request before it is stopped.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const auto start = Clock::now();
    // The stop is timed. Ended together with a time under kLightThreadStopWait shows the thread
    // left its bounded wait by itself.
    EXPECT_EQ(device.StopLightThread(), DeviceWorker::StopResult::Ended);
    EXPECT_LT(Clock::now() - start, CCorvaneUSBDevice::kLightThreadStopWait);
    EXPECT_FALSE(device.IsLightThreadRunning());
    EXPECT_FALSE(sim.requests("keyboard", 0x12).empty());

    // While the light synchronisation drives the lights the thread sends nothing.
    device.SetLightSync(1);
    ASSERT_TRUE(device.StartLightThread());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(device.StopLightThread(), DeviceWorker::StopResult::Ended);
    EXPECT_TRUE(sim.requests("keyboard", 0x12).empty());
}

TEST_F(DeviceThreads, EventThreadReadsCodesAndEndsWhenItsInterfaceCloses)
{
    RecordingDevice device;
    // Events use collection 3 of interface 1; the command channel in the light test uses
    // collection 4.
    ASSERT_TRUE(device.OpenEventInterface(CommandChannel::Wired, InterfacePath(sim, "kb-wired-if1", 1, 3)));
    EXPECT_TRUE(device.IsEventInterfaceOpen(CommandChannel::Wired));
    EXPECT_TRUE(device.IsEventThreadRunning(CommandChannel::Wired));
    // Opening the wired event interface starts only the wired thread.
    EXPECT_FALSE(device.IsEventThreadRunning(CommandChannel::Receiver));

    sim.run({"event", "keyboard", "0x0402", "--cable"});
    // The two-second bound turns a lost event into a failure instead of a hang.
    ASSERT_TRUE(device.got.wait(std::chrono::milliseconds(2000)));
    {
        std::lock_guard guard(device.lock);
        ASSERT_EQ(device.codes.size(), 1u);
        EXPECT_EQ(device.codes[0], 0x0402u);
    }

    // The thread blocks in a read without a time-out: closing the interface ends it at once.
    const auto start = Clock::now();
    device.CloseEventInterface(CommandChannel::Wired);
    EXPECT_LT(Clock::now() - start, CCorvaneUSBDevice::kEventThreadStopWait);
    EXPECT_FALSE(device.IsEventThreadRunning(CommandChannel::Wired));
    EXPECT_FALSE(device.IsEventInterfaceOpen(CommandChannel::Wired));

    // Reopened, it runs again; unplugging ends the thread by itself.
    ASSERT_TRUE(device.OpenEventInterface(CommandChannel::Wired, InterfacePath(sim, "kb-wired-if1", 1, 3)));
    sim.run({"unplug", "keyboard"});
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    // Unplugging gives no call to wait on, so the test polls every 5 ms for up to two seconds.
    while (device.IsEventThreadRunning(CommandChannel::Wired) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_FALSE(device.IsEventThreadRunning(CommandChannel::Wired));
}

} // namespace
} // namespace orvid::test

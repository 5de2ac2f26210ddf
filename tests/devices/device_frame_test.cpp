// Light frames and light control, end to end through the simulator: what the base device sends is
// read back from the simulated device's packet log and frame memory.
#include "devices/corvane_usb_device.h"
#include "devices/light_rules.h"
#include "tests/devices/device_test_support.h"

#include <gtest/gtest.h>

#include <thread>

namespace orvid::test {
namespace {

// The low byte is the mode and the next byte the level. Mode 11 is the only mode under which these
// tests see a frame go out.
constexpr uint32_t kStreamedModeWord = 11 | 9 << 8; // mode 11, level 9

// Sums byte 4 of every logged request longer than four bytes, which is read as that packet's
// payload length. For 15 lights the frames must add up to 45.
size_t SentFrameBytes(const std::vector<LoggedPacket>& requests)
{
    size_t total = 0;
    for (const LoggedPacket& p : requests) {
        total += p.bytes.size() > 4 ? p.bytes[4] : 0;
    }
    return total;
}

// Light i gets red i, green 2i, blue 255 - i at factor 128.
void FillTestColours(CCorvaneUSBDevice& device)
{
    for (int i = 0; i < device.GetLightCount(); ++i) {
        device.SetLightColour(i, MakeLightEntry(i, 2 * i, 255 - i, 128));
    }
}

// Mirrors FillTestColours at factor 128. Each channel becomes value * 128 >> 8, i.e. halved, and
// green wraps at 8 bits first. For example, light 3 gives 384 >> 8 = 1, 768 >> 8 = 3 and 252 * 128
// >> 8 = 126.
std::vector<uint8_t> ExpectedFrame(int lights)
{
    std::vector<uint8_t> frame;
    for (int i = 0; i < lights; ++i) {
        frame.push_back(static_cast<uint8_t>(i * 128 >> 8));
        frame.push_back(static_cast<uint8_t>((2 * i & 0xFF) * 128 >> 8));
        frame.push_back(static_cast<uint8_t>((255 - i) * 128 >> 8));
    }
    return frame;
}

class DeviceFrame : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApplication(); }
    Devsim sim;
};

// By cable the frame carries every light of the device, whatever its information block says of
// its keys: a pad has none, a mouse fewer keys than lights.
TEST_F(DeviceFrame, CableSendsThreeBytesPerLightOfTheDevice)
{
    struct Case
    {
        const char* device;
        const char* node;
        int keys; // information block byte 5 as the device reports it
    };
    // The mouse reports 11 keys and the pad 0 in information byte 5. Both must still send 15
    // lights times 3 bytes = 45, and the same bytes must be read back from frame memory.
    for (const Case& c : {Case{"mouse", "ms-wired-if1", 11}, Case{"mousepad", "pad-wired-if1", 0}}) {
        SCOPED_TRACE(c.device);
        sim.run({"plug", c.device});
        CCorvaneUSBDevice device;
        device.SetLightCount(15);
        ASSERT_TRUE(OpenCommandChannel(device, CommandChannel::Wired, InterfacePath(sim, c.node, 1, 4)));
        uint8_t info[kInfoBlockSize] = {};
        ASSERT_EQ(readInfoBlock(device.GetCommandChannel(), info), kResultOk);
        device.SetInfoBlock(info);
        ASSERT_EQ(info[5], c.keys);
        FillTestColours(device);
        device.SetLightState(kStreamedModeWord, 0, 0, 0);
        // Starts the packet log just before the frame, so the 0x12 requests read below come from
        // SendLightFrame.
        sim.log(c.device);

        EXPECT_EQ(device.SendLightFrame(), kResultOk);
        EXPECT_EQ(SentFrameBytes(sim.requests(c.device, 0x12)), 45u);
        EXPECT_EQ(sim.dump(c.device, "frame", 0, 45), ExpectedFrame(15));
    }
}

TEST_F(DeviceFrame, ReceiverSendsThreeBytesPerLight)
{
    sim.run({"plug", "mouse", "--receiver"});
    CCorvaneUSBDevice device;
    device.SetLightCount(15);
    ASSERT_TRUE(
        OpenCommandChannel(device, CommandChannel::Receiver, InterfacePath(sim, "ms-receiver-if1", 1, 4)));
    FillTestColours(device);
    device.SetLightState(kStreamedModeWord, 0, 0, 0);
    sim.log("mouse");

    EXPECT_EQ(device.SendLightFrame(), kResultOk);
    const auto frames = sim.requests("mouse", 0x12);
    // At 24 bytes a packet through the receiver, the 45 frame bytes take two packets, 24 and 21.
    EXPECT_EQ(frames.size(), 2u); // 24 bytes a packet through the receiver
    EXPECT_EQ(SentFrameBytes(frames), 45u);
    EXPECT_EQ(sim.dump("mouse", "frame", 0, 45), ExpectedFrame(15));
}

TEST_F(DeviceFrame, NothingIsSentOutsideMode11OrWithoutLightControl)
{
    sim.run({"plug", "keyboard"});
    CCorvaneUSBDevice device;
    device.SetLightCount(170);
    ASSERT_TRUE(OpenCommandChannel(device, CommandChannel::Wired, InterfacePath(sim, "kb-wired-if1", 1, 4)));
    uint8_t info[kInfoBlockSize] = {};
    ASSERT_EQ(readInfoBlock(device.GetCommandChannel(), info), kResultOk);
    device.SetInfoBlock(info);
    FillTestColours(device);
    sim.log("keyboard");

    // Mode 6 at level 9 makes SendLightFrame return 0 rather than kResultOk, without sending. Mode
    // 11 with light control cleared gives the same result, and neither call logs a 0x12 request.
    device.SetLightState(6 | 9 << 8, 0, 0, 0);
    EXPECT_EQ(device.SendLightFrame(), 0);
    device.SetLightState(kStreamedModeWord, 0, 0, 0);
    device.SetLightControl(0);
    EXPECT_EQ(device.SendLightFrame(), 0);
    EXPECT_TRUE(sim.requests("keyboard", 0x12).empty());
}

TEST_F(DeviceFrame, FailedFrameHoldsTheNextFramesBackFor200Ms)
{
    sim.run({"plug", "keyboard"});
    const std::string path = InterfacePath(sim, "kb-wired-if1", 1, 4);
    CCorvaneUSBDevice device;
    device.SetLightCount(170);
    uint8_t info[kInfoBlockSize] = {};
    // Byte 5 is set by hand because the information block cannot be read while the channel is
    // closed.
    info[5] = 126;
    device.SetInfoBlock(info);
    device.SetLightState(kStreamedModeWord, 0, 0, 0);
    // Not open: the frame fails.
    EXPECT_NE(device.SendLightFrame(), kResultOk);
    ASSERT_TRUE(OpenCommandChannel(device, CommandChannel::Wired, path));
    sim.log("keyboard");
    EXPECT_EQ(device.SendLightFrame(), 0); // held back, not sent
    EXPECT_TRUE(sim.requests("keyboard", 0x12).empty());
    std::this_thread::sleep_for(CCorvaneUSBDevice::kFailedFramePause + std::chrono::milliseconds(20));
    EXPECT_EQ(device.SendLightFrame(), kResultOk);
    EXPECT_FALSE(sim.requests("keyboard", 0x12).empty());
}

// Setting light control sends one 0x1C request only for kind 1 on a cable with flag 1. Clearing
// the flag, or the kind 2 mouse, sends none. GetLightControl reports the flag in every case.
TEST_F(DeviceFrame, LightControlResumesOnlyAKeyboardByCable)
{
    sim.run({"plug", "keyboard"});
    sim.run({"plug", "mouse"});
    struct Case
    {
        const char* device;
        const char* node;
        int kind;
        int flag;
        size_t requests;
    };
    const Case cases[] = {
        {"keyboard", "kb-wired-if1", 1, 1, 1},
        {"keyboard", "kb-wired-if1", 1, 0, 0},
        {"mouse", "ms-wired-if1", 2, 1, 0},
    };
    for (const Case& c : cases) {
        CCorvaneUSBDevice device;
        const std::string path = InterfacePath(sim, c.node, 1, 4);
        ASSERT_TRUE(OpenCommandChannel(device, CommandChannel::Wired, path));
        // The bound kind is what the rule depends on, since every case opens the same wired
        // channel.
        device.BindInterface(0, c.kind, 0, path);
        sim.log(c.device);
        device.SetLightControl(c.flag);
        EXPECT_EQ(device.GetLightControl(), c.flag);
        EXPECT_EQ(sim.requests(c.device, 0x1C).size(), c.requests) << c.device << " flag " << c.flag;
    }
}

} // namespace
} // namespace orvid::test

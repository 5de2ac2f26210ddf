// The mouse pad in the running program, against the simulator: its load, its settings block and its
// events.
#include "app/device_list.h"
#include "app/main_wnd.h"
#include "devices/corvane_mouse_pad_device.h"
#include "devices/device_light_record.h"
#include "profiles/basic_profiledata.h"
#include "tests/shell/program_window.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

using namespace orvid;
using orvid::test::WaitFor;

namespace {

// Every argument is narrowed to one byte with uint8_t, so a value above 255 wraps (300 is stored
// as 44).
DeviceLightState Record(int mode, int level, int speed, int colourful, int r, int g, int b)
{
    DeviceLightState s;
    s.mode = uint8_t(mode);
    s.level = uint8_t(level);
    s.speed = uint8_t(speed);
    s.colourful = uint8_t(colourful);
    s.red = uint8_t(r);
    s.green = uint8_t(g);
    s.blue = uint8_t(b);
    return s;
}

// Command, length and address of each logged request.
struct Request
{
    int code, length, address;
    // The defaulted comparison lets EXPECT_EQ compare whole lists of requests, field by field and
    // in order.
    bool operator==(const Request&) const = default;
};
// Keeps only request packets of at least seven bytes whose first byte is 4; the address is
// little-endian in bytes 5 and 6, so 0x10 and 0x02 give 0x0210.
std::vector<Request> Requests(const std::vector<orvid::test::LoggedPacket>& log)
{
    std::vector<Request> out;
    for (const auto& p : log) {
        if (p.request && p.bytes.size() >= 7 && p.bytes[0] == 4)
            out.push_back({p.bytes[3], p.bytes[4], p.bytes[5] | p.bytes[6] << 8});
    }
    return out;
}

class LitDevicesTest : public orvid::test::ProgramWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        ASSERT_NO_FATAL_FAILURE(Plug({"mousepad"}));
        ASSERT_NO_FATAL_FAILURE(OpenWindow(QSize(1000, 640)));
        // Pad() is null until the plugged pad appears, so the check on the light thread runs only
        // after it exists.
        ASSERT_TRUE(WaitFor([&] { return Pad() && Pad()->IsLightThreadRunning(); }));
        WaitFor([] { return false; }, 300); // the rest of the first loads
    }
    CCorvaneMousePadDevice* Pad() { return qobject_cast<CCorvaneMousePadDevice*>(First(DeviceClass::MousePad)); }
};

} // namespace

TEST_F(LitDevicesTest, PadLoadsWithoutKeysAndWritesItsLightingAsOneBlock)
{
    // The load read no key table and wrote none.
    EXPECT_TRUE(sim.requests("mousepad", 0x07, false).empty());
    EXPECT_TRUE(sim.requests("mousepad", 0x09, false).empty());
    // The returned log is dropped here so that what the load left does not end up among the
    // requests collected below.
    sim.log("mousepad");

    ApplyLightRecord(*Pad(), Record(3, 7, 1, 0, 10, 20, 30));
    const std::vector<Request> wanted{{0x01, 0, 0}, {0x06, 21, 0}, {0x02, 0, 0}};
    std::vector<Request> seen;
    // Each poll reads only what came since the last read, so requests pile up in seen until at
    // least three have arrived; a poll that brings more than three makes the comparison below
    // fail.
    EXPECT_TRUE(WaitFor([&] {
        for (const Request& r : Requests(sim.log("mousepad")))
            seen.push_back(r);
        return seen.size() >= 3;
    }));
    EXPECT_EQ(seen, wanted);
    // Profile 0's block: mode 3, brightness 7, speed 1 stored as 3, one colour.
    const std::vector<uint8_t> block = sim.dump("mousepad", "params", 0, 9);
    // block[4] is compared with itself, so the byte at index 4 takes any value.
    EXPECT_EQ(block, (std::vector<uint8_t>{0, 3, 7, 3, block[4], 0, 10, 20, 30}));
    // ... and in the profile file.
    CBasicProfiledata stored;
    stored.LoadProfile(Pad()->GetProfilePath());
    const LightInfo light = stored.GetLightInfo();
    EXPECT_EQ(light.selectItem, 3);
    EXPECT_EQ(light.light, 7);
    EXPECT_EQ(light.red, 10);
    EXPECT_EQ(light.blue, 30);
}

TEST_F(LitDevicesTest, PadReadsItsSettingsHalfASecondAfterItsChangeEvent)
{
    // Writes three bytes into the pad's params memory, starting at address 1.
    sim.run({"poke", "mousepad", "params", "1", "02", "05", "01"}); // breathing, brightness 5, speed 3
    struct Case
    {
        const char* code;
        bool reads;
    };
    // Of the three events, only 0x0401 is expected to lead to a 0x05 request.
    for (const Case& c : {Case{"0x0404", false}, Case{"0x0501", false}, Case{"0x0401", true}}) {
        SCOPED_TRACE(c.code);
        sim.log("mousepad");
        QElapsedTimer since;
        since.start();
        sim.run({"event", "mousepad", c.code});
        // Each case waits up to 1500 ms, which is longer than the half-second delay; a case that
        // should not read waits the full time.
        const bool read = WaitFor([&] { return !sim.requests("mousepad", 0x05, false).empty(); }, 1500);
        EXPECT_EQ(read, c.reads);
        if (read) {
            // This allows 50 ms of slack below half a second.
            EXPECT_GE(since.elapsed(), 450);
            EXPECT_TRUE(WaitFor([&] { return Pad()->SettingsBlock()[1] == 2; }));
            EXPECT_EQ(Pad()->SettingsBlock()[3], 3);
            EXPECT_EQ(Pad()->Engine().State().mode, 2);
        }
    }
}

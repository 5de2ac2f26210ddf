// The rules the light effects share: cyclic counter, brightness table, colour entries, ring.
#include "devices/corvane_usb_device.h"
#include "devices/light_rules.h"
#include "tests/devices/device_test_support.h"

#include <gtest/gtest.h>

namespace orvid {
namespace {

TEST(LightRules, CyclicCounterWrapsBothWays)
{
    struct Case
    {
        int direction, limit, value, step, expected;
    };
    const Case cases[] = {
        {0, 128, 0, 1, 127},   // down from 0 wraps to limit - step
        {0, 128, 127, 1, 126}, //
        {1, 128, 127, 1, 0},   // up to the limit wraps to 0
        {1, 128, 5, 1, 6},     //
        {1, 192, 180, 14, 0},  // a step past the limit wraps to 0 as well
        {0, 192, 10, 14, 178}, //
        {0, 128, 200, 1, 127}, // a value outside the range is brought back in
        {1, 0, 3, 1, 0},       // no range at all
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CyclicCounter(c.direction, c.limit, c.value, c.step), c.expected)
            << c.direction << " " << c.limit << " " << c.value << " " << c.step;
    }
    // 0 -> 127 -> 126 with direction 0, as an effect phase moves.
    int v = CyclicCounter(0, 128, 0, 1);
    v = CyclicCounter(0, 128, v, 1);
    EXPECT_EQ(v, 126);
}

TEST(LightRules, BrightnessTableAndBreathing)
{
    const int expected[] = {0, 28, 56, 84, 112, 140, 168, 196, 224, 255};
    for (int level = 0; level < 10; ++level) {
        EXPECT_EQ(BrightnessFactor(level), expected[level]);
    }
    EXPECT_EQ(BrightnessFactor(12), 255); // out-of-range levels are held at the table's ends
    EXPECT_EQ(BrightnessFactor(-1), 0);
    EXPECT_EQ(BreathingFactor(9, 128), 255 * 128 / 256);
    EXPECT_EQ(BreathingCurve()[0], 0);
    EXPECT_EQ(BreathingCurve()[64], 255);
}

TEST(LightRules, StateWordsStaticStepAndRing)
{
    test::EnsureApplication();
    CCorvaneUSBDevice device;
    device.SetLightCount(3);
    // mode 6, level 9, speed 2, direction 1 | colourful 0, red 0x10, green 0x20, blue 0x30
    device.SetLightState(0x01020906u, 0x30201000u, 7, 2);
    const DeviceLightState s = device.GetLightState();
    EXPECT_EQ(s.mode, 6);
    EXPECT_EQ(s.level, 9);
    EXPECT_EQ(s.speed, 2);
    EXPECT_EQ(s.direction, 1);
    EXPECT_EQ(s.red, 0x10);
    EXPECT_EQ(s.blue, 0x30);
    EXPECT_EQ(s.customSlot, 2u);
    device.StepStatic();
    EXPECT_EQ(device.GetLightColour(2), MakeLightEntry(0x10, 0x20, 0x30, 255));
    device.StepOff();
    EXPECT_EQ(device.GetLightColour(0), 0u);
    EXPECT_EQ(device.GetLightColour(3), 0u); // out of range reads 0 and writes nothing
    device.SetLightColour(3, 0xFFFFFFFF);
    EXPECT_EQ(device.GetLightColours().size(), 3u);

    // The ring: direction 1 moves every value one place up, the last one round to position 0.
    const int ring = CCorvaneUSBDevice::kReactiveLights;
    device.SetReactive(ring + 0, 10);
    device.SetReactive(ring + 22, 99);
    device.RotateRing(1);
    EXPECT_EQ(device.GetReactive(ring + 1), 10);
    EXPECT_EQ(device.GetReactive(ring + 0), 99);
    device.RotateRing(0);
    EXPECT_EQ(device.GetReactive(ring + 0), 10);
    EXPECT_EQ(device.GetReactive(ring + 22), 99);
    device.RotateRingPart(1, 40); // capped at the ring's 23 positions
    EXPECT_EQ(device.GetReactive(ring + 0), 99);
    device.ClearReactive();
    EXPECT_EQ(device.GetReactive(ring + 0), 0);
}

} // namespace
} // namespace orvid

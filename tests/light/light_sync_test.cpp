// The rules of the synchronised lighting: the cyclic counter, the mode codes of each device kind,
// the pace, and the colours the shared steps compute step after step.
#include "app/device_vectors.h"
#include "app/light_sync.h"
#include "app/light_sync_steps.h"
#include "devices/keyboard_light_tables.h"
#include "platform/worker_slots.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <vector>

using namespace orvid;

namespace {

SharedLightSettings Settings(SyncLightMode mode, int level, int speed, int direction, int colourful)
{
    return {uint8_t(mode), uint8_t(level), uint8_t(speed), uint8_t(direction), uint8_t(colourful), 0x10, 0x20, 0x30};
}

SyncColour Wheel(int index, int level)
{
    const uint32_t rgb = kblight::kColourWheel[size_t(index)];
    return {uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), uint8_t(level)};
}

} // namespace

TEST(LightSyncRules, WrapStepWrapsLikeAByteCounter)
{
    struct Case
    {
        int up, limit, value, step, expected;
    };
    const Case cases[] = {
        {0, 128, 0, 1, 127},    // counting down from 0 wraps to the top
        {0, 128, 127, 1, 126},  //
        {1, 128, 127, 1, 0},    // counting up past the top wraps to 0
        {1, 192, 176, 16, 0},   // 192 is the limit itself
        {1, 192, 160, 16, 176}, //
        {0, 192, 10, 16, 176},  // 10 - 16 is 250 as a byte: past the limit, so limit - step
        {1, 192, 250, 10, 4},   // 260 is 4 as a byte
        {7, 128, 5, 1, 6},      // any direction but 0 counts up
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WrapStep(c.up, c.limit, uint8_t(c.value), c.step), c.expected)
            << "up " << c.up << " limit " << c.limit << " value " << c.value << " step " << c.step;
    }
}

TEST(LightSyncRules, ModeCodesOfEachKind)
{
    using C = SyncCodeColumn;
    using M = SyncLightMode;
    // Every device kind's code of each shared mode, and back.
    struct Row
    {
        M mode;
        int keyboard, mouse, pad;
    };
    const Row rows[] = {{M::Breathing, 5, 2, 2}, {M::Static, 6, 3, 3}, {M::Flash, 23, 4, 4},
                        {M::Spectrum, 4, 1, 1},  {M::Off, 19, 10, 8}};
    for (const Row& r : rows) {
        const std::pair<C, int> codes[] = {{C::Keyboard, r.keyboard}, {C::Mouse, r.mouse}, {C::PadOrHeadset, r.pad}};
        for (const auto& [column, code] : codes) {
            EXPECT_EQ(CodeOfSharedMode(column, r.mode), code);
            EXPECT_EQ(SharedModeOfCode(column, code), r.mode) << "code " << code;
        }
    }
    // Codes that have no shared mode.
    EXPECT_EQ(SharedModeOfCode(C::Keyboard, 7), std::nullopt);
    EXPECT_EQ(SharedModeOfCode(C::Keyboard, 2), std::nullopt);
    EXPECT_EQ(SharedModeOfCode(C::Mouse, 5), std::nullopt);
    EXPECT_EQ(SharedModeOfCode(C::PadOrHeadset, 10), std::nullopt);
}

TEST(LightSyncRules, PaceAndBrightnessStayInsideTheirTables)
{
    const int pace[] = {8, 6, 4, 2, 1, 0};
    for (int speed = 0; speed < 6; ++speed)
        EXPECT_EQ(SyncPaceTicks(SyncLightMode::Flash, speed), pace[speed]);
    // Levels and speeds past the tables' ends take their last entries.
    EXPECT_EQ(SyncPaceTicks(SyncLightMode::Spectrum, 14), 0);
    EXPECT_EQ(SyncPaceTicks(SyncLightMode::Spectrum, 255), 0);
    EXPECT_EQ(SyncBrightness(9), 255);
    EXPECT_EQ(SyncBrightness(200), 255);
    EXPECT_EQ(SyncBrightness(4), 112);

    LightSyncSteps steps;
    const std::optional<SyncColour> bright = steps.Step(Settings(SyncLightMode::Static, 250, 250, 0, 0), 0);
    ASSERT_TRUE(bright);
    EXPECT_EQ(*bright, (SyncColour{0x10, 0x20, 0x30, 255}));
}

TEST(LightSyncSteps, BreathingCountsEitherWayAlongTheCurve)
{
    LightSyncSteps down;
    const SharedLightSettings fixedDown = Settings(SyncLightMode::Breathing, 9, 0, 0, 0);
    std::vector<int> counters;
    for (int i = 0; i < 3; ++i) {
        const SyncColour c = *down.Step(fixedDown, 0);
        counters.push_back(down.BreathingCounter());
        EXPECT_EQ(c.level, 255 * kSyncBreathingCurve[down.BreathingCounter()] >> 8);
        EXPECT_EQ((std::array{c.red, c.green, c.blue}), (std::array<uint8_t, 3>{0x10, 0x20, 0x30}));
    }
    EXPECT_EQ(counters, (std::vector<int>{127, 126, 125}));

    // Counting up from the top wraps to 0; colourful, the colour moves 16 along the wheel whenever
    // the counter passes 0 and 1.
    LightSyncSteps up;
    const SharedLightSettings colourfulUp = Settings(SyncLightMode::Breathing, 5, 0, 1, 1);
    for (int i = 0; i < 127; ++i)
        up.Step(colourfulUp, 0);
    ASSERT_EQ(up.BreathingCounter(), 127);
    ASSERT_EQ(up.BreathingColourIndex(), 16); // moved at 1 only
    const SyncColour atZero = *up.Step(colourfulUp, 0);
    EXPECT_EQ(up.BreathingCounter(), 0);
    EXPECT_EQ(atZero, Wheel(32, 0));
    const SyncColour atOne = *up.Step(colourfulUp, 0);
    EXPECT_EQ(atOne, Wheel(48, 140 * 1 >> 8));
    // Halfway the level is the brightness itself.
    for (int i = 0; i < 62; ++i)
        up.Step(colourfulUp, 0);
    EXPECT_EQ(up.Step(colourfulUp, 0)->level, 140 * 255 >> 8);
}

TEST(LightSyncSteps, FlashPhasesFollowTheClockAndWalkTheWheel)
{
    // Speed 4: each phase lasts at least 200 ms, however often the step runs.
    LightSyncSteps steps;
    const SharedLightSettings colourful = Settings(SyncLightMode::Flash, 9, 4, 0, 1);
    std::vector<int> onIndices;
    bool on = false;
    uint32_t phaseStart = 0;
    for (uint32_t now = 1000; now < 1000 + 200 * 30; now += 16) {
        const SyncColour c = *steps.Step(colourful, now);
        if (steps.FlashOn() != on) {
            if (now > 1000) {
                EXPECT_GE(now - phaseStart, 200u);
            }
            on = steps.FlashOn();
            phaseStart = now;
            if (on)
                onIndices.push_back(steps.FlashColourIndex());
        }
        EXPECT_EQ(c, on ? Wheel(steps.FlashColourIndex(), 255) : SyncColour{}) << "at " << now;
    }
    // The index moves 14 at every toggle and falls back to 0 on reaching the wheel's end: the on
    // phases show every other one.
    ASSERT_GE(onIndices.size(), 8u);
    EXPECT_EQ((std::vector<int>(onIndices.begin(), onIndices.begin() + 8)),
              (std::vector<int>{14, 42, 70, 98, 126, 154, 182, 14}));

    // Not colourful: the fixed colour at the level's brightness.
    LightSyncSteps fixed;
    EXPECT_EQ(*fixed.Step(Settings(SyncLightMode::Flash, 4, 0, 0, 0), 5000), (SyncColour{0x10, 0x20, 0x30, 112}));
}

TEST(LightSyncSteps, SpectrumOffAndUnknownModes)
{
    LightSyncSteps steps;
    const SharedLightSettings spectrum = Settings(SyncLightMode::Spectrum, 3, 0, 0, 0);
    EXPECT_EQ(*steps.Step(spectrum, 0), Wheel(1, 84));
    for (int i = 2; i < 192; ++i)
        steps.Step(spectrum, 0);
    EXPECT_EQ(*steps.Step(spectrum, 0), Wheel(0, 84)); // round the wheel

    EXPECT_EQ(*steps.Step(Settings(SyncLightMode::Off, 9, 0, 0, 1), 0), SyncColour{});
    SharedLightSettings unknown = spectrum;
    unknown.mode = 5;
    EXPECT_EQ(steps.Step(unknown, 0), std::nullopt);
}

TEST(LightSyncWorker, IdleWorkerEndsPromptlyOnItsStopEvent)
{
    DeviceVectors devices;
    CLightSync sync(devices);
    platform::WorkerSlots workers;
    ASSERT_TRUE(workers.start(8, [&](const platform::WorkerContext& ctx) { sync.LightSyncWorker(ctx); }));
    // Within its one-second idle wait: it wakes on the stop event itself.
    const platform::StopReport report = workers.stopAll(std::chrono::milliseconds(200));
    EXPECT_TRUE(report.allInTime());
    EXPECT_EQ(sync.StepsRun(), 0u);
}

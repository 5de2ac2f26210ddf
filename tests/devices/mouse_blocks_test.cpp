// The mouse's settings block and DPI scale, built and read without a device.
#include "devices/mouse_dpi_scale.h"
#include "devices/mouse_settings_block.h"

#include <gtest/gtest.h>

namespace orvid {
namespace {

// Every case starts from this baseline. Mode-list entry 2 is set to 0x42, so the mode byte shows
// the list lookup, not the index. Only three DPI stages are given.
MouseBlockSource Source()
{
    MouseBlockSource source;
    source.light.selectItem = 2;
    source.light.light = 3;
    source.light.speed = 1;
    source.light.red = 0x12;
    source.modeList = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    source.modeList[2] = 0x42;
    source.reportStage = 2;
    source.activeStage = 1;
    // Stage 0's steps value of 300 needs two bytes. The third stage's last value, 9, is read back
    // as "stage 2 blue" below.
    source.stages = {DpiStage{1, 0, 300, 7, 1, 2, 3}, DpiStage{1, 1, 15, 16, 0, 0, 0}, DpiStage{0, 0, 23, 23, 9, 9, 9}};
    return source;
}

TEST(MouseSettingsBlock, ValuesOutOfRangeAreNeverSentAsTheyAre)
{
    struct Case
    {
        const char* what;
        // A capture-less lambda turns into this plain function pointer and changes a fresh copy of
        // the baseline.
        void (*change)(MouseBlockSource&);
        std::size_t byte;
        uint8_t expected;
    };
    // Stage n begins 9 bytes after stage n − 1, starting at byte 14, so stage 2's last byte is 14
    // + 18 + 8 = 40. Speed 1 is sent as 3. Mode 12 and modes past a short list both send 0,
    // brightness is held at 4, and out-of-range speeds and stages send 0. Only the first
    // correction with its flag set fills bytes 64 and 65.
    const Case cases[] = {
        {"mode from the list", [](MouseBlockSource&) {}, 1, 0x42},
        {"mode 12 is mode 0", [](MouseBlockSource& s) { s.light.selectItem = 12; }, 1, 0},
        {"mode beyond a short list", [](MouseBlockSource& s) { s.modeList.resize(2); }, 1, 0},
        {"brightness", [](MouseBlockSource&) {}, 2, 3},
        {"brightness above 4", [](MouseBlockSource& s) { s.light.light = 9; }, 2, 4},
        {"4 − speed", [](MouseBlockSource&) {}, 3, 3},
        {"speed above 4", [](MouseBlockSource& s) { s.light.speed = 7; }, 3, 0},
        {"report stage", [](MouseBlockSource&) {}, 11, 2},
        {"report stage above 4", [](MouseBlockSource& s) { s.reportStage = 5; }, 11, 0},
        {"active stage", [](MouseBlockSource&) {}, 12, 1},
        {"active stage above 4", [](MouseBlockSource& s) { s.activeStage = 9; }, 12, 0},
        {"stage 0 X steps, low byte", [](MouseBlockSource&) {}, 16, 300 & 0xFF},
        {"stage 0 X steps, high byte", [](MouseBlockSource&) {}, 17, 300 >> 8},
        {"stage 2 blue", [](MouseBlockSource&) {}, 14 + 18 + 8, 9},
        {"third argument", [](MouseBlockSource& s) { s.third = 1; }, 59, 1},
        {"no correction selected", [](MouseBlockSource& s) { s.corrections = {{2, 4, 0, {}}}; }, 64, 0},
        {"first selected correction",
         [](MouseBlockSource& s) { s.corrections = {{2, 4, 0, {}}, {6, 16, 1, {}}, {8, 25, 1, {}}}; }, 64, 16},
        {"its pixel threshold",
         [](MouseBlockSource& s) { s.corrections = {{2, 4, 0, {}}, {6, 16, 1, {}}, {8, 25, 1, {}}}; }, 65, 6},
    };
    for (const Case& c : cases) {
        MouseBlockSource source = Source();
        c.change(source);
        EXPECT_EQ(BuildMouseSettingsBlock(source)[c.byte], c.expected) << c.what;
    }
    // Three stages: the bytes of stages 3 and 4 (41-58) are zero, and so is every byte nothing
    // sets.
    const MouseSettingsBlock block = BuildMouseSettingsBlock(Source());
    // The sampled bytes cover unset header bytes (9, 10, 13), stages 3 and 4 (41–58) and bytes
    // after the correction.
    for (std::size_t i : {9, 10, 13, 41, 50, 58, 66, 70}) {
        EXPECT_EQ(block[i], 0) << i;
    }
}

TEST(MouseSettingsBlock, AReadBlockTakesOnlyWhatIsInRange)
{
    const std::vector<int> modes = {0, 5, 9};
    struct Case
    {
        uint8_t mode, speedByte, activeStage;
        bool hasMode;
        int pageMode;
        int speed;
        bool hasStage;
    };
    // The mode list {0, 5, 9} gives byte 9 page mode 2, byte 7 no mode, and byte 1 page mode 1.
    // Speed byte 1 reads 3, 0 reads 4 and 9 reads 0. Active stage 4 is taken; 5 is not.
    for (const Case& c : {Case{9, 1, 4, true, 2, 3, true}, Case{7, 9, 5, false, 0, 0, false},
                          Case{1, 0, 0, true, 1, 4, true}}) {
        MouseSettingsBlock block{};
        block[1] = c.mode;
        block[3] = c.speedByte;
        block[12] = c.activeStage;
        const MouseSettingsView view = ViewOfMouseBlock(block, 3, modes);
        EXPECT_EQ(view.profile, 3);
        EXPECT_EQ(view.hasMode, c.hasMode) << int(c.mode);
        if (c.hasMode) {
            EXPECT_EQ(view.mode, c.pageMode) << int(c.mode);
        }
        EXPECT_EQ(view.speed, c.speed) << int(c.speedByte);
        EXPECT_EQ(view.hasActiveStage, c.hasStage) << int(c.activeStage);
    }
}

TEST(MouseDpiScale, StepsAndDpiConvertBothWaysOnBothRanges)
{
    // Stages have their own step and lowest values: the two-range scale starts at 100 with steps
    // of 50, and the other scale starts at 100 with steps of 100.
    const MouseDpiScale twoRange{kTwoRangeSensor, 50, 165, 100};
    const MouseDpiScale linear{0x1234, 100, 100, 100};
    struct Case
    {
        const MouseDpiScale* scale;
        int steps;
        int dpi;
    };
    // Two-range: 40 steps is 100 + 40·50 = 2100, and 48 is 2500. After that each step adds 200, so
    // 49 is 2700 and 63 is 2500 + 15·200 = 5500. Linear: 100 + 11·100 = 1200.
    for (const Case& c : {Case{&twoRange, 0, 100}, Case{&twoRange, 40, 2100}, Case{&twoRange, 48, 2500},
                          Case{&twoRange, 49, 2700}, Case{&twoRange, 63, 5500}, Case{&linear, 11, 1200}}) {
        EXPECT_EQ(c.scale->DpiOfSteps(c.steps), c.dpi) << c.steps;
        EXPECT_EQ(c.scale->StepsOfDpi(c.dpi), c.steps) << c.dpi;
    }
    // Typed values: between two steps the lower one, below the lowest DPI the lowest, beyond the
    // highest step none.
    EXPECT_EQ(linear.StepsOfDpi(1234), 11);
    EXPECT_EQ(twoRange.StepsOfDpi(5600), 63);
    EXPECT_EQ(twoRange.StepsOfDpi(50), 0);
    EXPECT_EQ(twoRange.StepsOfDpi(twoRange.HighestDpi() + 200), std::nullopt);
    EXPECT_EQ((MouseDpiScale{}).StepsOfDpi(800), std::nullopt);
}

} // namespace
} // namespace orvid

// The light engine of the headset and the mouse pad: the pace of the built-in modes, the effect
// list's step durations, the pad's flow, the reactive modes, the light list's bounds; and the
// headset's light frame as twelve output reports.
#include "devices/headset_light_frame.h"
#include "devices/keyboard_light_tables.h"
#include "devices/light_engine.h"
#include "devices/light_rules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvid {
namespace {

// The 64 Hz light clock: pass n happens at n × 15.625 ms.
uint32_t TickMs(int pass)
{
    return static_cast<uint32_t>(std::lround(pass * 15.625));
}

LightEngineState State(int mode, int level, int speed, int colourful = 0, int r = 0, int g = 0, int b = 0)
{
    LightEngineState s;
    s.mode = static_cast<uint8_t>(mode);
    s.level = static_cast<uint8_t>(level);
    s.speed = static_cast<uint8_t>(speed);
    s.direction = 1;
    s.colourful = static_cast<uint8_t>(colourful);
    s.red = static_cast<uint8_t>(r);
    s.green = static_cast<uint8_t>(g);
    s.blue = static_cast<uint8_t>(b);
    return s;
}

LedEffect Step(int kind, int r, int g, int b, int timeMs, int speed = 4, int brightness = 9)
{
    LedEffect e;
    e.ledRegMode = static_cast<uint8_t>(kind);
    e.ledBrightness = static_cast<uint8_t>(brightness);
    e.ledSpeed = static_cast<uint8_t>(speed);
    e.red = static_cast<uint8_t>(r);
    e.green = static_cast<uint8_t>(g);
    e.blue = static_cast<uint8_t>(b);
    e.time = timeMs;
    return e;
}

TEST(LightEngine, BreathingStepsByThePaceOfItsSpeed)
{
    struct Case
    {
        int speed;
        int passes;
        int steps;
    };
    for (const Case& c : {Case{4, 16, 16}, Case{3, 16, 8}, Case{2, 16, 4}, Case{0, 16, 2}, Case{0, 7, 0},
                          Case{200, 16, 16}}) {
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << ", " << c.passes << " passes");
        LightEngine engine(LightEngineKind::Headset, 13);
        engine.SetState(State(LightEngine::kBreathing, 9, c.speed, 0, 255, 0, 0));
        for (int i = 1; i <= c.passes; ++i) {
            engine.Pass(TickMs(i));
        }
        EXPECT_EQ(engine.Phase(), c.steps);
        // Every light breathes at the curve's factor of that phase (dark before the first step).
        const uint32_t expected = c.steps == 0 ? 0 : MakeLightEntry(255, 0, 0, BreathingFactor(9, BreathingCurve()[c.steps]));
        EXPECT_EQ(engine.Colours()[12], expected);
    }
}

TEST(LightEngine, EffectListShowsEachStepForItsDurationAndRepeats)
{
    LightEngine engine(LightEngineKind::Headset, 13);
    engine.SetEffectList({Step(1, 255, 0, 0, 1000), Step(1, 0, 255, 0, 2000)});
    engine.SetState(State(LightEngine::kEffectList, 9, 0));
    // How long each colour stays on the lights, in order of its appearance.
    std::vector<std::pair<uint32_t, double>> shown; // (colour, milliseconds)
    uint32_t colour = 0;
    int since = 0;
    for (int pass = 1; pass <= 500; ++pass) { // about 7.8 s
        engine.Pass(TickMs(pass));
        const uint32_t now = engine.Colours()[0];
        if (now != colour) {
            if (colour != 0) {
                shown.emplace_back(colour, (pass - since) * 15.625);
            }
            colour = now;
            since = pass;
        }
    }
    ASSERT_GE(shown.size(), 3u);
    const uint32_t red = MakeLightEntry(255, 0, 0, 255);
    const uint32_t green = MakeLightEntry(0, 255, 0, 255);
    EXPECT_EQ(shown[0].first, red);
    EXPECT_EQ(shown[1].first, green);
    EXPECT_EQ(shown[2].first, red);
    // The first red starts a pass late; afterwards each lasts its time plus at most two passes.
    EXPECT_NEAR(shown[1].second, 2000, 32);
    EXPECT_NEAR(shown[2].second, 1000, 32);
}

TEST(LightEngine, ModesAboveOffPlayTheEffectListAndAnEmptyListIsDark)
{
    for (int mode : {5, 9, 11, 255}) {
        SCOPED_TRACE(mode);
        LightEngine engine(LightEngineKind::Pad, 15);
        engine.SetState(State(mode, 9, 4, 0, 255, 255, 255));
        engine.SetEffectList({Step(1, 0, 0, 255, 1000)});
        engine.Pass(TickMs(1));
        EXPECT_EQ(engine.Colours()[14], MakeLightEntry(0, 0, 255, 255));
        engine.SetEffectList({});
        engine.Pass(TickMs(2));
        EXPECT_EQ(engine.Colours()[14], 0u);
    }
}

// The player's position on its curve is shared by the step kinds: a flow step leaves it far past
// the breathing curve's end, and the breathing step that follows starts the curve again.
TEST(LightEngine, PlayerLevelLeftByAnotherKindStartsTheCurveAgain)
{
    LightEngine engine(LightEngineKind::Headset, 13);
    engine.SetEffectList({Step(4, 255, 255, 255, 2500), Step(0, 0, 0, 255, 5000)});
    engine.SetState(State(LightEngine::kEffectList, 9, 4));
    int pass = 1;
    while (engine.EffectIndex() == 0) {
        engine.Pass(TickMs(pass++));
    }
    engine.Pass(TickMs(pass++)); // the first breathing step
    EXPECT_EQ(engine.Colours()[0], MakeLightEntry(0, 0, 255, BreathingCurve()[0] * 255 >> 8));
    engine.Pass(TickMs(pass++));
    EXPECT_EQ(engine.Colours()[0], MakeLightEntry(0, 0, 255, BreathingCurve()[1] * 255 >> 8));
}

TEST(LightEngine, PadFlowSpreadsTheWheelSevenStepsPerLight)
{
    LightEngine engine(LightEngineKind::Pad, 15);
    engine.SetState(State(LightEngine::kFlow, 9, 4, 1));
    for (int pass = 1; pass <= 200; ++pass) {
        engine.Pass(TickMs(pass));
        const int phase = engine.Phase();
        const std::vector<uint32_t> colours = engine.Colours();
        ASSERT_EQ(colours.size(), 15u);
        for (int i = 0; i < 15; ++i) {
            ASSERT_EQ(colours[static_cast<size_t>(i)], (ColourWheel((phase + 1 + 7 * i) % 192) & 0xFFFFFF) | 255u << 24)
                << "pass " << pass << ", light " << i;
        }
    }
}

TEST(LightEngine, PadFlowOfOneColourFollowsTheShortCurve)
{
    LightEngine engine(LightEngineKind::Pad, 15);
    engine.SetState(State(LightEngine::kFlow, 9, 4, 0, 0, 255, 0));
    engine.Pass(TickMs(1));
    const int phase = engine.Phase();
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(engine.Colours()[static_cast<size_t>(i)],
                  MakeLightEntry(0, 255, 0, 255 * kblight::kShortBreathing[static_cast<size_t>((phase + 1 + 7 * i) % 96)] >> 8));
    }
}

// The reactive modes light up as soon as they start, run over the device's lights only, and fade.
TEST(LightEngine, ReactiveModesStartLitAndStayWithinTheLights)
{
    struct Case
    {
        LightEngineKind kind;
        int lights;
        int mode;
    };
    for (const Case& c : {Case{LightEngineKind::Headset, 13, LightEngine::kReactivePairs},
                          Case{LightEngineKind::Headset, 13, LightEngine::kReactiveRun},
                          Case{LightEngineKind::Pad, 15, LightEngine::kReactivePairs},
                          Case{LightEngineKind::Pad, 15, LightEngine::kReactiveRun}}) {
        SCOPED_TRACE(testing::Message() << c.lights << " lights, mode " << c.mode);
        LightEngine engine(c.kind, c.lights);
        engine.SetState(State(c.mode, 9, 4, 0, 255, 255, 255));
        int lit = 0;
        std::vector<int> litLights(static_cast<size_t>(c.lights), 0);
        for (int pass = 1; pass <= 200; ++pass) {
            engine.Pass(TickMs(pass));
            const std::vector<uint32_t> colours = engine.Colours();
            ASSERT_EQ(static_cast<int>(colours.size()), c.lights);
            for (int i = 0; i < c.lights; ++i) {
                if (EntryFactor(colours[static_cast<size_t>(i)]) > 0) {
                    ++lit;
                    litLights[static_cast<size_t>(i)] = 1;
                }
            }
        }
        EXPECT_GT(lit, 0);
        // The pairs light both of a pair; the run every light the ring reaches.
        const int expectedLit = c.mode == LightEngine::kReactivePairs ? std::min(c.lights - 1, 14) : c.lights;
        EXPECT_EQ(std::count(litLights.begin(), litLights.end(), 1), expectedLit);
    }
}

TEST(LightEngine, LightListEntriesAreBoundedAndKeepTheirLights)
{
    LightEngine engine(LightEngineKind::Headset, 13);
    std::vector<LightListEntry> list(300); // longer than any device
    for (LightListEntry& e : list) {
        e.ledRegMode = 9; // never changes its light
        e.present = 1;
        e.ledSpeed = 250;
        e.ledBrightness = 200;
    }
    list[0].ledRegMode = 1; // static, brightness past 9
    list[0].red = 10;
    list[1].ledRegMode = 4; // off whatever the mode
    list[2].ledRegMode = 0; // breathing at a speed past 4
    list[3].ledRegMode = 3; // spectrum
    list[4].ledRegMode = 2; // flash
    engine.SetLightList(list);
    engine.SetState(State(LightEngine::kStatic, 9, 4, 0, 0, 0, 255));
    for (int pass = 1; pass <= 300; ++pass) {
        engine.Pass(TickMs(pass));
    }
    const std::vector<uint32_t> colours = engine.Colours();
    EXPECT_EQ(colours[0], MakeLightEntry(10, 0, 0, 255));
    EXPECT_EQ(colours[1], 0u);
    EXPECT_EQ(colours[12], MakeLightEntry(0, 0, 255, 255)); // the mode's colour, kept
}

TEST(HeadsetLightFrame, TwelveReportsInOrderWithCappedValues)
{
    std::vector<uint32_t> colours(13, MakeLightEntry(255, 255, 255, 255));
    colours[7] = MakeLightEntry(200, 100, 50, 128); // first light of the second half
    const HeadsetLightFrame frame = BuildHeadsetLightFrame(colours);

    const HeadsetLightReport first{0xFF, 0x22, 0xAA, 0, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0xF7, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(frame[0], first);
    const std::array<std::array<uint8_t, 2>, 12> order{{{0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
                                                        {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
                                                        {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF}}};
    for (size_t r = 0; r < 12; ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(frame[r][0], 0xFF);
        EXPECT_EQ(frame[r][1], order[r][0]);
        EXPECT_EQ(frame[r][2], order[r][1]);
        EXPECT_EQ(frame[r][3], 0);
        const bool secondHalf = order[r][1] >= 0xAD;
        // Six values in the second half: byte 10 and the rest stay 0.
        for (size_t b = secondHalf ? 10 : 11; b < 17; ++b) {
            EXPECT_EQ(frame[r][b], 0) << "byte " << b;
        }
    }
    // Light 7: 200, 100, 50 at factor 128.
    EXPECT_EQ(frame[1][4], 100);  // red, bank 0x22
    EXPECT_EQ(frame[5][4], 50);   // green
    EXPECT_EQ(frame[9][4], 25);   // blue
    EXPECT_EQ(frame[11][4], 25);  // blue, bank 0x44
    EXPECT_EQ(frame[11][5], 0xF7);
}

} // namespace
} // namespace orvid

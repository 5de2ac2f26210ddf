// The mouse's light effects as its picture and its music frames see them: the colour entry
// (r | g << 8 | b << 16 | factor << 24) of each of its 15 lights after the light thread's ticks.
#include "devices/light_rules.h"
#include "devices/mouse_light_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace orvid {
namespace {

using namespace mslight;

constexpr uint32_t kBackground = 0x102030; // r 0x30, g 0x20, b 0x10
constexpr uint32_t kEffect = 0x405060;

int FactorOf(uint32_t entry)
{
    return int(entry >> 24);
}

MouseLightSettings Mode(int mode, int speed = 4, int style = 0, bool musicColourful = false)
{
    MouseLightSettings s;
    s.mode = mode;
    s.speed = speed;
    s.level = 9;
    s.colourful = 1;
    s.red = 0x11;
    s.green = 0x22;
    s.blue = 0x33;
    s.fx = 1;
    s.tripleFirst = int(uint32_t(style) | kBackground << 8);
    s.tripleSecond = int(kEffect | uint32_t(musicColourful ? 1 : 0) << 24);
    return s;
}

std::vector<int32_t> Inputs(int32_t value)
{
    return std::vector<int32_t>(kMusicInputs, value);
}

int LitLights(const MouseLightEngine::Colours& colours)
{
    int lit = 0;
    for (uint32_t e : colours) {
        lit += FactorOf(e) != 0 ? 1 : 0;
    }
    return lit;
}

TEST(MouseLightClock, TicksPerModeAndSpeed)
{
    struct Case
    {
        int mode;
        int speed;
        int ticks;
    };
    const Case cases[] = {
        {kRingWave, 0, 16}, {kFastRingWave, 0, 8}, {kRingWave, 4, 2},  {kColumnWave, 0, 8},
        {kColumnWave, 4, 1}, {kReactiveFlash, 2, 4}, {kMusic, 0, 2},   {kMusic, 4, 2},
        // A speed above 4 runs at speed 4 rather than past the table.
        {kRingWave, 9, 2},  {kSpectrum, 200, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " speed " << c.speed);
        MouseLightEngine engine;
        engine.SetSettings(Mode(c.mode, c.speed));
        EXPECT_EQ(engine.TicksUntilDue(), c.ticks);
        for (int t = 1; t < c.ticks; ++t) {
            EXPECT_FALSE(engine.Tick()) << "tick " << t;
        }
        EXPECT_TRUE(engine.Tick());
    }
}

TEST(MouseLightSteps, FixedEffectsLightEveryLight)
{
    struct Case
    {
        int mode;
        bool lit;
    };
    const Case cases[] = {{kColumnWave, true}, {kSpectrum, true},          {kStatic, true},
                          {kRingWave, true},   {kFastRingWave, true},      {kFourColourBreathing, true},
                          {kOff, false},       {kReactiveFlash, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MouseLightEngine engine;
        engine.SetSettings(Mode(c.mode));
        // The ring waves light at once: the ring is seeded when the mode starts.
        for (int i = 0; i < 40; ++i) {
            engine.Step();
        }
        int lit = 0;
        for (int i = 0; i < 30; ++i) {
            engine.Step();
            lit = std::max(lit, LitLights(engine.GetColours()));
        }
        EXPECT_EQ(lit > 0, c.lit);
        if (c.mode == kStatic) {
            EXPECT_EQ(engine.Colour(14), 0x332211u | 255u << 24);
        }
    }
}

TEST(MouseLightSteps, BrightnessFollowsTheDevicesLevels)
{
    struct Case
    {
        int level;
        int levels;
        int factor;
    };
    // The mouse's top level shows full brightness whatever its number of levels.
    const Case cases[] = {{4, 4, 255}, {2, 4, 112}, {1, 4, 56}, {0, 4, 0}, {9, 9, 255}, {5, 9, 140}, {7, 4, 255}};
    for (const Case& c : cases) {
        MouseLightSettings s = Mode(kStatic);
        s.level = c.level;
        s.levels = c.levels;
        MouseLightEngine engine;
        engine.SetSettings(s);
        engine.Step();
        EXPECT_EQ(FactorOf(engine.Colour(0)), c.factor) << c.level << " of " << c.levels;
    }
}

TEST(MouseLightSteps, RingWaveMovesRoundTheColumns)
{
    MouseLightEngine engine;
    engine.SetSettings(Mode(kRingWave));
    std::vector<int> column0;
    for (int i = 0; i < 23; ++i) {
        engine.Step();
        column0.push_back(FactorOf(engine.Colour(0)));
    }
    // Light 0 (column 0) is lit while the lit stretch passes it and fades once it has passed.
    EXPECT_EQ(*std::max_element(column0.begin(), column0.end()), 255 * 255 >> 8);
    EXPECT_LT(*std::min_element(column0.begin(), column0.end()), 255 * 255 >> 8);
}

TEST(MouseLightSteps, FlashFadesIn17StepsOnlyInItsMode)
{
    MouseLightEngine other;
    other.SetSettings(Mode(kStatic));
    EXPECT_FALSE(other.Flash());
    EXPECT_EQ(other.Intensity(3), 0);

    MouseLightEngine engine;
    engine.SetSettings(Mode(kReactiveFlash));
    ASSERT_TRUE(engine.Flash());
    engine.Step(); // at its peak, it turns to falling
    EXPECT_EQ(engine.Intensity(5), 255);
    EXPECT_EQ(FactorOf(engine.Colour(5)), 255 * 255 >> 8);
    for (int step = 1; step <= 17; ++step) {
        engine.Step();
        EXPECT_EQ(engine.Intensity(5), 255 - 15 * step) << "step " << step;
    }
    EXPECT_EQ(FactorOf(engine.Colour(5)), 0);
    engine.Step();
    EXPECT_EQ(engine.Intensity(5), 0);
}

TEST(MouseLightMusic, InputMapping)
{
    struct Case
    {
        int32_t input;
        int mapped;
    };
    // Louder is always smaller; beyond full scale stays the loudest; negative is silence.
    const Case cases[] = {{0, 600},       {1000, 300},   {2000, 0},          {4000, 0},
                          {INT32_MAX, 0}, {-5, 600},     {INT32_MIN, 600}};
    for (const Case& c : cases) {
        EXPECT_EQ(MouseLightEngine::MappedInput(c.input), c.mapped) << c.input;
    }
}

TEST(MouseLightMusic, LevelGridRowsFollowTheLoudness)
{
    struct Case
    {
        int32_t input;
        int litRows; // rows of the level grid in the effect colour
    };
    // The grid's rows hold 1 (light 15 is none), 2, 4, 4 and 4 lights.
    const Case cases[] = {{0, 0}, {2000, 5}, {INT32_MAX, 5}, {-100, 0}, {1000, 3}};
    const int rowLights[] = {1, 2, 4, 4, 4};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        MouseLightEngine engine;
        engine.SetSettings(Mode(kMusic, 4, kLevelGridStyle));
        const auto in = Inputs(c.input);
        engine.FeedSpectrum(in.data(), int(in.size()));
        engine.Step();
        int effect = 0;
        for (int n = 0; n < kLights; ++n) {
            const uint32_t rgb = engine.Colour(n) & 0xFFFFFF;
            EXPECT_TRUE(rgb == kEffect || rgb == kBackground) << "light " << n;
            effect += rgb == kEffect ? 1 : 0;
        }
        int expected = 0;
        for (int r = 0; r < c.litRows; ++r) {
            expected += rowLights[r];
        }
        EXPECT_EQ(effect, expected);
    }
}

TEST(MouseLightMusic, ColumnsStyleNeverOverrunsAndBarsStayInside)
{
    for (int style : {kColumnsStyle, kBarsStyle}) {
        SCOPED_TRACE(style);
        MouseLightEngine engine;
        engine.SetSettings(Mode(kMusic, 4, style));
        const auto loud = Inputs(INT32_MAX);
        // Many steps: the bar position goes round the 9 inputs several times.
        for (int i = 0; i < 200; ++i) {
            engine.FeedSpectrum(loud.data(), int(loud.size()));
            engine.Step();
            EXPECT_GE(engine.BarPosition(), 0);
            EXPECT_LT(engine.BarPosition(), kMusicInputs);
        }
        // At full loudness the columns style lights every light; the bars light all of theirs.
        EXPECT_EQ(LitLights(engine.GetColours()), kLights);
        const auto silent = Inputs(0);
        for (int i = 0; i < 20; ++i) {
            engine.FeedSpectrum(silent.data(), int(silent.size()));
            engine.Step();
        }
        // Silence: the columns fade out, the bars fall back to the background.
        for (int n = 0; n < kLights; ++n) {
            if (style == kColumnsStyle) {
                EXPECT_EQ(FactorOf(engine.Colour(n)), 0) << n;
            } else {
                EXPECT_EQ(engine.Colour(n) & 0xFFFFFF, kBackground) << n;
            }
        }
    }
}

TEST(MouseLightMusic, OtherStylesLeaveTheLights)
{
    for (int style : {2, 4, 6}) {
        MouseLightEngine engine;
        engine.SetSettings(Mode(kStatic));
        engine.Step();
        const MouseLightEngine::Colours before = engine.GetColours();
        engine.SetSettings(Mode(kMusic, 4, style));
        const auto loud = Inputs(2000);
        for (int i = 0; i < 5; ++i) {
            engine.FeedSpectrum(loud.data(), int(loud.size()));
            engine.Step();
        }
        EXPECT_EQ(engine.GetColours(), before) << "style " << style;
    }
}

TEST(MouseLightMusic, BeatStartsWavesAtBothEnds)
{
    MouseLightEngine engine;
    engine.SetSettings(Mode(kMusic, 4, kWaveStyle, true));
    const auto silent = Inputs(0);
    engine.FeedSpectrum(silent.data(), int(silent.size()));
    EXPECT_EQ(engine.BeatSum(), 0);
    const auto loud = Inputs(2000);
    // Each loud input adds 9: the eighth reaches 64 and starts the waves.
    for (int i = 0; i < 7; ++i) {
        engine.FeedSpectrum(loud.data(), int(loud.size()));
    }
    EXPECT_EQ(engine.BeatSum(), 63);
    EXPECT_EQ(engine.WaveBits(0, 0), 0);
    engine.FeedSpectrum(loud.data(), int(loud.size()));
    EXPECT_EQ(engine.BeatSum(), 0);
    for (int row = 0; row < kWaveRows; ++row) {
        EXPECT_EQ(engine.WaveBits(row, 0), 1 << kWaveStartRow);
        EXPECT_EQ(engine.WaveBits(row, kColumns - 1), 1 << kWaveStartRow);
    }
    engine.Step();
    // Lights 7 and 13 flash in the wheel colours; the lights without a wave show the background.
    EXPECT_EQ(engine.Intensity(7), 255 - MouseLightEngine::kDecay);
    EXPECT_EQ(engine.Intensity(13), 255 - MouseLightEngine::kDecay);
    EXPECT_NE(engine.Colour(7) & 0xFFFFFF, kBackground);
    EXPECT_EQ(engine.Colour(10) & 0xFFFFFF, kBackground);
    // The wave travels: a few steps on it reaches the middle column (light 10).
    engine.Step();
    engine.Step();
    engine.Step();
    EXPECT_GT(engine.Intensity(10), 0);
}

TEST(MouseLightMusic, NewMusicModeClearsInputAndWaves)
{
    MouseLightEngine engine;
    engine.SetSettings(Mode(kMusic, 4, kWaveStyle));
    const auto loud = Inputs(2000);
    for (int i = 0; i < 8; ++i) {
        engine.FeedSpectrum(loud.data(), int(loud.size()));
    }
    ASSERT_NE(engine.WaveBits(0, 0), 0);
    engine.SetSettings(Mode(kStatic));
    engine.SetSettings(Mode(kMusic, 4, kWaveStyle));
    EXPECT_EQ(engine.WaveBits(0, 0), 0);
    EXPECT_EQ(engine.BeatSum(), 0);
}

} // namespace
} // namespace orvid

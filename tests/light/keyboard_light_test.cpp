// The keyboard's light effects as the keyboard picture and the device frames see them: the colour
// entry (r | g << 8 | b << 16 | factor << 24) of each key position after the light thread's ticks.
#include "devices/keyboard_light_engine.h"
#include "devices/keyboard_light_tables.h"

#include <gtest/gtest.h>

#include <set>

namespace orvid {
namespace {

using namespace kblight;

constexpr uint32_t Rgb(int r, int g, int b)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}
constexpr uint32_t Entry(uint32_t rgb, int factor)
{
    return rgb | uint32_t(factor) << 24;
}
int FactorOf(uint32_t entry)
{
    return int(entry >> 24);
}

KeyboardLightSettings Mode(int mode, int speed = 4, int level = 9, int colourful = 1)
{
    KeyboardLightSettings s;
    s.mode = mode;
    s.speed = speed;
    s.level = level;
    s.colourful = colourful;
    s.red = 0x20;
    s.green = 0x40;
    s.blue = 0x60;
    s.fx = 1;
    return s;
}

bool AllDark(const KeyboardLightEngine::Colours& colours)
{
    for (uint32_t e : colours) {
        if (FactorOf(e) != 0) {
            return false;
        }
    }
    return true;
}

TEST(KeyboardLightTables, WheelCurvesAndThresholds)
{
    struct WheelCase
    {
        int index;
        uint32_t rgb;
    };
    const WheelCase wheel[] = {
        {0, Rgb(255, 1, 0)},   {31, Rgb(255, 255, 0)}, {32, Rgb(248, 255, 0)}, {63, Rgb(0, 255, 0)},
        {64, Rgb(0, 255, 1)},  {96, Rgb(0, 248, 255)}, {128, Rgb(1, 0, 255)},  {191, Rgb(255, 0, 0)},
        {192, Rgb(255, 1, 0)}, {-1, Rgb(255, 0, 0)},
    };
    for (const WheelCase& c : wheel) {
        EXPECT_EQ(Wheel(c.index), c.rgb) << c.index;
    }
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(kBreathing[size_t(i)], i);
    }
    EXPECT_EQ(kBreathing[63], 255);
    for (size_t i = 0; i < 64; ++i) {
        EXPECT_EQ(kBreathing[i], kBreathing[127 - i]) << i;
        if (i > 0) {
            EXPECT_GT(kBreathing[i], kBreathing[i - 1]) << i;
        }
    }
    const std::pair<size_t, int> shortCurve[] = {{0, 22},   {1, 24},   {2, 27}, {46, 248},
                                                 {47, 255}, {48, 255}, {95, 22}};
    for (auto [i, v] : shortCurve) {
        EXPECT_EQ(kShortBreathing[i], v) << i;
    }
    const std::pair<size_t, int> twinkle[] = {{0, 0}, {24, 255}, {25, 248}, {87, 0}, {191, 0}};
    for (auto [i, v] : twinkle) {
        EXPECT_EQ(kTwinkle[i], v) << i;
    }

    struct ThresholdCase
    {
        int mode, speed, ticks;
    };
    const ThresholdCase thresholds[] = {
        {1, 0, 10},
        {1, 1, 8},
        {1, 2, 5},
        {1, 3, 3},
        {1, 4, 1},
        {16, 0, 3},
        {16, 4, 3},
        {18, 1, 3},
        {30, 0, 1},
        {30, 1, 0},
        {30, 4, 0},
        {26, 0, 10},
        {27, 4, 1},
        {1, 9, 1},   // a speed beyond the table
                     // counts as the fastest
        {1, -3, 10}, // and one below it as the slowest
    };
    for (const ThresholdCase& c : thresholds) {
        EXPECT_EQ(StepThreshold(c.mode, c.speed), c.ticks) << c.mode << "/" << c.speed;
    }
    for (int speed = 0; speed < 5; ++speed) {
        EXPECT_EQ(StepThreshold(26, speed), StepThreshold(5, speed));
        EXPECT_EQ(StepThreshold(27, speed), StepThreshold(23, speed));
    }
}

TEST(KeyboardLightTables, LayoutsHoldEveryPictureKeyOnce)
{
    // The column layout knows the keys by column and row.
    EXPECT_EQ(ColumnOf(0), 2);
    EXPECT_EQ(RowOf(0), 0);
    EXPECT_EQ(ColumnOf(131), 22);
    EXPECT_EQ(RowOf(131), 5);
    EXPECT_EQ(ColumnOf(169), -1);
    std::set<int> inRings, inOrder;
    for (const auto& ring : kRadialLayout) {
        for (uint8_t p : ring) {
            if (p != kNone) {
                EXPECT_TRUE(inRings.insert(p).second) << int(p);
            }
        }
    }
    for (uint8_t p : kLightOrder) {
        if (p != kNone) {
            EXPECT_TRUE(inOrder.insert(p).second) << int(p);
        }
    }
    EXPECT_EQ(inRings, inOrder);
    EXPECT_EQ(inRings.size(), 112u); // the keys of the keyboard picture
    for (uint8_t p : kRainTable) {
        EXPECT_TRUE(inRings.count(p)) << int(p);
    }
}

// How many times a key's colour changed over some ticks: the steps the picture shows.
int VisibleSteps(const KeyboardLightSettings& s, int ticks, int position)
{
    KeyboardLightEngine engine;
    engine.SetSettings(s);
    int changes = 0;
    uint32_t last = engine.Colour(position);
    for (int t = 0; t < ticks; ++t) {
        engine.Tick();
        if (engine.Colour(position) != last) {
            ++changes;
            last = engine.Colour(position);
        }
    }
    return changes;
}

TEST(KeyboardLightSteps, StepsFollowTheSpeedThresholds)
{
    struct Case
    {
        int mode, speed, ticks, steps;
    };
    const Case cases[] = {
        {1, 4, 40, 40},  // every tick
        {1, 0, 40, 4},   // every tenth
        {1, 2, 40, 8},   //
        {4, 1, 40, 5},   //
        {18, 0, 40, 13}, // the radial wave keeps three ticks at every speed
        {26, 0, 40, 4},  // the four-colour breathing at the pace of mode 5
        {27, 3, 30, 10}, // the four-colour blink at the pace of mode 23
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VisibleSteps(Mode(c.mode, c.speed), c.ticks, 51), c.steps)
            << "mode " << c.mode << " speed " << c.speed;
    }
}

TEST(KeyboardLightSteps, OffCustomAndStaticShowWhatTheyShould)
{
    KeyboardLightEngine engine;
    engine.SetSettings(Mode(4));
    engine.Tick();
    ASSERT_FALSE(AllDark(engine.GetColours()));
    engine.SetSettings(Mode(19)); // off
    engine.Tick();
    EXPECT_TRUE(AllDark(engine.GetColours()));

    engine.SetSettings(Mode(20)); // custom without custom colours: black
    engine.Tick();
    EXPECT_TRUE(AllDark(engine.GetColours()));
    std::vector<uint32_t> custom(3, 0);
    custom[2] = Rgb(1, 2, 3) | 0x7F000000; // the factor byte of a custom colour is not shown
    engine.SetCustomColours(custom);
    engine.SetSettings(Mode(20, 4, 5));
    engine.Tick();
    EXPECT_EQ(engine.Colour(2), Entry(Rgb(1, 2, 3), 140));
    EXPECT_EQ(FactorOf(engine.Colour(1)), 0);
    EXPECT_EQ(FactorOf(engine.Colour(100)), 0);

    engine.SetSettings(Mode(6, 4, 3, 0)); // static: the light state's colour at the level's factor
    engine.Tick();
    EXPECT_EQ(engine.Colour(64), Entry(Rgb(0x20, 0x40, 0x60), 84));
}

TEST(KeyboardLightSteps, ColumnBreathingFollowsTheCurve)
{
    KeyboardLightEngine engine;
    engine.SetSettings(Mode(5, 4, 9, 1));
    for (int t = 1; t <= 70; ++t) {
        engine.Tick();
        const int factor = kBreathing[size_t(t % 128)] * 255 >> 8;
        // Column 3 (key position 1) takes wheel colour 21, column 10 (position 7) colour 70.
        ASSERT_EQ(engine.Colour(1), Entry(Wheel(21), factor)) << t;
        ASSERT_EQ(engine.Colour(7), Entry(Wheel(70), factor)) << t;
    }
    EXPECT_EQ(FactorOf(engine.Colour(126)), 0); // positions from 126 on have no light of their own
}

TEST(KeyboardLightSteps, ReactiveTriggersLightAndFade)
{
    struct Case
    {
        int mode, kind, position;
        std::vector<int> lit;  // lit after the trigger's first step
        std::vector<int> dark; // still dark then
    };
    const Case cases[] = {
        {7, 1, 66, {66}, {65, 67}},
        {7, 2, 66, {66}, {65}},                          // a key going up lights it as well
        {25, 1, 66, {66, 65, 67, 45, 86}, {64, 68, 24}}, // the key and its four neighbours
        {8, 1, 66, {65, 67}, {21}},                      // the ring has moved one column both ways
        {8, 2, 66, {}, {66, 65, 67}},                    // the ring starts on a key going down only
        {9, 1, 66, {65, 67, 44, 87}, {64}},              // the wave fills whole columns
        {13, 1, 66, {65, 67}, {44, 45}},                 // the line keeps to the key's row
    };
    for (const Case& c : cases) {
        KeyboardLightEngine engine;
        engine.SetSettings(Mode(c.mode, 4, 9, 0));
        engine.Trigger(c.position, c.kind);
        engine.Tick();
        for (int p : c.lit) {
            EXPECT_GT(FactorOf(engine.Colour(p)), 150) << "mode " << c.mode << " key " << p;
            EXPECT_EQ(engine.Colour(p) & 0xFFFFFF, Rgb(0x20, 0x40, 0x60));
        }
        for (int p : c.dark) {
            EXPECT_EQ(FactorOf(engine.Colour(p)), 0) << "mode " << c.mode << " key " << p;
        }
        for (int t = 0; t < 40; ++t) {
            engine.Tick();
        }
        EXPECT_TRUE(AllDark(engine.GetColours())) << "mode " << c.mode;
    }
    // The fade is gradual: 10 per step for a pressed key.
    KeyboardLightEngine engine;
    engine.SetSettings(Mode(7, 4, 9, 0));
    engine.Trigger(30, 1);
    engine.Tick();
    EXPECT_EQ(engine.Intensity(30), 245);
    engine.Tick();
    EXPECT_EQ(engine.Intensity(30), 235);
    EXPECT_EQ(FactorOf(engine.Colour(30)), 255 * 235 >> 8);
    engine.Trigger(170, 1); // positions outside the keyboard are skipped
    engine.Trigger(-4, 1);
}

void FeedAll(KeyboardLightEngine& engine, int32_t value)
{
    std::array<int32_t, 25> v;
    v.fill(value);
    engine.FeedSpectrum(v.data(), 500); // the caller counts 500; only 25 values are read
}

TEST(KeyboardLightMusic, EveryStyleDecaysToDarkWithoutInput)
{
    for (int style = 0; style <= 7; ++style) { // 7 is beyond the styles: drawn as the last one
        KeyboardLightEngine engine;
        KeyboardLightSettings s = Mode(29);
        s.musicStyle = style;
        engine.SetSettings(s);
        for (int beat = 0; beat < 9; ++beat) {
            FeedAll(engine, 2000);
            engine.Tick();
            engine.Tick();
        }
        EXPECT_FALSE(AllDark(engine.GetColours())) << "style " << style;
        for (int t = 0; t < 40; ++t) {
            engine.Tick();
        }
        EXPECT_TRUE(AllDark(engine.GetColours())) << "style " << style;
    }
}

TEST(KeyboardLightMusic, RingsFollowTheSpectrumHeight)
{
    struct Case
    {
        int32_t value;
        int litRings; // of the 12 rings round the middle
    };
    const Case cases[] = {
        {0, 0},     // silence: mapped 600, height 20
        {1000, 10}, // mapped 300, height 10: rings 0-9
        {2000, 12}, // mapped 0, height 0: every ring
        {9000, 12}, // louder than the scale: as loud as the scale, not nearly silent
        {-50, 0},   // a negative value counts as silence
    };
    for (const Case& c : cases) {
        KeyboardLightEngine engine;
        KeyboardLightSettings s = Mode(29);
        s.musicStyle = 3;
        engine.SetSettings(s);
        FeedAll(engine, c.value);
        engine.Tick();
        engine.Tick(); // mode 29 steps when its counter is above 1
        int lit = 0;
        for (const auto& ring : kRadialLayout) {
            lit += FactorOf(engine.Colour(ring[0])) == 255 * 255 >> 8 ? 1 : 0; // full intensity at level 9
        }
        EXPECT_EQ(lit, c.litRings) << c.value;
    }
}

TEST(KeyboardLightMusic, BeatStartsAWaveFromTheMiddle)
{
    KeyboardLightEngine engine;
    KeyboardLightSettings s = Mode(29);
    s.musicStyle = 2;
    engine.SetSettings(s);
    // Each loud spectrum adds 25, a third of a count as the keyboard takes every spectrum: the
    // ninth reaches 71 counts, as the third did when it took every third spectrum.
    for (int i = 0; i < 8; ++i)
        FeedAll(engine, 2000);
    EXPECT_EQ(engine.WaveBits(0, ColumnOf(KeyboardLightEngine::kBeatPosition)), 0);
    FeedAll(engine, 2000);
    const int column = ColumnOf(KeyboardLightEngine::kBeatPosition);
    for (int row = 0; row < 4; ++row) {
        EXPECT_EQ(engine.WaveBits(row, column), 1 << RowOf(KeyboardLightEngine::kBeatPosition)) << row;
    }
    engine.Trigger(64, 1); // keys do not start music waves
    EXPECT_EQ(engine.WaveBits(0, ColumnOf(64)), 0);
}

// A new input shows without waiting for the clock, in every style: a loud spectrum lights keys at
// once (style 2 on its beat, the third loud spectrum), and the music colour takes new levels at once.
TEST(KeyboardLightMusic, NewInputShowsBeforeTheClocksStep)
{
    for (int style = 0; style <= 6; ++style) {
        KeyboardLightEngine engine;
        KeyboardLightSettings s = Mode(29);
        s.musicStyle = style;
        engine.SetSettings(s);
        for (int beat = 0; beat < 9; ++beat) {
            FeedAll(engine, 2000);
        }
        ASSERT_TRUE(AllDark(engine.GetColours())) << "style " << style;
        EXPECT_TRUE(engine.ShowMusicInput());
        EXPECT_FALSE(AllDark(engine.GetColours())) << "style " << style;
    }
    KeyboardLightEngine colour;
    colour.SetSettings(Mode(30, 0, 9));
    const int32_t levels[6] = {10, 200, 30};
    EXPECT_TRUE(colour.FeedLevels(levels, 6));
    EXPECT_TRUE(colour.ShowMusicInput());
    EXPECT_EQ(colour.Colour(40), Entry(Rgb(10, 200, 30), 255));
    // Other modes neither want the input shown nor show it.
    KeyboardLightEngine other;
    other.SetSettings(Mode(6));
    EXPECT_FALSE(other.FeedLevels(levels, 6));
    EXPECT_FALSE(other.FeedSpectrum(levels, 6));
    EXPECT_FALSE(other.ShowMusicInput());
    KeyboardLightEngine music;
    music.SetSettings(Mode(29));
    EXPECT_TRUE(music.FeedSpectrum(levels, 6));
    EXPECT_FALSE(music.FeedLevels(levels, 6)); // mode 29 draws the spectrum, not the levels
}

// Showing the input early changes the pace of nothing: fed the same, an engine that shows every
// input at once (and more often still) has, after each of the clock's steps, the same picture as
// one that only steps: the fade per step, the phases, the waves and a blinking area.
TEST(KeyboardLightMusic, ShowingInputEarlyKeepsTheClocksPace)
{
    for (int style = 0; style <= 6; ++style) {
        KeyboardLightSettings s = Mode(29);
        s.musicStyle = style;
        KeyboardLightEngine clockOnly, early;
        KeyboardLightArea blink;
        blink.positions = {0, 1, 2};
        blink.type = KeyboardLightArea::kBlinkArea;
        blink.speed = 4; // toggles every 200 ms: within the test
        for (KeyboardLightEngine* e : {&clockOnly, &early}) {
            e->SetSettings(s);
            e->SetAreas({blink});
        }
        int fadingSteps = 0;
        for (int step = 0; step < 20; ++step) {
            for (int tick = 0; tick < 2; ++tick) {
                if (step < 8 && tick == 0) { // music, louder and softer (style 2: two beats), then silence
                    for (int i = 0; i < 3; ++i) {
                        for (KeyboardLightEngine* e : {&clockOnly, &early}) {
                            FeedAll(*e, step % 2 ? 2000 : 900);
                        }
                        early.ShowMusicInput();
                    }
                }
                early.ShowMusicInput();
                const KeyboardLightEngine::Colours before = clockOnly.GetColours();
                clockOnly.Tick();
                early.Tick();
                if (step >= 8 && tick == 1) {
                    fadingSteps += before == clockOnly.GetColours() ? 0 : 1;
                }
            }
            ASSERT_EQ(early.GetColours(), clockOnly.GetColours()) << "style " << style << " step " << step;
            for (int p : {20, 51, 64, 100}) {
                ASSERT_EQ(early.Intensity(p), clockOnly.Intensity(p)) << "style " << style << " key " << p;
            }
        }
        EXPECT_GE(fadingSteps, 4) << "style " << style; // it did fade, a step at a time
        EXPECT_EQ(early.Phase(), clockOnly.Phase()) << "style " << style;
    }
}

TEST(KeyboardLightMusic, MusicColourShowsTheLevels)
{
    KeyboardLightEngine engine;
    engine.SetSettings(Mode(30, 0, 7));
    const int32_t levels[6] = {10, 200, 300, 1, 2, 3};
    engine.FeedLevels(levels, 6);
    engine.Tick();
    EXPECT_EQ(engine.Colour(0), Entry(Rgb(10, 200, 255), 196)); // 300 is held at 255
    const int32_t two[2] = {-7, 40};
    engine.FeedLevels(two, 2); // a shorter input leaves the rest at 0
    engine.Tick();
    EXPECT_EQ(engine.Colour(169), Entry(Rgb(0, 40, 0), 196));
}

LedEffect Effect(int type, uint32_t rgb, int time, int speed = 4, int level = 9)
{
    LedEffect e;
    e.ledRegMode = uint8_t(type);
    e.red = rgb & 0xFF;
    e.green = (rgb >> 8) & 0xFF;
    e.blue = (rgb >> 16) & 0xFF;
    e.time = time;
    e.ledSpeed = uint8_t(speed);
    e.ledBrightness = uint8_t(level);
    return e;
}

TEST(KeyboardLightList, EffectListMovesOnWhenAStepsTimeHasPassed)
{
    KeyboardLightEngine engine;
    engine.SetSettings(Mode(40)); // a mode without a step of its own plays the list
    engine.Tick();
    EXPECT_TRUE(AllDark(engine.GetColours())); // an empty list is dark
    engine.SetEffectList({Effect(2, Rgb(255, 0, 0), 100), Effect(2, Rgb(0, 0, 255), 200, 4, 5)});
    // 100 ms are 6.4 ticks of 15.625 ms: red for seven ticks, blue for thirteen, then red again.
    std::string seen;
    for (int t = 0; t < 27; ++t) {
        engine.Tick();
        const uint32_t e = engine.Colour(10);
        seen += e == Entry(Rgb(255, 0, 0), 255) ? 'r' : e == Entry(Rgb(0, 0, 255), 140) ? 'b' : '?';
    }
    EXPECT_EQ(seen, "rrrrrrrbbbbbbbbbbbbbrrrrrrr");
    EXPECT_EQ(engine.EffectListIndex(), 1);
}

TEST(KeyboardLightList, AreasDrawOverTheEffect)
{
    KeyboardLightEngine engine;
    engine.SetSettings(Mode(19)); // off underneath
    KeyboardLightArea held;
    held.positions = {3, 4, 200, -1}; // positions outside the keyboard are skipped
    held.colour = Rgb(9, 8, 7);
    held.level = 4;
    KeyboardLightArea blink;
    blink.type = KeyboardLightArea::kBlinkArea;
    blink.positions = {50};
    blink.speed = 4; // every 200 ms
    engine.SetAreas({held, blink});
    std::string seen;
    for (int t = 0; t < 27; ++t) {
        engine.Tick();
        ASSERT_EQ(engine.Colour(3), Entry(Rgb(9, 8, 7), 112));
        seen += FactorOf(engine.Colour(50)) ? '#' : '.';
    }
    // 200 ms are 12.8 ticks: on for twelve ticks, off for thirteen, then on again (its colour moved on).
    EXPECT_EQ(seen, "############.............##");
    EXPECT_EQ(engine.Colour(50) & 0xFFFFFF, Wheel(28));
}

} // namespace
} // namespace orvid

// The music light's arithmetic: levels from spectra, the hand-over cadence, the screen colours, and
// what the music controls do to the light triple.
#include "devices/corvane_usb_device.h"
#include "input_audio/music_inputs.h"
#include "input_audio/music_light.h"
#include "input_audio/music_triple.h"
#include "tests/shell/qt_app.h"

#include <gtest/gtest.h>

#include <vector>

using namespace orvid;

namespace {

// A device that keeps what it was fed, value by value (the count is trusted, so reading past the
// buffer shows under the address sanitizer).
class FedDevice : public CCorvaneUSBDevice
{
public:
    std::vector<std::vector<std::int32_t>> spectra, levels;
    void FeedSpectrum(const int32_t* values, int count) override
    {
        spectra.emplace_back(values, values + count);
    }
    void FeedLevels(const int32_t* values, int count) override
    {
        levels.emplace_back(values, values + count);
    }
};

// Four keyboard rows, then four mouse rows, as in the interface table.
const std::vector<int> kKinds{1, 9, 1, 9, 2, 6, 2, 6};

CMusicLight::Spectrum SpectrumWith(std::initializer_list<std::pair<int, int>> bins)
{
    CMusicLight::Spectrum s{};
    for (auto [k, v] : bins)
        s[k] = v;
    return s;
}

} // namespace

TEST(MusicLight, LevelsFollowTheChangeOfEachBin)
{
    test::EnsureApp();
    struct Case
    {
        const char* what;
        std::vector<CMusicLight::Spectrum> spectra;
        std::vector<int> kinds;
        std::int32_t keyboardLevel0, keyboardLevel1, mouseLevel0;
    };
    const auto s400 = SpectrumWith({{1, 100}, {2, 150}, {3, 150}});
    const Case cases[] = {
        // S = 400 from 0: one update gives 100, four updates 100, 125, 131, 132.
        {"one keyboard row", {s400}, {1}, 100, 0, 0},
        {"four keyboard and four mouse rows", {s400}, kKinds, 132, 0, 132},
        // The same spectrum again: no change, every level falls to a quarter per update.
        {"the same twice", {s400, s400}, {1}, 25, 0, 0},
        {"the same twice, four rows", {s400, s400}, kKinds, 0, 0, 0},
        // Bin 5g+4 is left out of group g; group 1 reads bins 5-8.
        {"bins 4 and 9 are not read", {SpectrumWith({{4, 800}, {9, 800}, {5, 40}})}, {1}, 0, 10, 0},
        // Values from outside their range count as their bound.
        {"out of range", {SpectrumWith({{1, 100000}, {2, -50}})}, {1, 2}, 2048, 0, 2048},
        {"other kinds do nothing", {s400}, {3, 7, 0}, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CMusicLight light;
        for (const auto& s : c.spectra)
            light.OnSpectrum(s, c.kinds, nullptr, nullptr);
        EXPECT_EQ(light.KeyboardLevels()[0], c.keyboardLevel0);
        EXPECT_EQ(light.KeyboardLevels()[1], c.keyboardLevel1);
        EXPECT_EQ(light.MouseLevels()[0], c.mouseLevel0);
    }
}

TEST(MusicLight, KeyboardGetsItsLevelsEverySpectrumAndMouseEveryThird)
{
    test::EnsureApp();
    FedDevice keyboard, mouse;
    CMusicLight light;
    // Rising spectra, so every spectrum changes the levels.
    std::vector<std::size_t> keyboardFeeds, mouseFeeds;
    for (int n = 1; n <= 7; ++n) {
        auto s = SpectrumWith({{1, 400 * n}, {5, 40 * n}, {46, 8 * n}, {47, 8 * n}});
        light.OnSpectrum(s, kKinds, &keyboard, &mouse);
        keyboardFeeds.push_back(keyboard.spectra.size());
        mouseFeeds.push_back(mouse.spectra.size());
    }
    EXPECT_EQ(keyboardFeeds, (std::vector<std::size_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(mouseFeeds, (std::vector<std::size_t>{0, 0, 1, 1, 1, 2, 2}));

    // What each device gets at its first hand-over: its levels as they were after its first row of
    // that spectrum (replayed on a light that sees only that row), then zeros. The keyboard gets
    // 500 values from its level 0; the mouse 499 from the hand-over buffer's second value, so its
    // levels 1-9 come first.
    struct HandOver
    {
        const char* device;
        const std::vector<std::int32_t>& got;
        int spectrum;   // the spectrum of the first hand-over, from 1
        std::size_t size;
        int row;        // the interface kind of its first row
        int firstLevel; // its level given as the first value
        int levels;
        int lit; // a level the spectra raise: what was handed over is not only zeros
    };
    const HandOver cases[] = {
        {"keyboard", keyboard.spectra[0], 1, 500, 1, 0, 25, 0},
        {"keyboard, third spectrum", keyboard.spectra[2], 3, 500, 1, 0, 25, 0},
        {"mouse", mouse.spectra[0], 3, 499, 2, 1, 10, 9}, // its last level, read up to the buffer's end
    };
    for (const HandOver& c : cases) {
        SCOPED_TRACE(c.device);
        ASSERT_EQ(c.got.size(), c.size);
        CMusicLight replay;
        for (int n = 1; n < c.spectrum; ++n)
            replay.OnSpectrum(SpectrumWith({{1, 400 * n}, {5, 40 * n}, {46, 8 * n}, {47, 8 * n}}), kKinds,
                              nullptr, nullptr);
        const int n = c.spectrum;
        replay.OnSpectrum(SpectrumWith({{1, 400 * n}, {5, 40 * n}, {46, 8 * n}, {47, 8 * n}}), {c.row}, nullptr,
                          nullptr);
        const std::vector<std::int32_t> levels =
            c.row == 1 ? std::vector<std::int32_t>(replay.KeyboardLevels().begin(), replay.KeyboardLevels().end())
                       : std::vector<std::int32_t>(replay.MouseLevels().begin(), replay.MouseLevels().end());
        ASSERT_GT(levels[std::size_t(c.lit)], 0);
        for (int g = c.firstLevel; g < c.levels; ++g)
            EXPECT_EQ(c.got[std::size_t(g - c.firstLevel)], levels[std::size_t(g)]) << g;
        for (std::size_t i = std::size_t(c.levels - c.firstLevel); i < c.size; ++i)
            ASSERT_EQ(c.got[i], 0) << i;
    }
}

TEST(MusicLight, WithoutADeviceTheLevelsGoOnAndNothingIsHandedOver)
{
    test::EnsureApp();
    FedDevice mouse;
    CMusicLight light;
    for (int n = 0; n < 3; ++n)
        light.OnSpectrum(SpectrumWith({{1, 100 * (n + 1)}, {46, 50 * (n + 1)}}), kKinds, nullptr, nullptr);
    EXPECT_EQ(light.KeyboardFrameCounter(), 0);
    EXPECT_EQ(light.MouseFrameCounter(), 0);
    EXPECT_GT(light.KeyboardLevels()[0], 0);
    EXPECT_GT(light.MouseLevels()[9], 0);
    // The mouse's next hand-over is three spectra later, not at once.
    light.OnSpectrum(SpectrumWith({{1, 500}}), kKinds, nullptr, &mouse);
    EXPECT_TRUE(mouse.spectra.empty());
}

TEST(MusicLight, ScreenColoursGoToTheKeyboardWithinTheirRange)
{
    test::EnsureApp();
    FedDevice keyboard;
    CMusicLight light;
    light.OnScreenColours({80, 60, 98, 98, 37, 122}, &keyboard);
    light.OnScreenColours({300, -4, 255, 0, 1000, 7}, &keyboard);
    light.OnScreenColours({1, 2, 3, 4, 5, 6}, nullptr);
    ASSERT_EQ(keyboard.levels.size(), 2u);
    EXPECT_EQ(keyboard.levels[0], (std::vector<std::int32_t>{80, 60, 98, 98, 37, 122}));
    EXPECT_EQ(keyboard.levels[1], (std::vector<std::int32_t>{255, 0, 255, 0, 255, 7}));
}

TEST(MusicInputs, CaptureAndSamplerRunOnlyForTheModesThatUseThem)
{
    test::EnsureApp();
    struct Case
    {
        int keyboardMode, mouseMode;
        MusicInputUse use;
    };
    const Case cases[] = {
        {0, 0, {false, false}}, {29, 0, {true, false}}, {30, 0, {false, true}},
        {0, 11, {true, false}}, {30, 11, {true, true}}, {11, 29, {false, false}},
    };
    for (const Case& c : cases) {
        FedDevice keyboard, mouse;
        keyboard.SetLightState(static_cast<uint32_t>(c.keyboardMode), 0, 0, 0);
        mouse.SetLightState(static_cast<uint32_t>(c.mouseMode), 0, 0, 0);
        EXPECT_EQ(MusicInputsWanted({&keyboard}, {&mouse}), c.use) << c.keyboardMode << " " << c.mouseMode;
    }
    EXPECT_EQ(MusicInputsWanted({}, {}), (MusicInputUse{false, false}));
}

TEST(MusicTriple, TheNineBytesTravelAsThreeValues)
{
    MusicTriple info;
    info.bytes = {3, 10, 20, 30, 200, 150, 100, 1, 1};
    const std::array<int, 3> triple = info.ToTriple();
    EXPECT_EQ(static_cast<std::uint32_t>(triple[0]), 0x1E140A03u);
    EXPECT_EQ(static_cast<std::uint32_t>(triple[1]), 0x016496C8u);
    EXPECT_EQ(triple[2], 1);
    EXPECT_EQ(MusicTriple::FromTriple(triple), info);
    // The profile's record holds the same nine bytes, member by member.
    const AudioLightInfo record = info.ToRecord();
    EXPECT_EQ(record.audioMode, 3);
    EXPECT_EQ(record.bkColorB, 30);
    EXPECT_EQ(record.fgColorR, 200);
    EXPECT_EQ(record.colorTypeFlags, 1);
    EXPECT_EQ(MusicTriple::FromRecord(record), info);
}

TEST(MusicTriple, WhatEachMusicControlChanges)
{
    struct Case
    {
        const char* what;
        std::array<std::uint8_t, 9> before;
        MusicControl control;
        std::uint32_t colour;
        int channel;
        const char* field;
        std::array<std::uint8_t, 9> after;
    };
    const Case cases[] = {
        {"swatch, foreground target: colourful off",
         {0, 1, 2, 3, 4, 5, 6, 1, 1},
         MusicControl::Swatch,
         0x112233,
         0,
         "",
         {0, 1, 2, 3, 0x11, 0x22, 0x33, 0, 1}},
        {"swatch, background target: colourful kept",
         {0, 1, 2, 3, 4, 5, 6, 1, 0},
         MusicControl::Swatch,
         0x112233,
         0,
         "",
         {0, 0x11, 0x22, 0x33, 4, 5, 6, 1, 0}},
        {"300 typed into green, background target",
         {0, 1, 2, 3, 4, 5, 6, 1, 0},
         MusicControl::ColourField,
         0,
         1,
         "300",
         {0, 1, 255, 3, 4, 5, 6, 1, 0}},
        {"a field emptied, foreground target",
         {0, 1, 2, 3, 4, 5, 6, 1, 1},
         MusicControl::ColourField,
         0,
         2,
         "",
         {0, 1, 2, 3, 4, 5, 0, 0, 1}},
        {"a field without a number",
         {0, 1, 2, 3, 4, 5, 6, 0, 0},
         MusicControl::ColourField,
         0,
         0,
         "abc",
         {0, 0, 2, 3, 4, 5, 6, 0, 0}},
        {"a channel that does not exist",
         {0, 1, 2, 3, 4, 5, 6, 1, 1},
         MusicControl::ColourField,
         0,
         3,
         "9",
         {0, 1, 2, 3, 4, 5, 6, 1, 1}},
        {"palette, the same foreground: colourful kept",
         {0, 1, 2, 3, 4, 5, 6, 1, 1},
         MusicControl::PaletteColour,
         0xFF040506,
         0,
         "",
         {0, 1, 2, 3, 4, 5, 6, 1, 1}},
        {"palette, another foreground",
         {0, 1, 2, 3, 4, 5, 6, 1, 1},
         MusicControl::PaletteColour,
         0xFF0A0B0C,
         0,
         "",
         {0, 1, 2, 3, 10, 11, 12, 0, 1}},
        {"palette, background target",
         {0, 1, 2, 3, 4, 5, 6, 1, 0},
         MusicControl::PaletteColour,
         0xFF0A0B0C,
         0,
         "",
         {0, 10, 11, 12, 4, 5, 6, 1, 0}},
        {"background off",
         {2, 9, 9, 9, 4, 5, 6, 1, 1},
         MusicControl::BackgroundOff,
         0,
         0,
         "",
         {2, 0, 0, 0, 4, 5, 6, 1, 1}},
        {"style list: read from the page",
         {5, 1, 2, 3, 4, 5, 6, 1, 1},
         MusicControl::StyleOrColourful,
         0xFFFFFF,
         0,
         "",
         {5, 1, 2, 3, 4, 5, 6, 1, 1}},
    };
    for (const Case& c : cases) {
        MusicTriple info;
        info.bytes = c.before;
        EXPECT_EQ(ApplyMusicControl(info, c.control, c.colour, c.channel, QString::fromUtf8(c.field)).bytes,
                  c.after)
            << c.what;
    }
    EXPECT_FALSE(MusicControlTakesColour(MusicControl::ColourTarget));
    EXPECT_FALSE(MusicControlTakesColour(MusicControl::ColourField));
    EXPECT_TRUE(MusicControlTakesColour(MusicControl::Swatch));
    EXPECT_FALSE(MusicColoursEnabled(3));
    EXPECT_TRUE(MusicColoursEnabled(0));
}

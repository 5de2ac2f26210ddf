// The mouse's light tables: the layouts of its 15 lights on the picture and the ticks of the 64 Hz
// clock between two steps of each light mode. Light numbers not below the light count (15) and -1
// mean "no light here"; they are skipped wherever colours are written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvid::mslight {

using std::size_t;

inline constexpr int kLights = 15;
inline constexpr int kColumns = 7;
inline constexpr int kColumnRows = 3;
inline constexpr int kSpeeds = 5;
inline constexpr int kMusicInputs = 9;
inline constexpr int kWaveRows = 4;
inline constexpr int kGridRows = 5;
inline constexpr int kBars = 2;
inline constexpr int kBarLights = 8;

// Light modes, numbered as the lighting page numbers the mouse's effects.
inline constexpr int kColumnWave = 0;
inline constexpr int kSpectrum = 1;
inline constexpr int kBreathing = 2;
inline constexpr int kStatic = 3;
inline constexpr int kBlink = 4;
inline constexpr int kRingWave = 5;
inline constexpr int kReactiveFlash = 6;
inline constexpr int kFourColourBreathing = 7;
inline constexpr int kFourColourBlink = 8;
inline constexpr int kFastRingWave = 9;
inline constexpr int kOff = 10;
inline constexpr int kMusic = 11;
inline constexpr int kFirstListMode = 12; // this mode and above play the effect list

// Music styles of mode 11 (the light triple's first byte); the others show nothing new.
inline constexpr int kBarsStyle = 0;
inline constexpr int kLevelGridStyle = 1;
inline constexpr int kColumnsStyle = 3;
inline constexpr int kWaveStyle = 5;

// Ticks between two steps of modes 0-10, by speed 0-4.
inline constexpr std::array<std::array<uint8_t, kSpeeds>, 11> kModeTicks{{
    {8, 6, 4, 2, 1},    // 0 column wave
    {8, 6, 4, 2, 1},    // 1 spectrum
    {8, 6, 4, 2, 1},    // 2 breathing
    {8, 6, 4, 2, 1},    // 3 static
    {8, 6, 4, 2, 1},    // 4 blink
    {16, 12, 8, 4, 2},  // 5 ring wave
    {8, 6, 4, 2, 1},    // 6 reactive flash
    {8, 6, 4, 2, 1},    // 7 breathing through the four colours
    {8, 6, 4, 2, 1},    // 8 blink through the four colours
    {8, 6, 4, 2, 1},    // 9 ring wave, fast
    {8, 6, 4, 2, 1},    // 10 off
}};
// Mode 11 steps every second tick at every speed.
inline constexpr int kMusicTicks = 2;

// Ticks of a mode at a speed; a speed outside 0-4 is held at the ends.
constexpr int StepTicks(int mode, int speed)
{
    const int s = speed < 0 ? 0 : speed >= kSpeeds ? kSpeeds - 1 : speed;
    if (mode == kMusic) {
        return kMusicTicks;
    }
    if (mode < 0 || mode >= int(kModeTicks.size())) {
        return 1;
    }
    return kModeTicks[size_t(mode)][size_t(s)];
}

// Column layout: 7 columns of 3 rows.
inline constexpr std::array<std::array<int8_t, kColumnRows>, kColumns> kColumnLayout{{
    {0, 15, 13}, {1, -1, 12}, {2, -1, 11}, {3, -1, 10}, {4, -1, 9}, {5, -1, 8}, {6, 14, 7},
}};
// Wave layout: 7 columns of 3 rows; bit j of wave byte i stands for row j of column i.
inline constexpr std::array<std::array<int8_t, kColumnRows>, kColumns> kWaveLayout{{
    {6, 7, 14}, {5, 8, 16}, {4, 9, 16}, {3, 10, 16}, {2, 11, 16}, {1, 12, 16}, {0, 13, 15},
}};
inline constexpr std::array<int8_t, 16> kLightOrder{0, 1, 2, 3, 4, 5, 6, 14, 7, 8, 9, 10, 11, 12, 13, 15};
inline constexpr std::array<std::array<int8_t, kBarLights>, kBars> kBarLayout{{
    {6, 5, 4, 3, 2, 1, 0, 15},
    {13, 12, 11, 10, 9, 8, 7, 14},
}};
// Level grid: 5 rows of 5; an entry counts only when it is in the light order.
inline constexpr std::array<std::array<int8_t, 5>, kGridRows> kLevelGrid{{
    {14, 15, 16, 16, 16},
    {3, 10, 16, 16, 16},
    {2, 11, 4, 9, 16},
    {1, 12, 5, 8, 16},
    {0, 13, 6, 7, 16},
}};
// The lights the beat starts its waves at, and their place in the wave layout.
inline constexpr int kWaveStartColumns[2] = {0, kColumns - 1};
inline constexpr int kWaveStartRow = 1;

// A layout entry that is a light of the mouse.
constexpr bool IsLight(int n)
{
    return n >= 0 && n < kLights;
}

} // namespace orvid::mslight

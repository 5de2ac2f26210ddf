// The keyboard's light tables: the colour wheel, the brightness and breathing curves, the layouts of
// the key positions on the keyboard (columns, rows, rings, orders) and the step thresholds of every
// light mode. Key positions are 0-169; 170 in a layout means "no key here".
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace orvid::kblight {

using std::size_t;

inline constexpr int kPositions = 170;
inline constexpr uint8_t kNone = 170;
inline constexpr int kColumns = 23;
inline constexpr int kRows = 6;
inline constexpr int kWheelSize = 192;
inline constexpr int kSpeeds = 5;
// Positions at and above this one have no key of the keyboard's own effects.
inline constexpr int kFirstUnlitPosition = 126;

// The colour wheel: 192 colours round the hue circle from red, as r | g << 8 | b << 16. An index
// outside the wheel is taken modulo 192.
uint32_t Wheel(int index);
extern const std::array<uint32_t, kWheelSize> kColourWheel;

// The four colours of the four-colour effects, as r | g << 8 | b << 16.
inline constexpr std::array<uint32_t, 4> kFourColours{
    0x00 | 0xFF << 8 | 0xB4 << 16, // 0, 255, 180
    0x00 | 0xFF << 8 | 0x00 << 16, // 0, 255, 0
    0xFF | 0xFF << 8 | 0xFF << 16, // 255, 255, 255
    0xFF | 0x00 << 8 | 0x00 << 16, // 255, 0, 0
};

inline constexpr std::array<uint8_t, 10> kBrightness{0, 28, 56, 84, 112, 140, 168, 196, 224, 255};
// The brightness factor of a level; levels outside 0-9 are held at the table's ends.
constexpr int Brightness(int level)
{
    return kBrightness[level < 0 ? 0 : level > 9 ? 9 : level];
}

extern const std::array<uint8_t, 128> kBreathing;     // 0 up to 255 in 64 steps and back
extern const std::array<uint8_t, 96> kShortBreathing; // the middle of the breathing curve
extern const std::array<uint8_t, 192> kTwinkle;       // a quick rise, the breathing fall, then dark

// The key position at each row (0 top - 5 bottom) of each column of the picture. The keyboard scans
// its key matrix in this order too.
inline constexpr std::array<std::array<uint8_t, kRows>, kColumns> kColumnLayout{{
    {170, 120, 121, 122, 123, 124}, {170, 21, 42, 63, 84, 105},   {0, 22, 43, 64, 102, 106},
    {1, 23, 44, 65, 85, 20},        {2, 24, 45, 66, 86, 107},     {3, 25, 46, 67, 87, 126},
    {4, 26, 47, 68, 88, 127},       {18, 27, 48, 69, 89, 108},    {5, 28, 49, 70, 90, 128},
    {6, 29, 50, 71, 91, 129},       {7, 30, 51, 72, 92, 109},     {8, 31, 52, 73, 93, 125},
    {9, 32, 53, 74, 94, 110},       {10, 33, 54, 62, 100, 111},   {11, 34, 55, 75, 19, 130},
    {12, 101, 103, 79, 95, 112},    {13, 35, 56, 82, 80, 113},    {14, 36, 57, 83, 96, 114},
    {15, 37, 58, 17, 81, 115},      {170, 38, 59, 76, 97, 116},   {170, 39, 60, 77, 98, 104},
    {170, 40, 61, 78, 99, 117},     {170, 41, 16, 119, 118, 131},
}};

// The column and row of a key position in the column layout; -1 when it has none.
int ColumnOf(int position);
int RowOf(int position);

// Tables that follow the keyboard picture (generated, keyboard_light_layout.cpp).
extern const std::array<uint8_t, kPositions> kLightOrder;
extern const std::array<uint8_t, kPositions> kRippleOrder;
extern const std::array<std::array<uint8_t, 12>, 12> kRadialLayout;
extern const std::array<uint8_t, 107> kRainTable;
extern const std::array<uint8_t, kPositions> kPatternBands;
inline constexpr int kPatternSteps = 52;

// Ticks between two steps of a light mode at a speed (0-4; outside held at the ends). Modes 26 and
// 27 run at the pace of modes 5 and 23.
int StepThreshold(int mode, int speed);
// The ticks of the effect list's steps, by speed.
inline constexpr std::array<uint8_t, kSpeeds> kListThresholds{8, 6, 4, 2, 1};
// Blink intervals of the light areas, in units of 200 ms, by speed.
inline constexpr std::array<uint8_t, kSpeeds> kFlashIntervals{8, 6, 4, 2, 1};

// A table index brought into 0..size-1.
constexpr int Clamp(int value, int size)
{
    return value < 0 ? 0 : value >= size ? size - 1 : value;
}

} // namespace orvid::kblight

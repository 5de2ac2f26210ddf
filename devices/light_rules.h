// Rules every light effect shares: the cyclic counter that moves an effect's phase, the brightness
// table of the ten brightness levels, the breathing curve and the light-colour entry layout.
#pragma once

#include <array>
#include <cstdint>

namespace orvid {

// Brightness factor (0-255) of the brightness levels 0-9.
inline constexpr std::array<uint8_t, 10> kBrightnessTable{0, 28, 56, 84, 112, 140, 168, 196, 224, 255};

// The factor of a brightness level; levels above 9 count as 9.
constexpr int BrightnessFactor(int level)
{
    if (level < 0) {
        return 0;
    }
    return kBrightnessTable[level > 9 ? 9 : level];
}

// The factor of a level on the breathing curve: brightness × curve / 256 (curve 0-255).
constexpr int BreathingFactor(int level, int curve)
{
    return BrightnessFactor(level) * (curve & 0xFF) / 256;
}

// Moves `value` by `step` inside [0, limit): with direction 1 up, wrapping to 0 when the limit is
// reached; with direction 0 down, wrapping to limit - step when it leaves the range. A limit of 0
// or less gives 0.
constexpr int CyclicCounter(int direction, int limit, int value, int step)
{
    if (limit <= 0) {
        return 0;
    }
    if (direction == 1) {
        const int next = value + step;
        return next >= limit || next < 0 ? 0 : next;
    }
    const int next = value - step;
    return next < 0 || next >= limit ? limit - step : next;
}

// The same on bytes, as the synchronised lighting and the headset's effects count: up (`up` not 0)
// wraps to 0 at the limit; down wraps to limit - step when the byte leaves the range below it.
// Arithmetic is modulo 256.
constexpr uint8_t WrapStep(int up, int limit, uint8_t value, int step)
{
    if (up != 0) {
        const uint8_t v = uint8_t(value + step);
        return v < limit ? v : 0;
    }
    const uint8_t v = uint8_t(value - step);
    return v < limit ? v : uint8_t(limit - step);
}

// One light's colour entry: red, green, blue and the brightness factor, as the 32-bit value
// r | g << 8 | b << 16 | factor << 24.
constexpr uint32_t MakeLightEntry(int r, int g, int b, int factor)
{
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16 |
           uint32_t(factor & 0xFF) << 24;
}
constexpr uint8_t EntryRed(uint32_t e)
{
    return e & 0xFF;
}
constexpr uint8_t EntryGreen(uint32_t e)
{
    return (e >> 8) & 0xFF;
}
constexpr uint8_t EntryBlue(uint32_t e)
{
    return (e >> 16) & 0xFF;
}
constexpr uint8_t EntryFactor(uint32_t e)
{
    return (e >> 24) & 0xFF;
}

// The breathing curve: 128 steps rising from 0 to 255 and falling back (a raised cosine).
const std::array<uint8_t, 128>& BreathingCurve();

// The colour wheel: 192 fully saturated colours, red → green → blue → red, as r | g << 8 | b << 16.
uint32_t ColourWheel(int index);

// The four fixed colours of the four-colour effects (red, green, blue, white), as r | g << 8 | b << 16.
inline constexpr std::array<uint32_t, 4> kFourColours{0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};

} // namespace orvid

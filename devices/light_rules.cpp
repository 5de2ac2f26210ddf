/*
 * Computes the breathing curve once and maps wheel indices to saturated colours.
 */
#include "devices/light_rules.h"

#include <cmath>
#include <numbers>

namespace orvid {

const std::array<uint8_t, 128>& BreathingCurve()
{
    // The curve is built on the first call only. Each entry is 127.5 × (1 − cos(2πi/128)), so i 0
    // gives 0 and i 64 gives 255.
    static const std::array<uint8_t, 128> curve = [] {
        std::array<uint8_t, 128> c{};
        for (size_t i = 0; i < c.size(); ++i) {
            const double x = 2.0 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(c.size());
            c[i] = static_cast<uint8_t>(std::lround(127.5 * (1.0 - std::cos(x))));
        }
        return c;
    }();
    return curve;
}

uint32_t ColourWheel(int index)
{
    // Three segments of 64 steps: red to green, green to blue, blue to red.
    int i = index % 192;
    // C++ % keeps the sign of a negative index, so −1 gives −1, and adding 192 makes it 191.
    if (i < 0) {
        i += 192;
    }
    const int segment = i / 64;
    // Maps 0-63 onto 0-255. For example, i 70 is in segment 1 with rising 6 × 255 / 63 = 24,
    // giving green 231 and blue 24.
    const int rising = (i % 64) * 255 / 63;
    const int falling = 255 - rising;
    int r = 0, g = 0, b = 0;
    switch (segment) {
    case 0:
        r = falling;
        g = rising;
        break;
    case 1:
        g = falling;
        b = rising;
        break;
    default:
        b = falling;
        r = rising;
        break;
    }
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

} // namespace orvid

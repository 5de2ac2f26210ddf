#include "devices/keyboard_light_tables.h"

namespace orvid::kblight {

namespace {

// One segment of the wheel: the channel that changes rises (or falls) through these 32 values.
constexpr std::array<uint8_t, 32> kRising{1,   3,   5,   7,   10,  14,  18,  22,  26,  32,  38,
                                          44,  50,  57,  65,  73,  81,  89,  99,  109, 119, 129,
                                          140, 152, 164, 176, 188, 200, 213, 227, 241, 255};
constexpr std::array<uint8_t, 32> kFalling{248, 234, 220, 206, 194, 182, 170, 158, 146, 134, 124,
                                           114, 104, 94,  85,  77,  69,  61,  53,  47,  41,  35,
                                           29,  24,  20,  16,  12,  8,   6,   4,   2,   0};

constexpr uint32_t Rgb(int r, int g, int b)
{
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16;
}

constexpr std::array<uint32_t, kWheelSize> MakeWheel()
{
    std::array<uint32_t, kWheelSize> w{};
    for (int i = 0; i < 32; ++i) {
        const int up = kRising[size_t(i)], down = kFalling[size_t(i)];
        w[size_t(i)] = Rgb(255, up, 0);         // red -> yellow
        w[size_t(32 + i)] = Rgb(down, 255, 0);  // yellow -> green
        w[size_t(64 + i)] = Rgb(0, 255, up);    // green -> cyan
        w[size_t(96 + i)] = Rgb(0, down, 255);  // cyan -> blue
        w[size_t(128 + i)] = Rgb(up, 0, 255);   // blue -> magenta
        w[size_t(160 + i)] = Rgb(255, 0, down); // magenta -> red
    }
    return w;
}

// The breathing curve's rise: 0-10 by 1, then 7 steps of 2, 9 of 3, 9 of 4, 9 of 5, 10 of 6 and
// 9 of 7, reaching 255 at step 63; the fall mirrors it.
constexpr std::array<uint8_t, 128> MakeBreathing()
{
    std::array<uint8_t, 128> c{};
    constexpr int runs[][2] = {{1, 10}, {2, 7}, {3, 9}, {4, 9}, {5, 9}, {6, 10}, {7, 9}};
    int i = 0, v = 0;
    c[0] = 0;
    for (const auto& run : runs) {
        for (int k = 0; k < run[1]; ++k) {
            v += run[0];
            c[size_t(++i)] = uint8_t(v);
        }
    }
    for (int k = 0; k < 64; ++k) {
        c[size_t(127 - k)] = c[size_t(k)];
    }
    return c;
}

constexpr std::array<uint8_t, 128> kBreathingValue = MakeBreathing();

constexpr std::array<uint8_t, 96> MakeShort()
{
    std::array<uint8_t, 96> c{};
    for (int i = 0; i < 96; ++i) {
        c[size_t(i)] = kBreathingValue[size_t(16 + i)];
    }
    return c;
}

constexpr std::array<uint8_t, 192> MakeTwinkle()
{
    constexpr uint8_t rise[] = {0,   4,   8,   14,  22,  33,  45,  61,  77,  84,  100, 110, 120,
                                130, 140, 150, 158, 166, 175, 182, 191, 204, 220, 234, 255};
    std::array<uint8_t, 192> c{};
    size_t i = 0;
    for (uint8_t v : rise) {
        c[i++] = v;
    }
    for (size_t k = 65; k < 128; ++k) { // the fall from 248 to 0
        c[i++] = kBreathingValue[k];
    }
    return c; // the rest stays dark
}

static_assert(kBreathingValue[63] == 255 && kBreathingValue[64] == 255 && kBreathingValue[127] == 0);
static_assert(kBreathingValue[16] == 22 && kBreathingValue[17] == 24 && kBreathingValue[18] == 27);
static_assert(kBreathingValue[62] == 248);

} // namespace

const std::array<uint32_t, kWheelSize> kColourWheel = MakeWheel();
const std::array<uint8_t, 128> kBreathing = kBreathingValue;
const std::array<uint8_t, 96> kShortBreathing = MakeShort();
const std::array<uint8_t, 192> kTwinkle = MakeTwinkle();

uint32_t Wheel(int index)
{
    index %= kWheelSize;
    if (index < 0) {
        index += kWheelSize;
    }
    return kColourWheel[size_t(index)];
}

namespace {

struct Place
{
    int8_t column = -1, row = -1;
};

const std::array<Place, kPositions>& Places()
{
    static const std::array<Place, kPositions> places = [] {
        std::array<Place, kPositions> p;
        // Filled explicitly: when the layout is a compile-time constant, GCC 12 evaluates this at
        // compile time and leaves the members' default values out of the value-initialised array.
        p.fill(Place{-1, -1});
        for (int c = 0; c < kColumns; ++c) {
            for (int r = 0; r < kRows; ++r) {
                const int pos = kColumnLayout[size_t(c)][size_t(r)];
                if (pos < kPositions && p[size_t(pos)].column < 0) {
                    p[size_t(pos)] = {int8_t(c), int8_t(r)};
                }
            }
        }
        return p;
    }();
    return places;
}

} // namespace

int ColumnOf(int position)
{
    return position >= 0 && position < kPositions ? Places()[size_t(position)].column : -1;
}

int RowOf(int position)
{
    return position >= 0 && position < kPositions ? Places()[size_t(position)].row : -1;
}

int StepThreshold(int mode, int speed)
{
    static constexpr std::array<uint8_t, kSpeeds> kDefault{10, 8, 5, 3, 1};
    static constexpr std::array<uint8_t, kSpeeds> kSteady{3, 3, 3, 3, 3}; // modes 16 and 18
    static constexpr std::array<uint8_t, kSpeeds> kStream{1, 0, 0, 0, 0}; // mode 30
    speed = Clamp(speed, kSpeeds);
    switch (mode) {
    case 16:
    case 18:
        return kSteady[size_t(speed)];
    case 30:
        return kStream[size_t(speed)];
    case 26: // the pace of mode 5
        return StepThreshold(5, speed);
    case 27: // the pace of mode 23
        return StepThreshold(23, speed);
    default:
        return kDefault[size_t(speed)];
    }
}

} // namespace orvid::kblight

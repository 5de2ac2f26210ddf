/*
 * Converts between slider steps and DPI for a scale read from the information block. The two-range
 * sensor changes its step size after step 48.
 */
#include "devices/mouse_dpi_scale.h"

#include <algorithm>

namespace orvid {

int MouseDpiScale::DpiOfSteps(int v) const
{
    if (sensor == kTwoRangeSensor && v > kTwoRangeKnee) {
        // Example: with step 50 and lowest 100, v 48 gives 2500, and v 50 gives 2400 + 10000 + 100
        // − 9600 = 2900.
        return step * kTwoRangeKnee + v * kTwoRangeUpperStep + lowest - kTwoRangeKnee * kTwoRangeUpperStep;
    }
    return v * step + lowest;
}

std::optional<int> MouseDpiScale::StepsOfDpi(int dpi) const
{
    if (!Known()) {
        return std::nullopt;
    }
    const int x = dpi < lowest ? lowest : dpi;
    int v;
    // The upper range begins where the lower one ends (48 steps above the lowest DPI).
    if (sensor == kTwoRangeSensor && x > step * kTwoRangeKnee + lowest) {
        // Reverses the example above: (2900 − 2500) / 200 + 48 = 50.
        v = (x - DpiOfSteps(kTwoRangeKnee)) / kTwoRangeUpperStep + kTwoRangeKnee;
    } else {
        // Integer division rounds down: with step 50 and lowest 100, 175 dpi gives step 1.
        v = (x - lowest) / step;
    }
    if (v > steps) {
        return std::nullopt;
    }
    return v;
}

int MouseDpiScale::MaxSteps() const
{
    // An unknown step count (0) gives 65535.
    return steps > 0 ? std::min(steps, kMaxStoredSteps) : kMaxStoredSteps;
}

std::optional<int> MouseDpiScale::StepsOfTypedDpi(int64_t dpi) const
{
    if (!CanConvert()) {
        return std::nullopt;
    }
    const int64_t x = std::max<int64_t>(dpi, lowest);
    // 64-bit arithmetic keeps large typed values from overflowing.
    const int64_t firstRangeTop = int64_t(step) * kTwoRangeKnee + lowest;
    int64_t v;
    if (sensor == kTwoRangeSensor && x > firstRangeTop) {
        v = kTwoRangeKnee + (x - firstRangeTop) / kTwoRangeUpperStep;
    } else {
        v = (x - lowest) / step;
    }
    return int(std::clamp<int64_t>(v, 0, MaxSteps()));
}

int64_t MouseDpiScale::ParseTyped(QStringView text)
{
    // Digits beyond these are no DPI any sensor gives.
    constexpr int kMaxTypedDigits = 9;
    // Reading stops at the first non-digit, so "1600 dpi" gives 1600 and "abc" gives 0.
    text = text.trimmed();
    int64_t value = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            break;
        }
        // A tenth digit returns INT32_MAX at once, before the value can grow further.
        if (++digits > kMaxTypedDigits) {
            return INT32_MAX;
        }
        value = value * 10 + (c.unicode() - '0');
    }
    return value;
}

MouseDpiScale DpiScaleOfInfo(const uint8_t* info, std::size_t size)
{
    MouseDpiScale scale;
    // A null or short block gives an all-zero scale, which Known and CanConvert reject.
    if (info == nullptr || size < 16) {
        return scale;
    }
    // Each 16-bit field is little-endian, low byte first.
    scale.sensor = info[9] | (info[10] << 8);
    scale.step = info[11];
    scale.steps = info[12] | (info[13] << 8);
    scale.lowest = info[14] | (info[15] << 8);
    return scale;
}

} // namespace orvid

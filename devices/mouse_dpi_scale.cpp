#include "devices/mouse_dpi_scale.h"

namespace orvid {

int MouseDpiScale::DpiOfSteps(int v) const
{
    if (sensor == kTwoRangeSensor && v > kTwoRangeKnee) {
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
        v = (x - DpiOfSteps(kTwoRangeKnee)) / kTwoRangeUpperStep + kTwoRangeKnee;
    } else {
        v = (x - lowest) / step;
    }
    if (v > steps) {
        return std::nullopt;
    }
    return v;
}

MouseDpiScale DpiScaleOfInfo(const uint8_t* info, std::size_t size)
{
    MouseDpiScale scale;
    if (info == nullptr || size < 16) {
        return scale;
    }
    scale.sensor = info[9] | (info[10] << 8);
    scale.step = info[11];
    scale.steps = info[12] | (info[13] << 8);
    scale.lowest = info[14] | (info[15] << 8);
    return scale;
}

} // namespace orvid

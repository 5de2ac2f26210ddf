// The mouse's DPI scale, from its information block: bytes 9-10 the sensor model, 11 the dots per
// inch of one slider step, 12-13 the number of steps (every DPI slider's maximum), 14-15 the lowest
// DPI (16-bit values little-endian). A DPI stage holds slider steps; the page and scripts show DPI.
// Sensor 0x3325 has two ranges: steps up to 48 go by the step, beyond 48 by 200 dpi each.
#pragma once

#include <QStringView>

#include <cstddef>
#include <cstdint>
#include <optional>

namespace orvid {

constexpr uint16_t kTwoRangeSensor = 0x3325;
constexpr int kTwoRangeKnee = 48;
constexpr int kTwoRangeUpperStep = 200;

struct MouseDpiScale
{
    // A step count is stored in 16 bits.
    static constexpr int kMaxStoredSteps = 0xFFFF;

    int sensor = 0;
    int step = 0;   // dpi per step
    int steps = 0;  // the highest step
    int lowest = 0; // dpi at step 0

    // Whether the scale came from a mouse (a step of 0 converts nothing).
    bool Known() const { return step > 0 && steps > 0; }
    // The DPI a step count shows.
    int DpiOfSteps(int v) const;
    // The step count of a DPI value: below the lowest counts as the lowest; none without a scale,
    // or for a DPI beyond the highest step.
    std::optional<int> StepsOfDpi(int dpi) const;
    // The DPI of the highest step.
    int HighestDpi() const { return DpiOfSteps(steps); }

    // ---- typed on the page ----
    // Typed values can be turned into steps only with a step size: without one the page's edits
    // stay read-only and show what the sliders say.
    bool CanConvert() const { return step > 0; }
    // The highest step count a stage can take: the sliders' maximum (16 bits when not known).
    int MaxSteps() const;
    // The steps of a typed DPI value: below the lowest counts as the lowest, beyond the highest step
    // is the highest step. None without a step size.
    std::optional<int> StepsOfTypedDpi(int64_t dpi) const;
    // An edit's text as a DPI value: the number it begins with (blanks ignored); no number is 0. A
    // number too long to be a DPI is taken as the largest one.
    static int64_t ParseTyped(QStringView text);
};

// The scale of a 34-byte information block.
MouseDpiScale DpiScaleOfInfo(const uint8_t* info, std::size_t size);

} // namespace orvid

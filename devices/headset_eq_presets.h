// The headset's built-in equaliser presets 1-12 (band 0 to band 9); 13 is the custom equaliser.
#pragma once

#include <array>
#include <cstddef>

namespace orvid {

constexpr int kHeadsetEqBands = 10;
constexpr int kHeadsetEqPresets = 12;
constexpr int kHeadsetCustomEq = 13;

// The band values of preset 1-12; null for any other number.
const std::array<int, kHeadsetEqBands>* HeadsetEqPreset(int preset);

} // namespace orvid

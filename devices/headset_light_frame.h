// The headset's light frame: the colours of its 13 lights as twelve 17-byte output reports. Each
// report carries one colour channel of one half of the lights (lights 0-6 or 7-12) for one of the
// headset's two light banks (0x22, 0x44):
//   byte 0 0xFF (the report), byte 1 the bank, byte 2 the selector (0xAA/0xAB/0xAC red, green,
//   blue of lights 0-6; 0xAD/0xAE/0xAF the same of lights 7-12), byte 3 0, the values from byte 4,
//   every byte after them 0.
// A value is the channel scaled by the light's factor (c × f >> 8), capped at 247.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvid {

using std::size_t;

inline constexpr int kHeadsetLights = 13;
inline constexpr int kHeadsetReportSize = 17;
inline constexpr int kHeadsetReportsPerFrame = 12;
inline constexpr uint8_t kHeadsetLightReportId = 0xFF;
inline constexpr uint8_t kHeadsetLightValueMax = 247;

using HeadsetLightReport = std::array<uint8_t, kHeadsetReportSize>;
using HeadsetLightFrame = std::array<HeadsetLightReport, kHeadsetReportsPerFrame>;

// The bank and selector of each report, in the order they are sent.
inline constexpr std::array<std::array<uint8_t, 2>, kHeadsetReportsPerFrame> kHeadsetReportOrder{{
    {0x22, 0xAA}, {0x22, 0xAD}, {0x44, 0xAA}, {0x44, 0xAD},
    {0x22, 0xAB}, {0x22, 0xAE}, {0x44, 0xAB}, {0x44, 0xAE},
    {0x22, 0xAC}, {0x22, 0xAF}, {0x44, 0xAC}, {0x44, 0xAF},
}};

// One light's sent value of a channel.
constexpr uint8_t HeadsetLightValue(int channel, int factor)
{
    const int v = (channel & 0xFF) * (factor & 0xFF) >> 8;
    return static_cast<uint8_t>(v > kHeadsetLightValueMax ? kHeadsetLightValueMax : v);
}

// The frame of `colours` (entries r | g << 8 | b << 16 | factor << 24; missing lights are dark,
// lights past the 13th are not sent).
HeadsetLightFrame BuildHeadsetLightFrame(const std::vector<uint32_t>& colours);

} // namespace orvid

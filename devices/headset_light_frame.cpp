/*
 * Fills the twelve reports of one light frame from per-light colour entries. Each report takes its
 * bank and selector from kHeadsetReportOrder and carries one channel of one half of the lights.
 */
#include "devices/headset_light_frame.h"

#include "devices/light_rules.h"

namespace orvid {

HeadsetLightFrame BuildHeadsetLightFrame(const std::vector<uint32_t>& colours)
{
    HeadsetLightFrame frame{};
    for (size_t r = 0; r < frame.size(); ++r) {
        HeadsetLightReport& report = frame[r];
        const uint8_t selector = kHeadsetReportOrder[r][1];
        report[0] = kHeadsetLightReportId;
        report[1] = kHeadsetReportOrder[r][0];
        report[2] = selector;
        // Selector 0xAE gives half 4: channel 1 (green) of the lights starting at 7, six lights.
        const int half = selector - 0xAA; // 0-2 lights 0-6, 3-5 lights 7-12
        const int channel = half % 3;
        const int first = half < 3 ? 0 : 7;
        const int count = half < 3 ? 7 : kHeadsetLights - 7;
        for (int i = 0; i < count; ++i) {
            const size_t light = static_cast<size_t>(first + i);
            // A light with no entry is sent as 0, so it is dark.
            const uint32_t e = light < colours.size() ? colours[light] : 0;
            const uint8_t c = channel == 0 ? EntryRed(e) : channel == 1 ? EntryGreen(e) : EntryBlue(e);
            // The values start at byte 4; byte 3 and the bytes after the values stay 0 from
            // frame{}.
            report[static_cast<size_t>(4 + i)] = HeadsetLightValue(c, EntryFactor(e));
        }
    }
    return frame;
}

} // namespace orvid

// Report descriptors of the simulated USB interfaces.
#pragma once

#include <cstdint>
#include <vector>

namespace orvid::devsim {

// Interface 0 of a keyboard or its receiver: the boot keyboard (no report IDs).
const std::vector<uint8_t>& BootKeyboardDescriptor();
// Interface 0 of a mouse or its receiver: a boot-compatible mouse with a wheel (no report IDs).
const std::vector<uint8_t>& BootMouseDescriptor();
// Interface 1 of keyboards, mice, their receivers and the mouse pad: four top-level collections.
//   1: keyboard keys (report 1)         2: system control (report 2)
//   3: consumer control (report 3, one 16-bit event code per input report)
//   4: vendor page 0xFF1C usage 0x92 (report 4, 63 data bytes in and out: the command reports)
const std::vector<uint8_t>& MultiCollectionDescriptor();
// Interface 3 of the headset: one consumer-control collection carrying media keys (report 1),
// the command reports (report 4, 63 data bytes in and out) and the light reports (report 0xFF,
// 16 data bytes out).
const std::vector<uint8_t>& HeadsetDescriptor();

constexpr uint8_t kEventReportId = 0x03;
constexpr uint8_t kCommandReportId = 0x04;
constexpr uint8_t kHeadsetLightReportId = 0xFF;
constexpr int kCommandReportSize = 64;      // with the report ID
constexpr int kHeadsetLightReportSize = 17; // with the report ID

} // namespace orvid::devsim

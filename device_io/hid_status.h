#pragma once
// Status codes of the report parser's unpacking calls, with the values the design's callers know.

#include <cstdint>

namespace orvid {

namespace HidStatus {
constexpr uint32_t Success = 0x00110000;
constexpr uint32_t Null = 0x80110001; // the value is in its null state (out of range)
constexpr uint32_t InvalidPreparsedData = 0xC0110001;
constexpr uint32_t InvalidReportType = 0xC0110002;
constexpr uint32_t InvalidReportLength = 0xC0110003; // the report is shorter than its layout
constexpr uint32_t UsageNotFound = 0xC0110004;
constexpr uint32_t ValueOutOfRange = 0xC0110005;
constexpr uint32_t BadLogPhyValues = 0xC0110006; // logical or physical range can't scale
constexpr uint32_t BufferTooSmall = 0xC0110007;
constexpr uint32_t IncompatibleReportId = 0xC011000A; // the usage lives in another report
constexpr uint32_t NotValueArray = 0xC011000B;        // one usage with several values
} // namespace HidStatus

} // namespace orvid

#pragma once
// Reading usages and values out of a report, given its top-level collection's layout. The report
// starts with its report ID byte (0 when the descriptor numbers no reports). Reports come from
// devices: a report shorter than its layout is refused, never read past its end.

#include "device_io/hid_report_descriptor.h"
#include "device_io/hid_status.h"

#include <cstdint>

namespace orvid {

// How many usages of `usagePage` a report of this kind can hold at most (for GetUsages' list).
uint32_t hidMaxUsageListLength(const HidTopCollection& tc, HidReportKind kind, uint16_t usagePage);

// The button usages of `usagePage` that are on in the report, in report order. `usageCount` is the
// list's capacity on entry and the number of usages found on return (the number needed when the
// list is too small: BufferTooSmall, the list holds the first ones). linkCollection 0 means any.
uint32_t hidGetUsages(const HidTopCollection& tc, HidReportKind kind, uint16_t usagePage,
                      uint16_t linkCollection, uint16_t* usageList, uint32_t& usageCount,
                      const uint8_t* report, uint32_t reportLength);

// The raw (unsigned, not sign-extended) value of one usage.
uint32_t hidGetUsageValue(const HidTopCollection& tc, HidReportKind kind, uint16_t usagePage,
                          uint16_t linkCollection, uint16_t usage, uint32_t& value, const uint8_t* report,
                          uint32_t reportLength);

// The value of one usage scaled from its logical to its physical range (the logical range itself
// when no physical range is given).
uint32_t hidGetScaledUsageValue(const HidTopCollection& tc, HidReportKind kind, uint16_t usagePage,
                                uint16_t linkCollection, uint16_t usage, int32_t& value,
                                const uint8_t* report, uint32_t reportLength);

} // namespace orvid

// Report descriptors and input reports come from devices. Input: two bytes (little endian) giving
// the descriptor's length, the descriptor, then one input report. The descriptor is parsed, and the
// report is unpacked against every collection the way the event readers do, and through every
// capability the parser found.

#include "device_io/hid_interface.h"
#include "device_io/hid_report_unpack.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace orvid;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t descLen = data[0] | static_cast<size_t>(data[1]) << 8;
    data += 2;
    size -= 2;
    if (descLen > size)
        descLen = size;
    const uint8_t* report = data + descLen;
    const uint32_t reportLen = static_cast<uint32_t>(size - descLen);

    HidDescriptorParse parse = parseHidReportDescriptor(data, descLen);
    if (!parse.ok || reportLen == 0)
        return 0;
    for (const auto& tc : parse.collections) {
        std::vector<HidDataEntry> table = HidInterface::buildEntryTable(tc, HidReportKind::Input);
        HidInterface::unpackInputReport(report, reportLen, table.data(), static_cast<uint32_t>(table.size()),
                                        &tc);
        for (int k = 0; k < kHidReportKinds; ++k) {
            const auto kind = static_cast<HidReportKind>(k);
            for (const auto& c : tc.buttonCaps[k]) {
                std::vector<uint16_t> usages(hidMaxUsageListLength(tc, kind, c.usagePage));
                uint32_t n = static_cast<uint32_t>(usages.size());
                hidGetUsages(tc, kind, c.usagePage, c.linkCollection, usages.data(), n, report, reportLen);
            }
            for (const auto& c : tc.valueCaps[k]) {
                uint32_t raw = 0;
                int32_t scaled = 0;
                hidGetUsageValue(tc, kind, c.usagePage, 0, c.usageMax, raw, report, reportLen);
                hidGetScaledUsageValue(tc, kind, c.usagePage, 0, c.usageMin, scaled, report, reportLen);
            }
        }
    }
    return 0;
}

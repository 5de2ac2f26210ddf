/*
 * Unpacks button usages and values from a device report, using the items and capabilities of a
 * parsed top-level collection. Every public call first passes the report through checkReport,
 * which ties report[0] to a declared report and makes sure the buffer covers that report's data,
 * so the bit reads that follow stay inside it. Button lookups walk the collection's main items
 * directly. Value lookups go through findValueCap to pick one value capability, then rawValue to
 * locate and read its field. Results come back as HidStatus codes, and the count or value outputs
 * are reset first.
 */
#include "device_io/hid_report_unpack.h"

#include <algorithm>
#include <cstdint>
#include <set>

namespace orvid {

namespace {

// Reads `bits` bits (at most 32 are kept) starting at bit `offset` of the data after the ID byte.
uint32_t extractBits(const uint8_t* data, uint32_t offset, uint32_t bits)
{
    // Bits are taken least significant first within each byte, and bit i of the field becomes bit
    // i of the result. For example, offset 4 with 8 bits puts the high nibble of byte 0 in the low
    // half and the low nibble of byte 1 in the high half. A field wider than 32 bits keeps only
    // its lowest 32.
    uint32_t value = 0;
    const uint32_t keep = bits > 32 ? 32 : bits;
    for (uint32_t i = 0; i < keep; ++i) {
        uint32_t bit = offset + i;
        if (data[bit / 8] & (1u << (bit % 8)))
            value |= 1u << i;
    }
    return value;
}

// When isSigned is set, sign-extends a field of `bits` bits: raw 0xFF with 8 bits has the sign bit
// 0x80 set, so the result is 255 - 256 = -1. At 32 bits or more, the top bit of the 32 kept bits
// acts as the sign through the int32 cast.
int64_t signedField(uint32_t raw, uint32_t bits, bool isSigned)
{
    if (!isSigned || bits == 0 || bits >= 32)
        return isSigned ? static_cast<int32_t>(raw) : static_cast<int64_t>(raw);
    const uint32_t sign = 1u << (bits - 1);
    return (raw & sign) ? static_cast<int64_t>(raw) - (static_cast<int64_t>(1) << bits) : raw;
}

// A wanted link collection of 0 matches every collection, so callers can search across all of
// them.
bool linkMatches(uint16_t wanted, uint16_t actual)
{
    return wanted == 0 || wanted == actual;
}

// Checks the report's ID and length against the collection; Success when the items of this report
// may be read.
uint32_t checkReport(const HidTopCollection& tc, HidReportKind kind, const uint8_t* report, uint32_t length)
{
    if (!report || length == 0)
        return HidStatus::InvalidReportLength;
    // The first byte selects the report, and an ID this collection does not declare for this kind
    // is refused before any length is checked.
    if (!tc.declaresReport(kind, report[0]))
        return HidStatus::IncompatibleReportId;
    // The buffer must hold the ID byte plus the report's data bytes: report ID 2 with 7 data bytes
    // needs at least 8 bytes. Only after this check may the report's fields be read without
    // further bounds checks.
    if (length < 1 + tc.reportDataBytes(kind, report[0]))
        return HidStatus::InvalidReportLength;
    return HidStatus::Success;
}

// Finds the value capability for a usage: Success with `cap` set, or why not.
uint32_t findValueCap(const HidTopCollection& tc, HidReportKind kind, uint16_t usagePage,
                      uint16_t linkCollection, uint16_t usage, uint8_t reportId, const HidValueCaps*& cap)
{
    // Set when a capability matches page, usage range and link but belongs to another report ID;
    // it turns UsageNotFound into IncompatibleReportId.
    bool elsewhere = false;
    for (const auto& c : tc.valueCaps[static_cast<int>(kind)]) {
        if (c.usagePage != usagePage || usage < c.usageMin || usage > c.usageMax ||
            !linkMatches(linkCollection, c.linkCollection))
            continue;
        if (c.reportId != reportId) {
            elsewhere = true;
            continue;
        }
        // The first capability that matches within this report wins.
        cap = &c;
        return HidStatus::Success;
    }
    return elsewhere ? HidStatus::IncompatibleReportId : HidStatus::UsageNotFound;
}

uint32_t rawValue(const HidTopCollection& tc, HidReportKind kind, uint16_t usagePage, uint16_t linkCollection,
                  uint16_t usage, const uint8_t* report, uint32_t reportLength, uint32_t& value,
                  const HidValueCaps*& cap)
{
    uint32_t status = checkReport(tc, kind, report, reportLength);
    if (status != HidStatus::Success)
        return status;
    status = findValueCap(tc, kind, usagePage, linkCollection, usage, report[0], cap);
    if (status != HidStatus::Success)
        return status;
    // A single usage that covers several fields has no one value to return.
    if (!cap->isRange && cap->reportCount > 1)
        return HidStatus::NotValueArray;
    const HidMainItem& item = tc.items[cap->item];
    // The usage's distance from usageMin picks the field. With usageMin 0x30 and firstField 0,
    // usage 0x31 is field 1, read at item.bitOffset + 1 * reportSize. findValueCap has already
    // excluded usages below usageMin.
    const uint32_t field = cap->firstField + (usage - cap->usageMin);
    value = extractBits(report + 1, item.bitOffset + field * item.reportSize, item.reportSize);
    return HidStatus::Success;
}

} // namespace

// Several capabilities can point at the same item, so items go into a set and each item's fields
// are counted once. A usagePage of 0 counts every page, and the total is capped at
// kHidMaxReportCount.
uint32_t hidMaxUsageListLength(const HidTopCollection& tc, HidReportKind kind, uint16_t usagePage)
{
    // Every field of an array item may name a usage; a variable button item has one usage per field.
    std::set<uint32_t> items;
    for (const auto& c : tc.buttonCaps[static_cast<int>(kind)]) {
        if (usagePage == 0 || c.usagePage == usagePage)
            items.insert(c.item);
    }
    uint64_t total = 0;
    for (uint32_t i : items)
        total += tc.items[i].reportCount;
    return static_cast<uint32_t>(total > kHidMaxReportCount ? kHidMaxReportCount : total);
}

uint32_t hidGetUsages(const HidTopCollection& tc, HidReportKind kind, uint16_t usagePage,
                      uint16_t linkCollection, uint16_t* usageList, uint32_t& usageCount,
                      const uint8_t* report, uint32_t reportLength)
{
    // A null list counts as zero capacity, so the call still reports how many usages are on.
    const uint32_t capacity = usageList ? usageCount : 0;
    usageCount = 0;
    uint32_t status = checkReport(tc, kind, report, reportLength);
    if (status != HidStatus::Success)
        return status;
    const uint8_t* data = report + 1;
    uint32_t found = 0;
    bool any = false;
    auto add = [&](uint32_t usage) {
        // Usages of other pages are skipped, and so is usage ID 0, which is an array value that
        // selects nothing. Usages past the capacity are still counted so the caller learns the
        // size needed: capacity 2 with three buttons on gives usageCount 3 and BufferTooSmall.
        if ((usage >> 16) != usagePage || (usage & 0xFFFF) == 0)
            return;
        if (found < capacity)
            usageList[found] = static_cast<uint16_t>(usage);
        ++found;
    };
    for (uint32_t i = 0; i < tc.items.size(); ++i) {
        const HidMainItem& item = tc.items[i];
        // Only non-constant button items of this kind and report ID, in the wanted link
        // collection, are read.
        if (item.kind != kind || item.reportId != report[0] || item.isConstant() || !item.isButton() ||
            !linkMatches(linkCollection, item.linkCollection))
            continue;
        // Records that the report has at least one such item. Without any, the call returns
        // UsageNotFound rather than an empty list.
        any = true;
        for (uint32_t f = 0; f < item.reportCount; ++f) {
            const uint32_t raw = extractBits(data, item.bitOffset + f * item.reportSize, item.reportSize);
            if (item.isVariable()) {
                // A variable button is on when its field's low bit is set. An array field instead
                // holds a value that selects a usage, sign-extended when the logical minimum is
                // negative.
                if (raw & 1)
                    add(item.usageOfField(f));
            } else {
                add(item.usageOfArrayValue(signedField(raw, item.reportSize, item.logicalMin < 0)));
            }
        }
    }
    usageCount = found;
    if (!any)
        return HidStatus::UsageNotFound;
    return found > capacity ? HidStatus::BufferTooSmall : HidStatus::Success;
}

uint32_t hidGetUsageValue(const HidTopCollection& tc, HidReportKind kind, uint16_t usagePage,
                          uint16_t linkCollection, uint16_t usage, uint32_t& value, const uint8_t* report,
                          uint32_t reportLength)
{
    value = 0;
    const HidValueCaps* cap = nullptr;
    return rawValue(tc, kind, usagePage, linkCollection, usage, report, reportLength, value, cap);
}

uint32_t hidGetScaledUsageValue(const HidTopCollection& tc, HidReportKind kind, uint16_t usagePage,
                                uint16_t linkCollection, uint16_t usage, int32_t& value,
                                const uint8_t* report, uint32_t reportLength)
{
    value = 0;
    const HidValueCaps* cap = nullptr;
    uint32_t raw = 0;
    uint32_t status = rawValue(tc, kind, usagePage, linkCollection, usage, report, reportLength, raw, cap);
    if (status != HidStatus::Success)
        return status;
    const int64_t lmin = cap->logicalMin, lmax = cap->logicalMax;
    int64_t pmin = cap->physicalMin, pmax = cap->physicalMax;
    // When both physical bounds are 0 there is no physical range, so the logical range is used and
    // the value comes back unscaled.
    if (pmin == 0 && pmax == 0) {
        pmin = lmin;
        pmax = lmax;
    }
    // An empty or reversed range would divide by zero or invert the scale.
    if (lmin >= lmax || pmin >= pmax)
        return HidStatus::BadLogPhyValues;
    const int64_t v = signedField(raw, cap->reportSize, lmin < 0);
    // A value outside the logical range is the null state for items that have one, and an error
    // otherwise.
    if (v < lmin || v > lmax)
        return cap->hasNull ? HidStatus::Null : HidStatus::ValueOutOfRange;
    // Both spans fit in 33 bits, so their product needs more than 64: scale in long double.
    const long double scaled = static_cast<long double>(pmin) + static_cast<long double>(v - lmin) *
                                                                    static_cast<long double>(pmax - pmin) /
                                                                    static_cast<long double>(lmax - lmin);
    // Example: logical -127..127 with physical 0..1000 reads raw 0x81 in 8 bits as -127, which
    // scales to 0, while 127 scales to 1000. The result is clamped to int32, and the cast then
    // truncates toward zero.
    value = static_cast<int32_t>(std::clamp<long double>(scaled, INT32_MIN, INT32_MAX));
    return HidStatus::Success;
}

} // namespace orvid

#pragma once
// Our own HID report-descriptor parser (HID 1.11 items). It splits the descriptor into its
// top-level collections and gives, for each one, the report layout and the capabilities the rest of
// the program reads: usage page and usage, report byte lengths, button and value capabilities.
// Descriptors come from devices and are untrusted: every limit below is checked, and a descriptor
// that breaks one is refused with a message that names the problem and its byte offset.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvid {

enum class HidReportKind : uint8_t
{
    Input = 0,
    Output = 1,
    Feature = 2,
};
constexpr int kHidReportKinds = 3;
const char* hidReportKindName(HidReportKind kind);

// Limits on what a descriptor may ask for.
constexpr size_t kHidMaxDescriptorBytes = 4096;
constexpr size_t kHidMaxReportBytes = 16384; // one report, with its ID byte
constexpr uint32_t kHidMaxReportSize = 256;  // bits per field
constexpr uint32_t kHidMaxReportCount = 12288;
constexpr size_t kHidMaxCollectionDepth = 32;
constexpr size_t kHidMaxPushDepth = 16;

// A run of usages; a single usage is a range of one. Usages are extended: page << 16 | usage ID.
struct HidUsageRange
{
    uint32_t first = 0;
    uint32_t last = 0;
    uint32_t count() const { return last - first + 1; }
};

// One Input, Output or Feature main item: reportCount fields of reportSize bits each.
struct HidMainItem
{
    HidReportKind kind = HidReportKind::Input;
    uint8_t reportId = 0;
    uint32_t flags = 0;     // the main item's data bits
    uint32_t bitOffset = 0; // of the first field, counted after the report ID byte
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    int32_t logicalMin = 0, logicalMax = 0;
    int32_t physicalMin = 0, physicalMax = 0;
    int32_t unitExponent = 0;
    uint32_t unit = 0;
    uint16_t linkCollection = 0; // index into the top-level collection's link collections
    std::vector<HidUsageRange> usages;

    bool isConstant() const { return flags & 0x01; }
    bool isVariable() const { return flags & 0x02; }
    bool isRelative() const { return flags & 0x04; }
    bool hasNullState() const { return flags & 0x40; }
    bool isButton() const { return !isVariable() || reportSize == 1; }
    uint32_t usageCount() const;
    // The usage of field i of a variable item: the i-th usage, or the last one when there are fewer.
    uint32_t usageOfField(uint32_t field) const;
    // The usage an array field's value selects, 0 when the value selects none.
    uint32_t usageOfArrayValue(int64_t value) const;
};

struct HidLinkCollection
{
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t parent = 0;
    uint8_t type = 0; // 0 physical, 1 application, 2 logical, …
};

struct HidButtonCaps
{
    uint16_t usagePage = 0;
    uint8_t reportId = 0;
    bool isRange = false;
    uint16_t usageMin = 0, usageMax = 0; // both the single usage when not a range
    uint16_t dataIndexMin = 0, dataIndexMax = 0;
    uint16_t linkCollection = 0;
    bool isAbsolute = true;
    uint32_t item = 0; // index into HidTopCollection::items
};

struct HidValueCaps
{
    uint16_t usagePage = 0;
    uint8_t reportId = 0;
    bool isRange = false;
    uint16_t usageMin = 0, usageMax = 0;
    uint16_t dataIndexMin = 0, dataIndexMax = 0;
    uint16_t linkCollection = 0;
    bool isAbsolute = true;
    bool hasNull = false;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0; // fields this capability covers
    int32_t logicalMin = 0, logicalMax = 0;
    int32_t physicalMin = 0, physicalMax = 0;
    int32_t unitExponent = 0;
    uint32_t unit = 0;
    uint32_t item = 0;       // index into HidTopCollection::items
    uint32_t firstField = 0; // the item's field that carries usageMin
};

// The capabilities of a top-level collection: its usage, report lengths and capability counts.
struct HidCaps
{
    uint16_t usage = 0;
    uint16_t usagePage = 0;
    uint16_t inputReportByteLength = 0; // longest report of the kind plus the report ID byte; 0 when none
    uint16_t outputReportByteLength = 0;
    uint16_t featureReportByteLength = 0;
    uint16_t numberLinkCollectionNodes = 0;
    uint16_t numberButtonCaps[kHidReportKinds] = {};
    uint16_t numberValueCaps[kHidReportKinds] = {};
    uint16_t numberDataIndices[kHidReportKinds] = {};
};

struct HidReportInfo
{
    HidReportKind kind = HidReportKind::Input;
    uint8_t reportId = 0;
    uint32_t bits = 0;
    // The innermost application collection around the report's first item; the top-level
    // collection's usage unless an application collection is nested inside it.
    uint16_t applicationUsagePage = 0;
    uint16_t applicationUsage = 0;
    uint32_t dataBytes() const { return (bits + 7) / 8; }
};

// One top-level collection: the "preparsed data" of one interface.
struct HidTopCollection
{
    uint32_t number = 0; // 1…n in descriptor order, 0 when the descriptor has only one
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    bool numberedReports = false; // the descriptor declares report IDs
    HidCaps caps;
    std::vector<HidLinkCollection> links; // [0] is the top-level collection itself
    std::vector<HidMainItem> items;
    std::vector<HidReportInfo> reports; // the reports this collection has items in
    std::vector<HidButtonCaps> buttonCaps[kHidReportKinds];
    std::vector<HidValueCaps> valueCaps[kHidReportKinds];

    bool declaresReport(HidReportKind kind, uint8_t reportId) const;
    // Data bytes of a report (without the ID byte), 0 when the collection has no such report.
    uint32_t reportDataBytes(HidReportKind kind, uint8_t reportId) const;
};

struct HidDescriptorParse
{
    bool ok = false;
    std::string error;      // empty when ok
    size_t errorOffset = 0; // byte offset of the offending item
    bool numberedReports = false;
    std::vector<HidTopCollection> collections;
};

HidDescriptorParse parseHidReportDescriptor(const uint8_t* data, size_t size);
inline HidDescriptorParse parseHidReportDescriptor(const std::vector<uint8_t>& bytes)
{
    return parseHidReportDescriptor(bytes.data(), bytes.size());
}

} // namespace orvid

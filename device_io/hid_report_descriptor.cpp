/*
 * Turns a HID report descriptor into top-level collections, each with its fields, reports and
 * capabilities. Parser::run walks the items one by one, decodes each prefix byte and hands the
 * item to the main, global or local handler. Global state lives in m_globals, with a push/pop
 * stack; local usages gather in m_locals and are cleared after every main item. Input, output and
 * feature items become fields at running bit offsets per report kind and ID. Collection items
 * build link trees, each top-level one starting a new collection. After the last item, finish()
 * derives button and value capabilities, data indices, report lengths and collection numbers.
 */
#include "device_io/hid_report_descriptor.h"

#include <algorithm>
#include <map>
#include <utility>

namespace orvid {

// Any value outside the three enumerators gives "?".
const char* hidReportKindName(HidReportKind kind)
{
    switch (kind) {
    case HidReportKind::Input:
        return "input";
    case HidReportKind::Output:
        return "output";
    case HidReportKind::Feature:
        return "feature";
    }
    return "?";
}

uint32_t HidMainItem::usageCount() const
{
    // Summed in 64 bits and capped, so many wide ranges cannot wrap the count.
    uint64_t n = 0;
    for (const auto& r : usages)
        n += r.count();
    return static_cast<uint32_t>(std::min<uint64_t>(n, UINT32_MAX));
}

// Walks the ranges in order, so with ranges 0x10..0x12 and 0x20, field 1 gives 0x11 and field 3
// gives 0x20. Fields past the last range keep that range's last usage (field 5 also gives 0x20);
// with no usages the result is 0.
uint32_t HidMainItem::usageOfField(uint32_t field) const
{
    if (usages.empty())
        return 0;
    for (const auto& r : usages) {
        if (field < r.count())
            return r.first + field;
        field -= r.count();
    }
    return usages.back().last;
}

// An array field's value picks a usage by its distance from logicalMin. With logicalMin 1 and
// range 4..6, value 2 gives index 1 and usage 5. Values outside the logical range, or past every
// range, give 0.
uint32_t HidMainItem::usageOfArrayValue(int64_t value) const
{
    if (value < logicalMin || value > logicalMax)
        return 0;
    uint64_t index = static_cast<uint64_t>(value - logicalMin);
    for (const auto& r : usages) {
        if (index < r.count())
            return r.first + static_cast<uint32_t>(index);
        index -= r.count();
    }
    return 0;
}

bool HidTopCollection::declaresReport(HidReportKind kind, uint8_t reportId) const
{
    return std::any_of(reports.begin(), reports.end(),
                       [&](const HidReportInfo& r) { return r.kind == kind && r.reportId == reportId; });
}

uint32_t HidTopCollection::reportDataBytes(HidReportKind kind, uint8_t reportId) const
{
    for (const auto& r : reports) {
        if (r.kind == kind && r.reportId == reportId)
            return r.dataBytes();
    }
    return 0;
}

namespace {

struct Globals
{
    uint32_t usagePage = 0;
    int64_t logicalMin = 0;
    // Kept undecoded along with its byte size, because whether it is signed is only decided when a
    // field is added, from the minimum in force at that time.
    uint32_t logicalMaxRaw = 0;
    uint8_t logicalMaxSize = 0;
    int64_t physicalMin = 0;
    uint32_t physicalMaxRaw = 0;
    uint8_t physicalMaxSize = 0;
    int32_t unitExponent = 0;
    uint32_t unit = 0;
    uint32_t reportSize = 0;
    uint32_t reportCount = 0;
    uint8_t reportId = 0;
};

// A local usage or usage range as written; pages of short usages are applied at the main item.
struct LocalUsage
{
    uint32_t first = 0, last = 0;
    bool firstExtended = false, lastExtended = false;
};

// Local items gathered since the last main item. A Usage Minimum and a Usage Maximum become one
// range only once both have been seen.
struct Locals
{
    std::vector<LocalUsage> usages;
    bool haveMin = false, haveMax = false;
    uint32_t min = 0, max = 0;
    bool minExtended = false, maxExtended = false;
    int delimiterDepth = 0;
    int delimiterBranch = 0;
    void clear() { *this = Locals{}; }
};

int64_t signExtend(uint32_t v, uint8_t size)
{
    // By the item's data size: 0xFF with size 1 gives -1. An item with no data bytes gives 0.
    switch (size) {
    case 1:
        return static_cast<int8_t>(v);
    case 2:
        return static_cast<int16_t>(v);
    case 4:
        return static_cast<int32_t>(v);
    default:
        return 0;
    }
}

// The maximum pairs with its minimum: signed when the minimum is negative, else unsigned.
int64_t resolveMax(int64_t min, uint32_t raw, uint8_t size)
{
    // Minimum -127 with raw 0x7F of size 1 gives 127, while minimum 0 with raw 0xFF of size 1
    // gives 255 rather than -1.
    return min < 0 ? signExtend(raw, size) : static_cast<int64_t>(raw);
}

int32_t clamp32(int64_t v)
{
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Single-pass item parser. It is built on one byte buffer and run once, and its members carry
// state from item to item.
class Parser
{
public:
    Parser(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    HidDescriptorParse run();

private:
    // Only the first error is kept, with the offset of the item being parsed. Returning false lets
    // handlers write `return fail(...)`.
    bool fail(const std::string& message)
    {
        if (m_result.error.empty()) {
            m_result.error = message;
            m_result.errorOffset = m_itemOffset;
        }
        return false;
    }
    bool mainItem(uint8_t tag, uint32_t value);
    bool globalItem(uint8_t tag, uint32_t value, uint8_t size);
    bool localItem(uint8_t tag, uint32_t value, uint8_t size);
    bool addField(HidReportKind kind, uint32_t flags);
    std::vector<HidUsageRange> resolvedUsages() const;
    void finish();

    const uint8_t* m_data;
    size_t m_size;
    size_t m_itemOffset = 0;
    HidDescriptorParse m_result;
    Globals m_globals;
    // Global states saved by Push items, restored by Pop.
    std::vector<Globals> m_pushed;
    Locals m_locals;
    // Open collections: index into the current top-level collection's links.
    std::vector<uint16_t> m_open;
    // Bits used so far by each report: key (kind, report ID).
    std::map<std::pair<int, uint8_t>, uint32_t> m_reportBits;
    // One Report ID item anywhere marks the reports of every collection as numbered in finish().
    bool m_sawReportId = false;
    bool m_orphanOpen = false; // the last collection holds items outside any collection
};

HidDescriptorParse Parser::run()
{
    // Both checks come before any byte is read, so an empty or oversized descriptor fails with
    // offset 0.
    if (m_size == 0) {
        fail("the descriptor is empty");
        return m_result;
    }
    if (m_size > kHidMaxDescriptorBytes) {
        fail("the descriptor is " + std::to_string(m_size) + " bytes long, more than the " +
             std::to_string(kHidMaxDescriptorBytes) + " allowed");
        return m_result;
    }
    size_t pos = 0;
    while (pos < m_size) {
        m_itemOffset = pos;
        const uint8_t prefix = m_data[pos];
        // A long item is prefix 0xFE, then a data size byte, a tag byte and that many data bytes.
        // The bounds check covers both the header and the data.
        if (prefix == 0xFE) {
            // Long item: size, tag, data. No long item tags are defined; skip it.
            if (pos + 3 > m_size || pos + 3 + m_data[pos + 1] > m_size) {
                fail("truncated long item");
                return m_result;
            }
            pos += 3 + m_data[pos + 1];
            continue;
        }
        // Size code 3 means 4 bytes. For example, prefix 0x95 gives size code 1 (1 byte), type 1
        // (global) and tag 9 (Report Count).
        static constexpr uint8_t kSizes[4] = {0, 1, 2, 4};
        const uint8_t size = kSizes[prefix & 0x03];
        const uint8_t type = (prefix >> 2) & 0x03;
        const uint8_t tag = prefix >> 4;
        if (pos + 1 + size > m_size) {
            fail("truncated item");
            return m_result;
        }
        // Item data is little-endian.
        uint32_t value = 0;
        for (uint8_t i = 0; i < size; ++i)
            value |= static_cast<uint32_t>(m_data[pos + 1 + i]) << (8 * i);
        pos += 1 + size;
        bool ok = true;
        switch (type) {
        case 0:
            ok = mainItem(tag, value);
            break;
        case 1:
            ok = globalItem(tag, value, size);
            break;
        case 2:
            ok = localItem(tag, value, size);
            break;
        default:
            break; // reserved item type: skipped
        }
        if (!ok)
            return m_result;
    }
    // End-of-descriptor errors point just past the last item.
    m_itemOffset = m_size;
    if (!m_open.empty()) {
        fail("unbalanced collections: " + std::to_string(m_open.size()) + " still open at the end");
        return m_result;
    }
    // This happens only when the descriptor held neither a Collection nor any data item.
    if (m_result.collections.empty()) {
        fail("the descriptor has no top-level collection");
        return m_result;
    }
    finish();
    // ok is set only here, after finish(). Any earlier return leaves the partial result with an
    // error.
    m_result.ok = true;
    return m_result;
}

bool Parser::globalItem(uint8_t tag, uint32_t value, uint8_t size)
{
    switch (tag) {
    case 0x0:
        // Only the low 16 bits are kept, and resolvedUsages shifts them into the upper half of a
        // usage.
        m_globals.usagePage = value & 0xFFFF;
        break;
    case 0x1:
        m_globals.logicalMin = signExtend(value, size);
        break;
    case 0x2:
        m_globals.logicalMaxRaw = value;
        m_globals.logicalMaxSize = size;
        break;
    case 0x3:
        m_globals.physicalMin = signExtend(value, size);
        break;
    case 0x4:
        m_globals.physicalMaxRaw = value;
        m_globals.physicalMaxSize = size;
        break;
    case 0x5: {
        // A 4-bit two's complement nibble as the standard has it; larger values as signed numbers.
        int64_t e = signExtend(value, size);
        // A 1-byte value up to 0x0F is a 4-bit nibble: 0x0F gives -1 and 7 gives 7. A 2-byte
        // 0xFFFE is sign-extended to -2.
        m_globals.unitExponent =
            (size == 1 && value <= 0x0F) ? (value >= 8 ? int(value) - 16 : int(value)) : clamp32(e);
        break;
    }
    case 0x6:
        m_globals.unit = value;
        break;
    case 0x7:
        if (value > kHidMaxReportSize)
            return fail("report size " + std::to_string(value) + " is larger than " +
                        std::to_string(kHidMaxReportSize) + " bits");
        m_globals.reportSize = value;
        break;
    case 0x8:
        // Report ID 0 is reserved, and anything above 255 cannot fit the report's first byte.
        if (value == 0 || value > 255)
            return fail("invalid report ID " + std::to_string(value));
        m_globals.reportId = static_cast<uint8_t>(value);
        m_sawReportId = true;
        break;
    case 0x9:
        if (value > kHidMaxReportCount)
            return fail("report count " + std::to_string(value) + " is larger than " +
                        std::to_string(kHidMaxReportCount));
        m_globals.reportCount = value;
        break;
    case 0xA:
        if (m_pushed.size() >= kHidMaxPushDepth)
            return fail("too many nested push items");
        // Push copies the whole global state, report ID included, and Pop restores all of it.
        m_pushed.push_back(m_globals);
        break;
    case 0xB:
        if (m_pushed.empty())
            return fail("pop without push");
        m_globals = m_pushed.back();
        m_pushed.pop_back();
        break;
    default:
        break; // reserved global tag
    }
    return true;
}

bool Parser::localItem(uint8_t tag, uint32_t value, uint8_t size)
{
    // Inside a delimiter set only the first alternative counts.
    const bool ignored = m_locals.delimiterDepth > 0 && m_locals.delimiterBranch > 0;
    // Only 4-byte usages carry their own page in the upper 16 bits.
    const bool extended = size == 4;
    switch (tag) {
    case 0x0: // Usage
        if (ignored)
            break;
        if (m_locals.usages.size() >= kHidMaxDescriptorBytes)
            return fail("too many usages");
        m_locals.usages.push_back({value, value, extended, extended});
        if (m_locals.delimiterDepth > 0)
            m_locals.delimiterBranch = 1;
        break;
    case 0x1: // Usage Minimum
    case 0x2: // Usage Maximum; either may come first
        if (ignored)
            break;
        if (tag == 0x1) {
            m_locals.haveMin = true;
            m_locals.min = value;
            m_locals.minExtended = extended;
        } else {
            m_locals.haveMax = true;
            m_locals.max = value;
            m_locals.maxExtended = extended;
        }
        // The minimum and maximum may come in either order. A lone minimum or maximum left when
        // the main item arrives is dropped by the clear there.
        if (m_locals.haveMin && m_locals.haveMax) {
            if (m_locals.usages.size() >= kHidMaxDescriptorBytes)
                return fail("too many usages");
            m_locals.usages.push_back(
                {m_locals.min, m_locals.max, m_locals.minExtended, m_locals.maxExtended});
            m_locals.haveMin = m_locals.haveMax = false;
        }
        break;
    case 0xA: // Delimiter
        // Delimiter data 1 opens a set and 0 closes it; any other value is ignored.
        if (value == 1) {
            if (m_locals.delimiterDepth > 0)
                return fail("nested delimiter");
            m_locals.delimiterDepth = 1;
        } else if (value == 0) {
            if (m_locals.delimiterDepth == 0)
                return fail("delimiter close without open");
            m_locals.delimiterDepth = 0;
            m_locals.delimiterBranch = 0;
        }
        break;
    default:
        break; // designators and strings do not shape reports
    }
    return true;
}

std::vector<HidUsageRange> Parser::resolvedUsages() const
{
    std::vector<HidUsageRange> out;
    out.reserve(m_locals.usages.size());
    // Page 0x07 with usage 0x04 gives 0x00070004.
    const uint32_t page = m_globals.usagePage << 16;
    for (const auto& u : m_locals.usages) {
        uint32_t first = u.firstExtended ? u.first : (page | (u.first & 0xFFFF));
        uint32_t last = u.lastExtended ? u.last : (page | (u.last & 0xFFFF));
        // A range stays within one page and runs upwards; anything else is dropped.
        if ((first >> 16) != (last >> 16) || first > last)
            continue;
        out.push_back({first, last});
    }
    return out;
}

bool Parser::addField(HidReportKind kind, uint32_t flags)
{
    // The orphan collection gets one empty link at index 0 for its fields to point at. A later
    // top-level Collection ends it, so orphans after that start a fresh one.
    if (m_open.empty() && !m_orphanOpen) {
        // Items outside any collection: some devices have them. They form a collection of their
        // own without usage, so that their reports are still known.
        m_result.collections.emplace_back();
        m_result.collections.back().links.emplace_back();
        m_orphanOpen = true;
    }
    HidTopCollection& top = m_result.collections.back();
    const auto key = std::make_pair(static_cast<int>(kind), m_globals.reportId);
    uint32_t& bits = m_reportBits[key];
    // The product and the check are done in 64 bits so a large size times count cannot wrap. One
    // byte of the report limit is kept for the report ID byte.
    const uint64_t add = static_cast<uint64_t>(m_globals.reportSize) * m_globals.reportCount;
    if (bits + add > (kHidMaxReportBytes - 1) * 8)
        return fail(std::string(hidReportKindName(kind)) + " report " + std::to_string(m_globals.reportId) +
                    " grows beyond " + std::to_string(kHidMaxReportBytes) + " bytes");

    HidMainItem item;
    item.kind = kind;
    item.reportId = m_globals.reportId;
    item.flags = flags;
    // Fields are laid out in order within their report. With 8 bits already used in input report
    // 1, a field of size 1 and count 3 starts at bit 8 and leaves 11 bits used.
    item.bitOffset = bits;
    item.reportSize = m_globals.reportSize;
    item.reportCount = m_globals.reportCount;
    item.logicalMin = clamp32(m_globals.logicalMin);
    item.logicalMax =
        clamp32(resolveMax(m_globals.logicalMin, m_globals.logicalMaxRaw, m_globals.logicalMaxSize));
    item.physicalMin = clamp32(m_globals.physicalMin);
    item.physicalMax =
        clamp32(resolveMax(m_globals.physicalMin, m_globals.physicalMaxRaw, m_globals.physicalMaxSize));
    item.unitExponent = m_globals.unitExponent;
    item.unit = m_globals.unit;
    // The innermost open collection; orphan fields take link 0.
    item.linkCollection = m_open.empty() ? 0 : m_open.back();
    item.usages = resolvedUsages();
    bits += static_cast<uint32_t>(add);

    // The first field of a kind and ID in this collection registers the report. Its application
    // usage comes from the innermost enclosing collection of type 1 (Application), and stays 0
    // when there is none.
    auto it = std::find_if(top.reports.begin(), top.reports.end(), [&](const HidReportInfo& r) {
        return r.kind == kind && r.reportId == item.reportId;
    });
    if (it == top.reports.end()) {
        HidReportInfo info{kind, item.reportId, 0, 0, 0};
        for (auto o = m_open.rbegin(); o != m_open.rend(); ++o) {
            if (top.links[*o].type == 1) {
                info.applicationUsagePage = top.links[*o].usagePage;
                info.applicationUsage = top.links[*o].usage;
                break;
            }
        }
        top.reports.push_back(info);
    }
    top.items.push_back(std::move(item));
    return true;
}

bool Parser::mainItem(uint8_t tag, uint32_t value)
{
    bool ok = true;
    switch (tag) {
    case 0x8:
        ok = addField(HidReportKind::Input, value);
        break;
    case 0x9:
        ok = addField(HidReportKind::Output, value);
        break;
    case 0xB:
        ok = addField(HidReportKind::Feature, value);
        break;
    case 0xA: { // Collection
        if (m_open.size() >= kHidMaxCollectionDepth)
            return fail("collections nested deeper than " + std::to_string(kHidMaxCollectionDepth));
        std::vector<HidUsageRange> usages = resolvedUsages();
        // A collection's usage is its first resolved usage, or else the current page with usage 0.
        uint32_t usage = usages.empty() ? (m_globals.usagePage << 16) : usages.front().first;
        HidLinkCollection link;
        link.usagePage = static_cast<uint16_t>(usage >> 16);
        link.usage = static_cast<uint16_t>(usage & 0xFFFF);
        link.type = static_cast<uint8_t>(value);
        // A top-level collection starts a new HidTopCollection whose root link sits at index 0.
        if (m_open.empty()) {
            m_orphanOpen = false;
            HidTopCollection top;
            top.usagePage = link.usagePage;
            top.usage = link.usage;
            top.links.push_back(link);
            m_result.collections.push_back(std::move(top));
            m_open.push_back(0);
        } else {
            HidTopCollection& top = m_result.collections.back();
            // Link indices are 16-bit, so the count is bounded before adding one.
            if (top.links.size() >= 0xFFFF)
                return fail("too many collections");
            link.parent = m_open.back();
            top.links.push_back(link);
            m_open.push_back(static_cast<uint16_t>(top.links.size() - 1));
        }
        break;
    }
    case 0xC: // End Collection
        if (m_open.empty())
            return fail("end collection without collection");
        m_open.pop_back();
        break;
    default:
        break; // reserved main tag
    }
    // Local items apply only to the next main item, whatever its tag.
    m_locals.clear();
    return ok;
}

// Capabilities, data indices, report lengths and collection numbers, once all items are known.
void Parser::finish()
{
    const bool several = m_result.collections.size() > 1;
    m_result.numberedReports = m_sawReportId;
    uint32_t number = 0;
    for (auto& top : m_result.collections) {
        // Collections are numbered from 1 only when there are several; a single collection keeps
        // 0.
        top.number = several ? ++number : 0;
        top.numberedReports = m_sawReportId;
        for (auto& r : top.reports)
            r.bits = m_reportBits[{static_cast<int>(r.kind), r.reportId}];
        // Data indices count separately per report kind and restart for each top-level collection.
        uint32_t dataIndex[kHidReportKinds] = {};
        for (uint32_t i = 0; i < top.items.size(); ++i) {
            const HidMainItem& item = top.items[i];
            // Constant fields (padding) and empty fields get no capability and take no data index.
            if (item.isConstant() || item.reportCount == 0 || item.reportSize == 0)
                continue;
            const int k = static_cast<int>(item.kind);
            std::vector<HidUsageRange> usages = item.usages;
            // A field without usages still gets one capability, with usage 0.
            if (usages.empty())
                usages.push_back({0, 0});
            // One button capability per usage range, each taking as many data indices as its range
            // has usages. Ranges 1..8 then 9..16 get indices 0-7 and 8-15. The index is capped at
            // 0xFFFF.
            if (item.isButton()) {
                for (const auto& r : usages) {
                    HidButtonCaps c;
                    c.usagePage = static_cast<uint16_t>(r.first >> 16);
                    c.reportId = item.reportId;
                    c.isRange = r.first != r.last;
                    c.usageMin = static_cast<uint16_t>(r.first);
                    c.usageMax = static_cast<uint16_t>(r.last);
                    c.dataIndexMin = static_cast<uint16_t>(dataIndex[k]);
                    dataIndex[k] = std::min<uint32_t>(dataIndex[k] + r.count(), 0xFFFF);
                    c.dataIndexMax = static_cast<uint16_t>(dataIndex[k] - 1);
                    c.linkCollection = item.linkCollection;
                    c.isAbsolute = !item.isRelative();
                    c.item = i;
                    top.buttonCaps[k].push_back(c);
                }
            } else {
                // Fields take the usages in order; a range covers at most the fields left, and the
                // last capability keeps any fields beyond the usages (a value array).
                uint32_t field = 0;
                // Example with usages X and Y and a count of 4: X takes field 0 with span 1. Y is
                // the last usage, so its capability covers the remaining 3 fields yet takes only
                // one data index. Usages left over once every field is covered get no capability.
                for (size_t u = 0; u < usages.size() && field < item.reportCount; ++u) {
                    const auto& r = usages[u];
                    const uint32_t left = item.reportCount - field;
                    const uint32_t span = std::min(r.count(), left);
                    HidValueCaps c;
                    c.usagePage = static_cast<uint16_t>(r.first >> 16);
                    c.reportId = item.reportId;
                    c.isRange = span > 1;
                    c.usageMin = static_cast<uint16_t>(r.first);
                    c.usageMax = static_cast<uint16_t>(r.first + span - 1);
                    // A range of 6 usages on a field of count 2 gives span 2. That equals the
                    // fields left, so this is the last capability, with usageMax set to the range
                    // start plus 1.
                    const bool lastCap = u + 1 == usages.size() || span == left;
                    c.reportCount = lastCap ? left : span;
                    c.dataIndexMin = static_cast<uint16_t>(dataIndex[k]);
                    dataIndex[k] = std::min<uint32_t>(dataIndex[k] + span, 0xFFFF);
                    c.dataIndexMax = static_cast<uint16_t>(dataIndex[k] - 1);
                    c.linkCollection = item.linkCollection;
                    c.isAbsolute = !item.isRelative();
                    c.hasNull = item.hasNullState();
                    c.reportSize = item.reportSize;
                    c.logicalMin = item.logicalMin;
                    c.logicalMax = item.logicalMax;
                    c.physicalMin = item.physicalMin;
                    c.physicalMax = item.physicalMax;
                    c.unitExponent = item.unitExponent;
                    c.unit = item.unit;
                    c.item = i;
                    c.firstField = field;
                    top.valueCaps[k].push_back(c);
                    field += c.reportCount;
                }
            }
        }
        HidCaps& caps = top.caps;
        caps.usage = top.usage;
        caps.usagePage = top.usagePage;
        caps.numberLinkCollectionNodes = static_cast<uint16_t>(top.links.size());
        uint16_t* lengths[kHidReportKinds] = {&caps.inputReportByteLength, &caps.outputReportByteLength,
                                              &caps.featureReportByteLength};
        for (const auto& r : top.reports) {
            uint16_t& len = *lengths[static_cast<int>(r.kind)];
            // The length is the largest report of that kind plus one byte for the report ID. The
            // byte is counted even when reports are unnumbered. A kind with no report leaves its
            // length untouched.
            len = std::max<uint16_t>(len, static_cast<uint16_t>(r.dataBytes() + 1));
        }
        for (int k = 0; k < kHidReportKinds; ++k) {
            // Counts are capped to fit their 16-bit fields.
            caps.numberButtonCaps[k] =
                static_cast<uint16_t>(std::min<size_t>(top.buttonCaps[k].size(), 0xFFFF));
            caps.numberValueCaps[k] =
                static_cast<uint16_t>(std::min<size_t>(top.valueCaps[k].size(), 0xFFFF));
            caps.numberDataIndices[k] = static_cast<uint16_t>(dataIndex[k]);
        }
    }
}

} // namespace

// On failure, the result carries the first error and its offset, along with the collections parsed
// up to that point.
HidDescriptorParse parseHidReportDescriptor(const uint8_t* data, size_t size)
{
    return Parser(data, size).run();
}

} // namespace orvid

/*
 * Presents one top-level collection of a raw HID node as an interface that can be opened.
 * Enumeration parses each node's report descriptor and lists one path per collection, and nextPath
 * walks that list after `enumerate`. Opening re-reads and re-parses the node, opens it, marks the
 * collection's input report IDs, and builds per-kind report buffers and entry tables. Reads,
 * writes and abort take a shared reference to OpenState, so `close` from another thread can end a
 * transfer without the node being destroyed under it. unpackInputReport fills the input entry
 * table from a received report.
 */
#include "device_io/hid_interface.h"

#include "device_io/hid_path.h"
#include "device_io/hid_report_unpack.h"
#include "platform/hid_node_list.h"
#include "platform/hid_raw_node.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

namespace orvid {

namespace {

// Bounds on the parse tables, whatever the descriptor declares.
constexpr size_t kMaxEntriesPerKind = 16384;
// This caps the total usage-list length summed over a kind's button entries at 1,048,576.
constexpr size_t kMaxUsageListTotal = 1 << 20;
// The read buffer is sized for the largest report, plus room for the leading ID byte.
constexpr size_t kReadBufferBytes = kHidMaxReportBytes;

// Adds one path per top-level collection. A node without a descriptor, or whose descriptor fails
// to parse, adds nothing.
void addPathInfos(const HidNodeIdentity& node, std::vector<HidPathInfo>& out)
{
    if (node.reportDescriptor.empty())
        return;
    HidDescriptorParse parse = parseHidReportDescriptor(node.reportDescriptor);
    if (!parse.ok)
        return;
    for (const auto& tc : parse.collections) {
        HidPathInfo info;
        info.path = makeHidInterfacePath(node.nodePath, node.interfaceNumber, tc.number);
        info.attributes = {node.vendorId, node.productId, node.version};
        info.interfaceNumber = node.interfaceNumber;
        info.collectionNumber = tc.number;
        info.usagePage = tc.usagePage;
        info.usage = tc.usage;
        info.inputReportByteLength = tc.caps.inputReportByteLength;
        info.outputReportByteLength = tc.caps.outputReportByteLength;
        info.featureReportByteLength = tc.caps.featureReportByteLength;
        info.manufacturer = node.manufacturer;
        info.product = node.product;
        info.serial = node.serial;
        out.push_back(std::move(info));
    }
}

} // namespace

// What a transfer needs; shared with a transfer in progress so that close() never pulls the
// descriptor from under it.
struct HidInterface::OpenState
{
    std::unique_ptr<HidRawNode> node;
    // Whether the node's reports begin with a report-ID byte, as the descriptor says.
    bool numbered = true;
    // Indexed by the first byte of each received report. A report whose ID is not marked here is
    // skipped by `read`.
    std::array<bool, 256> inputIds{}; // the input report IDs this collection declares
    std::vector<uint8_t> readBuffer;
};

HidInterface::HidInterface() = default;

HidInterface::~HidInterface()
{
    close();
    freePaths();
}

uint32_t HidInterface::interfaceNumberOf(const std::string& path)
{
    return hidPathInterfaceNumber(path);
}

uint32_t HidInterface::collectionNumberOf(const std::string& path)
{
    return hidPathCollectionNumber(path);
}

std::vector<HidPathInfo> HidInterface::listInterfaces()
{
    std::vector<HidPathInfo> infos;
    for (const auto& node : listHidNodes())
        addPathInfos(node, infos);
    return infos;
}

// Replaces any earlier list and restarts the cursor. It never reports failure, even when no node
// is found.
bool HidInterface::enumerate()
{
    m_paths = listInterfaces();
    m_nextIndex = 0;
    return true;
}

std::optional<std::string> HidInterface::nextPath()
{
    if (m_nextIndex >= m_paths.size())
        return std::nullopt;
    // Paths come in list order. After the last one, nullopt comes back until `enumerate` runs
    // again.
    return m_paths[m_nextIndex++].path;
}

void HidInterface::freePaths()
{
    m_paths.clear();
    m_paths.shrink_to_fit();
    m_nextIndex = 0;
}

std::optional<HidPathInfo> HidInterface::pathInfo(const std::string& path) const
{
    // The list from the last `enumerate` is searched first. Otherwise the node is read and parsed
    // afresh, and the path's collection number picks the entry.
    for (const auto& p : m_paths) {
        if (p.path == path)
            return p;
    }
    const std::string nodePath = hidNodePathOf(path);
    std::optional<HidNodeIdentity> node = nodePath.empty() ? std::nullopt : readHidNodeIdentity(nodePath);
    if (!node)
        return std::nullopt;
    std::vector<HidPathInfo> infos;
    addPathInfos(*node, infos);
    for (auto& p : infos) {
        if (p.collectionNumber == hidPathCollectionNumber(path))
            return std::move(p);
    }
    return std::nullopt;
}

std::shared_ptr<HidInterface::OpenState> HidInterface::state() const
{
    // Copying the pointer under the mutex gives the caller a reference that stays valid even if
    // `close` runs meanwhile.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_open;
}

void HidInterface::setError(std::string text) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_error = std::move(text);
}

std::string HidInterface::lastError() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}

bool HidInterface::isOpen() const
{
    return state() != nullptr;
}

// The tables are changed without the mutex. Transfers don't use them, since they work only through
// OpenState.
void HidInterface::freeTables()
{
    for (int k = 0; k < kHidReportKinds; ++k) {
        m_buffers[k] = {};
        m_entries[k] = {};
    }
    m_preparsed.reset();
    m_caps = {};
    m_attributes = {};
}

// Unlike `close`, this ends a blocked transfer but leaves the interface open.
void HidInterface::abort()
{
    if (auto s = state())
        s->node->abort();
}

void HidInterface::close()
{
    std::shared_ptr<OpenState> s;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Once the state is swapped out, every later state() call sees null, so new transfers fail
        // with "not open".
        s.swap(m_open);
    }
    // A transfer in progress holds its own reference: it sees the abort, returns, and the node's
    // descriptor is closed when the last reference goes.
    if (s)
        s->node->abort();
    freeTables();
}

bool HidInterface::open(const std::string& path, bool readAccess, bool writeAccess, bool overlapped,
                        bool exclusive)
{
    // Any earlier open is closed first, so each failure below leaves the interface closed. The
    // settings and path fields are kept even on failure.
    close();
    m_readAccess = readAccess;
    m_writeAccess = writeAccess;
    m_overlapped = overlapped;
    m_exclusive = exclusive;
    m_devicePath = path;
    m_interfaceNumber = hidPathInterfaceNumber(path);
    m_collectionNumber = hidPathCollectionNumber(path);

    const std::string nodePath = hidNodePathOf(path);
    std::optional<HidNodeIdentity> node = nodePath.empty() ? std::nullopt : readHidNodeIdentity(nodePath);
    if (!node) {
        setError("no such HID node: " + path);
        return false;
    }
    HidDescriptorParse parse = parseHidReportDescriptor(node->reportDescriptor);
    if (!parse.ok) {
        setError("report descriptor of " + nodePath + ": " + parse.error);
        return false;
    }
    // The collection number encoded in the path chooses which top-level collection this interface
    // represents.
    auto tc = std::find_if(parse.collections.begin(), parse.collections.end(),
                           [&](const HidTopCollection& c) { return c.number == m_collectionNumber; });
    if (tc == parse.collections.end()) {
        setError("the node has no collection " + std::to_string(m_collectionNumber));
        return false;
    }

    auto s = std::make_shared<OpenState>();
    std::string error;
    s->node = HidRawNode::open(*node, readAccess, writeAccess, &error);
    if (!s->node) {
        setError(error);
        return false;
    }
    s->numbered = parse.numberedReports;
    s->node->setNumberedReports(parse.numberedReports);
    // Only this collection's input IDs are marked, so reports that other collections of the same
    // node send are dropped by `read`.
    for (const auto& r : tc->reports) {
        if (r.kind == HidReportKind::Input)
            s->inputIds[r.reportId] = true;
    }
    s->readBuffer.resize(kReadBufferBytes);

    // The chosen collection is moved out of the parse result. `tc` must not be used after this
    // line.
    m_preparsed = std::make_unique<HidPreparsedData>(std::move(*tc));
    m_caps = m_preparsed->caps;
    m_attributes = {node->vendorId, node->productId, node->version};
    // Index k is cast to HidReportKind below, so this array must follow the kind numbering: input,
    // output, feature.
    const uint16_t lengths[kHidReportKinds] = {m_caps.inputReportByteLength, m_caps.outputReportByteLength,
                                               m_caps.featureReportByteLength};
    for (int k = 0; k < kHidReportKinds; ++k) {
        m_buffers[k].assign(lengths[k], 0);
        m_entries[k] = buildEntryTable(*m_preparsed, static_cast<HidReportKind>(k));
    }
    {
        // The state is published last, so another thread sees either no open state or a complete
        // one.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_open = std::move(s);
        m_error.clear();
    }
    return true;
}

bool HidInterface::read(uint8_t* buffer, uint32_t count, uint32_t* bytesRead, int timeoutMs)
{
    if (bytesRead)
        *bytesRead = 0;
    std::shared_ptr<OpenState> s = state();
    if (!s || !m_readAccess || !buffer) {
        setError(s ? "not opened for reading" : "not open");
        return false;
    }
    m_readPending = true;
    using Clock = std::chrono::steady_clock;
    // A negative time-out leaves `wait` at -1 below, so the read waits without limit and this
    // deadline goes unused.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // An unnumbered report is read after a 0 byte that stands for its ID.
    uint8_t* raw = s->readBuffer.data() + (s->numbered ? 0 : 1);
    const size_t rawCapacity = s->readBuffer.size() - (s->numbered ? 0 : 1);
    s->readBuffer[0] = 0;
    bool ok = false;
    for (;;) {
        int wait = -1;
        if (timeoutMs >= 0) {
            // The remaining time is recomputed on each pass, so skipped reports don't extend the
            // total wait. ceil turns 0.3 ms left into a wait of 1 ms, not 0.
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left < 0 ? 0 : static_cast<int>(left);
        }
        size_t got = 0;
        HidIoResult r = s->node->read(raw, rawCapacity, got, wait);
        // Any result other than Ok, including an abort from `close`, ends the read with false.
        if (r != HidIoResult::Ok) {
            setError(std::string("read: ") + hidIoResultName(r));
            break;
        }
        const size_t total = got + (s->numbered ? 0 : 1);
        if (!s->inputIds[s->readBuffer[0]])
            continue; // a report of another collection of the same node
        // Example: an unnumbered 64-byte report gives total 65. With count 64 the caller gets the
        // 0 ID byte and the report's first 63 bytes.
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(total, count));
        std::memcpy(buffer, s->readBuffer.data(), n);
        if (bytesRead)
            *bytesRead = n;
        ok = true;
        break;
    }
    m_readPending = false;
    return ok;
}

bool HidInterface::write(const uint8_t* buffer, uint32_t count, uint32_t* bytesWritten, int timeoutMs)
{
    if (bytesWritten)
        *bytesWritten = 0;
    std::shared_ptr<OpenState> s = state();
    if (!s || !m_writeAccess || !buffer || count == 0) {
        setError(s ? "not opened for writing" : "not open");
        return false;
    }
    m_writePending = true;
    // The whole buffer goes to the node in one call. On success the full count is reported as
    // written.
    HidIoResult r = s->node->write(buffer, count, timeoutMs);
    m_writePending = false;
    if (r != HidIoResult::Ok) {
        setError(std::string("write: ") + hidIoResultName(r));
        return false;
    }
    if (bytesWritten)
        *bytesWritten = count;
    return true;
}

bool HidInterface::setOutputReport(const uint8_t* buffer, uint32_t count)
{
    std::shared_ptr<OpenState> s = state();
    if (!s || !m_writeAccess || !buffer || count == 0) {
        return false;
    }
    // This has no time-out and sets no error text on failure.
    return s->node->setOutputReport(buffer, count) == HidIoResult::Ok;
}

// Builds one entry per button capability, with a zeroed usage list of the maximum length, and one
// entry per usage in each value capability's range. It returns the table built so far once the
// entry cap or the usage-list cap would be passed.
std::vector<HidDataEntry> HidInterface::buildEntryTable(const HidPreparsedData& preparsed, HidReportKind kind)
{
    const int k = static_cast<int>(kind);
    std::vector<HidDataEntry> table;
    size_t usageListTotal = 0;
    for (const auto& c : preparsed.buttonCaps[k]) {
        if (table.size() >= kMaxEntriesPerKind)
            return table;
        HidDataEntry e;
        e.isButton = true;
        e.usagePage = c.usagePage;
        e.reportId = c.reportId;
        e.usageMin = c.usageMin;
        e.usageMax = c.usageMax;
        e.maxUsageListLength = hidMaxUsageListLength(preparsed, kind, c.usagePage);
        if (usageListTotal + e.maxUsageListLength > kMaxUsageListTotal)
            return table;
        usageListTotal += e.maxUsageListLength;
        e.usageList.assign(e.maxUsageListLength, 0);
        table.push_back(std::move(e));
    }
    for (const auto& c : preparsed.valueCaps[k]) {
        // Example: a value capability with usages 0x30 to 0x32 adds three entries.
        for (uint32_t u = c.usageMin; u <= c.usageMax; ++u) {
            if (table.size() >= kMaxEntriesPerKind)
                return table;
            HidDataEntry e;
            e.usagePage = c.usagePage;
            e.reportId = c.reportId;
            e.usage = static_cast<uint16_t>(u);
            table.push_back(std::move(e));
        }
    }
    return table;
}

uint32_t HidInterface::unpackInputReport(const uint8_t* report, uint32_t reportLength, HidDataEntry* entries,
                                         uint32_t entryCount, const HidPreparsedData* preparsed)
{
    if (!preparsed)
        return HidStatus::InvalidPreparsedData;
    if (!report || reportLength == 0)
        return HidStatus::InvalidReportLength;
    for (uint32_t i = 0; i < entryCount; ++i) {
        HidDataEntry& e = entries[i];
        // Only entries of the report's ID, its first byte, are filled. The others keep their
        // earlier values.
        if (e.reportId != report[0])
            continue;
        if (e.isButton) {
            uint32_t n = static_cast<uint32_t>(e.usageList.size());
            e.status = hidGetUsages(*preparsed, HidReportKind::Input, e.usagePage, 0, e.usageList.data(), n,
                                    report, reportLength);
            // Keep the usages within this entry's range, packed to the front, 0 after the last.
            const uint32_t have = std::min<uint32_t>(n, static_cast<uint32_t>(e.usageList.size()));
            uint32_t kept = 0;
            for (uint32_t j = 0; j < have; ++j) {
                const uint16_t u = e.usageList[j];
                if (u >= e.usageMin && u <= e.usageMax)
                    e.usageList[kept++] = u;
            }
            // The terminating 0 is written only when at least one slot is left after the kept
            // usages.
            if (kept < e.usageList.size())
                e.usageList[kept] = 0;
        } else {
            uint32_t raw = 0;
            uint32_t status = hidGetUsageValue(*preparsed, HidReportKind::Input, e.usagePage, 0, e.usage, raw,
                                               report, reportLength);
            // The first failed raw value ends the whole unpack. Entries before it are already
            // filled, and those after it are untouched.
            if (status != HidStatus::Success) {
                e.status = status;
                return status;
            }
            e.rawValue = raw;
            int32_t scaled = 0;
            // A failed scaled value is only recorded in the entry's status and does not stop the
            // unpack.
            e.status = hidGetScaledUsageValue(*preparsed, HidReportKind::Input, e.usagePage, 0, e.usage,
                                              scaled, report, reportLength);
            e.scaledValue = scaled;
        }
        // The entry is marked set whenever its report ID matched, whatever status the lookup gave.
        e.isDataSet = true;
    }
    return HidStatus::Success;
}

uint32_t HidInterface::unpackInputReport(const uint8_t* report, uint32_t reportLength)
{
    // These tables come from `open`. When the interface has never been opened, the preparsed
    // pointer is null and the call gives InvalidPreparsedData.
    auto& table = m_entries[static_cast<int>(HidReportKind::Input)];
    return unpackInputReport(report, reportLength, table.data(), static_cast<uint32_t>(table.size()),
                             m_preparsed.get());
}

} // namespace orvid

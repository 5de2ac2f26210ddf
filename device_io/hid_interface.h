#pragma once
// HidInterface: one HID interface (one top-level collection of one USB interface) of one device.
// It lists the interfaces present, opens one, knows its identity and report layout, reads and
// writes whole reports with a time-out, lets another thread abort a transfer, and unpacks input
// reports into usages and values.
//
// Reports are handled in their numbered form: byte 0 is the report ID, 0 when the device numbers
// no reports. Report lengths (caps().inputReportByteLength, …) count that byte.

#include "device_io/hid_report_descriptor.h"
#include "device_io/hid_status.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace orvid {

class HidRawNode;

// The parser's description of one interface (one top-level collection).
using HidPreparsedData = HidTopCollection;

struct HidAttributes
{
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t versionNumber = 0;
};

// What the device list needs of an interface, known without opening it.
struct HidPathInfo
{
    std::string path;
    HidAttributes attributes;
    uint32_t interfaceNumber = 0;
    uint32_t collectionNumber = 0;
    uint16_t usagePage = 0;
    uint16_t usage = 0;
    uint16_t inputReportByteLength = 0;
    uint16_t outputReportByteLength = 0;
    uint16_t featureReportByteLength = 0;
    std::string manufacturer;
    std::string product;
    std::string serial;
};

// One element of a report kind's parse table, filled by unpacking.
struct HidDataEntry
{
    bool isButton = false;
    uint16_t usagePage = 0;
    uint32_t status = HidStatus::Success;
    uint8_t reportId = 0;
    bool isDataSet = false;
    // button entry
    uint32_t usageMin = 0;
    uint32_t usageMax = 0;
    uint32_t maxUsageListLength = 0;
    std::vector<uint16_t> usageList; // maxUsageListLength usages
    // value entry
    uint16_t usage = 0;
    uint32_t rawValue = 0;
    int32_t scaledValue = 0;
};

// One thread transfers; any thread may abort() or close() meanwhile. The object itself must outlive
// the transfers: destroy it only after the transferring thread has returned.
class HidInterface
{
public:
    HidInterface();
    ~HidInterface();
    HidInterface(const HidInterface&) = delete;
    HidInterface& operator=(const HidInterface&) = delete;

    // ---- listing ----
    // Replaces the path list with every HID interface present and resets the next index.
    bool enumerate();
    // The path at the next index, advancing it; none when the list is empty or used up.
    std::optional<std::string> nextPath();
    void freePaths();
    uint32_t pathCount() const { return static_cast<uint32_t>(m_paths.size()); }
    // Identity of every listed path, in list order.
    const std::vector<HidPathInfo>& pathInfos() const { return m_paths; }
    // Identity of a path: from the last enumeration, else read from its node (without opening it).
    std::optional<HidPathInfo> pathInfo(const std::string& path) const;
    // Every interface of every present node, without touching any object's path list.
    static std::vector<HidPathInfo> listInterfaces();

    // ---- open and close ----
    // Closes what is open, then opens the interface. `exclusive` has no effect on Linux (hidraw
    // nodes are always shared); `overlapped` is accepted for callers' sake: every transfer here has
    // a time-out and can be aborted.
    bool open(const std::string& path, bool readAccess, bool writeAccess, bool overlapped, bool exclusive);
    // Aborts a transfer in progress (it returns failure at once) and closes the interface.
    void close();
    bool isOpen() const;

    // ---- transfers (one transferring thread at a time) ----
    // Reads one input report of this interface (reports of the node's other collections are passed
    // over). timeoutMs < 0 waits without limit. Copies at most `count` bytes.
    bool read(uint8_t* buffer, uint32_t count, uint32_t* bytesRead, int timeoutMs);
    // Writes one output report (report ID first).
    bool write(const uint8_t* buffer, uint32_t count, uint32_t* bytesWritten, int timeoutMs);
    // Sends one output report (report ID first) with the output-report request. It may be called
    // from another thread than the one transferring commands.
    bool setOutputReport(const uint8_t* buffer, uint32_t count);
    // From any thread: makes a blocked read or write fail at once, and every later one until the
    // interface is opened again.
    void abort();
    bool readPending() const { return m_readPending; }
    bool writePending() const { return m_writePending; }

    // ---- unpacking ----
    // Fills the entries of the report's ID (the report's first byte) from an input report.
    static uint32_t unpackInputReport(const uint8_t* report, uint32_t reportLength, HidDataEntry* entries,
                                      uint32_t entryCount, const HidPreparsedData* preparsed);
    // The parse table of one report kind, as open() builds it: one button entry per button
    // capability, then one value entry per usage of each value capability (bounded in size).
    static std::vector<HidDataEntry> buildEntryTable(const HidPreparsedData& preparsed, HidReportKind kind);
    // The same on this interface's own input table.
    uint32_t unpackInputReport(const uint8_t* report, uint32_t reportLength);

    // ---- identity and layout of the open interface ----
    const std::string& devicePath() const { return m_devicePath; }
    const HidAttributes& attributes() const { return m_attributes; }
    const HidCaps& caps() const { return m_caps; }
    uint32_t interfaceNumber() const { return m_interfaceNumber; }
    uint32_t collectionNumber() const { return m_collectionNumber; }
    const HidPreparsedData* preparsedData() const { return m_preparsed.get(); }
    std::vector<HidDataEntry>& entries(HidReportKind kind) { return m_entries[static_cast<int>(kind)]; }
    std::vector<uint8_t>& reportBuffer(HidReportKind kind) { return m_buffers[static_cast<int>(kind)]; }
    // Why the last failed operation failed, for traces and the diagnostic tool.
    std::string lastError() const;

    // Interface and collection number of a path ("&mi_", "&col"; hexadecimal, any case; 0 when absent).
    static uint32_t interfaceNumberOf(const std::string& path);
    static uint32_t collectionNumberOf(const std::string& path);

private:
    struct OpenState;
    std::shared_ptr<OpenState> state() const;
    void setError(std::string text) const;
    void freeTables();

    std::vector<HidPathInfo> m_paths;
    uint32_t m_nextIndex = 0;

    bool m_readAccess = false, m_writeAccess = false, m_overlapped = false, m_exclusive = false;
    std::string m_devicePath;
    std::unique_ptr<HidPreparsedData> m_preparsed;
    HidCaps m_caps;
    HidAttributes m_attributes;
    std::vector<uint8_t> m_buffers[kHidReportKinds];
    std::vector<HidDataEntry> m_entries[kHidReportKinds];
    uint32_t m_interfaceNumber = 0;
    uint32_t m_collectionNumber = 0;
    std::atomic<bool> m_readPending{false};
    std::atomic<bool> m_writePending{false};

    mutable std::mutex m_mutex; // guards m_open and m_error
    std::shared_ptr<OpenState> m_open;
    mutable std::string m_error;
};

} // namespace orvid

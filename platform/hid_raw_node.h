#pragma once
// One opened raw HID node: a hidraw device file or a simulated node's report socket. A node is one
// USB interface with all of its top-level collections; it moves whole reports in both directions.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orvid {

// Where a node comes from. The node path names the backend: "hidraw:/dev/hidraw3" or
// "devsim:/tmp/sim/nodes/kb-wired-if1".
enum class HidNodeBackend
{
    Hidraw,
    Devsim,
};

struct HidNodeIdentity
{
    std::string nodePath; // backend prefix + location, see above
    HidNodeBackend backend = HidNodeBackend::Hidraw;
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint16_t version = 0;
    uint32_t interfaceNumber = 0; // USB interface number (bInterfaceNumber), 0 when not on USB
    std::string manufacturer;
    std::string product;
    std::string serial;
    std::string busName; // "usb", "bluetooth", "i2c", "devsim", …
    std::vector<uint8_t> reportDescriptor;
    std::string problem; // why the identity is incomplete, empty when complete
};

enum class HidIoResult
{
    Ok,
    TimedOut,
    Aborted,
    Gone,  // the node went away (end of file, POLLHUP, ENODEV)
    Error, // any other failure; see errno-style text in lastError()
};

const char* hidIoResultName(HidIoResult result);

// A raw node owns one file descriptor and an eventfd for abort. Transfers never block without
// watching the abort descriptor, so abort() from any thread ends a blocked read or write at once.
// One thread transfers at a time; abort() and isAborted() may be called from any thread.
class HidRawNode
{
public:
    ~HidRawNode();
    HidRawNode(const HidRawNode&) = delete;
    HidRawNode& operator=(const HidRawNode&) = delete;

    // Opens the node named by identity.nodePath (the identity is kept as given).
    static std::unique_ptr<HidRawNode> open(const HidNodeIdentity& identity, bool readAccess,
                                            bool writeAccess, std::string* error);

    const HidNodeIdentity& identity() const { return m_identity; }

    // Writes one report in hidraw's form: the report ID first (0 when the device numbers no
    // reports), then the data. A time-out below 0 waits without limit.
    HidIoResult write(const uint8_t* data, size_t length, int timeoutMs);
    // Sends one output report through hidraw's output-report request (the report ID first); a
    // simulated node takes it like a written report. Does not wait for the device to be writable.
    HidIoResult setOutputReport(const uint8_t* data, size_t length);
    // Reads one report in hidraw's form: the report ID first only when the device numbers its
    // reports. A report longer than the buffer is cut. A time-out below 0 waits without limit.
    HidIoResult read(uint8_t* buffer, size_t capacity, size_t& bytesRead, int timeoutMs);

    // Fails the transfer in progress and every later one until clearAbort().
    void abort();
    void clearAbort();
    bool isAborted() const;

    // Whether the device numbers its reports (its descriptor declares report IDs). A simulated
    // node takes an unnumbered output report without the leading 0 that hidraw expects.
    void setNumberedReports(bool numbered) { m_numbered = numbered; }

    std::string lastError() const { return m_lastError; }

private:
    HidRawNode(HidNodeIdentity identity, int fd, int abortFd);
    HidIoResult waitFor(short events, int timeoutMs, std::chrono::steady_clock::time_point deadline);

    HidNodeIdentity m_identity;
    int m_fd = -1;
    int m_abortFd = -1;
    bool m_numbered = true;
    std::string m_lastError;
};

} // namespace orvid

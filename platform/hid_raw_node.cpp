/*
 * Opens and drives one raw HID node: either a hidraw device file or a simulator node reached
 * through a Unix seqpacket socket at "<nodeBase>.sock". HidRawNode owns the node descriptor and a
 * per-node eventfd used as an abort flag. read and write wait through waitFor, which polls both
 * descriptors against one deadline, so a blocked call ends on readiness, time-out, abort or a
 * closed node. setOutputReport sends without waiting. Failures leave a text in m_lastError, and
 * errno values meaning the device left map to Gone rather than Error.
 */
#include "platform/hid_raw_node.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <linux/hidraw.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvid {

namespace {

constexpr const char* kHidrawPrefix = "hidraw:";
constexpr const char* kDevsimPrefix = "devsim:";

std::string errnoText(const char* what, int err)
{
    return std::string(what) + ": " + std::strerror(err);
}

bool startsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

int openHidraw(const std::string& file, bool readAccess, bool writeAccess, std::string* error)
{
    int flags = O_CLOEXEC | O_NONBLOCK;
    // Both read and write give O_RDWR, write only gives O_WRONLY, and anything else gives
    // O_RDONLY.
    flags |= readAccess && writeAccess ? O_RDWR : (writeAccess ? O_WRONLY : O_RDONLY);
    int fd = ::open(file.c_str(), flags);
    if (fd < 0 && error)
        *error = errnoText(("open " + file).c_str(), errno);
    return fd;
}

int connectDevsim(const std::string& nodeBase, std::string* error)
{
    const std::string sockPath = nodeBase + ".sock";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must fit together with its terminating zero, which the copy below includes.
    if (sockPath.size() >= sizeof(addr.sun_path)) {
        if (error)
            *error = "socket path too long: " + sockPath;
        return -1;
    }
    std::memcpy(addr.sun_path, sockPath.c_str(), sockPath.size() + 1);
    // Seqpacket keeps each report a separate message with its own boundaries.
    int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        if (error)
            *error = errnoText("socket", errno);
        return -1;
    }
    // Connect blocking (a local listening socket answers at once), then switch to non-blocking.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        if (error)
            *error = errnoText(("connect " + sockPath).c_str(), errno);
        ::close(fd);
        return -1;
    }
    int fl = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, fl | O_NONBLOCK);
    return fd;
}

} // namespace

const char* hidIoResultName(HidIoResult result)
{
    switch (result) {
    case HidIoResult::Ok:
        return "ok";
    case HidIoResult::TimedOut:
        return "timed out";
    case HidIoResult::Aborted:
        return "aborted";
    case HidIoResult::Gone:
        return "device gone";
    case HidIoResult::Error:
        return "error";
    }
    // Reached only with a value outside the enumeration.
    return "?";
}

// Takes ownership of both descriptors; the destructor closes them.
HidRawNode::HidRawNode(HidNodeIdentity identity, int fd, int abortFd)
    : m_identity(std::move(identity)), m_fd(fd), m_abortFd(abortFd)
{
}

HidRawNode::~HidRawNode()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_abortFd >= 0)
        ::close(m_abortFd);
}

std::unique_ptr<HidRawNode> HidRawNode::open(const HidNodeIdentity& identity, bool readAccess,
                                             bool writeAccess, std::string* error)
{
    const std::string& path = identity.nodePath;
    int fd = -1;
    // The prefix picks the transport. The access flags affect only hidraw, since the simulator
    // socket is always connected for both directions.
    if (startsWith(path, kHidrawPrefix)) {
        fd = openHidraw(path.substr(std::strlen(kHidrawPrefix)), readAccess, writeAccess, error);
    } else if (startsWith(path, kDevsimPrefix)) {
        fd = connectDevsim(path.substr(std::strlen(kDevsimPrefix)), error);
    } else if (error) {
        *error = "unknown node kind: " + path;
    }
    if (fd < 0)
        return nullptr;
    // Each node gets its own abort descriptor. If this fails, the node descriptor that was just
    // opened is closed before returning null.
    int abortFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (abortFd < 0) {
        if (error)
            *error = errnoText("eventfd", errno);
        ::close(fd);
        return nullptr;
    }
    return std::unique_ptr<HidRawNode>(new HidRawNode(identity, fd, abortFd));
}

void HidRawNode::abort()
{
    // The counter stays above zero until clearAbort(), so the abort descriptor stays readable.
    uint64_t one = 1;
    ssize_t n = ::write(m_abortFd, &one, sizeof(one));
    (void)n;
}

void HidRawNode::clearAbort()
{
    uint64_t value = 0;
    ssize_t n = ::read(m_abortFd, &value, sizeof(value));
    (void)n;
}

bool HidRawNode::isAborted() const
{
    pollfd p{m_abortFd, POLLIN, 0};
    // A zero-time poll looks at the counter without reading it, so the abort stays pending.
    return ::poll(&p, 1, 0) == 1 && (p.revents & POLLIN);
}

// Waits until the node is ready for `events`, the abort descriptor fires, the node goes away or
// the time-out ends. Returns Ok when the node is ready.
HidIoResult HidRawNode::waitFor(short events, int timeoutMs, std::chrono::steady_clock::time_point deadline)
{
    using Clock = std::chrono::steady_clock;
    for (;;) {
        // The caller's deadline is shared by every retry, so the total wait stays within
        // timeoutMs; a negative timeoutMs polls without limit.
        int wait = -1;
        if (timeoutMs >= 0) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            wait = left < 0 ? 0 : static_cast<int>(left);
        }
        pollfd fds[2] = {{m_fd, events, 0}, {m_abortFd, POLLIN, 0}};
        int n = ::poll(fds, 2, wait);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_lastError = errnoText("poll", errno);
            return HidIoResult::Error;
        }
        // Abort is checked before time-out and readiness, so a pending abort wins even when data
        // is ready.
        if (fds[1].revents & POLLIN)
            return HidIoResult::Aborted;
        if (n == 0)
            return HidIoResult::TimedOut;
        // Data still waiting is delivered even when the peer hung up after sending it.
        if (fds[0].revents & events)
            return HidIoResult::Ok;
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            m_lastError = "node closed";
            return HidIoResult::Gone;
        }
    }
}

HidIoResult HidRawNode::write(const uint8_t* data, size_t length, int timeoutMs)
{
    if (length == 0) {
        m_lastError = "empty report";
        return HidIoResult::Error;
    }
    // An unnumbered report {0x00, 0x12, 0x34} of length 3 goes to the simulator as {0x12, 0x34} of
    // length 2; hidraw gets all three bytes.
    if (m_identity.backend == HidNodeBackend::Devsim && !m_numbered) {
        // The simulator carries unnumbered reports without the leading 0.
        ++data;
        --length;
    }
    // With timeoutMs < 0 this deadline is unused, because waitFor then polls without limit.
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (isAborted())
            return HidIoResult::Aborted;
        HidIoResult ready = waitFor(POLLOUT, timeoutMs, deadline);
        if (ready != HidIoResult::Ok)
            return ready;
        // MSG_NOSIGNAL makes a closed peer give EPIPE instead of raising SIGPIPE.
        ssize_t n = m_identity.backend == HidNodeBackend::Devsim ? ::send(m_fd, data, length, MSG_NOSIGNAL)
                                                                 : ::write(m_fd, data, length);
        if (n >= 0)
            return HidIoResult::Ok;
        // Poll can report writable while the write still finds no room; the loop then waits again
        // against the same deadline.
        if (errno == EAGAIN || errno == EINTR)
            continue;
        m_lastError = errnoText("write", errno);
        // hidraw answers ENODEV or EIO once its device is gone; a socket EPIPE or ECONNRESET.
        return (errno == ENODEV || errno == EIO || errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN)
                   ? HidIoResult::Gone
                   : HidIoResult::Error;
    }
}

HidIoResult HidRawNode::setOutputReport(const uint8_t* data, size_t length)
{
    // The report must have 1 to 4096 bytes, which is checked before abort and before anything is
    // sent.
    if (length == 0 || length > 4096) {
        m_lastError = "bad report length";
        return HidIoResult::Error;
    }
    if (isAborted())
        return HidIoResult::Aborted;
    if (m_identity.backend == HidNodeBackend::Devsim) {
        const uint8_t* sent = data;
        size_t n = length;
        if (!m_numbered) {
            ++sent;
            --n;
        }
        // MSG_DONTWAIT means an output report never waits; a full socket gives EAGAIN, which ends
        // as Error below.
        if (::send(m_fd, sent, n, MSG_NOSIGNAL | MSG_DONTWAIT) >= 0)
            return HidIoResult::Ok;
    } else {
        // The request takes a writable buffer of the report's length.
        std::vector<uint8_t> buffer(data, data + length);
        if (::ioctl(m_fd, HIDIOCSOUTPUT(length), buffer.data()) >= 0)
            return HidIoResult::Ok;
    }
    m_lastError = errnoText("output report", errno);
    return (errno == ENODEV || errno == EIO || errno == EPIPE || errno == ECONNRESET || errno == ENOTCONN)
               ? HidIoResult::Gone
               : HidIoResult::Error;
}

HidIoResult HidRawNode::read(uint8_t* buffer, size_t capacity, size_t& bytesRead, int timeoutMs)
{
    // Zeroed first, so a caller sees no bytes for every result except Ok.
    bytesRead = 0;
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        if (isAborted())
            return HidIoResult::Aborted;
        HidIoResult ready = waitFor(POLLIN, timeoutMs, deadline);
        if (ready != HidIoResult::Ok)
            return ready;
        ssize_t n = ::read(m_fd, buffer, capacity);
        if (n > 0) {
            bytesRead = static_cast<size_t>(n);
            return HidIoResult::Ok;
        }
        if (n == 0) {
            // End of file: the simulator closed the connection (the node was unplugged).
            m_lastError = "node closed";
            return HidIoResult::Gone;
        }
        // EAGAIN after poll reported readable, or EINTR, waits again against the same deadline.
        if (errno == EAGAIN || errno == EINTR)
            continue;
        m_lastError = errnoText("read", errno);
        // ENODEV, EIO or ECONNRESET mean the node went away; any other errno is Error.
        return (errno == ENODEV || errno == EIO || errno == ECONNRESET) ? HidIoResult::Gone
                                                                        : HidIoResult::Error;
    }
}

} // namespace orvid

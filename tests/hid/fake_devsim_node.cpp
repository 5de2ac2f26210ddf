/*
 * Stands up a fake device node for HID tests in a folder: a JSON description file and a listening
 * Unix sequenced-packet socket that share one base path. A test accepts client connections, pushes
 * reports to every connected client and reads single packets from one of them. unplug removes both
 * files and closes every socket, and the destructor calls it, so a node disappears when it goes
 * out of scope.
 */
#include "fake_devsim_node.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvid::test {

std::string makeTempFolder()
{
    const char* root = std::getenv("ORVID_TEST_ROOT");
    // The folder goes under ORVID_TEST_ROOT if that is set, else under /tmp, and mkdtemp replaces
    // the XXXXXX in place.
    std::string tmpl = std::string(root ? root : "/tmp") + "/devsim.XXXXXX";
    if (!::mkdtemp(tmpl.data()))
        throw std::runtime_error("mkdtemp failed");
    return tmpl;
}

FakeDevsimNode::FakeDevsimNode(const std::string& folder, const std::string& name, uint16_t vendor,
                               uint16_t product, uint16_t interfaceNumber,
                               const std::vector<uint8_t>& descriptor)
{
    ::mkdir((folder + "/nodes").c_str(), 0700);
    // Base path without an extension, which the ".sock", ".json" and ".json.tmp" names all build
    // on.
    m_base = folder + "/nodes/" + name;
    m_listen = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof(addr.sun_path), "%s.sock", m_base.c_str());
    if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 || ::listen(m_listen, 8) != 0)
        throw std::runtime_error("bind/listen failed");
    // The descriptor is written as lower-case two-digit hex bytes separated by single spaces, for
    // example {0x05, 0x01} becomes "05 01".
    std::string hex;
    for (uint8_t b : descriptor) {
        char buf[4];
        std::snprintf(buf, sizeof(buf), hex.empty() ? "%02x" : " %02x", b);
        hex += buf;
    }
    // The temporary stream is flushed and closed at the end of this statement, before the rename,
    // and the rename means a reader watching for ".json" only ever sees the complete file.
    std::ofstream(m_base + ".json.tmp") << "{\"vendor_id\":" << vendor << ",\"product_id\":" << product
                                        << ",\"version\":256,\"interface_number\":" << interfaceNumber
                                        << ",\"manufacturer\":\"Test\",\"product\":\"Fake " << name
                                        << "\",\"serial\":\"1\",\"descriptor_hex\":\"" << hex << "\"}";
    std::rename((m_base + ".json.tmp").c_str(), (m_base + ".json").c_str());
}

FakeDevsimNode::~FakeDevsimNode()
{
    unplug();
}

// Returns -1 when no client arrives within timeoutMs; an accepted descriptor is kept so that
// sendToAll reaches it and unplug closes it.
int FakeDevsimNode::accept(int timeoutMs)
{
    pollfd p{m_listen, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1)
        return -1;
    int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd >= 0)
        m_connections.push_back(fd);
    return fd;
}

void FakeDevsimNode::sendToAll(const std::vector<uint8_t>& report)
{
    for (int fd : m_connections) {
        // MSG_NOSIGNAL stops a client that has gone away from raising SIGPIPE, and the result is
        // ignored.
        ssize_t n = ::send(fd, report.data(), report.size(), MSG_NOSIGNAL);
        (void)n;
    }
}

// Returns one packet of at most 4096 bytes, or an empty vector on timeout, error or a closed peer.
std::vector<uint8_t> FakeDevsimNode::receive(int connection, int timeoutMs)
{
    pollfd p{connection, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) != 1)
        return {};
    std::vector<uint8_t> buf(4096);
    ssize_t n = ::recv(connection, buf.data(), buf.size(), 0);
    buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return buf;
}

void FakeDevsimNode::unplug()
{
    // This guard makes a second unplug, such as the destructor's after an explicit call, do
    // nothing.
    if (m_listen < 0)
        return;
    ::unlink((m_base + ".json").c_str());
    ::unlink((m_base + ".sock").c_str());
    ::close(m_listen);
    m_listen = -1;
    for (int fd : m_connections)
        ::close(fd);
    m_connections.clear();
}

} // namespace orvid::test

// Feeds arbitrary device answers to the command channel and the command set. A stand-in device
// node in a temporary folder answers every request with two reports taken from the input (so no
// transfer waits for its time-out); the input's first bytes choose the mode and the commands.
#include "device_io/command_set.h"
#include "fuzz/scratch_folder.h"
#include "tools/devsim/hex_text.h"
#include "tools/devsim/report_descriptors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

class AnswerPool
{
public:
    void reset(const uint8_t* data, size_t size)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_data.assign(data, data + size);
        m_at = 0;
    }

    // The next answer to `request`: a length byte, then that many bytes (report ID forced to 4,
    // as the HID layer routes other IDs to other collections); an echo once the input is used up.
    std::vector<uint8_t> next(const uint8_t* request, size_t requestSize)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<uint8_t> answer;
        if (m_at < m_data.size()) {
            const size_t length = std::max<size_t>(1, m_data[m_at++] % 80);
            const size_t n = std::min(length, m_data.size() - m_at);
            answer.assign(m_data.begin() + m_at, m_data.begin() + m_at + n);
            m_at += n;
        }
        if (answer.empty()) {
            answer.assign(request, request + std::min<size_t>(requestSize, 64));
        }
        answer[0] = 0x04;
        return answer;
    }

private:
    std::mutex m_mutex;
    std::vector<uint8_t> m_data;
    size_t m_at = 0;
};

AnswerPool g_pool;

// One node with the keyboard's interface 1; answers on whichever connection asked.
void serveNode(int listenFd)
{
    std::vector<int> connections;
    for (;;) {
        std::vector<pollfd> fds{{listenFd, POLLIN, 0}};
        for (int fd : connections) {
            fds.push_back({fd, POLLIN, 0});
        }
        if (poll(fds.data(), fds.size(), -1) <= 0) {
            continue;
        }
        if (fds[0].revents != 0) {
            const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                connections.push_back(fd);
            }
        }
        for (size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0) {
                continue;
            }
            uint8_t request[256];
            const ssize_t n = recv(fds[i].fd, request, sizeof(request), MSG_DONTWAIT);
            if (n <= 0) {
                continue;
            }
            for (int k = 0; k < 2; ++k) {
                const std::vector<uint8_t> answer = g_pool.next(request, static_cast<size_t>(n));
                send(fds[i].fd, answer.data(), answer.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
            }
        }
    }
}

struct Rig
{
    orvid::CommandChannel wired;
    orvid::CommandChannel receiver;
    bool ready = false;

    Rig()
    {
        const std::string folder = orvid::fuzz::ScratchFolder("orvid-channel-fuzz");
        mkdir((folder + "/nodes").c_str(), 0700);
        const std::string base = folder + "/nodes/fz-wired-if1";
        const int listenFd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s.sock", base.c_str());
        if (bind(listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
            listen(listenFd, 4) != 0) {
            return;
        }
        std::ofstream(base + ".json")
            << "{\"vendor_id\":12815,\"product_id\":20565,\"version\":256,\"interface_number\":1,"
            << "\"manufacturer\":\"F\",\"product\":\"F\",\"serial\":\"1\",\"descriptor_hex\":\""
            << orvid::devsim::ToHex(orvid::devsim::MultiCollectionDescriptor()) << "\"}";
        std::thread(serveNode, listenFd).detach();
        setenv("ORVID_DEVSIM", folder.c_str(), 1);
        const std::string path = "devsim:" + base + "&mi_01&col04";
        wired.setMode(orvid::CommandChannel::Wired);
        receiver.setMode(orvid::CommandChannel::Receiver);
        ready = wired.openInterface(orvid::CommandChannel::Wired, path) &&
                receiver.openInterface(orvid::CommandChannel::Receiver, path);
        wired.setOpen(ready);
        receiver.setOpen(ready);
    }
};

bool knownResult(int r)
{
    return r == 1 || r == 0 || r == -1 || r == -101 || r == -102 || r == -103 || r == -201;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Rig rig;
    if (!rig.ready) {
        std::abort();
    }
    if (size < 3) {
        return 0;
    }
    orvid::CommandChannel& channel = (data[0] & 1) != 0 ? rig.receiver : rig.wired;
    const uint8_t command = data[1];
    const uint16_t maxBlock = static_cast<uint16_t>(data[2] * 3);
    g_pool.reset(data + 3, size - 3);
    channel.setMaxBlockLength(std::min<uint16_t>(maxBlock, 512));

    uint8_t buffer[600];
    std::memset(buffer, 0xA5, sizeof(buffer));
    int result = 1;
    switch (command % 8) {
    case 0:
        result = orvid::readInfoBlock(channel, buffer);
        break;
    case 1:
        result = orvid::readKeyTable(channel, buffer);
        break;
    case 2:
        result = orvid::readKeyLightTable(channel, buffer);
        break;
    case 3:
        result = orvid::readStatus(channel, buffer, command, 0);
        break;
    case 4:
        result = orvid::readParameters(channel, buffer, command, static_cast<uint16_t>(command * 33));
        break;
    case 5:
        result = orvid::queryLink(channel) ? 1 : 0;
        break;
    case 6:
        result = orvid::sendLightFrame(channel, buffer, 3 * 126);
        break;
    default:
        result = orvid::readColourPage(channel, buffer, command, command % 3);
        break;
    }
    if (!knownResult(result)) {
        std::abort();
    }
    return 0;
}

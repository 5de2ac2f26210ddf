// The stand-in device node of the command-channel fuzz target and of its seed maker: a node in a
// temporary folder with the keyboard's interface 1, whose every request is answered with two
// reports from an answer source, and the commands an input chooses.
#pragma once

#include "device_io/command_set.h"
#include "fuzz/scratch_folder.h"
#include "tools/devsim/hex_text.h"
#include "tools/devsim/report_descriptors.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace orvid::fuzz {

// The reports that answer one request, in the order they go out.
class AnswerSource
{
public:
    virtual ~AnswerSource() = default;
    virtual std::vector<uint8_t> next(const uint8_t* request, size_t requestSize) = 0;
};

// One node with the keyboard's interface 1; answers on whichever connection asked.
inline void serveNode(int listenFd, AnswerSource* source)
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
                const std::vector<uint8_t> answer = source->next(request, static_cast<size_t>(n));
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

    explicit Rig(AnswerSource* source)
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
        std::thread(serveNode, listenFd, source).detach();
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

inline bool knownResult(int r)
{
    return r == 1 || r == 0 || r == -1 || r == -101 || r == -102 || r == -103 || r == -201;
}


// The input's first three bytes: the way (bit 0 of byte 0: the receiver), the command (byte 1) and
// the block length in key indices (byte 2). Runs the command; its result.
inline int RunCommand(Rig& rig, const uint8_t* data)
{
    orvid::CommandChannel& channel = (data[0] & 1) != 0 ? rig.receiver : rig.wired;
    const uint8_t command = data[1];
    const uint16_t maxBlock = static_cast<uint16_t>(data[2] * 3);
    channel.setMaxBlockLength(std::min<uint16_t>(maxBlock, 512));

    uint8_t buffer[600];
    std::memset(buffer, 0xA5, sizeof(buffer));
    switch (command % 8) {
    case 0:
        return orvid::readInfoBlock(channel, buffer);
    case 1:
        return orvid::readKeyTable(channel, buffer);
    case 2:
        return orvid::readKeyLightTable(channel, buffer);
    case 3:
        return orvid::readStatus(channel, buffer, command, 0);
    case 4:
        return orvid::readParameters(channel, buffer, command, static_cast<uint16_t>(command * 33));
    case 5:
        return orvid::queryLink(channel) ? 1 : 0;
    case 6:
        return orvid::sendLightFrame(channel, buffer, 3 * 126);
    default:
        return orvid::readColourPage(channel, buffer, command, command % 3);
    }
}

} // namespace orvid::fuzz

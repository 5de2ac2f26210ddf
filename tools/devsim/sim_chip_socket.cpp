// The headset's chip socket: <folder>/chips/<command node>.sock, SOCK_SEQPACKET, one JSON request
// and one JSON answer per message. It appears with the plug and goes with the unplug (the
// program's connections then see end of file).
#include "tools/devsim/sim_server.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvid::devsim {

namespace {

// Upper bound of one request. recv reads at most this many bytes, and SOCK_SEQPACKET drops the
// rest of a longer message, so a cut request normally fails to parse and is handled as a null
// request.
constexpr std::size_t kMaxChipRequest = 4096;

} // namespace

std::string SimServer::ChipSocketPath(const Attachment& attachment) const
{
    // OpenChip binds this path and CloseChip unlinks it, so both must compute the same name for
    // the same attachment.
    return folder_ + "/chips/" + attachment.commandNode->name + ".sock";
}

bool SimServer::OpenChip(Attachment& attachment, std::string& error)
{
    const std::string path = ChipSocketPath(attachment);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, since size + 1 bytes are copied below. With
    // Linux's 108-byte sun_path, the longest path is 107 characters.
    if (path.size() >= sizeof(address.sun_path)) {
        error = "socket path too long: " + path;
        return false;
    }
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    // Non-blocking, so AcceptChip's loop ends when accept4 fails instead of waiting.
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return false;
    }
    // Removes a socket file left at this path; bind fails while the path exists.
    unlink(path.c_str());
    // On failure the descriptor is closed and chipListenFd keeps its previous value.
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 16) != 0) {
        error = "bind " + path + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    attachment.chipListenFd = fd;
    return true;
}

void SimServer::CloseChip(Attachment& attachment)
{
    // -1 marks an attachment with no chip socket. Unlinking removes the path at the unplug, and
    // closing the accepted connections gives the program end of file.
    if (attachment.chipListenFd >= 0) {
        unlink(ChipSocketPath(attachment).c_str());
        close(attachment.chipListenFd);
        attachment.chipListenFd = -1;
    }
    for (int fd : attachment.chipConnections) {
        close(fd);
    }
    attachment.chipConnections.clear();
}

std::vector<SimServer::Attachment*> SimServer::ChipAttachments()
{
    std::vector<Attachment*> out;
    for (auto& state : devices_) {
        // The cable and the receiver attachment of a device may each have a chip socket; only the
        // open ones are returned.
        for (Attachment* a : {state->cable.get(), state->receiver.get()}) {
            if (a && a->chipListenFd >= 0) {
                out.push_back(a);
            }
        }
    }
    return out;
}

void SimServer::AcceptChip(Attachment& attachment)
{
    // Accepts every pending connection. accept4 returns -1 once none is left (EAGAIN on this
    // non-blocking socket), and on any other error.
    for (;;) {
        const int fd = accept4(attachment.chipListenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        attachment.chipConnections.push_back(fd);
    }
}

void SimServer::ServeChip(Attachment& attachment, int fd, short revents)
{
    char buffer[kMaxChipRequest];
    // Without POLLIN, for example on POLLHUP alone, n is 0 and the connection is closed as at end
    // of file.
    const ssize_t n = (revents & POLLIN) != 0 ? recv(fd, buffer, sizeof(buffer), MSG_DONTWAIT) : 0;
    // A spurious wakeup or an interrupted call leaves the connection open.
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (n <= 0) {
        close(fd);
        std::erase(attachment.chipConnections, fd);
        return;
    }
    Json::Value request;
    Json::CharReaderBuilder builder;
    std::string errors;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // Unparsable text becomes a null request, so Handle still produces an answer for every message
    // received.
    if (!reader->parse(buffer, buffer + n, &request, &errors)) {
        request = Json::Value();
    }
    const Json::Value answer = attachment.device->chip->Handle(request);
    Json::StreamWriterBuilder writer;
    // Empty indentation keeps the answer on one line.
    writer["indentation"] = "";
    const std::string text = Json::writeString(writer, answer);
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE instead of raising SIGPIPE.
    send(fd, text.data(), text.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
}

Json::Value SimServer::ChipCommand(DeviceState& state, const std::vector<std::string>& args)
{
    // args: DEVICE SUBCOMMAND ...
    Json::Value reply(Json::objectValue);
    // Returns a copy of reply, keeping the "data" object set before the failure.
    auto fail = [&reply](const std::string& error) {
        reply["ok"] = false;
        reply["error"] = error;
        reply["usage"] = true;
        return reply;
    };
    if (!state.chip) {
        return fail("only the headset has an audio chip");
    }
    SimChip& chip = *state.chip;
    const std::string sub = args.size() > 1 ? args[1] : "";
    // Holds the words after the subcommand; the min keeps begin() + 2 within range when args has
    // fewer than two words, for example {"headset"} gives sub "" and an empty rest.
    const std::vector<std::string> rest(args.begin() + std::min<std::size_t>(2, args.size()), args.end());
    reply["ok"] = true;
    reply["data"] = Json::Value(Json::objectValue);
    if (sub == "fail") {
        std::string error;
        if (!chip.InjectFault(rest, error)) {
            return fail(error);
        }
        // Names only the first word, so "read VOLUME" replies "chip faults: read".
        reply["text"] = "chip faults: " + (rest.empty() ? std::string() : rest[0]);
        return reply;
    }
    // Two words set an input value (flow 1); three words name the endpoint first, so "set output
    // gain 5" calls SetValue(0, "gain", "5"). Any other count falls through to the usage error.
    if (sub == "set" && (rest.size() == 2 || rest.size() == 3)) {
        const bool output = rest.size() == 3 && rest[0] == "output";
        if (rest.size() == 3 && rest[0] != "output" && rest[0] != "input") {
            return fail("usage: chip headset set [input|output] NAME VALUE");
        }
        const std::string& name = rest[rest.size() - 2];
        chip.SetValue(output ? 0 : 1, name, rest.back());
        reply["text"] = std::string(output ? "output " : "input ") + name + " = " + rest.back();
        return reply;
    }
    if (sub == "log") {
        reply["text"] = chip.LogText();
        Json::Value& entries = reply["data"]["entries"] = Json::Value(Json::arrayValue);
        for (const Json::Value& e : chip.Log()) {
            entries.append(e);
        }
        // Clearing after the copy lets the reply still carry the removed entries.
        if (std::find(rest.begin(), rest.end(), "--clear") != rest.end()) {
            chip.ClearLog();
        }
        return reply;
    }
    return fail("usage: chip headset fail init|read NAME|write NAME|next N|off | set [input|output] NAME VALUE | "
                "log [--clear]");
}

} // namespace orvid::devsim

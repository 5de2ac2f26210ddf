/*
 * Connects to the Unix stream socket control.sock inside a simulator folder and writes the
 * arguments as one compact JSON array ended by a newline. It then reads until the peer closes or
 * the deadline passes, and parses only the first line that arrived; that line must be a JSON
 * object, which is returned unchanged. Every local failure (a path too long for sun_path, socket,
 * connect, send, no full line before the deadline, bad JSON) comes back in the same {"ok": false,
 * "error": ...} shape the server uses, so callers only ever inspect one reply object.
 */
#include "tools/devsim/control_client.h"

#include <json/reader.h>
#include <json/writer.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace orvid::devsim {

namespace {

// Builds the same failure shape the simulator sends, so callers treat local and remote errors
// alike.
Json::Value Failure(const std::string& error)
{
    Json::Value reply;
    reply["ok"] = false;
    reply["error"] = error;
    return reply;
}

// Uses the monotonic clock so the deadline ignores wall-clock changes; e.g. 5 s and 250,000,000 ns
// gives 5250 ms.
int64_t NowMs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1'000'000;
}

} // namespace

Json::Value SendControl(const std::string& folder, const std::vector<std::string>& args, int timeoutMs)
{
    const std::string path = folder + "/control.sock";
    sockaddr_un address{};
    // sun_path must hold the path plus its terminating NUL, so a path whose length equals the
    // buffer size is already too long.
    if (path.size() >= sizeof(address.sun_path)) {
        return Failure("folder path too long: " + folder);
    }
    address.sun_family = AF_UNIX;
    // Copies size() + 1 bytes so the terminating NUL is copied too.
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return Failure(std::string("socket: ") + std::strerror(errno));
    }
    // A missing or stale socket file makes connect fail, and that is reported as no simulator
    // rather than as errno text.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
        close(fd);
        return Failure("no simulator runs in " + folder);
    }
    Json::Value request(Json::arrayValue);
    for (const std::string& a : args) {
        request.append(a);
    }
    Json::StreamWriterBuilder writer;
    // Empty indentation keeps the request on one line, because the newline appended next is what
    // ends the request.
    writer["indentation"] = "";
    const std::string line = Json::writeString(writer, request) + "\n";
    size_t sent = 0;
    while (sent < line.size()) {
        // send may write only part of the line, so the loop resumes at `sent`; MSG_NOSIGNAL turns
        // a closed peer into an error return instead of SIGPIPE.
        const ssize_t n = send(fd, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) {
            close(fd);
            return Failure("lost the connection to the simulator");
        }
        sent += static_cast<size_t>(n);
    }
    // The reply is one line; the stop command's connection then stays open until the simulator
    // is gone, so wait for the end of file too.
    std::string in;
    const int64_t deadline = NowMs() + timeoutMs;
    bool eof = false;
    while (!eof) {
        // The remaining time is recomputed on every pass, so all reads together stay within
        // timeoutMs; e.g. with 10000 and 3000 ms already spent, poll waits at most 7000.
        const int64_t left = deadline - NowMs();
        pollfd p{fd, POLLIN, 0};
        // A timeout or poll error ends the loop without eof, but whatever arrived is still
        // examined below, so a reply line received before the deadline is still returned.
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        char buffer[65536];
        const ssize_t n = recv(fd, buffer, sizeof(buffer), 0);
        if (n <= 0) {
            eof = true;
        } else {
            in.append(buffer, static_cast<size_t>(n));
        }
    }
    close(fd);
    // Only the text up to the first newline is parsed; anything after it is ignored.
    const size_t end = in.find('\n');
    if (end == std::string::npos) {
        return Failure("no reply from the simulator");
    }
    Json::Value reply;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    // A reply that parses but is not an object, such as an array, counts as malformed, so callers
    // can always index "ok" and "error".
    if (!reader->parse(in.data(), in.data() + end, &reply, &errors) || !reply.isObject()) {
        return Failure("malformed reply from the simulator");
    }
    return reply;
}

} // namespace orvid::devsim

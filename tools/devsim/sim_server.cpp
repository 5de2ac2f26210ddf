/*
 * Runs the device simulator. For each plugged attachment of a device, it listens on one seqpacket
 * socket per interface and writes a JSON file that describes that interface. A stream control
 * socket takes one-line JSON requests. Run polls everything in one loop: ReadFrom hands an output
 * report to the SimDevice, Queue puts the answer in the node's queue, and Pump sends due reports
 * to every connection of that node. With fullSpeed_ set, time is cut into 1 ms frames counted from
 * epochNs_, each node takes at most one output and sends at most one input report per frame, and
 * ArmTimer sets the timerfd for the next deadline. Open must succeed before Run, and Shutdown,
 * which the destructor also calls, undoes both.
 */
#include "tools/devsim/sim_server.h"

#include "tools/devsim/hex_text.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <sys/un.h>
#include <unistd.h>

namespace orvid::devsim {

namespace {

// Frames are counted from epochNs_ in steps of this many nanoseconds, so each frame lasts 1 ms.
constexpr int64_t kFrameNs = 1'000'000; // one USB full-speed frame
// This is the largest output report taken in one recv; a longer seqpacket record is cut to this
// size.
constexpr size_t kMaxReport = 4096;

bool MakeAddress(const std::string& path, sockaddr_un& address)
{
    // sun_path needs room for the terminating zero, so a path of exactly sizeof(sun_path)
    // characters is refused too.
    if (path.size() >= sizeof(address.sun_path)) {
        return false;
    }
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Returns a nonblocking, close-on-exec listening socket bound to path, or -1 with error set; the
// caller owns the descriptor.
int ListenOn(const std::string& path, int type, std::string& error)
{
    sockaddr_un address;
    if (!MakeAddress(path, address)) {
        error = "socket path too long: " + path;
        return -1;
    }
    const int fd = socket(AF_UNIX, type | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    // A socket file left at the path would make bind fail, so it is removed first.
    unlink(path.c_str());
    if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, 16) != 0) {
        error = "bind " + path + ": " + std::strerror(errno);
        close(fd);
        return -1;
    }
    return fd;
}

// Writes content to path plus ".tmp" and renames it over path, so a reader sees either the old
// file or the whole new one; returns false when the flush or the rename fails.
bool WriteFileAtomically(const std::string& path, const std::string& content)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out.flush()) {
            return false;
        }
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

// A successful connect means some process still listens on the control socket; a stale socket
// file, or no file at all, makes connect fail.
bool OtherSimulatorRuns(const std::string& controlPath)
{
    sockaddr_un address;
    if (!MakeAddress(controlPath, address)) {
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool runs = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    close(fd);
    return runs;
}

} // namespace

// Makes one DeviceState per catalog entry, in catalog order, and gives a SimChip only to headsets;
// nothing is plugged yet.
SimServer::SimServer(std::string folder) : folder_(std::move(folder))
{
    for (const DeviceSpec& spec : DeviceSpecs()) {
        auto state = std::make_unique<DeviceState>();
        state->device = std::make_unique<SimDevice>(spec);
        if (spec.kind == DeviceKind::Headset) {
            state->chip = std::make_unique<SimChip>();
        }
        devices_.push_back(std::move(state));
    }
}

SimServer::~SimServer()
{
    Shutdown();
}

bool SimServer::Open(std::string& error)
{
    // The result is not checked; a missing or unusable folder shows up when the subfolders below
    // can't be made.
    mkdir(folder_.c_str(), 0755);
    const std::string nodes = folder_ + "/nodes";
    if (mkdir(nodes.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot create " + nodes + ": " + std::strerror(errno);
        return false;
    }
    const std::string chips = folder_ + "/chips";
    if (mkdir(chips.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot create " + chips + ": " + std::strerror(errno);
        return false;
    }
    const std::string control = folder_ + "/control.sock";
    // This is checked before any cleanup, so a running simulator's files are left alone;
    // controlFd_ stays -1, so Shutdown won't remove that simulator's control socket or pid file
    // either.
    if (OtherSimulatorRuns(control)) {
        error = "a simulator already runs in " + folder_;
        return false;
    }
    // Left-overs of a simulator that did not end cleanly.
    for (const DeviceSpec& spec : DeviceSpecs()) {
        // Both name forms are tried for every interface number of both attachment specs, which
        // covers any node, JSON or chip socket name that Plug or OpenChip could have made for this
        // catalog entry.
        for (const AttachmentSpec* a : {&spec.cable, &spec.receiver}) {
            for (const InterfaceSpec& i : a->interfaces) {
                for (const char* via : {"wired", "receiver"}) {
                    const std::string base =
                        nodes + "/" + spec.nodePrefix + "-" + via + "-if" + std::to_string(i.number);
                    unlink((base + ".json").c_str());
                    unlink((base + ".sock").c_str());
                    unlink((chips + "/" + spec.nodePrefix + "-" + via + "-if" + std::to_string(i.number) + ".sock").c_str());
                }
            }
        }
    }
    controlFd_ = ListenOn(control, SOCK_STREAM, error);
    if (controlFd_ < 0) {
        return false;
    }
    timerFd_ = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    // Blocking the signals means they arrive only through signalFd_ and wake poll, instead of
    // ending the process.
    sigprocmask(SIG_BLOCK, &signals, nullptr);
    signalFd_ = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
    // A send to a peer that went away then fails with EPIPE instead of killing the process.
    std::signal(SIGPIPE, SIG_IGN);
    if (timerFd_ < 0 || signalFd_ < 0) {
        error = std::string("timerfd/signalfd: ") + std::strerror(errno);
        return false;
    }
    // Frame 0 starts here; every frame number in FrameOf and FrameStart is relative to this
    // instant.
    epochNs_ = NowNs();
    if (!WriteFileAtomically(folder_ + "/pid", std::to_string(getpid()) + "\n")) {
        error = "cannot write the pid file";
        return false;
    }
    return true;
}

int64_t SimServer::NowNs() const
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Gives the frame number of a monotonic time; for example, epochNs_ + 2,500,000 gives 2,500,000 /
// 1,000,000 = 2.
int64_t SimServer::FrameOf(int64_t ns) const
{
    return (ns - epochNs_) / kFrameNs;
}

// Gives a frame's start in absolute monotonic nanoseconds; FrameStart(FrameOf(t) + 1) is the next
// boundary after t, e.g. epochNs_ + 3,000,000 for the example above.
int64_t SimServer::FrameStart(int64_t frame) const
{
    return epochNs_ + frame * kFrameNs;
}

// Matches devices by spec address, so only the catalog objects the constructor used can match; an
// unknown name gives a null spec, which matches no device.
SimServer::DeviceState* SimServer::FindDevice(const std::string& name)
{
    const DeviceSpec* spec = FindDeviceSpec(name);
    for (auto& state : devices_) {
        if (&state->device->Spec() == spec) {
            return state.get();
        }
    }
    return nullptr;
}

std::string SimServer::NodeSocketPath(const Node& node) const
{
    return folder_ + "/nodes/" + node.name + ".sock";
}

std::string SimServer::NodeJsonPath(const Node& node) const
{
    return folder_ + "/nodes/" + node.name + ".json";
}

// Makes one Node per interface of the attachment spec, opens their sockets and JSON files, and
// then opens the chip socket for a headset's command-carrying attachment. The attachment goes into
// its slot only when all of that worked, so a failure leaves that side unplugged. Plugging a side
// that is already plugged succeeds with no effect.
bool SimServer::Plug(DeviceState& state, Via via, std::string& error)
{
    const DeviceSpec& spec = state.device->Spec();
    if (via == Via::Receiver && !spec.hasReceiver) {
        error = std::string(spec.name) + " has no receiver";
        return false;
    }
    std::unique_ptr<Attachment>& slot = via == Via::Cable ? state.cable : state.receiver;
    if (slot) {
        return true; // already plugged
    }
    const AttachmentSpec& a = via == Via::Cable ? spec.cable : spec.receiver;
    auto attachment = std::make_unique<Attachment>();
    attachment->device = &state;
    attachment->via = via;
    for (const InterfaceSpec& i : a.interfaces) {
        auto node = std::make_unique<Node>();
        // For example, interface 2 through the cable gets "<prefix>-wired-if2", the same form Open
        // deletes at start.
        node->name = std::string(spec.nodePrefix) + (via == Via::Cable ? "-wired" : "-receiver") + "-if" +
                     std::to_string(i.number);
        node->spec = i;
        node->attachment = attachment.get();
        if (i.carriesCommands) {
            // If several interfaces carry commands, the last one in the spec becomes the command
            // node.
            attachment->commandNode = node.get();
        }
        attachment->nodes.push_back(std::move(node));
    }
    for (auto& node : attachment->nodes) {
        if (!OpenNode(*node, error)) {
            // Closing every node, including ones never opened, only unlinks paths and closes
            // descriptors that are set.
            for (auto& opened : attachment->nodes) {
                CloseNode(*opened);
            }
            return false;
        }
    }
    if (state.chip && attachment->commandNode) {
        // A new plug: the chip hands out new endpoints.
        state.chip->NewEndpoints();
        if (!OpenChip(*attachment, error)) {
            for (auto& opened : attachment->nodes) {
                CloseNode(*opened);
            }
            return false;
        }
    }
    slot = std::move(attachment);
    return true;
}

// The JSON file is written only after the socket listens, so a host that sees the file can connect
// at once; if the file can't be written, the socket is removed again.
bool SimServer::OpenNode(Node& node, std::string& error)
{
    node.listenFd = ListenOn(NodeSocketPath(node), SOCK_SEQPACKET, error);
    if (node.listenFd < 0) {
        return false;
    }
    const Attachment& attachment = *node.attachment;
    const DeviceSpec& spec = attachment.device->device->Spec();
    const AttachmentSpec& a = attachment.via == Via::Cable ? spec.cable : spec.receiver;
    Json::Value json(Json::objectValue);
    json["vendor_id"] = a.vendorId;
    json["product_id"] = a.productId;
    json["version"] = kFirmwareVersion;
    json["interface_number"] = node.spec.number;
    json["manufacturer"] = kManufacturer;
    json["product"] = a.product;
    json["serial"] = a.serial;
    json["descriptor_hex"] = ToHex(*node.spec.descriptor);
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    if (!WriteFileAtomically(NodeJsonPath(node), Json::writeString(builder, json) + "\n")) {
        error = "cannot write " + NodeJsonPath(node);
        close(node.listenFd);
        unlink(NodeSocketPath(node).c_str());
        node.listenFd = -1;
        return false;
    }
    return true;
}

void SimServer::CloseNode(Node& node)
{
    // The host sees the node go first, then the socket, then end of file on its connections.
    unlink(NodeJsonPath(node).c_str());
    if (node.listenFd >= 0) {
        unlink(NodeSocketPath(node).c_str());
        close(node.listenFd);
        node.listenFd = -1;
    }
    for (Connection& c : node.connections) {
        close(c.fd);
    }
    node.connections.clear();
    // Queued input reports not yet sent are dropped.
    node.queue.clear();
}

// Freeing the attachment destroys its Node objects, so Node pointers taken from AllNodes before an
// unplug are no longer valid.
void SimServer::Unplug(DeviceState& state, Via via)
{
    std::unique_ptr<Attachment>& slot = via == Via::Cable ? state.cable : state.receiver;
    if (!slot) {
        return;
    }
    for (auto& node : slot->nodes) {
        CloseNode(*node);
    }
    CloseChip(*slot);
    slot.reset();
}

// Lists cable nodes before receiver nodes, device by device; the list is rebuilt on every call
// because plugging changes the set.
std::vector<SimServer::Node*> SimServer::AllNodes()
{
    std::vector<Node*> out;
    for (auto& state : devices_) {
        for (Attachment* a : {state->cable.get(), state->receiver.get()}) {
            if (a != nullptr) {
                for (auto& node : a->nodes) {
                    out.push_back(node.get());
                }
            }
        }
    }
    return out;
}

// Accepts until accept4 fails, which on this nonblocking socket happens once the backlog is empty;
// each new connection starts not deferred.
void SimServer::AcceptOn(Node& node)
{
    for (;;) {
        const int fd = accept4(node.listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        node.connections.push_back({fd, false});
    }
}

void SimServer::ReadFrom(Node& node, Connection& connection, short revents)
{
    const int64_t now = NowNs();
    const int64_t frame = FrameOf(now);
    // With full-speed timing, a second report in the same frame is left in the socket. The
    // connection is marked deferred, Run polls it with no events, ArmTimer wakes the loop at the
    // next frame, and there Pump clears the mark.
    if ((revents & POLLIN) != 0 && fullSpeed_ && node.lastOutFrame == frame) {
        connection.deferred = true; // one output report per frame on this interface
        return;
    }
    uint8_t buffer[kMaxReport];
    // Without POLLIN, as on a bare hang-up or error, nothing is read and n is 0, which the hang-up
    // test below handles.
    const ssize_t n = (revents & POLLIN) != 0 ? recv(connection.fd, buffer, sizeof(buffer), MSG_DONTWAIT) : 0;
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        return;
    }
    if (n < 0 || (n == 0 && (revents & (POLLHUP | POLLERR)) != 0)) {
        const int fd = connection.fd;
        close(fd);
        // erase_if destroys the Connection that connection refers to, so nothing may use it after
        // this.
        std::erase_if(node.connections, [fd](const Connection& c) { return c.fd == fd; });
        return;
    }
    // A zero-length read without POLLHUP or POLLERR is ignored and does not use up the frame.
    if (n == 0) {
        return;
    }
    // This is set before the device runs, even when it gives no answer, so every nonempty report
    // counts toward the one-per-frame rule.
    node.lastOutFrame = frame;
    DeviceState& state = *node.attachment->device;
    std::vector<uint8_t> answer =
        state.device->HandleOutputReport(buffer, static_cast<size_t>(n), node.attachment->via, state.linked);
    if (!answer.empty()) {
        // A delay fault applies to this answer only: with answerDelayMs = 50, the reports are due
        // 50,000,000 ns after their usual time, and the field goes back to 0.
        const int64_t delay = int64_t{state.answerDelayMs} * 1'000'000;
        state.answerDelayMs = 0;
        // Stray reports are queued first with the same due time, and the queue is sent in order,
        // so the host reads them before the real answer; a report that needs no answer leaves them
        // waiting for the next one.
        for (std::vector<uint8_t>& stray : state.beforeNextAnswer) {
            Queue(node, std::move(stray), delay);
        }
        state.beforeNextAnswer.clear();
        Queue(node, std::move(answer), delay);
    }
}

// Appends to the node's first-in, first-out queue, and Pump sends the report once dueNs has
// passed. At full speed, a request at epochNs_ + 2,500,000 with no extra delay is due at epochNs_
// + 3,000,000.
void SimServer::Queue(Node& node, std::vector<uint8_t> bytes, int64_t extraDelayNs)
{
    const int64_t now = NowNs();
    // Full speed: the answer goes out in a later frame than the request came in.
    const int64_t due = (fullSpeed_ ? FrameStart(FrameOf(now) + 1) : now) + extraDelayNs;
    node.queue.push_back({std::move(bytes), due});
}

// Sends due reports in queue order; a report that is already due still waits behind an earlier one
// that is not.
void SimServer::Pump()
{
    const int64_t now = NowNs();
    const int64_t frame = FrameOf(now);
    for (Node* node : AllNodes()) {
        while (!node->queue.empty() && node->queue.front().dueNs <= now) {
            // Full speed allows one input report per node per frame; the rest stay queued, and
            // ArmTimer wakes the loop at the next frame for them.
            if (fullSpeed_ && node->lastInFrame == frame) {
                break; // one input report per frame on this interface
            }
            const PendingReport& report = node->queue.front();
            for (const Connection& c : node->connections) {
                // Like hidraw, a reader that does not keep up loses reports; the others get theirs.
                send(c.fd, report.bytes.data(), report.bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
            }
            // The report leaves the queue even when no connection is open or every send failed.
            node->queue.pop_front();
            node->lastInFrame = frame;
        }
        // A deferred connection is polled again once this frame has taken no output report on the
        // node, or at once without full-speed timing.
        if (!fullSpeed_ || node->lastOutFrame != frame) {
            for (Connection& c : node->connections) {
                c.deferred = false;
            }
        }
    }
}

// Sets the timerfd to the earliest moment the loop has work that no socket event will bring. That
// is each queue's front report, pushed to the next frame when this frame's input slot is taken,
// and the next frame when any connection is deferred.
void SimServer::ArmTimer()
{
    const int64_t now = NowNs();
    const int64_t nextFrame = FrameStart(FrameOf(now) + 1);
    int64_t deadline = -1;
    auto consider = [&deadline](int64_t t) {
        if (deadline < 0 || t < deadline) {
            deadline = t;
        }
    };
    for (Node* node : AllNodes()) {
        if (!node->queue.empty()) {
            const int64_t due = node->queue.front().dueNs;
            consider(fullSpeed_ && node->lastInFrame == FrameOf(now) ? std::max(due, nextFrame) : due);
        }
        for (const Connection& c : node->connections) {
            if (c.deferred) {
                consider(nextFrame);
            }
        }
    }
    // With no deadline, spec stays all zero, which disarms the timer, so poll then waits only for
    // socket events.
    itimerspec spec{};
    if (deadline >= 0) {
        // The deadline is kept at least one nanosecond after now, in absolute CLOCK_MONOTONIC time
        // like NowNs.
        deadline = std::max(deadline, now + 1);
        spec.it_value.tv_sec = deadline / 1'000'000'000;
        spec.it_value.tv_nsec = deadline % 1'000'000'000;
    }
    timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
}

// New control connections start with empty buffers and no reply; their descriptors are not in this
// round's poll list, so Run serves them from the next round.
void SimServer::AcceptControl()
{
    for (;;) {
        const int fd = accept4(controlFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        controls_.push_back({fd, {}, {}, 0, false});
    }
}

// Each connection carries one request. Bytes are gathered until the first newline, that line is
// parsed as a JSON array, and the one-line JSON reply is written out, possibly over several calls.
void SimServer::ServeControl(size_t index, short revents)
{
    ControlConnection& c = controls_[index];
    bool done = false;
    if (!c.replied && (revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        char buffer[4096];
        const ssize_t n = recv(c.fd, buffer, sizeof(buffer), MSG_DONTWAIT);
        if (n > 0) {
            c.in.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
            done = true;
        }
        // This runs even after end of file, so a request whose newline came with the last read is
        // still answered; text after the first newline is ignored.
        const size_t end = c.in.find('\n');
        if (end != std::string::npos) {
            Json::Value request;
            Json::CharReaderBuilder builder;
            std::string errors;
            std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
            std::vector<std::string> args;
            Json::Value reply;
            if (reader->parse(c.in.data(), c.in.data() + end, &request, &errors) && request.isArray()) {
                for (const Json::Value& a : request) {
                    // A non-string element becomes an empty argument rather than failing the
                    // request.
                    args.push_back(a.isString() ? a.asString() : std::string());
                }
                reply = HandleControl(args);
            } else {
                reply["ok"] = false;
                reply["error"] = "malformed request";
            }
            Json::StreamWriterBuilder writer;
            writer["indentation"] = "";
            c.out = Json::writeString(writer, reply) + "\n";
            c.replied = true;
            // A client that closed its sending side after the request still gets the reply.
            done = false;
        }
    }
    if (c.replied && c.written < c.out.size()) {
        const ssize_t n =
            send(c.fd, c.out.data() + c.written, c.out.size() - c.written, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            c.written += static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            done = true;
        }
    }
    // After the stop command the connection stays open until everything is unplugged and removed,
    // so the client's end of file means the simulator is gone.
    if (done || (c.replied && c.written >= c.out.size() && running_)) {
        // An fd of -1 marks the entry for Run to remove after the loop over all control
        // connections, which keeps the indexes valid meanwhile.
        close(c.fd);
        c.fd = -1;
    }
}

// Rebuilds the poll list each round from the current connections and nodes, so plugs and unplugs
// done by control requests take effect in the next round. Returns 0 after Shutdown.
int SimServer::Run()
{
    running_ = true;
    std::vector<pollfd> fds;
    while (running_) {
        fds.clear();
        // The first three entries have fixed places, because fds[0], fds[1] and fds[2] are read by
        // index below.
        fds.push_back({signalFd_, POLLIN, 0});
        fds.push_back({timerFd_, POLLIN, 0});
        fds.push_back({controlFd_, POLLIN, 0});
        for (const ControlConnection& c : controls_) {
            // Once a control connection has replied, it only waits to write, and further input is
            // not read.
            fds.push_back({c.fd, static_cast<short>(c.replied ? POLLOUT : POLLIN), 0});
        }
        for (Node* node : AllNodes()) {
            fds.push_back({node->listenFd, POLLIN, 0});
            for (const Connection& c : node->connections) {
                // A deferred connection is polled with no events, and poll still reports hang-up
                // and error on it.
                fds.push_back({c.fd, static_cast<short>(c.deferred ? 0 : POLLIN), 0});
            }
        }
        for (Attachment* a : ChipAttachments()) {
            fds.push_back({a->chipListenFd, POLLIN, 0});
            for (int fd : a->chipConnections) {
                fds.push_back({fd, POLLIN, 0});
            }
        }
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::perror("poll");
            break;
        }
        if (fds[0].revents != 0) {
            signalfd_siginfo info;
            // Draining stops the signalfd from being readable; any SIGTERM or SIGINT ends the loop
            // after this round.
            while (read(signalFd_, &info, sizeof(info)) == static_cast<ssize_t>(sizeof(info))) {
                running_ = false;
            }
        }
        if (fds[1].revents != 0) {
            uint64_t expirations;
            // The count does not matter: the timer only wakes poll so that Pump and ArmTimer below
            // run.
            while (read(timerFd_, &expirations, sizeof(expirations)) > 0) {
            }
        }
        // Reports first; control requests may plug and unplug nodes, so they come last.
        for (const pollfd& p : fds) {
            if (p.revents == 0) {
                continue;
            }
            for (Attachment* a : ChipAttachments()) {
                if (p.fd == a->chipListenFd) {
                    AcceptChip(*a);
                } else if (std::find(a->chipConnections.begin(), a->chipConnections.end(), p.fd) !=
                           a->chipConnections.end()) {
                    ServeChip(*a, p.fd, p.revents);
                }
            }
            for (Node* node : AllNodes()) {
                if (p.fd == node->listenFd) {
                    AcceptOn(*node);
                    // The search ends once the descriptor is found; ReadFrom may erase the matched
                    // connection, so the iterator is not used after the call.
                    break;
                }
                auto it = std::find_if(node->connections.begin(), node->connections.end(),
                                       [&p](const Connection& c) { return c.fd == p.fd; });
                if (it != node->connections.end()) {
                    ReadFrom(*node, *it, p.revents);
                    break;
                }
            }
            Pump(); // without timing each answer goes out at once
        }
        if (fds[2].revents != 0) {
            AcceptControl();
        }
        // The count is taken after AcceptControl; new entries find no pollfd with their descriptor
        // this round and are served next time.
        const size_t controlCount = controls_.size();
        for (size_t i = 0; i < controlCount; ++i) {
            for (const pollfd& p : fds) {
                if (p.fd == controls_[i].fd && p.revents != 0) {
                    ServeControl(i, p.revents);
                    break;
                }
            }
        }
        // Removal waits until here, so the indexes used by ServeControl stay valid through the
        // loop above.
        std::erase_if(controls_, [](const ControlConnection& c) { return c.fd < 0; });
        Pump();
        ArmTimer();
    }
    Shutdown();
    return 0;
}

// Run and the destructor both call this, so it can run more than once; each descriptor is checked,
// and the shared ones are set to -1 after closing.
void SimServer::Shutdown()
{
    for (auto& state : devices_) {
        Unplug(*state, Via::Cable);
        Unplug(*state, Via::Receiver);
    }
    if (controlFd_ >= 0) {
        close(controlFd_);
        controlFd_ = -1;
        // Only the instance that opened the control socket removes it and the pid file.
        unlink((folder_ + "/control.sock").c_str());
        unlink((folder_ + "/pid").c_str());
    }
    for (int* fd : {&timerFd_, &signalFd_}) {
        if (*fd >= 0) {
            close(*fd);
            *fd = -1;
        }
    }
    // Last: a client that asked to stop waits for its connection to end, and may then remove the
    // folder at once; nothing of ours may still go from it after that.
    for (ControlConnection& c : controls_) {
        if (c.fd >= 0) {
            close(c.fd);
        }
    }
    controls_.clear();
}

} // namespace orvid::devsim

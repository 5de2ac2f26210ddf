// The simulator process: plays the devices on their node sockets and obeys the control socket.
// One thread; it blocks in poll() on the sockets, a timerfd (answer and frame deadlines) and a
// signalfd (SIGTERM, SIGINT).
#pragma once

#include "tools/devsim/device_catalog.h"
#include "tools/devsim/sim_chip.h"
#include "tools/devsim/sim_device.h"

#include <json/value.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace orvid::devsim {

class SimServer
{
public:
    explicit SimServer(std::string folder);
    ~SimServer();
    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

    // Creates the folder layout, the control socket and the pid file. False with a message when
    // another simulator runs there or a socket can't be made.
    bool Open(std::string& error);
    // Serves until the stop command or SIGTERM/SIGINT; unplugs everything and removes its files.
    int Run();

    // One control request (the client's arguments) → reply {"ok", "text", "data"/"error"}.
    Json::Value HandleControl(const std::vector<std::string>& args);

private:
    struct Connection
    {
        int fd = -1;
        bool deferred = false; // full-speed timing: its next report waits for the next frame
    };
    struct PendingReport
    {
        std::vector<uint8_t> bytes;
        int64_t dueNs;
    };
    struct DeviceState;
    struct Attachment;
    struct Node
    {
        std::string name;
        InterfaceSpec spec;
        Attachment* attachment = nullptr;
        int listenFd = -1;
        std::vector<Connection> connections;
        std::deque<PendingReport> queue; // input reports on their way to the host
        int64_t lastOutFrame = -1;
        int64_t lastInFrame = -1;
    };
    struct Attachment
    {
        DeviceState* device = nullptr;
        Via via = Via::Cable;
        std::vector<std::unique_ptr<Node>> nodes;
        Node* commandNode = nullptr;
        // The headset's audio chip socket and the program's connections to it.
        int chipListenFd = -1;
        std::vector<int> chipConnections;
    };
    struct DeviceState
    {
        std::unique_ptr<SimDevice> device;
        bool linked = true;                                 // the wireless link (receiver only)
        int answerDelayMs = 0;                              // fault: the next answer is held this long
        std::vector<std::vector<uint8_t>> beforeNextAnswer; // fault: stray reports ahead of the next answer
        std::unique_ptr<Attachment> cable;
        std::unique_ptr<Attachment> receiver;
        std::unique_ptr<SimChip> chip; // the headset's audio chip
    };

    // Devices, plugging and nodes.
    DeviceState* FindDevice(const std::string& name);
    bool Plug(DeviceState& state, Via via, std::string& error);
    void Unplug(DeviceState& state, Via via);
    bool OpenNode(Node& node, std::string& error);
    void CloseNode(Node& node);
    std::string NodeSocketPath(const Node& node) const;
    std::string NodeJsonPath(const Node& node) const;
    std::vector<Node*> AllNodes();

    // The headset's chip socket (sim_chip_socket.cpp).
    std::string ChipSocketPath(const Attachment& attachment) const;
    bool OpenChip(Attachment& attachment, std::string& error);
    void CloseChip(Attachment& attachment);
    std::vector<Attachment*> ChipAttachments();
    void AcceptChip(Attachment& attachment);
    void ServeChip(Attachment& attachment, int fd, short revents);
    Json::Value ChipCommand(DeviceState& state, const std::vector<std::string>& args);

    // Traffic.
    void AcceptOn(Node& node);
    void ReadFrom(Node& node, Connection& connection, short revents);
    void Queue(Node& node, std::vector<uint8_t> bytes, int64_t extraDelayNs);
    void Pump();
    void ArmTimer();
    int64_t NowNs() const;
    int64_t FrameOf(int64_t ns) const;
    int64_t FrameStart(int64_t frame) const;

    // Control connections.
    void AcceptControl();
    void ServeControl(size_t index, short revents);
    void Shutdown();

    // Control commands (control_commands.cpp).
    Json::Value Status();
    Json::Value Dump(DeviceState& state, const std::vector<std::string>& args);
    Json::Value Poke(DeviceState& state, const std::vector<std::string>& args);
    Json::Value PacketLog(DeviceState& state, bool clear);
    Json::Value Event(DeviceState& state, const std::vector<uint8_t>& report,
                      const std::vector<std::string>& args);

    struct ControlConnection
    {
        int fd = -1;
        std::string in;
        std::string out;
        size_t written = 0;
        bool replied = false;
    };

    std::string folder_;
    int controlFd_ = -1;
    int timerFd_ = -1;
    int signalFd_ = -1;
    bool running_ = false;
    bool fullSpeed_ = false;
    int64_t epochNs_ = 0;
    std::vector<std::unique_ptr<DeviceState>> devices_;
    std::vector<ControlConnection> controls_;
};

} // namespace orvid::devsim

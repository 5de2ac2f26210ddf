#pragma once
// A stand-in for one simulated HID node: a listening SOCK_SEQPACKET socket and its JSON
// description in a temporary folder, so the HID layer's I/O paths run without the simulator.

#include <cstdint>
#include <string>
#include <vector>

namespace orvid::test {

class FakeDevsimNode
{
public:
    // Plugs a node `name` into `folder`/nodes.
    FakeDevsimNode(const std::string& folder, const std::string& name, uint16_t vendor, uint16_t product,
                   uint16_t interfaceNumber, const std::vector<uint8_t>& descriptor);
    ~FakeDevsimNode();

    // Takes the next host connection (one open of the node); returns its descriptor or -1.
    int accept(int timeoutMs = 2000);
    // Sends one input report to every connection taken so far.
    void sendToAll(const std::vector<uint8_t>& report);
    // Receives one report from a connection; empty on time-out.
    std::vector<uint8_t> receive(int connection, int timeoutMs = 2000);
    // Removes the JSON, the socket, then closes every connection.
    void unplug();

private:
    std::string m_base;
    int m_listen = -1;
    std::vector<int> m_connections;
};

// A fresh temporary folder below ORVID_TEST_ROOT (or /tmp).
std::string makeTempFolder();

} // namespace orvid::test

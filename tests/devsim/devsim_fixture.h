#pragma once
// Starts orvid-devsim in a temporary folder for a test and stops it afterwards; helpers to run its
// control commands and to read its memory and packet log.

#include "tools/devsim/control_client.h"

#include <gtest/gtest.h>
#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace orvid::test {

struct LoggedPacket
{
    bool request;
    std::string via;
    std::vector<uint8_t> bytes;
};

class Devsim
{
public:
    // Starts a simulator in a new folder below $ORVID_TEST_ROOT (or the temp folder).
    Devsim();
    ~Devsim();
    Devsim(const Devsim&) = delete;
    Devsim& operator=(const Devsim&) = delete;

    const std::string& folder() const { return m_folder; }
    bool running() const { return m_running; }

    // Runs a control command; a refused command fails the test and returns null.
    Json::Value run(const std::vector<std::string>& args);
    // Runs a control command that is expected to be refused; returns its error text.
    std::string refused(const std::vector<std::string>& args);

    std::vector<uint8_t> dump(const std::string& device, const std::string& region, size_t offset = 0,
                              size_t length = SIZE_MAX);
    std::vector<LoggedPacket> log(const std::string& device, bool clear = true);
    // Requests only, of one command code.
    std::vector<LoggedPacket> requests(const std::string& device, int code = -1, bool clear = true);

    // "devsim:<folder>/nodes/<name>" — how the HID layer names a simulated node.
    std::string nodePath(const std::string& node) const;

private:
    std::string m_folder;
    bool m_running = false;
};

std::vector<uint8_t> bytesOfHex(const std::string& hex);

} // namespace orvid::test

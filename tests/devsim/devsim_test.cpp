// The simulator on its own, through its node sockets and control commands, as the HID layer and
// the tests of later work see it.
#include "tests/devsim/devsim_fixture.h"
#include "tools/devsim/factory_tables.h"

#include <json/reader.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace orvid::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds a 64-byte request. Byte 3 is the command code, byte 4 the data length, bytes 5 and 6 the
// address (low byte first), and data starts at byte 8, so it must fit in 56 bytes. Bytes 1 and 2
// hold the sum, low byte first. For example, packet(0x03, 34) sums 3 + 34 = 37, giving p[1] = 37
// and p[2] = 0. Byte 7 stays 0; answers carry their status there.
Bytes packet(uint8_t code, uint8_t length = 0, uint16_t address = 0, const Bytes& data = {})
{
    Bytes p(64, 0);
    p[0] = 0x04;
    p[3] = code;
    p[4] = length;
    p[5] = address & 0xFF;
    p[6] = address >> 8;
    std::copy(data.begin(), data.end(), p.begin() + 8);
    unsigned sum = 0;
    // The sum covers only bytes 3 to 63, leaving out bytes 1 and 2, so the checksum can be written
    // there afterwards without changing it.
    for (size_t i = 3; i < 64; ++i) {
        sum += p[i];
    }
    p[1] = sum & 0xFF;
    p[2] = (sum >> 8) & 0xFF;
    return p;
}

// One open of a simulated node.
class Node
{
public:
    // Connects to <folder>/nodes/<name>.sock as a sequenced-packet Unix socket, so each send and
    // each recv moves one whole report. A failed connect is only an expectation failure, and later
    // calls then use an unconnected socket.
    Node(const Devsim& sim, const std::string& name)
    {
        const std::string path = sim.folder() + "/nodes/" + name + ".sock";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
        m_fd = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
        EXPECT_EQ(connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0) << path;
    }
    ~Node() { close(m_fd); }

    void send(const Bytes& report)
    {
        // An ASSERT in a void member returns from send only, not from the calling test.
        ASSERT_EQ(::send(m_fd, report.data(), report.size(), 0), (ssize_t)report.size());
    }
    // The next report, or empty on time-out; `eof` tells whether the node went away.
    Bytes receive(int timeoutMs = 2000, bool* eof = nullptr)
    {
        pollfd p{m_fd, POLLIN, 0};
        // A time-out and a poll error both give an empty report and leave eof untouched, so
        // callers must start eof at false.
        if (poll(&p, 1, timeoutMs) <= 0) {
            return {};
        }
        uint8_t buffer[256];
        // On a sequenced-packet socket, recv returns 0 once the simulator has closed its end; that
        // sets eof.
        const ssize_t n = recv(m_fd, buffer, sizeof(buffer), 0);
        if (eof != nullptr) {
            *eof = n <= 0;
        }
        return n > 0 ? Bytes(buffer, buffer + n) : Bytes{};
    }
    // This assumes the next packet is the answer. An event report queued on the same connection
    // would be taken for it.
    Bytes transact(const Bytes& request)
    {
        send(request);
        return receive();
    }

private:
    int m_fd = -1;
};

Json::Value readJsonFile(const std::string& path)
{
    std::ifstream in(path);
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    // Parse errors are ignored. A missing or malformed file gives a null value whose fields read
    // as 0 or empty, which then fails the checks that follow.
    Json::parseFromStream(builder, in, &value, &errors);
    return value;
}

bool exists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

TEST(Devsim, PlugWritesNodeIdentityAndUnplugEndsConnections)
{
    Devsim sim;
    sim.run({"plug", "keyboard", "--receiver"});
    // Plugging through the receiver writes receiver nodes (if0 and if1) and no cable nodes, as the
    // checks below show.
    const Json::Value node = readJsonFile(sim.folder() + "/nodes/kb-receiver-if1.json");
    EXPECT_EQ(node["vendor_id"].asInt(), 0x320F);
    EXPECT_EQ(node["product_id"].asInt(), 0x50EC);
    EXPECT_EQ(node["interface_number"].asInt(), 1);
    // The interface's release number is the firmware version of the information block (1.05).
    const std::vector<uint8_t> info = sim.dump("keyboard", "info", 1, 2);
    EXPECT_EQ(node["version"].asInt(), 0x0105);
    // info holds bytes 1 and 2 of the information block, little-endian: with 0x05 at byte 1 and
    // 0x01 at byte 2, the value is 0x0105.
    EXPECT_EQ(node["version"].asInt(), info[0] | info[1] << 8);
    // The vendor collection (usage page 0xFF1C, usage 0x92) with report 4 is in the descriptor.
    EXPECT_NE(node["descriptor_hex"].asString().find("06 1c ff 09 92 a1 01 85 04"), std::string::npos);
    EXPECT_TRUE(exists(sim.folder() + "/nodes/kb-receiver-if0.json"));
    EXPECT_FALSE(exists(sim.folder() + "/nodes/kb-wired-if1.json"));

    sim.run({"plug", "headset"});
    const Json::Value headset = readJsonFile(sim.folder() + "/nodes/hs-wired-if3.json");
    EXPECT_EQ(headset["vendor_id"].asInt(), 0x0C76);
    EXPECT_EQ(headset["product_id"].asInt(), 0x1630);
    EXPECT_EQ(headset["interface_number"].asInt(), 3);
    EXPECT_EQ(headset["version"].asInt(), 0x0105);

    // The node is opened before the unplug, so the test can see the simulator end this connection.
    Node open(sim, "kb-receiver-if1");
    sim.run({"unplug", "keyboard", "--receiver"});
    EXPECT_FALSE(exists(sim.folder() + "/nodes/kb-receiver-if1.json"));
    EXPECT_FALSE(exists(sim.folder() + "/nodes/kb-receiver-if1.sock"));
    bool eof = false;
    // After the unplug, recv returns 0 and sets eof. A time-out would leave eof false and fail the
    // check.
    open.receive(2000, &eof);
    EXPECT_TRUE(eof);
    EXPECT_NE(sim.refused({"plug", "mousepad", "--receiver"}).find("no receiver"), std::string::npos);
}

TEST(Devsim, AnswersLikeTheDevice)
{
    Devsim sim;
    sim.run({"plug", "keyboard"});
    Node node(sim, "kb-wired-if1");

    // Command 0x03 with length 34 reads the information block. The answer's data starts at byte 8,
    // so answer[8 + 5] is information byte 5.
    Bytes answer = node.transact(packet(0x03, 34));
    ASSERT_EQ(answer.size(), 64u);
    EXPECT_EQ(answer[3], 0x03);
    EXPECT_EQ(answer[7], 0x00);
    EXPECT_EQ(answer[8 + 5], 126); // key indices
    EXPECT_EQ(answer[8 + 6], 16);  // macro capacity in 128-byte units

    struct Case
    {
        const char* what;
        Bytes request;
        uint8_t status;
    };
    // Flipping one bit of the stored checksum makes it disagree with the sum of bytes 3 to 63.
    Bytes badChecksum = packet(0x03, 34);
    badChecksum[1] ^= 1;
    // 0xFF refuses the packet as a whole, and 0xFE refuses a range. For example, reading 30 bytes
    // at address 10 would reach byte 40 of the 34-byte information block, and a key table write of
    // 56 bytes at 480 would reach 536, past 512.
    const Case cases[] = {
        {"bad checksum", badChecksum, 0xFF},
        {"unknown command", packet(0x55), 0xFF},
        {"read past the information block", packet(0x03, 30, 10), 0xFE},
        {"more than 56 data bytes", packet(0x05, 57), 0xFE},
        {"key table write past 512 bytes", packet(0x09, 56, 480), 0xFE},
        {"status read past its 64 bytes", packet(0x1A, 8, 60), 0xFE},
        {"parameter write in range", packet(0x06, 2, 100, {7, 8}), 0x00},
    };
    for (const Case& c : cases) {
        const Bytes a = node.transact(c.request);
        ASSERT_EQ(a.size(), 64u) << c.what;
        // Refused answers still echo the request's command code in byte 3.
        EXPECT_EQ(a[3], c.request[3]) << c.what;
        EXPECT_EQ(a[7], c.status) << c.what;
    }
    EXPECT_EQ(sim.dump("keyboard", "params", 100, 2), (Bytes{7, 8}));

    // Every request and answer is logged in order.
    const auto log = sim.log("keyboard");
    // Each transaction logs one request and one answer: 2 × (1 first read + 7 cases) = 16 entries.
    // log() also clears the log by default.
    ASSERT_EQ(log.size(), 2 * (1 + std::size(cases)));
    EXPECT_TRUE(log[0].request);
    EXPECT_EQ(log[0].bytes, packet(0x03, 34));
    EXPECT_FALSE(log[1].request);
    EXPECT_EQ(log[1].bytes, answer);
    EXPECT_EQ(log[0].via, "cable");
}

TEST(Devsim, ReceiverAnswers0xAAWhileTheLinkIsOff)
{
    Devsim sim;
    sim.run({"plug", "mouse", "--receiver"});
    Node node(sim, "ms-receiver-if1");
    // 0xAA is answered with a link report; byte 8 reads 0xFF while the link is up and 0x00 once it
    // is off.
    Bytes linked = node.transact(packet(0xAA));
    EXPECT_EQ(linked[3], 0xAA);
    EXPECT_EQ(linked[8], 0xFF);

    sim.run({"link", "mouse", "off"});
    // With the link off, every command is answered with an 0xAA link report, not only 0xAA itself.
    // The length 24 given to 0x03 stays within the receiver's packet size.
    for (uint8_t code : {0x03, 0x01, 0xAA}) {
        const Bytes a = node.transact(packet(code, code == 0x03 ? 24 : 0));
        EXPECT_EQ(a[3], 0xAA) << int(code);
        EXPECT_EQ(a[8], 0x00) << int(code);
    }
    sim.run({"link", "mouse", "on"});
    EXPECT_EQ(node.transact(packet(0x03, 24))[3], 0x03);
}

// A packet through the receiver carries at most 24 data bytes, by cable 56: a longer one is refused
// with 0xFE and changes nothing, so a command that is not cut to the receiver's size fails.
TEST(Devsim, ReceiverCarriesAtMost24DataBytesAPacket)
{
    Devsim sim;
    sim.run({"plug", "keyboard", "--receiver"});
    sim.run({"plug", "mouse"});
    Node receiver(sim, "kb-receiver-if1");
    Node cable(sim, "ms-wired-if1");
    struct Case
    {
        Node* node;
        const char* device;
        uint8_t code;
        uint8_t length;
        uint8_t status;
    };
    const Case cases[] = {
        {&receiver, "keyboard", 0x06, 24, 0x00}, {&receiver, "keyboard", 0x06, 25, 0xFE},
        {&receiver, "keyboard", 0x05, 24, 0x00}, {&receiver, "keyboard", 0x05, 25, 0xFE},
        {&receiver, "keyboard", 0x04, 34, 0xFE}, {&receiver, "keyboard", 0x17, 56, 0xFE},
        {&cable, "mouse", 0x06, 56, 0x00},       {&cable, "mouse", 0x06, 57, 0xFE},
        {&cable, "mouse", 0x04, 34, 0x00},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.device) + " command " + std::to_string(c.code) + " length " +
                     std::to_string(c.length));
        // 0x04 writes the information block and 0x17 the shooting region, while 0x05 reads and
        // 0x06 writes params. Each case therefore compares the region its command touches.
        const char* region = c.code == 0x04 ? "info" : c.code == 0x17 ? "shooting" : "params";
        // For length 57, data is capped at 56 bytes while the length byte still says 57, so the
        // refusal rests on the length byte alone.
        Bytes data(std::min<size_t>(c.length, 56)); // a packet holds 56 data bytes at most
        for (size_t i = 0; i < data.size(); ++i) {
            data[i] = static_cast<uint8_t>(0x80 + i);
        }
        const Bytes before = sim.dump(c.device, region, 0, data.size());
        // 0x05 is a read and carries no data bytes.
        const Bytes a = c.node->transact(packet(c.code, c.length, 0, c.code == 0x05 ? Bytes{} : data));
        ASSERT_EQ(a.size(), 64u);
        EXPECT_EQ(a[7], c.status);
        const Bytes after = sim.dump(c.device, region, 0, data.size());
        // A successful read must answer the region's bytes from byte 8 on, and must leave the
        // region unchanged. A refused one changes nothing either.
        if (c.code == 0x05) {
            EXPECT_EQ(c.status == 0 ? Bytes(a.begin() + 8, a.begin() + 8 + data.size()) : before, after);
        } else {
            EXPECT_EQ(after, c.status == 0 ? data : before);
        }
    }
}

// The command line's exit status: 2 for a command line that can never work, 1 for a refusal in
// the simulator's present state or no simulator, 0 when done.
TEST(Devsim, ExitStatusTellsBadUsageFromRefusal)
{
    Devsim sim;
    sim.run({"plug", "keyboard"});
    const std::string binary = std::string(std::getenv("ORVID_BINARY_DIR")) + "/tools/devsim/orvid-devsim";
    struct Case
    {
        std::string args;
        int status;
    };
    // Status 2 is for arguments refused whatever the state; for example, offset 35 is past the
    // 34-byte information block, while offset 34 is accepted. Status 1 is for syntax that is valid
    // but meets this simulator's state: no mouse is plugged, the keyboard has no receiver plug, or
    // -d names a folder with no simulator.
    const Case cases[] = {
        {"", 2},
        {"frobnicate", 2},
        {"plug", 2},
        {"plug toaster", 2},
        {"plug mousepad --receiver", 2},
        {"link keyboard maybe", 2},
        {"link headset on", 2},
        {"event headset 0x0402", 2},
        {"event keyboard 0x4000", 2},
        {"dump keyboard nowhere", 2},
        {"dump keyboard info --offset 35", 2},
        {"poke keyboard info 40 01", 2},
        {"delay keyboard soon", 2},
        {"timing fast", 2},
        {"start --bogus", 2},
        {"event mouse 0x0402", 1},
        {"event keyboard 0x0402 --receiver", 1},
        {"-d " + sim.folder() + "/nowhere status", 1},
        {"event keyboard 0x0402", 0},
        {"dump keyboard info --offset 34", 0},
    };
    for (const Case& c : cases) {
        // ORVID_DEVSIM points the command at this fixture's simulator. Output is discarded, so
        // only the exit status counts.
        const std::string command =
            "ORVID_DEVSIM=" + sim.folder() + " " + binary + " " + c.args + " >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        // std::system returns a wait status; WIFEXITED rules out a shell that ended by a signal.
        ASSERT_TRUE(WIFEXITED(status)) << c.args;
        EXPECT_EQ(WEXITSTATUS(status), c.status) << c.args;
    }
}

TEST(Devsim, MemoryBelongsToTheDeviceAndSurvivesUnplugging)
{
    Devsim sim;
    sim.run({"plug", "keyboard"});
    {
        // The cable connection closes at the end of this block, before the unplug.
        Node cable(sim, "kb-wired-if1");
        EXPECT_EQ(cable.transact(packet(0x06, 3, 66, {1, 2, 3}))[7], 0x00);
    }
    sim.run({"unplug", "keyboard"});
    sim.run({"plug", "keyboard", "--receiver"});
    Node receiver(sim, "kb-receiver-if1");
    // The same device, now reached through the receiver, reads back the three bytes written by
    // cable, so params belong to the device and not to the connection.
    const Bytes a = receiver.transact(packet(0x05, 3, 66));
    EXPECT_EQ(Bytes(a.begin() + 8, a.begin() + 11), (Bytes{1, 2, 3}));
    EXPECT_EQ(sim.log("keyboard").back().via, "receiver");

    // reset restores the factory params and also empties the packet log.
    sim.run({"reset", "keyboard"});
    EXPECT_EQ(sim.dump("keyboard", "params", 66, 3), (Bytes{0, 1, 9})); // profile 2's block again
    EXPECT_TRUE(sim.log("keyboard").empty());
}

TEST(Devsim, KeyboardKeyTableHoldsTheDefaultCodesOutOfPositionOrder)
{
    Devsim sim;
    // Each key table entry is 3 bytes, one per key index, so 126 entries make 378 bytes.
    const Bytes table = sim.dump("keyboard", "keytable", 0, 3 * 126);
    const auto& defaults = devsim::KeyboardDefaultCodes();
    int outOfOrder = 0;
    for (int position = 0; position < 126; ++position) {
        int found = -1;
        // Searches every key index for each position's default code and keeps the first match.
        for (int k = 0; k < 126 && found < 0; ++k) {
            if (std::equal(defaults[position].begin(), defaults[position].end(), table.begin() + 3 * k)) {
                found = k;
            }
        }
        ASSERT_GE(found, 0) << "position " << position << " has no key index";
        outOfOrder += found != position;
    }
    // More than 100 of the 126 positions sit at a different key index, so the table is not in
    // position order.
    EXPECT_GT(outOfOrder, 100);
    // The light numbers form a permutation of the key indices.
    Bytes lights = sim.dump("keyboard", "keylight", 0, 126);
    // Once sorted, 126 light numbers equal to 0..125 can only be a permutation of the key indices.
    std::sort(lights.begin(), lights.end());
    for (int k = 0; k < 126; ++k) {
        EXPECT_EQ(lights[k], k);
    }
}

TEST(Devsim, KeyboardActsOnItsProfileReportsAndItsMacroCapacity)
{
    Devsim sim;
    sim.run({"plug", "keyboard"});
    // A profile chosen on the keyboard is its current profile; 0x11xx also sets byte 17.
    sim.run({"event", "keyboard", "0x1003"});
    EXPECT_EQ(sim.dump("keyboard", "params", 0, 1), Bytes{3});
    sim.run({"event", "keyboard", "0x1121"});
    EXPECT_EQ(sim.dump("keyboard", "params", 0, 1), Bytes{1});
    // Profile blocks are 33 bytes apart (the decoded dump shows profile 2 at 66), so 33 + 17 is
    // byte 17 of profile 1's block, which 0x1121 sets to 2.
    EXPECT_EQ(sim.dump("keyboard", "params", 33 + 17, 1), Bytes{2});

    // The macro area holds 128 × information byte 6 bytes, also after the program wrote the block.
    sim.run({"poke", "keyboard", "info", "6", "01"});
    EXPECT_EQ(sim.run({"dump", "keyboard", "macro"})["size"].asUInt(), 128u);
    Node cable(sim, "kb-wired-if1");
    Bytes info = sim.dump("keyboard", "info");
    info[6] = 2;
    // Writing the whole information block with byte 6 set to 2 grows the macro area to 256 bytes.
    EXPECT_EQ(cable.transact(packet(0x04, 34, 0, info))[7], 0x00);
    EXPECT_EQ(sim.run({"dump", "keyboard", "macro"})["size"].asUInt(), 256u);
    // Four bytes at address 254 would end at 258, past the 256-byte area, so the write is refused.
    EXPECT_EQ(cable.transact(packet(0x15, 4, 254, {1, 2, 3, 4}))[7], 0xFE);
}

TEST(Devsim, MouseActsOnItsProfileAndDpiButtonsAndShowsItsBlocks)
{
    Devsim sim;
    sim.run({"plug", "mouse"});
    // 0x10xx chooses the profile, 0x11xx also the active DPI stage (byte 12 of the profile's block).
    sim.run({"event", "mouse", "0x1123"});
    EXPECT_EQ(sim.dump("mouse", "params", 0, 1), Bytes{3});
    // Mouse profile blocks are 128 bytes apart, so profile 3's stage byte is at 3 × 128 + 12 =
    // 396.
    EXPECT_EQ(sim.dump("mouse", "params", 3 * 128 + 12, 1), Bytes{2});
    sim.run({"event", "mouse", "0x1001"});
    EXPECT_EQ(sim.dump("mouse", "params", 0, 1), Bytes{1});
    // 0x10xx only chooses the profile, so profile 1's stage byte keeps its factory value of 1.
    EXPECT_EQ(sim.dump("mouse", "params", 128 + 12, 1), Bytes{1}); // the factory stage stays

    // These poked bytes at offset 59 are what the decoded text reports as "screen 1920 x 1080" and
    // the correction values.
    sim.run({"poke", "mouse", "params", "59", "01 80 07 38 04 10 06"});
    const std::string decoded = sim.run({"dump", "mouse", "params"})["decoded"].asString();
    for (const char* shows : {"current profile 1", "profile 3 @384:", "active stage 2",
                              "profile 1 @128: byte 0 0, mode 1, brightness 4, speed byte 2 (speed 2)",
                              // The factory stages: 7, 15, 31, 52 and 68 steps (400 … 6450 dpi).
                              "stage 0: on, xy 0, x 7 steps, y 7 steps, colour ff0000",
                              "stage 4: on, xy 0, x 68 steps", "screen 1920 x 1080",
                              "correction min square 16, pixel threshold 6"}) {
        EXPECT_NE(decoded.find(shows), std::string::npos) << shows << ":\n" << decoded;
    }
    EXPECT_NE(sim.run({"dump", "mouse", "info"})["decoded"].asString().find(
                  "sensor 3325, 50 dpi per step, 165 steps, lowest 50 dpi"),
              std::string::npos);
}

TEST(Devsim, DumpShowsEachRegionDecoded)
{
    Devsim sim;
    // The two pokes give the macro area the bytes behind the decoded "macro 0" line checked below.
    sim.run({"poke", "keyboard", "macro", "0", "aa 55 1c 00 01 00"});
    sim.run({"poke", "keyboard", "macro", "16", "12 00 01 00 00 00 32 00 8a 04"});
    struct Case
    {
        const char* region;
        const char* shows;
    };
    const Case cases[] = {
        {"info", "126 key indices, macro area 16 x 128 = 2048 bytes, link state 0"},
        {"keytable", "k10  20 00 29 p0"}, // Esc is key index 10
        {"keylight", "k10  light 53"},
        {"params", "profile 2 @66: mode 1, brightness 9, speed byte 2 (speed 2)"},
        {"macro", "macro 0 @18: 1 events\n  delay 50 ms, type 10 down, button 04"},
        {"status", "battery 80%"},
    };
    for (const Case& c : cases) {
        const Json::Value data = sim.run({"dump", "keyboard", c.region});
        EXPECT_NE(data["decoded"].asString().find(c.shows), std::string::npos) << c.region << ":\n"
                                                                               << data["decoded"].asString();
    }
    // A part of a region is bytes only.
    EXPECT_FALSE(sim.run({"dump", "keyboard", "info", "--length", "8"}).isMember("decoded"));
}

TEST(Devsim, EventReportsReachEveryOpenConnection)
{
    Devsim sim;
    sim.run({"plug", "keyboard"});
    sim.run({"plug", "keyboard", "--receiver"});
    Node first(sim, "kb-wired-if1");
    Node second(sim, "kb-wired-if1");
    Node receiver(sim, "kb-receiver-if1");
    // --cable sends only to wired connections. Both opens of if1 get the same three-byte report,
    // and the receiver gets nothing within 100 ms.
    sim.run({"event", "keyboard", "0x0402", "--cable"});
    EXPECT_EQ(first.receive(), (Bytes{0x03, 0x02, 0x04}));
    EXPECT_EQ(second.receive(), (Bytes{0x03, 0x02, 0x04}));
    EXPECT_TRUE(receiver.receive(100).empty());

    sim.run({"event", "keyboard", "0x0505"}); // both ways
    EXPECT_EQ(first.receive(), (Bytes{0x03, 0x05, 0x05}));
    EXPECT_EQ(receiver.receive(), (Bytes{0x03, 0x05, 0x05}));

    // With the link off and the cable unplugged, the keyboard has no path left, so the event is
    // refused.
    sim.run({"link", "keyboard", "off"});
    sim.run({"unplug", "keyboard"});
    EXPECT_NE(sim.refused({"event", "keyboard", "0x0401"}).find("not reachable"), std::string::npos);
}

TEST(Devsim, FullSpeedTimingAnswersInALaterFrame)
{
    Devsim sim;
    sim.run({"plug", "mouse"});
    // The bounds below assume 1 ms frames: 50 transactions take at least 49 ms, and ten queued
    // requests at least 9 ms.
    sim.run({"timing", "full-speed"});
    Node node(sim, "ms-wired-if1");
    constexpr int kTransactions = 50;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kTransactions; ++i) {
        ASSERT_EQ(node.transact(packet(0x03, 34))[3], 0x03);
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    // One transaction per frame at best: the answer can't leave in the request's frame.
    EXPECT_GE(elapsed, std::chrono::milliseconds(kTransactions - 1));

    // Requests written back to back are taken one per frame.
    const auto burst = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i) {
        node.send(packet(0x01));
    }
    for (int i = 0; i < 10; ++i) {
        ASSERT_EQ(node.receive()[3], 0x01);
    }
    EXPECT_GE(std::chrono::steady_clock::now() - burst, std::chrono::milliseconds(9));
}

TEST(Devsim, HeadsetLightReportsSetItsLights)
{
    Devsim sim;
    sim.run({"plug", "headset"});
    Node node(sim, "hs-wired-if3");
    // A 17-byte report, unlike the 64-byte command packets, is taken as a light report.
    Bytes report(17, 0);
    report[0] = 0xFF;
    report[1] = 0x44;
    report[2] = 0xAE; // green of lights 7-12, bank 0x44
    for (int i = 0; i < 6; ++i) {
        report[4 + i] = static_cast<uint8_t>(10 + i);
    }
    node.send(report);
    EXPECT_TRUE(node.receive(100).empty()); // not answered
    const Bytes lights = sim.dump("headset", "hslight");
    for (int i = 0; i < 6; ++i) {
        // The green values land at 39 + 3 × light + 1; for light 7 that is byte 61.
        EXPECT_EQ(lights[39 + 3 * (7 + i) + 1], 10 + i);
    }
    EXPECT_EQ(node.transact(packet(0x1A, 6))[8], 90); // and its commands work beside them
}

TEST(Devsim, SecondSimulatorInTheSameFolderIsRefused)
{
    Devsim sim;
    const std::string binary = std::string(std::getenv("ORVID_BINARY_DIR")) + "/tools/devsim/orvid-devsim";
    // A second start in the same folder must exit nonzero, and the first simulator must keep
    // answering.
    const std::string command = binary + " start " + sim.folder() + " 2>/dev/null";
    EXPECT_NE(std::system(command.c_str()), 0);
    EXPECT_TRUE(sim.run({"status"})["devices"].isArray());
}

} // namespace
// The status counts the light frames that came whole: every packet from address 0 to the end of
// the lights, in order. A frame with a packet missing (dropped while the channel was busy) is not one.
TEST(Devsim, LightFramesCountWholeFrames)
{
    Devsim sim;
    sim.run({"plug", "keyboard"});
    Node node(sim, "kb-wired-if1");
    // Information byte 5 is the number of key indices (126), with three bytes each, so a frame is
    // 378 bytes. That gives packets at addresses 0, 56, …, 336, the last one 42 bytes long.
    const size_t frameBytes = size_t(sim.dump("keyboard", "info", 5, 1).at(0)) * 3;
    // More than two packets are needed so that a middle packet exists to drop.
    ASSERT_GT(frameBytes, 56u * 2);
    std::vector<uint16_t> chunks; // the packets' addresses of one frame
    for (size_t a = 0; a < frameBytes; a += 56)
        chunks.push_back(uint16_t(a));
    const auto send = [&](const std::vector<uint16_t>& addresses) {
        for (uint16_t a : addresses) {
            const uint8_t n = uint8_t(std::min<size_t>(56, frameBytes - a));
            ASSERT_EQ(node.transact(packet(0x12, n, a, Bytes(n, 0x40))).at(7), 0x00);
        }
    };
    const auto counted = [&] {
        const Json::Value status = sim.run({"status"});
        for (const Json::Value& d : status["devices"])
            if (d["name"].asString() == "keyboard")
                return d["light_frames"].asUInt64();
        // ~0 marks a missing keyboard entry; the difference check then fails.
        return uint64_t(~0ull);
    };
    struct Case
    {
        const char* what;
        std::vector<uint16_t> addresses;
        uint64_t frames;
    };
    std::vector<uint16_t> noFirst(chunks.begin() + 1, chunks.end());
    std::vector<uint16_t> noMiddle = chunks;
    noMiddle.erase(noMiddle.begin() + 1);
    std::vector<uint16_t> noLast(chunks.begin(), chunks.end() - 1);
    // An incomplete frame followed by a whole one starting again at address 0 still counts exactly
    // one frame.
    std::vector<uint16_t> restarted = noLast;
    restarted.insert(restarted.end(), chunks.begin(), chunks.end());
    const Case cases[] = {
        {"whole", chunks, 1},           {"first packet dropped", noFirst, 0},
        {"a middle one dropped", noMiddle, 0}, {"last one dropped", noLast, 0},
        {"begun again at 0", restarted, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const uint64_t before = counted();
        send(c.addresses);
        // The count is taken as a difference, because the cases run one after another on the same
        // keyboard.
        EXPECT_EQ(counted() - before, c.frames);
    }
}

} // namespace orvid::test

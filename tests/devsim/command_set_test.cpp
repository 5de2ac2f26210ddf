// The command channel and every command, end to end against the simulator: what was sent is
// checked in the simulator's packet log, what was written in its memory.
#include "device_io/command_set.h"
#include "tests/devsim/devsim_fixture.h"

#include <chrono>
#include <cstdlib>
#include <future>
#include <numeric>
#include <thread>
#include <tuple>

namespace orvid::test {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;
constexpr int kKeys = 126; // the simulated keyboard's key indices

TEST(CommandPacket, ChecksumAndLimits)
{
    EXPECT_EQ(commandChecksum(buildCommandPacket(0, 0, 0).data()), 0x0000);
    const CommandPacket info = buildCommandPacket(0x03, 0x22, 0);
    EXPECT_EQ(commandChecksum(info.data()), 0x0025);
    EXPECT_EQ(info[1], 0x25);
    EXPECT_EQ(info[2], 0x00);
    // Bytes 3-6 and 8-63 all 0xFF (byte 7 is 0 in a request).
    Bytes all(56, 0xFF);
    const CommandPacket full = buildCommandPacket(0xFF, 0xFF, 0xFFFF, all.data(), all.size());
    EXPECT_EQ(commandChecksum(full.data()), 60 * 0xFF);

    CommandChannel channel;
    EXPECT_FALSE(channel.setMaxBlockLength(513));
    EXPECT_EQ(channel.maxBlockLength(), 512);
    EXPECT_TRUE(channel.setMaxBlockLength(512));
    channel.setMode(CommandChannel::Receiver);
    EXPECT_TRUE(channel.isReceiverMode());
    EXPECT_EQ(channel.chunkSize(), 24);
    channel.setMode(7); // anything else is wired
    EXPECT_FALSE(channel.isReceiverMode());
    EXPECT_EQ(channel.chunkSize(), 56);
}

// Each command row of the program's interface table finds its interface on the simulator and is
// answered from that device's memory.
TEST(CommandInterfaces, EveryDeviceKindAnswersOnItsCommandRow)
{
    struct Row
    {
        const char* device;
        const char* flag;
        uint16_t product;
        uint32_t interfaceNumber;
        uint32_t collection;
        uint16_t usagePage;
        uint16_t usage;
    };
    // clang-format off
    const Row rows[] = {
        {"keyboard", "--cable",    0x5055, 1, 4, 0xFF1C, 0x0092},
        {"keyboard", "--receiver", 0x50EC, 1, 4, 0xFF1C, 0x0092},
        {"mouse",    "--cable",    0x50EF, 1, 4, 0xFF1C, 0x0092},
        {"mouse",    "--receiver", 0x221D, 1, 4, 0xFF1C, 0x0092},
        {"mousepad", "--cable",    0x1004, 1, 4, 0xFF1C, 0x0092},
        {"headset",  "--cable",    0x1630, 3, 0, 0x000C, 0x0001},
    };
    // clang-format on
    Devsim sim;
    setenv("ORVID_DEVSIM", sim.folder().c_str(), 1);
    for (const Row& row : rows) {
        sim.run({"plug", row.device, row.flag});
    }
    const auto interfaces = HidInterface::listInterfaces();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.device) + " " + row.flag);
        const HidPathInfo* found = nullptr;
        for (const HidPathInfo& info : interfaces) {
            if (info.attributes.productId == row.product && info.interfaceNumber == row.interfaceNumber &&
                info.collectionNumber == row.collection) {
                found = &info;
            }
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->usagePage, row.usagePage);
        EXPECT_EQ(found->usage, row.usage);
        const auto way =
            std::string(row.flag) == "--receiver" ? CommandChannel::Receiver : CommandChannel::Wired;
        CommandChannel channel;
        channel.setMode(way);
        ASSERT_TRUE(channel.openInterface(way, found->path));
        channel.setOpen(true);
        Bytes info(kInfoBlockSize);
        EXPECT_EQ(readInfoBlock(channel, info.data()), 1);
        EXPECT_EQ(info, sim.dump(row.device, "info"));
        EXPECT_TRUE(queryLink(channel));
    }
}

enum class Way
{
    Cable,
    Receiver
};

class ChannelTest : public ::testing::TestWithParam<Way>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.running());
        setenv("ORVID_DEVSIM", sim.folder().c_str(), 1);
        receiver = GetParam() == Way::Receiver;
        sim.run({"plug", "keyboard", receiver ? "--receiver" : "--cable"});
        ASSERT_TRUE(connect());
        sim.log("keyboard"); // start with an empty log
    }

    bool connect()
    {
        const uint16_t product = receiver ? 0x50EC : 0x5055;
        for (const HidPathInfo& info : HidInterface::listInterfaces()) {
            if (info.attributes.vendorId == 0x320F && info.attributes.productId == product &&
                info.usagePage == 0xFF1C && info.usage == 0x92) {
                const auto way = receiver ? CommandChannel::Receiver : CommandChannel::Wired;
                channel.setMode(way);
                if (!channel.openInterface(way, info.path)) {
                    return false;
                }
                channel.setOpen(true);
                return true;
            }
        }
        ADD_FAILURE() << "no command interface found";
        return false;
    }

    size_t chunk() const { return receiver ? 24 : 56; }
    const char* via() const { return receiver ? "receiver" : "cable"; }

    // The requests of one command cut into packets of `chunk` bytes at base + offset.
    void expectChunks(const std::vector<LoggedPacket>& packets, uint8_t code, size_t total, size_t chunkSize,
                      size_t base, const Bytes* data = nullptr)
    {
        ASSERT_EQ(packets.size(), (total + chunkSize - 1) / chunkSize) << "command " << int(code);
        for (size_t i = 0; i < packets.size(); ++i) {
            const Bytes& p = packets[i].bytes;
            const size_t offset = i * chunkSize;
            const size_t n = std::min(chunkSize, total - offset);
            EXPECT_EQ(packets[i].via, via());
            EXPECT_EQ(p[0], 0x04);
            EXPECT_EQ(p[3], code);
            EXPECT_EQ(p[4], n);
            EXPECT_EQ(p[5] | p[6] << 8, base + offset);
            EXPECT_EQ(p[1] | p[2] << 8, commandChecksum(p.data()));
            if (data != nullptr) {
                EXPECT_TRUE(std::equal(p.begin() + 8, p.begin() + 8 + n, data->begin() + offset));
            }
        }
    }

    Bytes pattern(size_t size, uint8_t seed)
    {
        Bytes b(size);
        for (size_t i = 0; i < size; ++i) {
            b[i] = static_cast<uint8_t>(seed + 7 * i);
        }
        return b;
    }

    Devsim sim;
    CommandChannel channel;
    bool receiver = false;
};

TEST_P(ChannelTest, EveryCommandReachesTheDeviceMemory)
{
    EXPECT_EQ(sendBegin(channel), 1);
    EXPECT_EQ(sendEnd(channel), 1);
    auto log = sim.log("keyboard");
    ASSERT_EQ(log.size(), 4u); // each request answered, in order
    EXPECT_EQ(log[0].bytes[3], 0x01);
    EXPECT_EQ(log[2].bytes[3], 0x02);

    // Information block: 1 packet by cable, 24 + 10 through the receiver; written back in one,
    // which the receiver refuses: it carries no more than 24 data bytes.
    Bytes info(kInfoBlockSize);
    ASSERT_EQ(readInfoBlock(channel, info.data()), 1);
    EXPECT_EQ(info, sim.dump("keyboard", "info"));
    expectChunks(sim.requests("keyboard"), 0x03, 34, chunk(), 0);
    const Bytes factoryInfo = info;
    info[7] = 1;
    EXPECT_EQ(writeInfoBlock(channel, info.data()), receiver ? -103 : 1);
    EXPECT_EQ(sim.dump("keyboard", "info"), receiver ? factoryInfo : info);
    expectChunks(sim.requests("keyboard"), 0x04, 34, 56, 0, &info);

    // Key tables with max block 3 × N.
    ASSERT_TRUE(channel.setMaxBlockLength(3 * kKeys));
    Bytes keys(3 * kKeys);
    ASSERT_EQ(readKeyTable(channel, keys.data()), 1);
    EXPECT_EQ(keys, sim.dump("keyboard", "keytable", 0, 3 * kKeys));
    expectChunks(sim.requests("keyboard"), 0x07, 3 * kKeys, chunk(), 0);
    Bytes lights(kKeys);
    ASSERT_EQ(readKeyLightTable(channel, lights.data()), 1);
    EXPECT_EQ(lights, sim.dump("keyboard", "keylight", 0, kKeys));
    expectChunks(sim.requests("keyboard"), 0x1B, kKeys, chunk(), 0);

    const Bytes table = pattern(3 * kKeys, 1);
    ASSERT_EQ(writeKeyTable(channel, table.data(), 0), 1);
    EXPECT_EQ(sim.dump("keyboard", "keytable", 0, 3 * kKeys), table);
    expectChunks(sim.requests("keyboard"), 0x09, 3 * kKeys, chunk(), 0, &table);
    const Bytes second = pattern(3 * kKeys, 2);
    ASSERT_EQ(writeSecondKeyTable(channel, second.data(), 0), 1);
    EXPECT_EQ(sim.dump("keyboard", "keytable2", 0, 3 * kKeys), second);
    expectChunks(sim.requests("keyboard"), 0x27, 3 * kKeys, chunk(), 0, &second);

    // Parameters: a settings block of profile 2 at 66.
    const Bytes block = pattern(34, 3);
    ASSERT_EQ(writeParameters(channel, block.data(), block.size(), 66), 1);
    expectChunks(sim.requests("keyboard"), 0x06, 34, chunk(), 66, &block);
    Bytes readBack(34);
    ASSERT_EQ(readParameters(channel, readBack.data(), readBack.size(), 66), 1);
    EXPECT_EQ(readBack, block);
    EXPECT_EQ(sim.dump("keyboard", "params", 66, 34), block);
    expectChunks(sim.requests("keyboard"), 0x05, 34, chunk(), 66);

    // Colour page 2 (base 1024).
    const Bytes colours = pattern(3 * kKeys, 4);
    ASSERT_EQ(writeColourPage(channel, colours.data(), colours.size(), 2), 1);
    EXPECT_EQ(sim.dump("keyboard", "colour", 1024, colours.size()), colours);
    expectChunks(sim.requests("keyboard"), 0x0B, colours.size(), chunk(), 1024, &colours);
    Bytes coloursBack(colours.size());
    ASSERT_EQ(readColourPage(channel, coloursBack.data(), coloursBack.size(), 2), 1);
    EXPECT_EQ(coloursBack, colours);
    expectChunks(sim.requests("keyboard"), 0x0A, colours.size(), chunk(), 1024);

    // A light frame of 3 × N bytes.
    const Bytes frame = pattern(3 * kKeys, 5);
    ASSERT_EQ(sendLightFrame(channel, frame.data(), frame.size()), 1);
    EXPECT_EQ(sim.dump("keyboard", "frame", 0, frame.size()), frame);
    expectChunks(sim.requests("keyboard"), 0x12, frame.size(), chunk(), 0, &frame);

    // 100 bytes: 5 packets (24, 24, 24, 24, 4) through the receiver, 2 (56, 44) by cable...
    const Bytes macros = pattern(100, 6);
    ASSERT_EQ(writeMacroArea(channel, macros.data(), macros.size()), 1);
    EXPECT_EQ(sim.dump("keyboard", "macro", 0, 100), macros);
    expectChunks(sim.requests("keyboard"), 0x15, 100, chunk(), 0, &macros);
    // The shooting area goes in the same packets: a receiver refuses packets above 24 bytes.
    const Bytes shooting = pattern(100, 7);
    ASSERT_EQ(writeShootingArea(channel, shooting.data(), shooting.size()), 1);
    EXPECT_EQ(sim.dump("keyboard", "shooting", 0, 100), shooting);
    expectChunks(sim.requests("keyboard"), 0x17, 100, chunk(), 0, &shooting);

    Bytes status(6);
    ASSERT_EQ(readStatus(channel, status.data(), status.size(), 0), 1);
    EXPECT_EQ(status, (Bytes{80, 0, 0, 0, 0, 0}));
    expectChunks(sim.requests("keyboard"), 0x1A, 6, 56, 0);

    EXPECT_EQ(resumeLightControl(channel), 1);
    EXPECT_EQ(sim.run({"status"})["devices"][0]["resume_requests"].asInt(), 1);
    sim.log("keyboard");

    // The link query: only through the receiver is anything sent.
    EXPECT_TRUE(queryLink(channel));
    EXPECT_EQ(sim.requests("keyboard").size(), receiver ? 1u : 0u);
}

TEST_P(ChannelTest, FailuresEndTheCommandWithTheirCode)
{
    Bytes table(512, 0);
    // Whole-table writes refuse a page other than 0 without sending anything.
    EXPECT_EQ(writeKeyTable(channel, table.data(), 1), -201);
    EXPECT_EQ(writeSecondKeyTable(channel, table.data(), 1), -201);
    EXPECT_TRUE(sim.requests("keyboard").empty());

    // Status 0xFE (read past the parameter memory) ends the command at its first packet.
    Bytes buffer(100);
    EXPECT_EQ(readParameters(channel, buffer.data(), 100, 1020), -103);
    EXPECT_EQ(sim.requests("keyboard").size(), 1u);

    // A report of another command just ahead of the answer is passed over by the second read.
    sim.run({"inject", "keyboard", "04 00 00 07 00 00 00 00 11", "--before-answer"});
    Bytes info(kInfoBlockSize);
    EXPECT_EQ(readInfoBlock(channel, info.data()), 1);
    EXPECT_EQ(info, sim.dump("keyboard", "info"));
    // A stray answer of the same command is taken, and its status 0xFF decides.
    sim.run({"inject", "keyboard", "04 00 00 1c 00 00 00 ff", "--before-answer"});
    EXPECT_EQ(resumeLightControl(channel), -102);

    // A channel whose open flag is 0 sends nothing.
    sim.log("keyboard");
    channel.setOpen(false);
    EXPECT_EQ(sendBegin(channel), 0);
    EXPECT_EQ(readInfoBlock(channel, info.data()), 0);
    EXPECT_TRUE(sim.requests("keyboard").empty());
    channel.setOpen(true);

    // The device is gone: the write fails.
    sim.run({"unplug", "keyboard", receiver ? "--receiver" : "--cable"});
    EXPECT_EQ(sendBegin(channel), -1);
}

INSTANTIATE_TEST_SUITE_P(Ways, ChannelTest, ::testing::Values(Way::Cable, Way::Receiver),
                         [](const auto& info) { return info.param == Way::Cable ? "Cable" : "Receiver"; });

class ReceiverTest : public ChannelTest
{
};

TEST_P(ReceiverTest, UnreachableDeviceEndsCommandsWithMinus101)
{
    sim.run({"link", "keyboard", "off"});
    Bytes info(kInfoBlockSize);
    EXPECT_EQ(readInfoBlock(channel, info.data()), -101); // its first packet already
    EXPECT_EQ(sim.requests("keyboard").size(), 1u);
    EXPECT_FALSE(queryLink(channel));

    // 0xAA ends the command even though a second read would still be allowed.
    sim.run({"link", "keyboard", "on"});
    sim.run({"inject", "keyboard", "04 00 00 aa", "--before-answer"});
    EXPECT_EQ(sendBegin(channel), -101);
    EXPECT_TRUE(queryLink(channel));
}

INSTANTIATE_TEST_SUITE_P(Way, ReceiverTest, ::testing::Values(Way::Receiver),
                         [](const auto&) { return "Receiver"; });

class WiredTest : public ChannelTest
{
};

// Waits until `done` holds; false after 20 s (a loaded machine is slow, but not that slow).
template <typename Condition> bool WaitUntil(Condition done)
{
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Reports the simulator holds on a node and has not sent yet.
int Queued(Devsim& sim, const std::string& node)
{
    const Json::Value status = sim.run({"status"});
    for (const Json::Value& device : status["devices"]) {
        for (const Json::Value& n : device["nodes"]) {
            if (n["name"].asString() == node) {
                return n["queued"].asInt();
            }
        }
    }
    return -1;
}

TEST_P(WiredTest, LightFrameDropsOnlyThePacketsThatFindTheChannelBusy)
{
    const Bytes frame(3 * kKeys, 0x42); // 7 packets by cable
    // A status read whose answer the device holds keeps the channel busy. Whether the whole frame
    // was offered while it was busy is known afterwards: the read has not come back yet. On a
    // machine so loaded that it did come back, the round is tried again with a longer hold.
    bool whileBusy = false;
    for (const char* hold : {"400", "800", "900"}) {
        sim.log("keyboard");
        sim.run({"delay", "keyboard", hold});
        auto status = std::async(std::launch::async, [this] {
            Bytes s(6);
            return readStatus(channel, s.data(), s.size(), 0);
        });
        ASSERT_TRUE(WaitUntil([&] { return channel.isBusy(); }));
        EXPECT_EQ(sendLightFrame(channel, frame.data(), frame.size()), 1);
        whileBusy = status.wait_for(std::chrono::seconds(0)) != std::future_status::ready;
        EXPECT_EQ(status.get(), 1);
        if (whileBusy) {
            EXPECT_TRUE(sim.requests("keyboard", 0x12).empty()); // every packet dropped
            break;
        }
    }
    ASSERT_TRUE(whileBusy) << "the frame never found the channel busy";

    EXPECT_EQ(sendLightFrame(channel, frame.data(), frame.size()), 1);
    EXPECT_EQ(sim.requests("keyboard", 0x12).size(), 7u);
}

TEST_P(WiredTest, TransfersEndAtTheirTimeOutOrWhenClosed)
{
    // No answer on both reads: 0 after two read time-outs (a loaded machine may take longer, but
    // not as long as a third).
    sim.run({"mute", "keyboard", "1"});
    auto start = Clock::now();
    EXPECT_EQ(sendBegin(channel), 0);
    const auto waited = Clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(2 * CommandChannel::kWiredTimeoutMs - 50));
    EXPECT_LT(waited, std::chrono::milliseconds(3 * CommandChannel::kWiredTimeoutMs));

    // An answer that comes after its transaction gave up is not taken for a later request's.
    sim.run({"delay", "keyboard", "2300"});
    Bytes info(kInfoBlockSize);
    EXPECT_EQ(readInfoBlock(channel, info.data()), 0);
    ASSERT_TRUE(WaitUntil([&] { return Queued(sim, "kb-wired-if1") == 0; })); // the late answer is out
    sim.run({"poke", "keyboard", "info", "20", "5a"});
    EXPECT_EQ(readInfoBlock(channel, info.data()), 1);
    EXPECT_EQ(info[20], 0x5A);

    // Closing the channel from another thread ends a blocked transfer at once, long before the
    // read time-out would.
    sim.run({"mute", "keyboard", "1"});
    auto blocked = std::async(std::launch::async, [this] { return sendBegin(channel); });
    ASSERT_TRUE(WaitUntil([&] { return channel.isBusy(); }));
    start = Clock::now();
    channel.close();
    EXPECT_EQ(blocked.get(), 0);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(CommandChannel::kWiredTimeoutMs));
}

// The event side: a code sent by the simulator is the first usage of the first entry of the
// consumer-control collection's input report, as the devices' event threads take it.
TEST_P(WiredTest, EventCodesArriveAsTheFirstUsageOfTheConsumerCollection)
{
    sim.run({"plug", "mouse", "--receiver"});
    for (const auto& [product, device, flag] :
         {std::tuple{0x5055, "keyboard", "--cable"}, std::tuple{0x221D, "mouse", "--receiver"}}) {
        HidInterface events;
        for (const HidPathInfo& info : HidInterface::listInterfaces()) {
            if (info.attributes.productId == product && info.usagePage == 0x000C && info.usage == 0x0001) {
                EXPECT_EQ(info.collectionNumber, 3u);
                EXPECT_EQ(info.interfaceNumber, 1u);
                ASSERT_TRUE(events.open(info.path, true, true, true, false));
            }
        }
        for (const char* code : {"0x0402", "0x0505", "0x1123"}) {
            sim.run({"event", device, code, flag});
            uint8_t report[64] = {};
            uint32_t n = 0;
            ASSERT_TRUE(events.read(report, sizeof(report), &n, 2000)) << device << " " << code;
            events.unpackInputReport(report, n);
            const auto& entries = events.entries(HidReportKind::Input);
            ASSERT_FALSE(entries.empty());
            ASSERT_FALSE(entries[0].usageList.empty());
            EXPECT_EQ(entries[0].usageList[0], std::stoi(code, nullptr, 16)) << device;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Way, WiredTest, ::testing::Values(Way::Cable), [](const auto&) { return "Cable"; });

} // namespace
} // namespace orvid::test

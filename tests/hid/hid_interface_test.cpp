// HidInterface over simulated nodes: listing, one interface per top-level collection, report
// routing by report ID, time-outs, abort by close from another thread, a vanishing node.

#include "device_io/hid_interface.h"
#include "fake_devsim_node.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>

using namespace orvid;
using orvid::test::FakeDevsimNode;

namespace {

// A keyboard-like node on USB interface 1: keyboard (ID 1), system control (ID 2), consumer
// control events (ID 3, one 16-bit usage) and the vendor command collection (ID 4, 63 data bytes
// each way), as collections 1…4.
const std::vector<uint8_t> kKeyboardDescriptor = {
    0x05, 0x01, 0x09, 0x06, 0xa1, 0x01, 0x85, 0x01, 0x05, 0x07, 0x19, 0xe0, 0x29, 0xe7, 0x15,
    0x00, 0x25, 0x01, 0x75, 0x01, 0x95, 0x08, 0x81, 0x02, 0x95, 0x06, 0x75, 0x08, 0x15, 0x00,
    0x26, 0xff, 0x00, 0x19, 0x00, 0x2a, 0xff, 0x00, 0x81, 0x00, 0xc0, // collection 1
    0x05, 0x01, 0x09, 0x80, 0xa1, 0x01, 0x85, 0x02, 0x19, 0x81, 0x29, 0x83, 0x15, 0x00, 0x25,
    0x01, 0x75, 0x01, 0x95, 0x03, 0x81, 0x02, 0x95, 0x05, 0x81, 0x01, 0xc0, // collection 2
    0x05, 0x0c, 0x09, 0x01, 0xa1, 0x01, 0x85, 0x03, 0x15, 0x00, 0x26, 0xff, 0x0f, 0x19, 0x00,
    0x2a, 0xff, 0x0f, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00, 0xc0, // collection 3
    0x06, 0x1c, 0xff, 0x09, 0x92, 0xa1, 0x01, 0x85, 0x04, 0x09, 0x01, 0x15, 0x00, 0x26, 0xff,
    0x00, 0x75, 0x08, 0x95, 0x3f, 0x81, 0x02, 0x09, 0x02, 0x95, 0x3f, 0x91, 0x02, 0xc0, // collection 4
};

// A single-collection node without report IDs: 3 buttons and X/Y.
const std::vector<uint8_t> kMouseDescriptor = {
    0x05, 0x01, 0x09, 0x02, 0xa1, 0x01, 0x09, 0x01, 0xa1, 0x00, 0x05, 0x09, 0x19, 0x01, 0x29, 0x03, 0x15,
    0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02, 0x95, 0x01, 0x75, 0x05, 0x81, 0x01, 0x05, 0x01,
    0x09, 0x30, 0x09, 0x31, 0x15, 0x81, 0x25, 0x7f, 0x75, 0x08, 0x95, 0x02, 0x81, 0x06, 0xc0, 0xc0,
};

// A report of size bytes filled with fill, with byte 0 replaced by the ID. size must be at least
// 1.
std::vector<uint8_t> report(uint8_t id, size_t size, uint8_t fill)
{
    std::vector<uint8_t> r(size, fill);
    r[0] = id;
    return r;
}

// Each test gets its own temporary folder, with ORVID_DEVSIM pointing at it, so HidInterface finds
// the nodes created there.
class HidInterfaceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = orvid::test::makeTempFolder();
        ::setenv("ORVID_DEVSIM", m_folder.c_str(), 1);
    }
    // Only the variable is cleared, so it does not leak into later tests in the same process. The
    // folder itself stays.
    void TearDown() override { ::unsetenv("ORVID_DEVSIM"); }

    // For example, pathOf("kb-if1", "&mi_01&col04") gives
    // devsim:<folder>/nodes/kb-if1&mi_01&col04.
    std::string pathOf(const std::string& node, const char* suffix)
    {
        return "devsim:" + m_folder + "/nodes/" + node + suffix;
    }

    std::string m_folder;
};

TEST_F(HidInterfaceTest, EnumeratesOneInterfacePerTopLevelCollection)
{
    FakeDevsimNode kb(m_folder, "kb-if1", 0x320F, 0x5055, 1, kKeyboardDescriptor);
    FakeDevsimNode mouse(m_folder, "mouse-if0", 0x1234, 0x0002, 0, kMouseDescriptor);
    HidInterface hid;
    // Listing needs no connection, so neither node's accept is called in this test.
    ASSERT_TRUE(hid.enumerate());

    std::vector<std::string> paths;
    // nextPath walks the list once and yields nothing after the last path, as the next check
    // shows.
    while (auto p = hid.nextPath())
        paths.push_back(*p);
    EXPECT_FALSE(hid.nextPath());
    // Four keyboard collections plus one mouse collection. The test expects the keyboard's paths
    // first.
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths[0], pathOf("kb-if1", "&mi_01&col01"));
    EXPECT_EQ(paths[3], pathOf("kb-if1", "&mi_01&col04"));
    // A descriptor with one top-level collection gives col00, matching collection number 0 in the
    // parser.
    EXPECT_EQ(paths[4], pathOf("mouse-if0", "&mi_00&col00"));

    // pathInfos() is indexed in the same order as the paths yielded above.
    const HidPathInfo& cmd = hid.pathInfos()[3];
    EXPECT_EQ(cmd.attributes.vendorId, 0x320F);
    EXPECT_EQ(cmd.attributes.productId, 0x5055);
    EXPECT_EQ(cmd.interfaceNumber, 1u);
    EXPECT_EQ(cmd.collectionNumber, 4u);
    EXPECT_EQ(cmd.usagePage, 0xFF1C);
    EXPECT_EQ(cmd.usage, 0x92);
    // 63 data bytes plus the ID byte, in both directions.
    EXPECT_EQ(cmd.inputReportByteLength, 64);
    EXPECT_EQ(cmd.outputReportByteLength, 64);
    const HidPathInfo& events = hid.pathInfos()[2];
    EXPECT_EQ(events.usagePage, 0x0C);
    EXPECT_EQ(events.usage, 0x01);
    // The ID byte plus one 16-bit usage.
    EXPECT_EQ(events.inputReportByteLength, 3);

    // Identity of a path is also known without an enumeration and without opening it.
    HidInterface other;
    auto info = other.pathInfo(paths[3]);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->usagePage, 0xFF1C);

    // After freePaths both the count and the iteration are empty.
    hid.freePaths();
    EXPECT_EQ(hid.pathCount(), 0u);
    EXPECT_FALSE(hid.nextPath());
}

TEST_F(HidInterfaceTest, EnumerationGrowsPastEightInterfaces)
{
    std::vector<std::unique_ptr<FakeDevsimNode>> nodes;
    for (int i = 0; i < 3; ++i)
        nodes.push_back(std::make_unique<FakeDevsimNode>(m_folder, "kb" + std::to_string(i), 0x320F, 0x5055,
                                                         1, kKeyboardDescriptor));
    HidInterface hid;
    ASSERT_TRUE(hid.enumerate());
    // Three nodes of four collections each give 12 paths, more than eight.
    EXPECT_EQ(hid.pathCount(), 12u);
    nodes[1]->unplug();
    // unplug removed one node's JSON and socket, so the new enumeration drops its four
    // collections: 12 - 4 = 8.
    ASSERT_TRUE(hid.enumerate());
    EXPECT_EQ(hid.pathCount(), 8u);
}

TEST_F(HidInterfaceTest, TwoCollectionsOfOneNodeOpenAtOnceEachGetOnlyItsReports)
{
    FakeDevsimNode kb(m_folder, "kb-if1", 0x320F, 0x5055, 1, kKeyboardDescriptor);
    HidInterface command, events;
    // Each HidInterface opens its own connection to the node.
    ASSERT_TRUE(command.open(pathOf("kb-if1", "&mi_01&col04"), true, true, true, false))
        << command.lastError();
    // Upper-case markers must be accepted as well.
    ASSERT_TRUE(events.open(pathOf("kb-if1", "&MI_01&COL03"), true, true, true, false)) << events.lastError();
    // The listen backlog holds both connections. The test takes them in the order the opens
    // happened: the command connection first.
    const int cmdConn = kb.accept();
    const int evConn = kb.accept();
    ASSERT_GE(cmdConn, 0);
    ASSERT_GE(evConn, 0);
    EXPECT_EQ(command.caps().usagePage, 0xFF1C);
    EXPECT_EQ(command.collectionNumber(), 4u);
    EXPECT_EQ(events.collectionNumber(), 3u);
    EXPECT_EQ(command.attributes().versionNumber, 256);

    // Every connection receives every report; each interface keeps only its own IDs.
    kb.sendToAll(report(1, 8, 0)); // keyboard report: belongs to neither
    kb.sendToAll(report(3, 3, 0)); // event
    kb.sendToAll(report(4, 64, 0xAB));

    uint8_t buf[64] = {};
    uint32_t got = 0;
    // The command interface skips IDs 1 and 3 and returns the 64-byte ID 4 report.
    ASSERT_TRUE(command.read(buf, sizeof(buf), &got, 1000));
    EXPECT_EQ(got, 64u);
    EXPECT_EQ(buf[0], 4);
    EXPECT_EQ(buf[63], 0xAB);
    // The events interface skips ID 1 and returns ID 3. Its copy of the ID 4 report is never read.
    ASSERT_TRUE(events.read(buf, sizeof(buf), &got, 1000));
    EXPECT_EQ(got, 3u);
    EXPECT_EQ(buf[0], 3);

    // A write is one message, as given.
    std::vector<uint8_t> out = report(4, 64, 0x5A);
    uint32_t written = 0;
    ASSERT_TRUE(command.write(out.data(), 64, &written, 1000));
    EXPECT_EQ(written, 64u);
    // The numbered report arrives unchanged, ID byte included, as one message.
    EXPECT_EQ(kb.receive(cmdConn), out);

    // Write without write access fails.
    HidInterface reader;
    // Opened with the second flag false, the access the comment calls write. This connection is
    // left in the backlog, never accepted.
    ASSERT_TRUE(reader.open(pathOf("kb-if1", "&mi_01&col04"), true, false, true, false));
    EXPECT_FALSE(reader.write(out.data(), 64, &written, 100));
}

TEST_F(HidInterfaceTest, TimedOutReadLeavesNothingPendingAndNextReadGetsNextReport)
{
    FakeDevsimNode kb(m_folder, "kb-if1", 0x320F, 0x5055, 1, kKeyboardDescriptor);
    HidInterface hid;
    ASSERT_TRUE(hid.open(pathOf("kb-if1", "&mi_01&col04"), true, true, true, false));
    ASSERT_GE(kb.accept(), 0);

    uint8_t buf[64];
    // Starts at 99 to prove that a timed-out read resets got to 0.
    uint32_t got = 99;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(hid.read(buf, sizeof(buf), &got, 50));
    // 45 ms rather than 50 leaves slack for clock granularity.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(45));
    EXPECT_EQ(got, 0u);
    EXPECT_FALSE(hid.readPending());

    // A report of another collection does not end the wait early nor count as an answer.
    kb.sendToAll(report(3, 3, 0));
    // The ID 3 report is filtered out, so the read waits the full 50 ms and fails.
    EXPECT_FALSE(hid.read(buf, sizeof(buf), &got, 50));

    kb.sendToAll(report(4, 64, 1));
    kb.sendToAll(report(4, 64, 2));
    // The two queued reports come back in sending order, told apart by the fill byte at buf[1].
    ASSERT_TRUE(hid.read(buf, sizeof(buf), &got, 1000));
    EXPECT_EQ(buf[1], 1);
    ASSERT_TRUE(hid.read(buf, sizeof(buf), &got, 1000));
    EXPECT_EQ(buf[1], 2);
}

TEST_F(HidInterfaceTest, UnlimitedReadReturnsAtOnceWhenAnotherThreadCloses)
{
    FakeDevsimNode kb(m_folder, "kb-if1", 0x320F, 0x5055, 1, kKeyboardDescriptor);
    HidInterface hid;
    ASSERT_TRUE(hid.open(pathOf("kb-if1", "&mi_01&col03"), true, true, true, false));
    ASSERT_GE(kb.accept(), 0);

    // -1 means no time limit, so only the close on the main thread can end this read.
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buf[8];
        uint32_t got = 0;
        return hid.read(buf, sizeof(buf), &got, -1);
    });
    // Proves the reader is really blocked before close is called.
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
    const auto start = std::chrono::steady_clock::now();
    hid.close();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    // The close must wake the reader promptly, well before any time limit would.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_FALSE(reader.get());
    EXPECT_FALSE(hid.isOpen());

    // The object opens again after a close.
    ASSERT_TRUE(hid.open(pathOf("kb-if1", "&mi_01&col03"), true, true, true, false));
    ASSERT_GE(kb.accept(), 0);
    kb.sendToAll(report(3, 3, 7));
    uint8_t buf[8];
    uint32_t got = 0;
    EXPECT_TRUE(hid.read(buf, sizeof(buf), &got, 1000));
}

TEST_F(HidInterfaceTest, AbortFailsBlockedAndLaterTransfers)
{
    FakeDevsimNode kb(m_folder, "kb-if1", 0x320F, 0x5055, 1, kKeyboardDescriptor);
    HidInterface hid;
    ASSERT_TRUE(hid.open(pathOf("kb-if1", "&mi_01&col04"), true, true, true, false));
    ASSERT_GE(kb.accept(), 0);
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buf[64];
        uint32_t got = 0;
        // A 10 s limit, so returning within 2 s can only be due to abort.
        return hid.read(buf, sizeof(buf), &got, 10000);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    hid.abort();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    // Even with a matching report queued, a read on the aborted interface still fails.
    kb.sendToAll(report(4, 64, 0));
    uint8_t buf[64];
    uint32_t got = 0;
    EXPECT_FALSE(hid.read(buf, sizeof(buf), &got, 100));
}

TEST_F(HidInterfaceTest, VanishingNodeFailsTransfersAndOpen)
{
    auto kb = std::make_unique<FakeDevsimNode>(m_folder, "kb-if1", 0x320F, 0x5055, 1, kKeyboardDescriptor);
    HidInterface hid;
    const std::string path = pathOf("kb-if1", "&mi_01&col04");
    ASSERT_TRUE(hid.open(path, true, true, true, false));
    ASSERT_GE(kb->accept(), 0);
    auto reader = std::async(std::launch::async, [&] {
        uint8_t buf[64];
        uint32_t got = 0;
        return hid.read(buf, sizeof(buf), &got, -1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // unplug closes the node's connections, which must end the unlimited read with failure.
    kb->unplug();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(reader.get());
    // Byte 0 is report ID 4; the rest are zero.
    uint8_t out[64] = {4};
    uint32_t written = 0;
    EXPECT_FALSE(hid.write(out, 64, &written, 100));
    // The node is destroyed, so reopening its path must fail and leave the object closed.
    kb.reset();
    EXPECT_FALSE(hid.open(path, true, true, true, false));
    EXPECT_FALSE(hid.isOpen());
}

TEST_F(HidInterfaceTest, UnnumberedNodeReadsWithZeroIdAndUnpacks)
{
    FakeDevsimNode mouse(m_folder, "mouse-if0", 0x1234, 0x0002, 0, kMouseDescriptor);
    HidInterface hid;
    ASSERT_TRUE(hid.open(pathOf("mouse-if0", "&mi_00&col00"), true, true, true, false)) << hid.lastError();
    const int conn = mouse.accept();
    ASSERT_GE(conn, 0);
    // 4: the leading zero byte plus 3 data bytes.
    EXPECT_EQ(hid.caps().inputReportByteLength, 4);
    EXPECT_EQ(hid.collectionNumber(), 0u);

    // The node sends 3 bytes without an ID. The read returns 4, with a 0 placed in front.
    mouse.sendToAll({0x05, 0x10, 0xF0}); // buttons 1 and 3, X 16, Y -16: hidraw form, no ID byte
    uint8_t buf[4] = {};
    uint32_t got = 0;
    ASSERT_TRUE(hid.read(buf, sizeof(buf), &got, 1000));
    ASSERT_EQ(got, 4u);
    EXPECT_EQ(buf[0], 0);
    ASSERT_EQ(hid.unpackInputReport(buf, got), HidStatus::Success);

    auto& entries = hid.entries(HidReportKind::Input);
    // One entry for the button capability, plus one for each value usage.
    ASSERT_EQ(entries.size(), 3u); // one button capability, X, Y
    EXPECT_TRUE(entries[0].isButton);
    EXPECT_TRUE(entries[0].isDataSet);
    ASSERT_EQ(entries[0].usageList.size(), 3u);
    // Pressed buttons 1 and 3 come first, in order. The remaining slot of the three is 0.
    EXPECT_EQ(entries[0].usageList[0], 1);
    EXPECT_EQ(entries[0].usageList[1], 3);
    EXPECT_EQ(entries[0].usageList[2], 0);
    EXPECT_EQ(entries[1].usage, 0x30);
    EXPECT_EQ(entries[1].rawValue, 0x10u);
    EXPECT_EQ(entries[2].rawValue, 0xF0u);
    // 0xF0 read as a signed 8-bit value gives -16.
    EXPECT_EQ(entries[2].scaledValue, -16);

    // An unnumbered output report is written with a leading 0 (hidraw's form); the simulator gets
    // the data alone.
    HidInterface writer;
    ASSERT_TRUE(writer.open(pathOf("mouse-if0", "&mi_00&col00"), true, true, true, false));
    const int wconn = mouse.accept();
    // The leading 0 is removed before sending, so the simulator receives the 2 data bytes.
    uint8_t out[3] = {0, 0x11, 0x22};
    uint32_t written = 0;
    // The mouse declares no output report, but the write still goes through as given.
    ASSERT_TRUE(writer.write(out, 3, &written, 1000));
    EXPECT_EQ(mouse.receive(wconn), (std::vector<uint8_t>{0x11, 0x22}));
}

TEST_F(HidInterfaceTest, EventCodeIsFirstUsageOfFirstEntry)
{
    FakeDevsimNode kb(m_folder, "kb-if1", 0x320F, 0x5055, 1, kKeyboardDescriptor);
    HidInterface hid;
    ASSERT_TRUE(hid.open(pathOf("kb-if1", "&mi_01&col03"), true, true, true, false));
    ASSERT_GE(kb.accept(), 0);
    // ID 3, then the 16-bit usage in little-endian order: bytes 0x01, 0x04 give 0x0401.
    kb.sendToAll({0x03, 0x01, 0x04});
    uint8_t buf[3];
    uint32_t got = 0;
    ASSERT_TRUE(hid.read(buf, sizeof(buf), &got, 1000));
    ASSERT_EQ(hid.unpackInputReport(buf, got), HidStatus::Success);
    auto& entries = hid.entries(HidReportKind::Input);
    ASSERT_FALSE(entries.empty());
    ASSERT_FALSE(entries[0].usageList.empty());
    EXPECT_EQ(entries[0].usageList[0], 0x0401);

    // A report whose ID matches no entry changes nothing and succeeds.
    entries[0].usageList[0] = 0x1234;
    const uint8_t foreign[3] = {0x09, 0x01, 0x04};
    // ID 9 matches no entry; the call succeeds and leaves the entries as they were.
    EXPECT_EQ(hid.unpackInputReport(foreign, 3), HidStatus::Success);
    EXPECT_EQ(entries[0].usageList[0], 0x1234);
}

// Interface and collection numbers come from the hex digits after the "mi_" and "col" markers.
// Markers match in any case. A missing marker, a marker without digits, or non-hex digits give 0.
// For example, "Mi_0a" gives 10 and "Col1f" gives 31.
TEST(HidPathNumbers, ParseAsHexadecimalAfterMarkersInAnyCase)
{
    // One path and the two numbers expected from it.
    struct Case
    {
        const char* path;
        uint32_t interfaceNumber, collectionNumber;
    } cases[] = {
        {"hidraw:/dev/hidraw3&mi_01&col04", 1, 4},
        {"devsim:/tmp/x/nodes/kb-if1&MI_01&COL03", 1, 3},
        {"\\\\?\\hid#vid_320f&pid_5055&Mi_0a&Col1f#7&1234", 0x0a, 0x1f},
        {"hidraw:/dev/hidraw0", 0, 0},
        {"hidraw:/dev/hidraw0&col02", 0, 2},
        {"hidraw:/dev/hidraw0&mi_", 0, 0},
        {"hidraw:/dev/hidraw0&mi_zz&col", 0, 0},
    };
    for (const auto& c : cases) {
        // Both are static and only read the string; no device or enumeration is needed.
        EXPECT_EQ(HidInterface::interfaceNumberOf(c.path), c.interfaceNumber) << c.path;
        EXPECT_EQ(HidInterface::collectionNumberOf(c.path), c.collectionNumber) << c.path;
    }
}

} // namespace

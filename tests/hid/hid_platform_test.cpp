// The raw node layer: hidraw identity from a fixture sysfs tree, simulator node descriptions, and
// the hot-plug watcher over the simulator's folder.

#include "fake_devsim_node.h"
#include "platform/hid_hotplug_watcher.h"
#include "platform/hid_node_list.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvid;

namespace {

// Writes the bytes exactly as given, because binary mode turns off newline translation, and
// replaces any existing file. The unnamed stream closes at the end of the statement, so the file
// is complete before the listing reads it.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// Works like mkdir -p. It creates every prefix that ends just before a '/' and then the whole
// path. For "/a/b" it calls mkdir on "/a" and then on "/a/b". Starting at 1 skips the empty prefix
// before the leading '/'. Results are ignored, so folders that already exist are fine.
void mkdirs(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/')
            ::mkdir(path.substr(0, i).c_str(), 0755);
    }
}

// A sysfs tree as the kernel lays it out: class/hidraw/<node> links to the node's folder below
// its hid device, whose parents are the USB interface and the USB device.
struct SysfsFixture
{
    // Each fixture gets its own temporary root, so the trees of different tests never meet.
    std::string root = orvid::test::makeTempFolder();

    // Builds the chain USB device, then interface, then hid device, then hidraw/<name>. The vendor
    // and product in the USB files match those in HID_ID. The version "0103" and interface "01"
    // are read back in the test as 0x0103 and 1.
    void addUsbNode(const std::string& name, const std::string& hidId, const std::string& descriptor)
    {
        const std::string usb = root + "/devices/pci0000:00/usb1/1-2";
        const std::string iface = usb + "/1-2:1.1";
        const std::string hid = iface + "/" + hidId;
        mkdirs(hid + "/hidraw/" + name);
        writeFile(usb + "/idVendor", "320f\n");
        writeFile(usb + "/idProduct", "5055\n");
        writeFile(usb + "/bcdDevice", "0103\n");
        writeFile(usb + "/manufacturer", "Maker\n");
        writeFile(usb + "/product", "Keyboard\n");
        writeFile(iface + "/bInterfaceNumber", "01\n");
        writeFile(hid + "/uevent",
                  "DRIVER=hid-generic\nHID_ID=0003:0000320F:00005055\nHID_NAME=Maker Keyboard\n");
        writeFile(hid + "/report_descriptor", descriptor);
        // Makes the node reachable from class/hidraw and points its device link at the hid folder.
        link(hid + "/hidraw/" + name, name);
    }

    // Sits under virtual/misc/uhid with no USB parents and no report_descriptor file. The only
    // identity source is the uevent: HID_ID for bus, vendor and product, and HID_UNIQ for the
    // serial.
    void addBluetoothNodeWithoutDescriptor(const std::string& name)
    {
        const std::string hid = root + "/devices/virtual/misc/uhid/0005:046D:B012.0007";
        mkdirs(hid + "/hidraw/" + name);
        writeFile(hid + "/uevent", "HID_ID=0005:0000046D:0000B012\nHID_NAME=BT Mouse\nHID_UNIQ=aa:bb\n");
        link(hid + "/hidraw/" + name, name);
    }

    // From nodeDir, which is <hid>/hidraw/<name>, the relative "../.." resolves to <hid>, so
    // device leads to the hid device folder. The class entry is an absolute link to nodeDir.
    void link(const std::string& nodeDir, const std::string& name)
    {
        ::symlink("../..", (nodeDir + "/device").c_str());
        mkdirs(root + "/class/hidraw");
        ::symlink(nodeDir.c_str(), (root + "/class/hidraw/" + name).c_str());
    }
};

TEST(HidrawSysfs, IdentityComesFromTheHidAndUsbParents)
{
    SysfsFixture fx;
    const std::string descriptor("\x06\x1c\xff\x09\x92\xa1\x01\x85\x04\x09\x01\x75\x08\x95\x3f\x81\x02\xc0",
                                 18);
    // Added first, yet the test expects it second. A plain character sort would put "hidraw10"
    // before "hidraw3", so the expected order is not that either.
    fx.addBluetoothNodeWithoutDescriptor("hidraw10");
    fx.addUsbNode("hidraw3", "0003:320F:5055.0001", descriptor);

    // The second argument only prefixes nodePath ("hidraw:" + dev + "/hidraw3", as checked below),
    // so the dev folder need not exist.
    auto nodes = listHidrawNodesInSysfs(fx.root, fx.root + "/dev");
    ASSERT_EQ(nodes.size(), 2u);
    const HidNodeIdentity& kb = nodes[0];
    EXPECT_EQ(kb.nodePath, "hidraw:" + fx.root + "/dev/hidraw3");
    EXPECT_EQ(kb.backend, HidNodeBackend::Hidraw);
    EXPECT_EQ(kb.busName, "usb");
    EXPECT_EQ(kb.vendorId, 0x320F);
    EXPECT_EQ(kb.productId, 0x5055);
    EXPECT_EQ(kb.version, 0x0103);
    EXPECT_EQ(kb.interfaceNumber, 1u);
    EXPECT_EQ(kb.manufacturer, "Maker");
    EXPECT_EQ(kb.product, "Keyboard");
    // The explicit length of 18 keeps every fixture byte in the expected string, and the node's
    // descriptor must match it byte for byte.
    EXPECT_EQ(std::string(kb.reportDescriptor.begin(), kb.reportDescriptor.end()), descriptor);
    EXPECT_TRUE(kb.problem.empty()) << kb.problem;

    // Not on USB: identity from HID_ID; the missing descriptor is reported, not hidden.
    const HidNodeIdentity& bt = nodes[1];
    EXPECT_EQ(bt.busName, "bluetooth");
    EXPECT_EQ(bt.vendorId, 0x046D);
    EXPECT_EQ(bt.productId, 0xB012);
    // With no USB interface above the node, the interface number stays 0.
    EXPECT_EQ(bt.interfaceNumber, 0u);
    EXPECT_EQ(bt.serial, "aa:bb");
    EXPECT_TRUE(bt.reportDescriptor.empty());
    EXPECT_NE(bt.problem.find("report descriptor"), std::string::npos) << bt.problem;

    // A root without class/hidraw gives an empty list rather than a failure.
    EXPECT_TRUE(listHidrawNodesInSysfs(fx.root + "/missing", "/dev").empty());
}

// The hidraw code path (a device file, read and write) with a FIFO in place of /dev/hidrawN.
TEST(HidRawNode, DeviceFileReadsTimesOutAndAbortsFromAnotherThread)
{
    const std::string fifo = orvid::test::makeTempFolder() + "/hidraw0";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    HidNodeIdentity id;
    id.nodePath = "hidraw:" + fifo;
    std::string error;
    auto node = HidRawNode::open(id, true, true, &error);
    ASSERT_TRUE(node) << error;

    uint8_t buf[64];
    size_t got = 0;
    // Nothing has been written to the FIFO yet, so the 30 ms read ends in TimedOut.
    EXPECT_EQ(node->read(buf, sizeof(buf), got, 30), HidIoResult::TimedOut);
    const uint8_t report[] = {0x04, 0x01, 0x02};
    // The FIFO loops back: the 3 bytes written come out of the next read on the same node.
    ASSERT_EQ(node->write(report, sizeof(report), 100), HidIoResult::Ok);
    ASSERT_EQ(node->read(buf, sizeof(buf), got, 100), HidIoResult::Ok);
    EXPECT_EQ(got, 3u);

    // A timeout of -1 waits without limit, so only abort() can end this read.
    auto reader = std::async(std::launch::async, [&] {
        size_t n = 0;
        return node->read(buf, sizeof(buf), n, -1);
    });
    // Still blocked after 50 ms, which shows the read really waits before abort is called.
    EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
    node->abort();
    ASSERT_EQ(reader.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_EQ(reader.get(), HidIoResult::Aborted);
    // Abort persists: it makes writes fail too until clearAbort is called.
    EXPECT_EQ(node->write(report, sizeof(report), 100), HidIoResult::Aborted);
    node->clearAbort();
    // After clearAbort the node works again, and a read with nothing pending times out normally.
    EXPECT_EQ(node->read(buf, sizeof(buf), got, 10), HidIoResult::TimedOut);

    id.nodePath = "hidraw:" + fifo + "-missing";
    EXPECT_FALSE(HidRawNode::open(id, true, true, &error));
    // The error carries the system's text for ENOENT.
    EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

// 12815 is 0x320F and 20565 is 0x5055. Seven hex pairs give a 7-byte descriptor, and the given
// path is prefixed with "devsim:".
TEST(DevsimNodeJson, AcceptsTheContractAndRefusesBadDescriptions)
{
    HidNodeIdentity id;
    ASSERT_TRUE(
        parseDevsimNodeJson(R"({"vendor_id":12815,"product_id":20565,"version":256,"interface_number":1,
        "manufacturer":"M","product":"P","serial":"S","descriptor_hex":"05 01 09 06 a1 01 c0"})",
                            "/x/nodes/kb", id));
    EXPECT_EQ(id.nodePath, "devsim:/x/nodes/kb");
    EXPECT_EQ(id.vendorId, 0x320F);
    EXPECT_EQ(id.interfaceNumber, 1u);
    EXPECT_EQ(id.reportDescriptor.size(), 7u);

    // The rejects, in order: text that is not JSON, a negative id, 70000 (above 65535, so beyond
    // 16 bits), an odd count of hex digits, a non-hex pair, and a missing interface_number.
    const char* bad[] = {
        "not json",
        R"({"vendor_id":-1,"product_id":1,"version":1,"interface_number":1,"descriptor_hex":"05 01"})",
        R"({"vendor_id":70000,"product_id":1,"version":1,"interface_number":1,"descriptor_hex":"05 01"})",
        R"({"vendor_id":1,"product_id":1,"version":1,"interface_number":1,"descriptor_hex":"05 0"})",
        R"({"vendor_id":1,"product_id":1,"version":1,"interface_number":1,"descriptor_hex":"zz"})",
        R"({"vendor_id":1,"product_id":1,"version":1,"descriptor_hex":"05 01"})",
    };
    for (const char* text : bad) {
        EXPECT_FALSE(parseDevsimNodeJson(text, "/x/nodes/kb", id)) << text;
        EXPECT_FALSE(id.problem.empty()) << text;
    }
}

TEST(HidHotplugWatcher, SeesSimulatedNodesComeAndGoAndStopsOnAbort)
{
    const std::string folder =
        orvid::test::makeTempFolder() + "/sim"; // created later, like the simulator does
    // The folder does not exist yet, so the watcher must cope with watching a path before it
    // appears.
    HidHotplugWatcher watcher(folder);
    // With nothing changed, the 20 ms wait reports false.
    EXPECT_FALSE(watcher.wait(20));

    ::mkdir(folder.c_str(), 0700);
    EXPECT_TRUE(watcher.wait(1000)); // the folder appeared
    const std::vector<uint8_t> descriptor = {0x05, 0x01, 0x09, 0x06, 0xa1, 0x01, 0xc0};
    {
        // The node lives only in this block, so its creation and its removal at the closing brace
        // are both changes.
        orvid::test::FakeDevsimNode node(folder, "kb", 1, 2, 0, descriptor);
        EXPECT_TRUE(watcher.wait(1000));
        // Drains every pending change so that the quiet wait that follows is not satisfied by
        // leftovers.
        while (watcher.takeChanges()) {
        }
        EXPECT_FALSE(watcher.wait(20));
    }
    EXPECT_TRUE(watcher.wait(1000)); // unplugged

    // An unbounded wait from another thread. abort() must wake it, and the wait then returns
    // false.
    auto waiter = std::async(std::launch::async, [&] { return watcher.wait(-1); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    watcher.abort();
    ASSERT_EQ(waiter.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_FALSE(waiter.get());
}

// The scan thread looks at a node in use on its own only when the watcher would not report that it
// went: a simulated node is reported once the folder holding its description is the one watched.
TEST(HidHotplugWatcher, KnowsWhichNodesItSeesGo)
{
    const std::string folder = orvid::test::makeTempFolder() + "/sim";
    const std::string node = "devsim:" + folder + "/nodes/kb";
    HidHotplugWatcher watcher(folder);
    // Before the folder exists, only an ancestor is watched, so the removal of a node below it
    // would go unseen.
    EXPECT_FALSE(watcher.seesRemovalOf(node)) << "only a folder above the nodes is watched yet";
    ::mkdir(folder.c_str(), 0700);
    const std::vector<uint8_t> descriptor = {0x05, 0x01, 0x09, 0x06, 0xa1, 0x01, 0xc0};
    orvid::test::FakeDevsimNode plugged(folder, "kb", 1, 2, 0, descriptor);
    // Loops until a whole 200 ms passes with no change, which leaves the watcher settled on the
    // created folder.
    while (watcher.wait(200)) {
    }
    struct Case
    {
        std::string node;
        bool seen;
    };
    // Any path directly under <folder>/nodes counts, even one never created. "nodesx" shows the
    // match is by path component, not string prefix. Nodes outside nodes/, under another folder,
    // or of another backend are not seen.
    for (const Case& c : {Case{node, true}, Case{"devsim:" + folder + "/nodes/other", true},
                          Case{"devsim:" + folder + "/nodesx/kb", false}, Case{"devsim:" + folder + "/kb", false},
                          Case{"devsim:/elsewhere/nodes/kb", false}, Case{"usb:kb", false}}) {
        EXPECT_EQ(watcher.seesRemovalOf(c.node), c.seen) << c.node;
    }
}

} // namespace

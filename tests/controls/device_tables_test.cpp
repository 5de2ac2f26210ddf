// The device tables: identities, partners and the lookups the device list relies on.
#include "devices/default_key_table.h"
#include "devices/device_tables.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <set>
#include <tuple>
#include <string>

using namespace orvid;

// Each case is one device interface and the row its path must resolve to, both without and with
// the usage page and usage; for example product 0x5055 on interface 1 gives row 0 through
// collection 4 and row 1 through collection 3, and the row then gives the kind and role.
TEST(DeviceTables, InterfaceRowsIdentifyEachDeviceAndRole)
{
    struct Case
    {
        std::uint16_t vendor, product, interfaceNumber, collection, usagePage, usage;
        int row;
        std::uint16_t kind, role;
    };
    const Case cases[] = {
        {0x320F, 0x5055, 1, 4, 0xFF1C, 0x0092, 0, kKindKeyboard, kRoleCommand},
        {0x320F, 0x5055, 1, 3, 0x000C, 0x0001, 1, kKindKeyboard, kRoleEvent},
        {0x320F, 0x50EC, 1, 4, 0xFF1C, 0x0092, 2, kKindKeyboardReceiver, kRoleCommand},
        {0x320F, 0x50EF, 1, 4, 0xFF1C, 0x0092, 4, kKindMouse, kRoleCommand},
        {0x320F, 0x221D, 1, 3, 0x000C, 0x0001, 7, kKindMouseReceiver, kRoleEvent},
        {0x320F, 0x1004, 1, 4, 0xFF1C, 0x0092, 8, kKindMousePad, kRoleCommand},
        {0x0C76, 0x1630, 3, 0, 0x000C, 0x0001, 10, kKindHeadset, kRoleCommand},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(FindInterfaceRow(c.vendor, c.product, c.interfaceNumber, c.collection), c.row);
        EXPECT_EQ(
            FindInterfaceRow(c.vendor, c.product, c.interfaceNumber, c.collection, c.usagePage, c.usage),
            c.row);
        // Indexes by the expected row, not the lookup result, so a failed lookup of -1 never
        // becomes an index.
        const InterfaceRow& r = kInterfaceTable[std::size_t(c.row)];
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_EQ(r.role, c.role);
    }
    // The path matches but the opened interface's usage does not: not ours.
    EXPECT_EQ(FindInterfaceRow(0x320F, 0x5055, 1, 4, 0x000C, 0x0001), -1);
    // Another interface of the same keyboard, or the same product under another vendor, finds no
    // row and gives -1.
    EXPECT_EQ(FindInterfaceRow(0x320F, 0x5055, 0, 4), -1);
    EXPECT_EQ(FindInterfaceRow(0x1234, 0x5055, 1, 4), -1);
}

TEST(DeviceTables, CableAndReceiverRowsArePartnersRoleForRole)
{
    // Partnering must be mutual: a row and its partner point at each other and share a role, and
    // exactly one of the two is a receiver kind; rows without a partner must hold kNoPartner.
    for (std::size_t i = 0; i < kInterfaceTable.size(); ++i) {
        const InterfaceRow& r = kInterfaceTable[i];
        SCOPED_TRACE(i);
        if (!r.hasPartner) {
            EXPECT_EQ(r.partner, kNoPartner);
            continue;
        }
        // ASSERT ends the test before an out-of-range partner could be used as an index.
        ASSERT_LT(r.partner, kInterfaceTable.size());
        const InterfaceRow& p = kInterfaceTable[r.partner];
        EXPECT_EQ(p.partner, i);
        EXPECT_EQ(p.role, r.role);
        EXPECT_NE(IsReceiverKind(p.kind), IsReceiverKind(r.kind));
    }
    // Keyboard and mouse are cable-link kinds; the mouse pad and the keyboard receiver are not.
    EXPECT_TRUE(IsCableLinkKind(kKindKeyboard) && IsCableLinkKind(kKindMouse));
    EXPECT_FALSE(IsCableLinkKind(kKindMousePad) || IsCableLinkKind(kKindKeyboardReceiver));
}

// FindOptionRow returns one index used in both kDeviceOptionTable and kDevicePageTable, so the two
// tables must line up row for row; each case gives the name, slot, key and light counts, wireless
// flag and layout file expected at that row.
TEST(DeviceTables, OptionAndPageRowsOfEachDeviceClass)
{
    struct Case
    {
        std::uint16_t vendor, product, kind;
        int row;
        const char* name;
        int slot, keys, lights, wireless;
        const char* layout;
    };
    const Case cases[] = {
        {0x320F, 0x50EF, kKindMouse, 0, "mouse", 1, 11, 15, 1, "XML/DeviceXml/mousedevice.ui"},
        {0x320F, 0x5055, kKindKeyboard, 1, "keyboard", 0, 170, 170, 0, "XML/DeviceXml/keyboarddevice.ui"},
        {0x320F, 0x1004, kKindMousePad, 2, "MousePad", 2, 0, 15, 0, "XML/DeviceXml/mousepaddevice.ui"},
        {0x0C76, 0x1630, kKindHeadset, 3, "HD", 3, 0, 13, 0, "XML/DeviceXml/vo6533device.ui"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A wrong row ends the test here, so the field checks below run only once the lookup
        // agrees with the case.
        ASSERT_EQ(FindOptionRow(c.vendor, c.product, c.kind), c.row);
        const DeviceOptionRow& o = kDeviceOptionTable[std::size_t(c.row)];
        EXPECT_EQ(o.name, c.name);
        EXPECT_EQ(o.deviceSlot, c.slot);
        EXPECT_EQ(o.powerSwitch, "device_power_switch");
        const DevicePageRow& p = kDevicePageTable[std::size_t(c.row)];
        EXPECT_EQ(p.keyCount, c.keys);
        EXPECT_EQ(p.lightCount, c.lights);
        EXPECT_EQ(p.wireless, c.wireless);
        EXPECT_EQ(p.logoLight, -1);
        EXPECT_EQ(p.pageLayout, c.layout);
        EXPECT_EQ(p.lightConfig, "velto_light");
    }
    // A device reached only through its receiver has no page of its own.
    EXPECT_EQ(FindOptionRow(0x320F, 0x50EC, kKindKeyboardReceiver), -1);
    EXPECT_EQ(FindOptionRow(0x320F, 0x221D, kKindMouseReceiver), -1);
    // The kind must match too.
    EXPECT_EQ(FindOptionRow(0x320F, 0x5055, kKindMouse), -1);
    // Command rows are separate from option rows: the mouse receiver has command row 6 but no
    // option row, and a keyboard's product paired with the receiver kind finds nothing.
    EXPECT_EQ(FindCommandRow(0x320F, 0x221D, kKindMouseReceiver), 6);
    EXPECT_EQ(FindCommandRow(0x320F, 0x5055, kKindKeyboardReceiver), -1);
}

TEST(DeviceTables, WorkingCopyStartsFreeAndFirmwareListEndsWithTheApplication)
{
    // The working copy holds one entry per table row, in table order, none in use and none with a
    // path yet.
    const auto list = MakeInterfaceList();
    ASSERT_EQ(list.size(), kInterfaceTable.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_FALSE(list[i].inUse);
        EXPECT_TRUE(list[i].path.empty());
        EXPECT_EQ(list[i].row, kInterfaceTable[i]);
    }
    // The last firmware row is the entry with model code "ALL"; all rows, including this one, must
    // carry flag 1.
    const FirmwareRow& app = kFirmwareTable.back();
    EXPECT_EQ(app.modelCode, "ALL");
    EXPECT_EQ(app.displayName, "Gaming device");
    EXPECT_EQ(app.typeCode, "AP");
    EXPECT_EQ(app.version, "V0100");
    for (const FirmwareRow& r : kFirmwareTable)
        EXPECT_EQ(r.flag, 1);
}

// Each default code is three bytes, and Value() packs them with the first byte highest, so {0xA0,
// 0x1B, 0x00} becomes 0xA01B00.
TEST(DefaultKeyTable, PositionsAndCodes)
{
    struct Case
    {
        int position;
        KeyCode code;
    };
    const Case cases[] = {
        {0, {0x20, 0x00, 0x29}},   // Esc
        {16, {0xA0, 0x1B, 0x00}},  // GM
        {34, {0x20, 0x00, 0x2A}},  // Backspace
        {84, {0x20, 0x02, 0x00}},  // left Shift
        {110, {0xA0, 0x01, 0x00}}, // Fn
        {120, {0xD0, 0xA2, 0x01}}, // M1
        {125, {0x20, 0x80, 0x00}}, // right Windows
        {169, {0x20, 0x00, 0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(kDefaultKeyCodes[std::size_t(c.position)], c.code) << c.position;
    EXPECT_EQ((KeyCode{0xA0, 0x1B, 0x00}.Value()), 0xA01B00u);
    // Positions from kKeyboardWritablePositions up to kKeyboardKeyPositions have no key, and
    // neither do the gaps 18-20 and 104 or out-of-range indexes such as -1 and 170.
    for (int p = kKeyboardWritablePositions; p < kKeyboardKeyPositions; ++p)
        EXPECT_FALSE(PositionHasKey(p)) << p;
    for (int p : {18, 19, 20, 104, -1, 170})
        EXPECT_FALSE(PositionHasKey(p)) << p;
    EXPECT_TRUE(PositionHasKey(0));
}

// The rule opens exactly the interfaces of the interface table: every supported device's, and none
// of the others (the keyboard's boot interface carries the raw keystrokes of the user).
TEST(Packaging, UdevRuleGrantsExactlyTheInterfacesOfTheInterfaceTable)
{
    // The test fails rather than skips when ORVID_SOURCE_DIR is unset, because the rules file is
    // read from the source tree.
    const char* src = std::getenv("ORVID_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    std::ifstream in(std::string(src) + "/packaging/70-orvid-sync.rules");
    ASSERT_TRUE(in);
    std::set<std::tuple<int, int, int>> granted;
    std::string line;
    while (std::getline(in, line)) {
        // Only lines that grant access through the uaccess tag count, and each of them must match
        // hidraw nodes.
        if (line.find("TAG+=\"uaccess\"") == std::string::npos)
            continue;
        EXPECT_NE(line.find("SUBSYSTEM==\"hidraw\""), std::string::npos) << line;
        // The value of `key` ("ENV{NAME}==\"" up to its closing quote), read as hex.
        auto value = [&line](const std::string& key, unsigned* out) {
            // False when the key is absent, the value is empty or it holds any non-hex character,
            // so a wildcard such as "*" makes the ASSERTs below fail.
            const auto at = line.find(key);
            if (at == std::string::npos)
                return false;
            // With no closing quote, end is npos and substr takes the rest of the line.
            const auto end = line.find('"', at + key.size());
            const std::string text = line.substr(at + key.size(), end - at - key.size());
            return !text.empty() && text.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos &&
                   std::sscanf(text.c_str(), "%x", out) == 1;
        };
        unsigned vendor = 0, product = 0, interface = 0;
        ASSERT_TRUE(value("ENV{ID_VENDOR_ID}==\"", &vendor)) << line;
        ASSERT_TRUE(value("ENV{ID_MODEL_ID}==\"", &product)) << line;
        // A line without an interface number would match every interface of the device, so each
        // granting line must name one.
        ASSERT_TRUE(value("ENV{ID_USB_INTERFACE_NUM}==\"", &interface)) << "one interface only: " << line;
        granted.insert({int(vendor), int(product), int(interface)});
    }
    std::set<std::tuple<int, int, int>> used;
    for (const InterfaceRow& r : kInterfaceTable)
        used.insert({r.vendor, r.product, r.interfaceNumber});
    // Set equality: a rule for an interface outside the table fails, and so does a table row with
    // no rule; repeated rules for one interface count once.
    EXPECT_EQ(granted, used);
}

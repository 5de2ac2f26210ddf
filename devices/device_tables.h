// The tables that tell which HID interfaces belong to which device, how a device's tab and page
// look, and which firmware rows the settings window lists.
#pragma once

#include "pages/power_display_parts.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orvid {

// Device kinds: the 16-bit codes used in every table and as a device object's kind.
enum DeviceKind : std::uint16_t
{
    kKindNone = 0,
    kKindKeyboard = 1,         // keyboard by cable
    kKindMouse = 2,            // mouse by cable
    kKindMousePad = 3,         // mouse pad by cable
    kKindMouseReceiver = 6,    // mouse through its 2.4 GHz receiver
    kKindHeadset = 7,          // headset by cable
    kKindKeyboardReceiver = 9, // keyboard through its 2.4 GHz receiver
};

// Role of an interface: the collection that carries the 64-byte commands, or the one whose input
// reports carry the device's event codes.
constexpr std::uint16_t kRoleCommand = 0;
constexpr std::uint16_t kRoleEvent = 255;
constexpr std::uint16_t kNoPartner = 0xFFFF;

// One row of the interface table. The in-use flag and the path belong to the device list's working
// copy (InterfaceEntry below); the table itself holds neither.
struct InterfaceRow
{
    std::uint16_t vendor;
    std::uint16_t product;
    std::uint16_t interfaceNumber; // "&mi_" of the interface path
    std::uint16_t collection;      // "&col" of the interface path
    std::uint16_t kind;
    std::uint16_t role;
    std::uint16_t usagePage;
    std::uint16_t usage;
    std::uint16_t hasPartner;
    std::uint16_t partner; // row of the same device reached the other way, kNoPartner when none

    friend bool operator==(const InterfaceRow&, const InterfaceRow&) = default;
};

// clang-format off
inline constexpr std::array<InterfaceRow, 11> kInterfaceTable{{
    // vendor  product interface col kind role           usagePage usage  partner
    {0x320F, 0x5055, 1, 4, kKindKeyboard,         kRoleCommand, 0xFF1C, 0x0092, 1, 2},
    {0x320F, 0x5055, 1, 3, kKindKeyboard,         kRoleEvent,   0x000C, 0x0001, 1, 3},
    {0x320F, 0x50EC, 1, 4, kKindKeyboardReceiver, kRoleCommand, 0xFF1C, 0x0092, 1, 0},
    {0x320F, 0x50EC, 1, 3, kKindKeyboardReceiver, kRoleEvent,   0x000C, 0x0001, 1, 1},
    {0x320F, 0x50EF, 1, 4, kKindMouse,            kRoleCommand, 0xFF1C, 0x0092, 1, 6},
    {0x320F, 0x50EF, 1, 3, kKindMouse,            kRoleEvent,   0x000C, 0x0001, 1, 7},
    {0x320F, 0x221D, 1, 4, kKindMouseReceiver,    kRoleCommand, 0xFF1C, 0x0092, 1, 4},
    {0x320F, 0x221D, 1, 3, kKindMouseReceiver,    kRoleEvent,   0x000C, 0x0001, 1, 5},
    {0x320F, 0x1004, 1, 4, kKindMousePad,         kRoleCommand, 0xFF1C, 0x0092, 0, kNoPartner},
    {0x320F, 0x1004, 1, 3, kKindMousePad,         kRoleEvent,   0x000C, 0x0001, 0, kNoPartner},
    {0x0C76, 0x1630, 3, 0, kKindHeadset,          kRoleCommand, 0x000C, 0x0001, 0, kNoPartner},
}};
// clang-format on

// The device list's working copy of one interface-table row.
struct InterfaceEntry
{
    InterfaceRow row;
    bool inUse = false;
    std::string path; // empty while the interface is absent
};

// A fresh working copy of the interface table, in table order, every entry free.
std::vector<InterfaceEntry> MakeInterfaceList();

// Row of the table with these four values (from an interface path), or -1.
int FindInterfaceRow(std::uint16_t vendor, std::uint16_t product, std::uint16_t interfaceNumber,
                     std::uint16_t collection);
// Row of the table with these six values (path values plus the opened interface's usage), or -1.
int FindInterfaceRow(std::uint16_t vendor, std::uint16_t product, std::uint16_t interfaceNumber,
                     std::uint16_t collection, std::uint16_t usagePage, std::uint16_t usage);
// The command row (role 0) of this vendor, product and kind, or -1.
int FindCommandRow(std::uint16_t vendor, std::uint16_t product, std::uint16_t kind);

constexpr bool IsReceiverKind(std::uint16_t kind)
{
    return kind == kKindMouseReceiver || kind == kKindKeyboardReceiver;
}
constexpr bool IsCableLinkKind(std::uint16_t kind)
{
    return kind == kKindKeyboard || kind == kKindMouse;
}
// The parts of the power display a device kind has: keyboard and mouse show the wireless logo,
// the mouse pad the phone on its charger.
constexpr PowerDisplayParts PowerDisplayPartsOf(std::uint16_t kind)
{
    return {kind == kKindKeyboard || kind == kKindMouse, kind == kKindMousePad};
}

// Device option table: one row per device class; the device's tab.
struct DeviceOptionRow
{
    std::string_view tabLayout;   // layout file of the tab, in the skin folder
    std::string_view tabHeader;   // tab header control
    std::string_view powerSwitch; // container that holds the power controls
    std::string_view name;        // also the device's folder name
    int deviceSlot;
    std::uint16_t vendor;
    std::uint16_t product;
    std::uint16_t kind;
    int last;
};

inline constexpr std::string_view kDeviceTabLayout = "XML/CustomControlXML/DeviceOption.ui";
inline constexpr std::string_view kDeviceTabHeader = "tab_header_device";
inline constexpr std::string_view kDevicePowerSwitch = "device_power_switch";

// clang-format off
inline constexpr std::array<DeviceOptionRow, 4> kDeviceOptionTable{{
    {kDeviceTabLayout, kDeviceTabHeader, kDevicePowerSwitch, "mouse",    1, 0x320F, 0x50EF, kKindMouse,    0},
    {kDeviceTabLayout, kDeviceTabHeader, kDevicePowerSwitch, "keyboard", 0, 0x320F, 0x5055, kKindKeyboard, 0},
    {kDeviceTabLayout, kDeviceTabHeader, kDevicePowerSwitch, "MousePad", 2, 0x320F, 0x1004, kKindMousePad, 0},
    {kDeviceTabLayout, kDeviceTabHeader, kDevicePowerSwitch, "HD",       3, 0x0C76, 0x1630, kKindHeadset,  0},
}};
// clang-format on

// Option row of the device class with this vendor, product and kind (with last = 0), or -1.
// Receiver identifiers have no row: a device reached only through its receiver gets no page.
int FindOptionRow(std::uint16_t vendor, std::uint16_t product, std::uint16_t kind);

// Device page table, in the order of the option table.
struct DevicePageRow
{
    int keyCount;
    int lightCount;
    int wireless;
    int logoLight;                // light shown by the picture's logo button; -1 = none
    std::string_view pageLayout;  // layout file of the device page, in the skin folder
    std::string_view lightConfig; // light configuration name
};

inline constexpr std::array<DevicePageRow, 4> kDevicePageTable{{
    {11, 15, 1, -1, "XML/DeviceXml/mousedevice.ui", "velto_light"},
    {170, 170, 0, -1, "XML/DeviceXml/keyboarddevice.ui", "velto_light"},
    {0, 15, 0, -1, "XML/DeviceXml/mousepaddevice.ui", "velto_light"},
    {0, 13, 0, -1, "XML/DeviceXml/vo6533device.ui", "velto_light"},
}};

// Power display layout built beside every device page.
inline constexpr std::string_view kPowerLayout = "XML/CustomControlXML/MpDevicePower.ui";

// Firmware update table: the settings window's update list starts as a copy of it. Row i belongs
// to the device class of option-table row i, since the device list writes a device's version into
// the row of its option-table index; the program's own row follows them, so that no device's
// version lands in it.
struct FirmwareRow
{
    int deviceClass; // the device kind; 0 for the program
    int flag;        // 1 in every row
    int state;       // receives the connected device's state or version
    std::string_view vendorWord;
    std::string_view modelCode;
    std::string_view displayName;
    std::string_view typeCode;
    std::string_view version;
};

// clang-format off
inline constexpr std::array<FirmwareRow, kDeviceOptionTable.size() + 1> kFirmwareTable{{
    {kKindMouse,    1, 0, "Corvane", "CM50EF", "Gaming mouse",     "MS", "V0100"},
    {kKindKeyboard, 1, 0, "Corvane", "CK5055", "Gaming keyboard",  "KB", "V0100"},
    {kKindMousePad, 1, 0, "Corvane", "CP1004", "Gaming mouse pad", "MP", "V0100"},
    {kKindHeadset,  1, 0, "Corvane", "CH1630", "Gaming headset",   "HS", "V0100"},
    {0,             1, 0, "Corvane", "ALL",    "Gaming device",    "AP", "V0100"},
}};
// clang-format on

// Where the program's own row is.
inline constexpr std::size_t kFirmwareProgramRow = kFirmwareTable.size() - 1;

constexpr bool FirmwareRowsFollowOptionRows()
{
    for (std::size_t i = 0; i < kDeviceOptionTable.size(); ++i) {
        if (kFirmwareTable[i].deviceClass != kDeviceOptionTable[i].kind) {
            return false;
        }
    }
    return kFirmwareTable[kFirmwareProgramRow].deviceClass == 0;
}
static_assert(FirmwareRowsFollowOptionRows(), "a device's firmware row must sit at its option-table index");

} // namespace orvid

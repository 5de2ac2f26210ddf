/*
 * Linear lookups over the constexpr interface and option tables: each returns the index of the
 * first matching row, or -1. MakeInterfaceList copies the interface table into working entries,
 * each one not in use and with an empty path.
 */
#include "devices/device_tables.h"

namespace orvid {

std::vector<InterfaceEntry> MakeInterfaceList()
{
    std::vector<InterfaceEntry> list;
    list.reserve(kInterfaceTable.size());
    for (const InterfaceRow& row : kInterfaceTable)
        list.push_back(InterfaceEntry{row, false, {}});
    return list;
}

// Collection tells the two interfaces of a product apart: 0x320F, 0x5055, interface 1, collection
// 3 gives row 1, and collection 4 gives row 0.
int FindInterfaceRow(std::uint16_t vendor, std::uint16_t product, std::uint16_t interfaceNumber,
                     std::uint16_t collection)
{
    for (std::size_t i = 0; i < kInterfaceTable.size(); ++i) {
        const InterfaceRow& r = kInterfaceTable[i];
        if (r.vendor == vendor && r.product == product && r.interfaceNumber == interfaceNumber &&
            r.collection == collection)
            return static_cast<int>(i);
    }
    return -1;
}

// Also matches the usage page and usage read from the opened interface, so a path match with
// another usage yields -1.
int FindInterfaceRow(std::uint16_t vendor, std::uint16_t product, std::uint16_t interfaceNumber,
                     std::uint16_t collection, std::uint16_t usagePage, std::uint16_t usage)
{
    for (std::size_t i = 0; i < kInterfaceTable.size(); ++i) {
        const InterfaceRow& r = kInterfaceTable[i];
        if (r.vendor == vendor && r.product == product && r.interfaceNumber == interfaceNumber &&
            r.collection == collection && r.usagePage == usagePage && r.usage == usage)
            return static_cast<int>(i);
    }
    return -1;
}

int FindCommandRow(std::uint16_t vendor, std::uint16_t product, std::uint16_t kind)
{
    for (std::size_t i = 0; i < kInterfaceTable.size(); ++i) {
        const InterfaceRow& r = kInterfaceTable[i];
        // Only command-role rows count: 0x320F, 0x50EC, kind 9 gives row 2, never its event row 3.
        if (r.vendor == vendor && r.product == product && r.kind == kind && r.role == kRoleCommand)
            return static_cast<int>(i);
    }
    return -1;
}

int FindOptionRow(std::uint16_t vendor, std::uint16_t product, std::uint16_t kind)
{
    for (std::size_t i = 0; i < kDeviceOptionTable.size(); ++i) {
        const DeviceOptionRow& r = kDeviceOptionTable[i];
        // For example, 0x320F, 0x50EF, kind 2 gives row 0; a row with a non-zero `last` never
        // matches.
        if (r.vendor == vendor && r.product == product && r.kind == kind && r.last == 0)
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace orvid

#pragma once
// The main window's working copy of the interface table. The scan thread marks entries in use (with
// their path) and free again; the UI thread reads them while it adds and removes interfaces. Every
// access takes the list's lock and hands out copies.
#include "devices/device_tables.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace orvid {

class InterfaceList
{
public:
    InterfaceList();

    int size() const;
    // A copy of entry i; a free entry with an empty row when i is out of range.
    InterfaceEntry entry(int i) const;
    bool anyFree() const;
    bool anyInUse() const;
    // A free entry (not in use, no path) whose row has these values, or -1.
    int findFree(std::uint16_t vendor, std::uint16_t product, std::uint16_t interfaceNumber,
                 std::uint16_t collection) const;
    int findFree(std::uint16_t vendor, std::uint16_t product, std::uint16_t interfaceNumber,
                 std::uint16_t collection, std::uint16_t usagePage, std::uint16_t usage) const;
    // Marks entry i in use at `path`; false when it is not free.
    bool claim(int i, const std::string& path);
    // Marks entry i free and empties its path.
    void release(int i);
    // Index and path of every entry in use, in table order.
    std::vector<std::pair<int, std::string>> inUse() const;
    // Changes each time an entry is claimed or released.
    std::uint64_t generation() const;

private:
    mutable std::mutex m_lock;
    std::vector<InterfaceEntry> m_entries;
    std::uint64_t m_generation = 0;
};

} // namespace orvid

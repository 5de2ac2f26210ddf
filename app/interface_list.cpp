/*
 * Wraps the table built by MakeInterfaceList in a mutex shared by the scan and UI threads: each
 * method locks, reads or changes entries, and returns copies or indices. Only claim and release
 * write, and both bump a generation counter, so comparing two generation values shows whether any
 * entry changed in between.
 */
#include "app/interface_list.h"

namespace orvid {

InterfaceList::InterfaceList() : m_entries(MakeInterfaceList()) {}

int InterfaceList::size() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return static_cast<int>(m_entries.size());
}

InterfaceEntry InterfaceList::entry(int i) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // An out-of-range index returns a default row marked free with an empty path rather than
    // failing.
    if (i < 0 || i >= static_cast<int>(m_entries.size()))
        return InterfaceEntry{InterfaceRow{}, false, {}};
    return m_entries[static_cast<size_t>(i)];
}

bool InterfaceList::anyFree() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& e : m_entries) {
        if (!e.inUse)
            return true;
    }
    return false;
}

bool InterfaceList::anyInUse() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (const auto& e : m_entries) {
        if (e.inUse)
            return true;
    }
    return false;
}

int InterfaceList::findFree(std::uint16_t vendor, std::uint16_t product, std::uint16_t interfaceNumber,
                            std::uint16_t collection) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const InterfaceEntry& e = m_entries[i];
        // A match must be neither in use nor carry a path, and the first matching entry in table
        // order wins.
        if (!e.inUse && e.path.empty() && e.row.vendor == vendor && e.row.product == product &&
            e.row.interfaceNumber == interfaceNumber && e.row.collection == collection)
            return static_cast<int>(i);
    }
    return -1;
}

int InterfaceList::findFree(std::uint16_t vendor, std::uint16_t product, std::uint16_t interfaceNumber,
                            std::uint16_t collection, std::uint16_t usagePage, std::uint16_t usage) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    for (size_t i = 0; i < m_entries.size(); ++i) {
        const InterfaceEntry& e = m_entries[i];
        // The same search with the usage page and usage also compared, for rows that share the
        // other four values.
        if (!e.inUse && e.path.empty() && e.row.vendor == vendor && e.row.product == product &&
            e.row.interfaceNumber == interfaceNumber && e.row.collection == collection &&
            e.row.usagePage == usagePage && e.row.usage == usage)
            return static_cast<int>(i);
    }
    return -1;
}

bool InterfaceList::claim(int i, const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A claim of an entry already in use fails and leaves its path and the generation unchanged.
    if (i < 0 || i >= static_cast<int>(m_entries.size()) || m_entries[size_t(i)].inUse)
        return false;
    ++m_generation;
    m_entries[size_t(i)].inUse = true;
    m_entries[size_t(i)].path = path;
    return true;
}

void InterfaceList::release(int i)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (i < 0 || i >= static_cast<int>(m_entries.size()))
        return;
    // Counted even when the entry was already free, so every in-range release moves the generation
    // on.
    ++m_generation;
    m_entries[size_t(i)].inUse = false;
    m_entries[size_t(i)].path.clear();
}

std::uint64_t InterfaceList::generation() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_generation;
}

std::vector<std::pair<int, std::string>> InterfaceList::inUse() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Built under one lock, so the list is a single consistent view even while the scan thread
    // claims or releases.
    std::vector<std::pair<int, std::string>> out;
    for (size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].inUse)
            out.emplace_back(static_cast<int>(i), m_entries[i].path);
    }
    return out;
}

} // namespace orvid

#include "app/device_scan.h"

#include "device_io/hid_interface.h"
#include "device_io/hid_path.h"
#include "platform/hid_hotplug_watcher.h"
#include "platform/hid_presence.h"
#include "platform/trace.h"

#include <algorithm>
#include <chrono>

namespace orvid {
using namespace platform;

DeviceScan::DeviceScan(InterfaceList& list, Send send, FirstPassDone firstPassDone)
    : m_list(list), m_send(std::move(send)), m_firstPassDone(std::move(firstPassDone))
{
}

void DeviceScan::Run(Event& stop)
{
    using Clock = std::chrono::steady_clock;
    // The watcher exists before the first enumeration, so no change between the two is missed.
    HidHotplugWatcher watcher;
    bool enumerate = true;
    bool retry = false;
    bool firstPass = true;
    Clock::time_point lastEnumeration{};
    while (!stop.isSet()) {
        if (retry && Clock::now() - lastEnumeration >= std::chrono::milliseconds(kRetryPeriodMs))
            enumerate = true;
        if (enumerate && m_list.anyFree()) {
            retry = !EnumeratePass(stop);
            lastEnumeration = Clock::now();
        }
        enumerate = false;
        if (stop.isSet())
            break;
        if (firstPass) {
            firstPass = false;
            if (m_firstPassDone)
                m_firstPassDone();
        }
        // A node that went away may come back under the same name before the next change is seen.
        if (CheckPresence(stop))
            enumerate = true;
        if (enumerate)
            continue;

        // A node in use whose going the watcher reports needs no look of its own; one that it
        // would not report is looked at every kPresencePeriodMs.
        int timeout = -1;
        if (!WatcherSeesEveryNode(watcher))
            timeout = kPresencePeriodMs;
        else if (retry)
            timeout = kRetryPeriodMs;
        const HotplugWaitResult r = waitForHotplugOrStop(watcher, stop, timeout);
        if (r == HotplugWaitResult::Stopped)
            break;
        if (r == HotplugWaitResult::Changed)
            enumerate = true;
    }
    trace("抓取设备线程设定退出");
}

bool DeviceScan::EnumeratePass(Event& stop)
{
    HidInterface scan;
    ++m_enumerations;
    if (!scan.enumerate()) {
        // A failed enumeration is tried again later instead of ending the scan for good.
        trace("枚举HID设备失败");
        return false;
    }
    bool complete = true;
    for (const HidPathInfo& info : scan.pathInfos()) {
        if (stop.isSet())
            return true;
        const auto mi = static_cast<uint16_t>(HidInterface::interfaceNumberOf(info.path));
        const auto col = static_cast<uint16_t>(HidInterface::collectionNumberOf(info.path));
        const uint16_t vendor = info.attributes.vendorId;
        const uint16_t product = info.attributes.productId;
        if (FindInterfaceRow(vendor, product, mi, col) < 0 || m_list.findFree(vendor, product, mi, col) < 0)
            continue;
        // Identity and usage come from the node's description (sysfs, the simulator's JSON): no open
        // is needed, so a node the user may not open still reaches the window, which says why it
        // can't be used.
        const std::optional<HidPathInfo> full = scan.pathInfo(info.path);
        if (!full) {
            complete = false; // tried again on the next pass
            continue;
        }
        if (FindInterfaceRow(vendor, product, mi, col, full->usagePage, full->usage) < 0)
            continue;
        const int index = m_list.findFree(vendor, product, mi, col, full->usagePage, full->usage);
        if (index < 0 || !m_list.claim(index, info.path))
            continue;
        if (m_send)
            m_send(WM_DEVICE_ARRIVED_MSG, static_cast<WParam>(index));
    }
    scan.freePaths();
    return complete;
}

void DeviceScan::RefreshWatchedNodes()
{
    const std::uint64_t generation = m_list.generation();
    if (generation == m_nodesGeneration)
        return;
    m_nodesGeneration = generation;
    m_nodes.clear();
    for (const auto& [index, path] : m_list.inUse()) {
        const std::string node = hidNodePathOf(path);
        auto it = std::find_if(m_nodes.begin(), m_nodes.end(),
                               [&](const WatchedNode& n) { return n.node == node; });
        if (it == m_nodes.end())
            m_nodes.push_back({node, {index}});
        else
            it->entries.push_back(index);
    }
}

bool DeviceScan::WatcherSeesEveryNode(const HidHotplugWatcher& watcher)
{
    RefreshWatchedNodes();
    return std::all_of(m_nodes.begin(), m_nodes.end(),
                       [&](const WatchedNode& node) { return watcher.seesRemovalOf(node.node); });
}

bool DeviceScan::CheckPresence(Event& stop)
{
    RefreshWatchedNodes();
    bool freed = false;
    for (const WatchedNode& node : m_nodes) {
        if (stop.isSet())
            break;
        ++m_presenceChecks;
        if (hidNodePresent(node.node))
            continue;
        for (int index : node.entries) {
            m_list.release(index);
            freed = true;
            if (m_send)
                m_send(WM_DEVICE_REMOVED_MSG, static_cast<WParam>(index));
        }
    }
    return freed;
}

} // namespace orvid

#pragma once
// The device scan thread's body (worker slot 0). It tells the main window when an interface of the
// interface table arrives or goes, and waits until the window has handled it:
//  - it enumerates the HID interfaces at start and again only when the hot-plug watcher reports a
//    change (udev hidraw events, the simulator's nodes folder), not on every pass;
//  - it looks whether the nodes in use are still there after every change the watcher reports;
//    a node whose going the watcher would not report (hidraw without the udev daemon, a simulator
//    folder not watched) is also looked at every 100 ms (one stat() each);
//  - in between it blocks on the watcher and its stop event, without a time-out when the watcher
//    reports the going of every node in use.
// After the first pass it posts the instance message, which brings the window forward.
#include "app/interface_list.h"
#include "platform/event.h"
#include "platform/window_messages.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvid {

class HidHotplugWatcher;

class DeviceScan
{
public:
    // Pace of the presence checks while a node in use is one the watcher does not report.
    static constexpr int kPresencePeriodMs = 100;
    // Retry pace after an enumeration failed or an interface could not be identified.
    static constexpr int kRetryPeriodMs = 1000;

    // `send` hands a message (WM_DEVICE_ARRIVED_MSG / WM_DEVICE_REMOVED_MSG, wParam = list index)
    // to the UI thread and returns once it was handled (false: undelivered). `firstPassDone` is
    // called once, after the first pass.
    using Send = std::function<bool(platform::MessageId message, platform::WParam index)>;
    using FirstPassDone = std::function<void()>;

    DeviceScan(InterfaceList& list, Send send, FirstPassDone firstPassDone);

    // Runs until `stop` is set.
    void Run(platform::Event& stop);

    // Counters for diagnostics and the benchmark.
    std::uint64_t Enumerations() const { return m_enumerations.load(); }
    std::uint64_t PresenceChecks() const { return m_presenceChecks.load(); }

private:
    // One enumeration pass; false when something has to be tried again later.
    bool EnumeratePass(platform::Event& stop);
    // Frees the entries whose node is gone; true when one was freed.
    bool CheckPresence(platform::Event& stop);
    // True when the watcher reports the going of every node in use.
    bool WatcherSeesEveryNode(const HidHotplugWatcher& watcher);

    // The nodes of the entries in use, each with its entries; rebuilt when the list changed.
    struct WatchedNode
    {
        std::string node;
        std::vector<int> entries;
    };
    void RefreshWatchedNodes();

    InterfaceList& m_list;
    std::vector<WatchedNode> m_nodes;
    std::uint64_t m_nodesGeneration = ~std::uint64_t(0);
    Send m_send;
    FirstPassDone m_firstPassDone;
    std::atomic<std::uint64_t> m_enumerations{0};
    std::atomic<std::uint64_t> m_presenceChecks{0};
};

} // namespace orvid

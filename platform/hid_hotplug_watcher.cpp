/*
 * Gathers two sources of hot-plug news behind one epoll descriptor: a udev netlink monitor
 * filtered to hidraw, and an inotify watch on the simulator's nodes folder or the nearest existing
 * folder above it. takeChanges drains both sources and moves the inotify watch if needed. wait
 * polls the epoll descriptor beside a separate eventfd that abort and clearAbort set and clear
 * from other threads. A source that can't be set up is left out, and status and seesRemovalOf
 * report that.
 */
#include "platform/hid_hotplug_watcher.h"

#include "platform/hid_node_list.h"

#include <cerrno>
#include <chrono>
#include <libudev.h>
#include <poll.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace orvid {

HidHotplugWatcher::HidHotplugWatcher() : HidHotplugWatcher(devsimFolder()) {}

HidHotplugWatcher::HidHotplugWatcher(const std::string& folder) : m_devsimFolder(folder)
{
    m_epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    m_abortFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_udev = udev_new();
    if (m_udev) {
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        // A monitor that can't be filtered or started is dropped, so m_monitor is either usable or
        // null.
        if (m_monitor && (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "hidraw", nullptr) < 0 ||
                          udev_monitor_enable_receiving(m_monitor) < 0)) {
            udev_monitor_unref(m_monitor);
            m_monitor = nullptr;
        }
        // The monitor hears the daemon's events, which a system without the daemon (a container)
        // never sends.
        m_udevDaemon = ::access("/run/udev/control", F_OK) == 0;
        if (m_monitor) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, udev_monitor_get_fd(m_monitor), &ev);
        }
    }
    if (!m_devsimFolder.empty()) {
        m_inotifyFd = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
        if (m_inotifyFd >= 0) {
            epoll_event ev{};
            ev.events = EPOLLIN;
            ::epoll_ctl(m_epollFd, EPOLL_CTL_ADD, m_inotifyFd, &ev);
            armInotify();
        }
    }
}

HidHotplugWatcher::~HidHotplugWatcher()
{
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
    for (int fd : {m_inotifyFd, m_abortFd, m_epollFd}) {
        if (fd >= 0)
            ::close(fd);
    }
}

// Watches the nodes folder, or the nearest folder above it that exists, so that its creation is
// seen too.
void HidHotplugWatcher::armInotify()
{
    // Tried from nearest to farthest. For "/tmp/sim" the watch goes on "/tmp/sim/nodes", then
    // "/tmp/sim", then "/tmp"; for "/sim" the third is empty and skipped.
    const std::string candidates[] = {m_devsimFolder + "/nodes", m_devsimFolder,
                                      m_devsimFolder.substr(0, m_devsimFolder.rfind('/'))};
    for (const auto& path : candidates) {
        if (path.empty())
            continue;
        int wd = ::inotify_add_watch(m_inotifyFd, path.c_str(),
                                     IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_CLOSE_WRITE |
                                         IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR);
        if (wd >= 0) {
            // Watching an already watched path returns the same descriptor, so the old watch is
            // removed only when the watch moves to another folder.
            if (m_watch >= 0 && m_watch != wd)
                ::inotify_rm_watch(m_inotifyFd, m_watch);
            m_watch = wd;
            m_watchedPath = path;
            return;
        }
    }
    m_watchedPath.clear();
}

bool HidHotplugWatcher::seesRemovalOf(const std::string& node) const
{
    if (node.rfind("hidraw:", 0) == 0)
        return m_monitor && m_udevDaemon;
    if (node.rfind("devsim:", 0) == 0) {
        // The description "<folder>/nodes/<name>.json" goes when the node goes.
        const std::string base = node.substr(7);
        const size_t slash = base.rfind('/');
        // Only a description in exactly the watched folder counts. "devsim:/tmp/sim/nodes/kb" has
        // its slash at 14 and matches a watch on "/tmp/sim/nodes"; while only "/tmp/sim" is
        // watched, the result is false.
        return m_inotifyFd >= 0 && !m_watchedPath.empty() && slash != std::string::npos &&
               base.compare(0, slash, m_watchedPath) == 0 && slash == m_watchedPath.size();
    }
    return false;
}

bool HidHotplugWatcher::takeChanges()
{
    bool changed = false;
    if (m_monitor) {
        // Each device is only counted and released. Both sources are read until empty, because
        // epoll keeps reporting them while data waits.
        while (udev_device* dev = udev_monitor_receive_device(m_monitor)) {
            udev_device_unref(dev);
            changed = true;
        }
    }
    if (m_inotifyFd >= 0) {
        alignas(inotify_event) char buf[4096];
        bool any = false;
        for (;;) {
            ssize_t n = ::read(m_inotifyFd, buf, sizeof(buf));
            if (n <= 0)
                break;
            any = true;
        }
        if (any) {
            changed = true;
            // A folder below may have been created, or the watched one removed: watch the right one.
            armInotify();
        }
    }
    return changed;
}

bool HidHotplugWatcher::wait(int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int left = -1;
        if (timeoutMs >= 0) {
            // Rounded up, so that a remainder below one millisecond does not become a zero-time
            // poll that returns early.
            auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = ms < 0 ? 0 : static_cast<int>(ms);
        }
        pollfd fds[2] = {{m_epollFd, POLLIN, 0}, {m_abortFd, POLLIN, 0}};
        int n = ::poll(fds, 2, left);
        if (n < 0 && errno == EINTR)
            continue;
        // A time-out, a poll error or a pending abort returns false, even when changes are also
        // waiting.
        if (n <= 0 || (fds[1].revents & POLLIN))
            return false;
        // When the drain finds nothing, polls again with the time that is left.
        if (takeChanges())
            return true;
    }
}

void HidHotplugWatcher::abort()
{
    uint64_t one = 1;
    // Adds to the eventfd counter, which stays readable until clearAbort reads it back to zero.
    ssize_t n = ::write(m_abortFd, &one, sizeof(one));
    (void)n;
}

void HidHotplugWatcher::clearAbort()
{
    uint64_t v = 0;
    // One read resets the counter to zero; with no abort pending, the non-blocking read fails and
    // is ignored.
    ssize_t n = ::read(m_abortFd, &v, sizeof(v));
    (void)n;
}

std::string HidHotplugWatcher::status() const
{
    std::string s = m_monitor ? "watching udev hidraw events" : "udev events unavailable";
    if (!m_devsimFolder.empty())
        s += m_watchedPath.empty() ? "; simulator folder not watchable" : "; watching " + m_watchedPath;
    return s;
}

} // namespace orvid

#pragma once
// Tells when HID nodes may have come or gone, so that the device list enumerates only then:
// udev events of the hidraw subsystem, and changes of the simulator's nodes folder (inotify on
// $ORVID_DEVSIM/nodes, or on the folders above it until they exist).

#include <string>

struct udev;
struct udev_monitor;

namespace orvid {

class HidHotplugWatcher
{
public:
    // Watches hidraw and, when `devsimFolder` is not empty, that simulator folder.
    explicit HidHotplugWatcher(const std::string& devsimFolder);
    // Watches hidraw and the folder of ORVID_DEVSIM.
    HidHotplugWatcher();
    ~HidHotplugWatcher();
    HidHotplugWatcher(const HidHotplugWatcher&) = delete;
    HidHotplugWatcher& operator=(const HidHotplugWatcher&) = delete;

    // Readable when a change is waiting; poll it in an event loop and then call takeChanges().
    int fd() const { return m_epollFd; }
    // Consumes the waiting events without blocking; true when something changed.
    bool takeChanges();
    // Blocks until something changes (true), the time-out ends or abort() is called (false).
    // timeoutMs < 0 waits without limit.
    bool wait(int timeoutMs);
    // From any thread: ends a blocked wait() and makes later ones return false until clearAbort().
    void abort();
    void clearAbort();

    bool watchesHidraw() const { return m_monitor != nullptr; }
    // True when the going of `node` (a node path, "hidraw:…" or "devsim:…") makes fd() readable:
    // a hidraw node while the udev daemon sends its events, a simulated one while the folder that
    // holds its description is watched. Otherwise only a look at the node tells that it went.
    bool seesRemovalOf(const std::string& node) const;
    // What is being watched or why not, for diagnostics.
    std::string status() const;

private:
    void armInotify();

    int m_epollFd = -1;
    int m_abortFd = -1;
    int m_inotifyFd = -1;
    int m_watch = -1;
    std::string m_watchedPath;
    std::string m_devsimFolder;
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
    bool m_udevDaemon = false; // the udev daemon runs (without it the monitor hears nothing)
};

} // namespace orvid

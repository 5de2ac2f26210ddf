/*
 * Provides cheap presence checks: a node is present while its device file or simulator description
 * exists. Also waits on the watcher's descriptor and the stop event's descriptor at once.
 */
#include "platform/hid_presence.h"

#include "platform/hid_hotplug_watcher.h"

#include <poll.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace orvid {

bool hidNodePresent(const std::string& node)
{
    std::string file;
    if (node.rfind("hidraw:", 0) == 0)
        file = node.substr(7);
    else if (node.rfind("devsim:", 0) == 0)
        file = node.substr(7) + ".json"; // a simulated node is plugged while its description exists
    else
        return false;
    struct stat st
    {
    };
    return !file.empty() && ::stat(file.c_str(), &st) == 0;
}

bool isHidPermissionError(const std::string& errorText)
{
    return errorText.find(std::strerror(EACCES)) != std::string::npos ||
           errorText.find(std::strerror(EPERM)) != std::string::npos;
}

HotplugWaitResult waitForHotplugOrStop(HidHotplugWatcher& watcher, platform::Event& stop, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    // When this is -1, only the watcher is polled, and a stop is seen only when poll returns.
    const int stopFd = stop.pollDescriptor();
    for (;;) {
        if (stop.isSet())
            return HotplugWaitResult::Stopped;
        int left = -1;
        if (timeoutMs >= 0) {
            const auto ms = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = ms < 0 ? 0 : static_cast<int>(ms);
        }
        pollfd fds[2] = {{watcher.fd(), POLLIN, 0}, {stopFd, POLLIN, 0}};
        const int n = ::poll(fds, stopFd >= 0 ? 2 : 1, left);
        if (n < 0 && errno == EINTR)
            continue;
        // Checked again after poll, so a stop wins over a change that arrived at the same time.
        if (stop.isSet())
            return HotplugWaitResult::Stopped;
        if (n <= 0)
            return HotplugWaitResult::Timeout;
        if ((fds[0].revents & POLLIN) && watcher.takeChanges())
            return HotplugWaitResult::Changed;
        // At the deadline, a readable watcher that yielded no change ends the wait instead of
        // polling again.
        if (left == 0)
            return HotplugWaitResult::Timeout;
    }
}

} // namespace orvid

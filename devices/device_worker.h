// DeviceWorker: one thread of a device object (its light thread or one of its event threads) with
// its manual-reset stop event. Stopping sets the event, lets the caller unblock what the thread
// waits on (an event thread's interface is closed), waits a bounded time and then joins: the
// thread is never terminated, so everything it blocks on must be abortable.
#pragma once

#include "platform/event.h"

#include <chrono>
#include <functional>
#include <thread>

namespace orvid {

class DeviceWorker
{
public:
    enum class StopResult
    {
        NotRunning, // there was no thread
        Ended,      // the thread ended within the bounded wait
        Late,       // it missed the bounded wait (traced); it was joined all the same
    };

    DeviceWorker() = default;
    ~DeviceWorker();
    DeviceWorker(const DeviceWorker&) = delete;
    DeviceWorker& operator=(const DeviceWorker&) = delete;

    // Resets the stop event and runs `body` on a new thread; false when a thread is still held.
    bool start(std::function<void(platform::Event& stop)> body);
    // Sets the stop event, runs `unblock` (may be empty), waits up to `bound` for the thread and
    // writes the trace line telling which case happened; then joins.
    StopResult stop(std::chrono::milliseconds bound, const std::function<void()>& unblock = {});

    bool running() const { return m_thread.joinable() && !m_finished.isSet(); }
    bool hasThread() const { return m_thread.joinable(); }
    platform::Event& stopEvent() { return m_stop; }
    std::thread::id threadId() const { return m_thread.get_id(); }

private:
    platform::Event m_stop{platform::ResetMode::Manual, false};
    platform::Event m_finished{platform::ResetMode::Manual, false};
    std::thread m_thread;
};

} // namespace orvid

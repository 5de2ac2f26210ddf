/*
 * Owns one worker thread and two manual-reset events. start resets both events and runs the body
 * with the stop event; the thread sets the finished event when the body returns. stop sets the
 * stop event and runs the caller's unblock hook. It then waits on the finished event up to the
 * bound and joins, so a Late result still ends with a joined thread.
 */
#include "devices/device_worker.h"

#include "platform/trace.h"

#include <utility>

namespace orvid {

DeviceWorker::~DeviceWorker()
{
    // The destructor stops with a one-second bound and no unblock hook.
    stop(std::chrono::milliseconds(1000));
}

bool DeviceWorker::start(std::function<void(platform::Event& stop)> body)
{
    // A thread whose body has returned but that stop has not joined is still joinable, so start
    // refuses until stop has joined it.
    if (m_thread.joinable()) {
        return false;
    }
    m_stop.reset();
    m_finished.reset();
    // The lambda captures this, so the object must outlive the thread; stop and the destructor
    // join before it goes.
    m_thread = std::thread([this, body = std::move(body)] {
        body(m_stop);
        m_finished.set();
    });
    return true;
}

DeviceWorker::StopResult DeviceWorker::stop(std::chrono::milliseconds bound,
                                            const std::function<void()>& unblock)
{
    if (!m_thread.joinable()) {
        return StopResult::NotRunning;
    }
    m_stop.set();
    if (unblock) {
        unblock();
    }
    StopResult result = StopResult::Ended;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // A thread can't wait for itself: it ends when it returns, and the next stop joins it.
        platform::trace("线程退出：：错误\n");
        return StopResult::Late;
    }
    if (m_finished.wait(bound)) {
        platform::trace("线程退出：：对象处于激发状态\n");
    } else {
        platform::trace("线程退出：：对象处于非激发状态，超时\n");
        result = StopResult::Late;
    }
    m_thread.join();
    return result;
}

} // namespace orvid

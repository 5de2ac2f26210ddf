/*
 * Runs posted jobs one at a time on a worker thread that the first post starts. post appends under
 * m_lock and sets the automatic work event. run drains the deque, releasing the lock during each
 * job and counting that job in m_running, so pending includes it. stop refuses new posts only
 * until the worker is joined.
 */
#include "devices/device_job_queue.h"

#include <array>
#include <thread>
#include <utility>

namespace orvid {

DeviceJobQueue::~DeviceJobQueue()
{
    stop(std::chrono::milliseconds(1000));
}

bool DeviceJobQueue::post(Job job)
{
    {
        std::lock_guard lock(m_lock);
        if (m_stopping)
            return false;
        m_jobs.push_back(std::move(job));
        if (!m_worker.hasThread())
            m_worker.start([this](platform::Event& stop) { run(stop); });
    }
    m_work.set();
    return true;
}

void DeviceJobQueue::run(platform::Event& stop)
{
    std::array<platform::Event*, 2> events{&stop, &m_work};
    // waitAny returns 0 for the stop event, the first in the array, and that ends the loop.
    while (platform::Event::waitAny(events) != 0) {
        for (;;) {
            Job job;
            {
                std::lock_guard lock(m_lock);
                // Checked before each job, so stopping ends the draining even with jobs still
                // queued.
                if (m_jobs.empty() || stop.isSet())
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
                ++m_running;
            }
            job(stop);
            std::lock_guard lock(m_lock);
            --m_running;
        }
    }
}

DeviceWorker::StopResult DeviceJobQueue::stop(std::chrono::milliseconds bound,
                                              const std::function<void()>& unblock)
{
    {
        std::lock_guard lock(m_lock);
        m_stopping = true;
        m_jobs.clear();
    }
    const DeviceWorker::StopResult result = m_worker.stop(bound, unblock);
    std::lock_guard lock(m_lock);
    m_stopping = false;
    m_running = 0;
    return result;
}

int DeviceJobQueue::pending() const
{
    std::lock_guard lock(m_lock);
    return static_cast<int>(m_jobs.size()) + m_running;
}

bool DeviceJobQueue::onQueueThread() const
{
    return m_worker.threadId() == std::this_thread::get_id();
}

} // namespace orvid

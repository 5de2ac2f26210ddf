// DeviceJobQueue: the worker thread of a device object that runs the device commands the UI thread
// must not wait for (the link checks and the reads of a load). Jobs run one at a time, in the order
// they were posted; between jobs the thread blocks on its events. A job that waits should wait on
// the stop event it is given, so that stopping ends it.
#pragma once

#include "devices/device_worker.h"
#include "platform/event.h"

#include <chrono>
#include <deque>
#include <functional>
#include <mutex>

namespace orvid {

class DeviceJobQueue
{
public:
    using Job = std::function<void(platform::Event& stop)>;

    DeviceJobQueue() = default;
    ~DeviceJobQueue();
    DeviceJobQueue(const DeviceJobQueue&) = delete;
    DeviceJobQueue& operator=(const DeviceJobQueue&) = delete;

    // Queues the job; the thread starts with the first one. False (the job dropped) while stopping.
    bool post(Job job);
    // Drops the jobs not begun, sets the stop event, runs `unblock` (it should make a transfer in
    // progress fail), waits up to `bound` and joins. Jobs may be posted again afterwards.
    DeviceWorker::StopResult stop(std::chrono::milliseconds bound, const std::function<void()>& unblock = {});

    // Jobs queued or running.
    int pending() const;
    bool onQueueThread() const;

private:
    void run(platform::Event& stop);

    mutable std::mutex m_lock;
    std::deque<Job> m_jobs;
    int m_running = 0;
    bool m_stopping = false;
    platform::Event m_work{platform::ResetMode::Automatic, false};
    DeviceWorker m_worker;
};

} // namespace orvid

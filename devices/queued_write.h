// QueuedWrite: what became of one write a device object put on its job queue (a whole settings
// block, key table or macro area: begin, the data, end, as one job).
//
// The job sets `failed` (when the device did not take the write) and then `done`; both may be read
// from any thread. The device object then reports the outcome on the UI thread, where the callers
// that asked to be told (WhenWritten) run in the order they asked; `reported` and `whenDone` belong
// to the UI thread.
#pragma once

#include "platform/event.h"

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace orvid {

struct QueuedWrite
{
    platform::Event done{platform::ResetMode::Manual, false};
    std::atomic<bool> failed{false};

    // UI thread only.
    bool reported = false;
    std::vector<std::function<void(bool failed)>> whenDone;

    // An outcome known at once (nothing was queued): done, reported, `failed` as given.
    static std::shared_ptr<QueuedWrite> Finished(bool failed)
    {
        auto write = std::make_shared<QueuedWrite>();
        write->failed.store(failed);
        write->done.set();
        write->reported = true;
        return write;
    }
};

} // namespace orvid

#pragma once
// The main window's twenty worker slots. Each slot has a manual-reset stop event and at most one
// thread. Stopping is cooperative: the stop events are set and each thread gets a bounded wait; a
// thread is never terminated. A worker that misses its bounded wait is a bug: it is traced and
// reported in the result, and then joined (it ends as soon as its blocking call sees the stop event),
// so no thread outlives the slots and nothing it uses is freed under it.

#include "platform/event.h"

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace orvid::platform {

/// What a worker is given: its owner (the main window) and its slot's stop event.
struct WorkerContext
{
    void* owner = nullptr;
    Event* stopEvent = nullptr;
    int slot = -1;
};

/// One slot: the stop event (manual reset, created not signalled), the thread and its context.
struct MainWorker
{
    Event stopEvent{ResetMode::Manual, false};
    Event finished{ResetMode::Manual, false};
    std::thread thread;
    WorkerContext context;
};

/// The outcome of `WorkerSlots::stopAll`.
struct StopReport
{
    std::vector<int> ended; ///< slots whose thread ended within the bounded wait, in slot order
    std::vector<int> late;  ///< slots whose thread missed it (reported, then joined)
    bool allInTime() const { return late.empty(); }
};

class WorkerSlots
{
public:
    static constexpr int kSlotCount = 20;
    static constexpr std::chrono::milliseconds kStopWait{1000};
    using WorkerFunction = std::function<void(const WorkerContext&)>;

    explicit WorkerSlots(void* owner = nullptr);
    /// Stops every running worker (`stopAll`) if that was not done.
    ~WorkerSlots();
    WorkerSlots(const WorkerSlots&) = delete;
    WorkerSlots& operator=(const WorkerSlots&) = delete;

    /// Starts `fn` on a new thread in `slot`. False when the slot is out of range or still holds a
    /// thread. The thread sees its slot's stop event through the context and through
    /// `currentStopEvent()` (so a blocking send to the UI thread returns once stopping starts).
    bool start(int slot, WorkerFunction fn);
    bool hasThread(int slot) const;
    Event& stopEvent(int slot);
    const WorkerContext& context(int slot) const;

    /// Sets all twenty stop events, then waits for each slot's thread in slot order up to `bound`,
    /// writing a trace line per slot. Late threads are reported (trace and result) and then joined.
    /// Afterwards every slot is empty and its stop event reset, so slots can be started again.
    StopReport stopAll(std::chrono::milliseconds bound = kStopWait);

    /// The stop event of the worker slot running on this thread, or nullptr on any other thread.
    static Event* currentStopEvent();

private:
    void* owner_;
    std::array<std::unique_ptr<MainWorker>, kSlotCount> slots_;
};

} // namespace orvid::platform

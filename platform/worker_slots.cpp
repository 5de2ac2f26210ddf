/*
 * Owns twenty heap-held slots, each with a stop event, a finished event, a thread and a context
 * that points at the slot's own stop event. start runs the function on a new thread that publishes
 * the stop event in a thread-local for currentStopEvent and sets finished when the function
 * returns. Only stopAll joins, so a slot stays occupied, and start refuses it, until stopAll runs,
 * even after its function has returned.
 */
#include "platform/worker_slots.h"

#include "platform/trace.h"

#include <utility>

namespace orvid::platform {

namespace {
thread_local Event* tlsStopEvent = nullptr;
}

// Slots are heap-allocated so the address of each stop event, stored in the context and captured
// by the thread, never moves.
WorkerSlots::WorkerSlots(void* owner) : owner_(owner)
{
    for (int i = 0; i < kSlotCount; ++i) {
        auto& w = slots_[static_cast<std::size_t>(i)];
        w = std::make_unique<MainWorker>();
        w->context = WorkerContext{owner_, &w->stopEvent, i};
    }
}

WorkerSlots::~WorkerSlots()
{
    bool any = false;
    for (const auto& w : slots_)
        any = any || w->thread.joinable();
    if (any)
        stopAll();
}

bool WorkerSlots::start(int slot, WorkerFunction fn)
{
    if (slot < 0 || slot >= kSlotCount || !fn)
        return false;
    MainWorker& w = *slots_[static_cast<std::size_t>(slot)];
    if (w.thread.joinable())
        return false;
    w.finished.reset();
    w.thread = std::thread([&w, fn = std::move(fn)] {
        tlsStopEvent = &w.stopEvent;
        fn(w.context);
        tlsStopEvent = nullptr;
        w.finished.set();
    });
    return true;
}

bool WorkerSlots::hasThread(int slot) const
{
    return slot >= 0 && slot < kSlotCount && slots_[static_cast<std::size_t>(slot)]->thread.joinable();
}

// at throws std::out_of_range for a bad slot, unlike hasThread, which returns false.
Event& WorkerSlots::stopEvent(int slot)
{
    return slots_.at(static_cast<std::size_t>(slot))->stopEvent;
}

const WorkerContext& WorkerSlots::context(int slot) const
{
    return slots_.at(static_cast<std::size_t>(slot))->context;
}

// The bound applies to each slot in turn, so with all twenty late the wait can reach twenty times
// bound; setting every stop event first lets all workers wind down together.
StopReport WorkerSlots::stopAll(std::chrono::milliseconds bound)
{
    StopReport report;
    for (auto& w : slots_)
        w->stopEvent.set();
    for (int i = 0; i < kSlotCount; ++i) {
        MainWorker& w = *slots_[static_cast<std::size_t>(i)];
        if (!w.thread.joinable())
            continue;
        if (w.finished.wait(bound)) {
            trace("所有对象处于激发状态\n");
            w.thread.join();
            report.ended.push_back(i);
        } else {
            trace("所有对象处于非激发状态，超时\n");
            tracef("worker slot %d did not end within %lld ms of its stop event", i,
                   static_cast<long long>(bound.count()));
            report.late.push_back(i);
        }
    }
    // A late worker is never terminated and never left running over freed state: it is joined. Its
    // stop event stays set, so it ends as soon as its blocking call returns.
    for (int i : report.late) {
        slots_[static_cast<std::size_t>(i)]->thread.join();
        tracef("worker slot %d ended late", i);
    }
    for (auto& w : slots_) {
        w->stopEvent.reset();
        w->finished.reset();
    }
    return report;
}

Event* WorkerSlots::currentStopEvent()
{
    return tlsStopEvent;
}

} // namespace orvid::platform

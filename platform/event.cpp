#include "platform/event.h"

#include <algorithm>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace orvid::platform {

// One thread in `waitAny`: every event it waits for knows it and pokes it when set.
struct Event::Waiter
{
    std::mutex mutex;
    std::condition_variable cv;
    bool poked = false;
};

namespace {

using Clock = std::chrono::steady_clock;

Clock::time_point deadlineAfter(Event::Duration timeout)
{
    const auto now = Clock::now();
    if (timeout == Event::kInfinite || timeout > std::chrono::hours(24 * 365))
        return Clock::time_point::max();
    return now + std::max(timeout, Event::Duration::zero());
}

} // namespace

Event::Event(ResetMode mode, bool initiallySet) : mode_(mode), signalled_(initiallySet) {}

Event::~Event()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void Event::set()
{
    std::lock_guard lock(mutex_);
    signalled_ = true;
    syncDescriptorLocked();
    if (mode_ == ResetMode::Manual)
        cv_.notify_all();
    else
        cv_.notify_one();
    // Waiters of waitAny are poked while the event's lock is held, so a waiter can't go away
    // between being found here and being poked (it unregisters under the same lock).
    for (Waiter* w : anyWaiters_) {
        std::lock_guard wl(w->mutex);
        w->poked = true;
        w->cv.notify_one();
    }
}

void Event::reset()
{
    std::lock_guard lock(mutex_);
    signalled_ = false;
    syncDescriptorLocked();
}

bool Event::isSet() const
{
    std::lock_guard lock(mutex_);
    return signalled_;
}

bool Event::takeLocked()
{
    if (!signalled_)
        return false;
    if (mode_ == ResetMode::Automatic) {
        signalled_ = false;
        syncDescriptorLocked();
    }
    return true;
}

bool Event::tryWait()
{
    std::lock_guard lock(mutex_);
    return takeLocked();
}

bool Event::wait(Duration timeout)
{
    const auto deadline = deadlineAfter(timeout);
    std::unique_lock lock(mutex_);
    while (!signalled_) {
        if (deadline == Clock::time_point::max())
            cv_.wait(lock);
        else if (cv_.wait_until(lock, deadline) == std::cv_status::timeout && !signalled_)
            return false;
    }
    return takeLocked();
}

int Event::waitAny(std::span<Event* const> events, Duration timeout)
{
    const auto deadline = deadlineAfter(timeout);
    Waiter waiter;
    for (Event* e : events) {
        std::lock_guard lock(e->mutex_);
        e->anyWaiters_.push_back(&waiter);
    }
    int found = kTimeout;
    for (;;) {
        for (std::size_t i = 0; i < events.size() && found == kTimeout; ++i) {
            if (events[i]->tryWait())
                found = static_cast<int>(i);
        }
        if (found != kTimeout)
            break;
        std::unique_lock wl(waiter.mutex);
        // A set() after the scan above has poked us, so nothing is lost between scan and wait.
        if (deadline == Clock::time_point::max())
            waiter.cv.wait(wl, [&] { return waiter.poked; });
        else if (!waiter.cv.wait_until(wl, deadline, [&] { return waiter.poked; }))
            break;
        waiter.poked = false;
    }
    if (found == kTimeout) {
        // One last look: an event set at the very deadline still counts.
        for (std::size_t i = 0; i < events.size() && found == kTimeout; ++i) {
            if (events[i]->tryWait())
                found = static_cast<int>(i);
        }
    }
    for (Event* e : events) {
        std::lock_guard lock(e->mutex_);
        std::erase(e->anyWaiters_, &waiter);
    }
    return found;
}

int Event::pollDescriptor()
{
    std::lock_guard lock(mutex_);
    if (fd_ < 0) {
        fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        fdReadable_ = false;
        syncDescriptorLocked();
    }
    return fd_;
}

void Event::syncDescriptorLocked()
{
    if (fd_ < 0 || fdReadable_ == signalled_)
        return;
    if (signalled_) {
        const std::uint64_t one = 1;
        if (::write(fd_, &one, sizeof one) == sizeof one)
            fdReadable_ = true;
    } else {
        std::uint64_t value = 0;
        if (::read(fd_, &value, sizeof value) == sizeof value)
            fdReadable_ = false;
    }
}

} // namespace orvid::platform

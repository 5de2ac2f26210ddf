#pragma once
// A small event object in the manner of the desktop's kernel events: manual reset (stays set until
// reset, wakes every waiter) or automatic reset (each set releases exactly one waiter). Waits take a
// time-out and never spin; `Event::waitAny` waits for the first of several events.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <span>
#include <vector>

namespace orvid::platform {

enum class ResetMode
{
    Manual,
    Automatic
};

class Event
{
public:
    using Duration = std::chrono::milliseconds;
    static constexpr Duration kInfinite = Duration::max();
    /// Result of `waitAny` when no event was set before the time-out.
    static constexpr int kTimeout = -1;

    explicit Event(ResetMode mode = ResetMode::Manual, bool initiallySet = false);
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    /// Sets the event. Manual reset: every waiter wakes and the event stays set. Automatic reset:
    /// one waiter (if any) takes the event; with no waiter it stays set until the next wait takes it.
    void set();
    void reset();
    /// True when set. Does not take an automatic-reset event.
    bool isSet() const;

    /// Waits until set or until `timeout`; true when set (an automatic-reset event is taken).
    bool wait(Duration timeout = kInfinite);
    /// Takes the event without waiting (automatic reset: clears it); true when it was set.
    bool tryWait();

    /// Waits for the first of `events` to be set; returns its position (the lowest position when
    /// several are set; only that one is taken), or `kTimeout`.
    static int waitAny(std::span<Event* const> events, Duration timeout = kInfinite);

    /// A descriptor that polls readable while the event is set, for poll() beside device or socket
    /// descriptors. Created on first use; owned by the event. After poll reports it, call
    /// `tryWait()` (an automatic-reset event is only taken by a wait). -1 if it can't be created.
    int pollDescriptor();

private:
    struct Waiter;
    bool takeLocked();
    void syncDescriptorLocked();

    const ResetMode mode_;
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool signalled_;
    std::vector<Waiter*> anyWaiters_;
    int fd_ = -1;
    bool fdReadable_ = false;
};

} // namespace orvid::platform

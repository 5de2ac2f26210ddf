#pragma once
// Loopback capture of what the default playback device plays: a record stream from the monitor of
// the audio server's default sink, as 16-bit signed interleaved samples at the sink's own rate and
// channel count.
//
// The capture thread blocks on the audio server's descriptors and its stop event. It follows the
// server: when the default sink changes or the recorded sink goes away, the stream is reopened on
// the then-default sink; when the server goes away, the thread waits (on a file-system watch of the
// server's socket folder, not a poll) until it is back and connects again. Each of these turns is
// told to the sink as a stopped notice followed by an error notice, and a new stream as a format
// notice followed by a started notice.
//
// Notices reach the sink on the thread that called Init (the UI thread) through a message target,
// in the order they were issued. The capture thread waits until a state or format notice is
// handled; sound packets it only queues (a copy each, at most kQueuedPackets, the oldest dropped
// first) and wakes the UI thread when the queue was empty, so it sleeps on the server's descriptors
// again at once and a late UI thread takes several packets in one turn. A notice or packet pending
// when Stop is called is dropped.

#include "platform/audio_format.h"
#include "platform/event.h"
#include "platform/message_target.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvid::platform {

/// Receiver of the capture notices, in slot order.
class IPlaybackCaptureEvent
{
public:
    virtual ~IPlaybackCaptureEvent() = default;
    virtual void OnCaptureStarted(int periodMs) = 0;
    virtual void OnCaptureStopped() = 0;
    virtual void OnCaptureFormat(const WaveFormat& format) = 0;
    virtual void OnCaptureData(const std::uint8_t* data, std::uint32_t byteCount) = 0;
    virtual void OnCaptureError() = 0;
};

class LoopbackCapture
{
public:
    /// The message target class of the notices, as the trace names it.
    static constexpr const char* kMessageClass = "audio_cpature_message_class";
    /// Length of one packet: the stream's data is handed over in packets of at least this much
    /// sound, one data notice each: a spectrum every 7 ms, levels every 21 ms.
    static constexpr int kPacketMs = 7;
    /// Packets waiting for the UI thread at most (about 80 ms of sound); an older one is dropped.
    static constexpr std::size_t kQueuedPackets = 12;

    LoopbackCapture();
    ~LoopbackCapture();
    LoopbackCapture(const LoopbackCapture&) = delete;
    LoopbackCapture& operator=(const LoopbackCapture&) = delete;

    /// Creates the message target and the events; true when initialised (also when it was).
    bool Init(IPlaybackCaptureEvent* sink);
    /// Starts the capture thread and waits until it runs (true) or has ended (false).
    bool Start();
    /// Ends the capture thread; notices still on their way are not delivered.
    void Stop();
    /// Releases the message target and the events.
    void Teardown();
    bool IsRunning() const;
    bool IsInitialised() const { return initialised_; }

    /// The sink whose monitor is being recorded; empty while no stream runs. Any thread.
    std::string RecordedSink() const;

private:
    struct Session;
    friend struct Session;
    void SetRecordedSink(const std::string& name);
    /// Capture thread: queues a copy of a packet; true when the UI thread must be woken for it.
    bool QueuePacket(const std::uint8_t* data, std::size_t bytes);
    /// UI thread: hands every queued packet to the sink, oldest first.
    void DeliverPackets();
    void DropPackets();

    std::unique_ptr<MessageTarget> window_;
    IPlaybackCaptureEvent* sink_ = nullptr;
    std::unique_ptr<Event> started_;
    std::unique_ptr<Event> stop_;
    std::unique_ptr<Event> ended_;
    std::thread thread_;
    bool initialised_ = false;
    mutable std::mutex sinkNameLock_;
    std::string recordedSink_;
    std::mutex packetLock_;
    std::deque<std::vector<std::uint8_t>> packets_;     // oldest first
    std::vector<std::vector<std::uint8_t>> spareBuffers_; // reused, so a packet allocates nothing
};

} // namespace orvid::platform

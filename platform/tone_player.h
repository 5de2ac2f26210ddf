#pragma once
// Plays a repeated block of 16-bit mono samples, or silence, into a sink of the audio server, in
// real time (the server paces the writes), and tells when a tone that was asked for reaches the
// sink's output: the moment the first block is written plus the stream's playback latency then.
// For the benchmark and the demo; the program itself never plays sound.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace orvid::platform {

class TonePlayer
{
public:
    using Clock = std::chrono::steady_clock;

    TonePlayer() = default;
    ~TonePlayer() { Stop(); }

    /// Opens a playback stream to `sink` (empty: the default sink); false when it can't.
    bool Start(const std::string& sink, int rate, std::vector<std::int16_t> block);
    void Stop();

    /// From now on the block (true) or silence (false).
    void SetTone(bool on);
    /// When the first sample of the tone asked for last reaches the output; the epoch until known.
    Clock::time_point TonePlayedAt() const { return Clock::time_point(Clock::duration(playedAt_.load())); }
    /// The stream's playback latency when the tone started, in microseconds.
    std::uint64_t LatencyUs() const { return latencyUs_.load(); }

private:
    void Run(void* stream);

    std::vector<std::int16_t> block_;
    int rate_ = 48000;
    std::atomic<bool> tone_{false};
    std::atomic<bool> stop_{false};
    std::atomic<Clock::rep> playedAt_{0};
    std::atomic<std::uint64_t> latencyUs_{0};
    std::thread thread_;
};

} // namespace orvid::platform

/*
 * Opens a PulseAudio playback stream in Start and hands it to a worker thread running Run, which
 * fills 2 ms chunks with the looped block or with zeros, writes them, and frees the stream when it
 * ends. SetTone only flips an atomic that Run reads once per chunk. Start calls Stop first, so the
 * old thread is joined before block_ and rate_ are replaced.
 */
#include "platform/tone_player.h"

#include <pulse/simple.h>

namespace orvid::platform {

bool TonePlayer::Start(const std::string& sink, int rate, std::vector<std::int16_t> block)
{
    Stop();
    if (block.empty() || rate <= 0)
        return false;
    block_ = std::move(block);
    rate_ = rate;
    const pa_sample_spec spec{PA_SAMPLE_S16LE, static_cast<uint32_t>(rate), 1};
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    // These are byte counts of 16-bit mono. At 48000 Hz, 480 samples are 960 bytes, or 10 ms;
    // minreq below is 96 samples, 192 bytes.
    attr.tlength = static_cast<uint32_t>(rate / 100 * 2); // 10 ms queued
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(rate / 500 * 2); // 2 ms
    attr.fragsize = static_cast<uint32_t>(-1);
    int error = 0;
    pa_simple* stream =
        pa_simple_new(nullptr, "Orvid Sync tone", PA_STREAM_PLAYBACK, sink.empty() ? nullptr : sink.c_str(),
                      "tone", &spec, nullptr, &attr, &error);
    if (!stream)
        return false;
    stop_ = false;
    thread_ = std::thread([this, stream] { Run(stream); });
    return true;
}

void TonePlayer::Stop()
{
    if (!thread_.joinable())
        return;
    stop_ = true; // the next write (2 ms at most) ends the loop
    thread_.join();
}

void TonePlayer::SetTone(bool on)
{
    tone_ = on;
}

void TonePlayer::Run(void* s)
{
    auto* stream = static_cast<pa_simple*>(s);
    const std::size_t chunk = static_cast<std::size_t>(rate_ / 500); // 2 ms
    std::vector<std::int16_t> samples(chunk);
    std::size_t position = 0;
    bool wasTone = false;
    int error = 0;
    while (!stop_) {
        const bool tone = tone_;
        for (std::size_t i = 0; i < chunk; ++i)
            samples[i] = tone ? block_[(position + i) % block_.size()] : 0;
        // Silence rewinds the block, so every tone begins at its first sample.
        position = tone ? position + chunk : 0;
        if (tone && !wasTone) {
            const pa_usec_t latency = pa_simple_get_latency(stream, &error);
            latencyUs_ = latency;
            // The time is stored as the clock's raw count so an atomic can hold it; TonePlayedAt
            // rebuilds the time point from it.
            playedAt_ = (Clock::now() + std::chrono::microseconds(latency)).time_since_epoch().count();
        }
        wasTone = tone;
        if (pa_simple_write(stream, samples.data(), samples.size() * sizeof(std::int16_t), &error) < 0)
            break;
    }
    pa_simple_free(stream);
}

} // namespace orvid::platform

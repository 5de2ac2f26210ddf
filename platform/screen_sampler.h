#pragma once
// The screen colour sampler: the mean and the standard deviation of red, green and blue over a fixed
// set of pixels of the primary monitor's work area, sent to the target window as WM_COPYDATA of
// data kind 2 (six 32-bit values) once per cycle. A thread of its own samples; it never waits for
// the window: it leaves each block for the thread that started the sampler (the UI thread), which
// sends the newest one to the target when its loop comes round.
//
// The sampled set is that of a bottom-up 32-bit image of the work area (W x H, black where nothing
// is copied) into which the screen from its point (0, 0), (W - 2mx) x (H - 2my) large, is copied
// at (2mx, 2my); mx = W / 10, my = H / 10. The samples are the image's memory indices
// (W - 4mx)(H - 4my) - 1, then every sx * sy lower (sx = W / 20, sy = H / 20) while not below 0.
//
// The cycle runs at the 64 Hz tick. Only the sampled pixels are read, and only when the screen may
// have changed since the last read: while nothing was drawn, the last colours stand. Without an X
// display it sends all-zero blocks and says why once in the trace.

#include "platform/event.h"
#include "platform/message_target.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvid::platform {

/// The sampled pixel set of a work area of W x H.
struct SamplerGeometry
{
    int width = 0, height = 0;
    int mx = 0, my = 0, sx = 0, sy = 0;
    /// Memory indices of the image (row counted from the bottom row x W + column), first to last.
    std::vector<std::uint32_t> indices;
};

/// Empty indices when the area is too small for a stride (below 20 pixels either way) or for two
/// samples.
SamplerGeometry MakeSamplerGeometry(int width, int height);

/// Where one sample comes from: a screen point, or nothing (the black part of the image).
struct SamplePoint
{
    bool covered = false;
    int x = 0, y = 0;
    bool operator==(const SamplePoint&) const = default;
};
SamplePoint MapSample(const SamplerGeometry& g, std::uint32_t index);

/// Mean red, green, blue, then the standard deviations of red, green, blue of the pixels
/// (0x00RRGGBB): mean = sum / n, deviation = integer part of the root of sum((v - mean)^2) / (n - 1),
/// in integer arithmetic; all zero for fewer than two pixels.
std::array<std::int32_t, 6> ColourStatistics(const std::vector<std::uint32_t>& pixels);

/// Where the sampler reads the screen (X11 here; tests may give their own).
class ScreenSource
{
public:
    virtual ~ScreenSource() = default;
    /// The work area's size; false when there is no screen to read.
    virtual bool WorkArea(int& width, int& height) = 0;
    /// The colours (0x00RRGGBB) of the screen points; false when they could not be read.
    virtual bool ReadPoints(const std::vector<SamplePoint>& points, int copyWidth, int copyHeight,
                            std::vector<std::uint32_t>& colours) = 0;
    /// Why the source has no screen (for the trace).
    virtual std::string Problem() const = 0;
    /// True when the source knows that nothing on the screen changed since its last read.
    virtual bool Unchanged() { return false; }
};

/// The X11 screen of $DISPLAY, opened on first use: reads only the points asked for, with one round
/// trip, and knows from the damage extension when nothing was drawn since.
std::unique_ptr<ScreenSource> MakeX11ScreenSource();

/// The sampler's work from one cycle to the next: the pixel set is made again only when the work
/// area changes, and the screen is read only when the source cannot tell that it stayed unchanged.
class SamplerCycle
{
public:
    /// The six values of the current screen (all zero without a screen or a pixel set).
    std::array<std::int32_t, 6> Sample(ScreenSource& source);
    /// How often the screen was read.
    int Reads() const { return reads_; }

private:
    SamplerGeometry geometry_;
    bool haveGeometry_ = false;
    std::vector<SamplePoint> points_;
    std::vector<std::uint32_t> colours_;
    std::array<std::int32_t, 6> last_{};
    bool lastValid_ = false;
    int reads_ = 0;
};

class ScreenSampler
{
public:
    static constexpr int kCycleMs = 16; // the 64 Hz tick

    explicit ScreenSampler(const std::atomic<WindowHandle>& target);
    ~ScreenSampler();

    /// Starts the thread unless it runs. `source` replaces the X11 screen (tests).
    void Start(std::unique_ptr<ScreenSource> source = {});
    /// Sets the stop event and waits for the thread (it ends within one cycle).
    void Stop();
    bool IsRunning() const { return thread_.joinable(); }

    /// One cycle of the thread, without sending: the six values of the current screen.
    static std::array<std::int32_t, 6> SampleOnce(ScreenSource& source);

private:
    void Run(ScreenSource& source);
    /// Sampler thread: leaves `block` for the starting thread, waking it unless a wake is on its way.
    void Publish(const std::array<std::int32_t, 6>& block);
    /// Starting thread: sends the newest block to the target.
    void Deliver();

    const std::atomic<WindowHandle>& target_;
    std::unique_ptr<MessageTarget> relay_; // on the starting thread
    WindowHandle relayHandle_ = 0;
    std::mutex latestLock_;
    std::array<std::int32_t, 6> latest_{};
    bool wakePosted_ = false;
    Event stop_{ResetMode::Manual, false};
    std::thread thread_;
    std::unique_ptr<ScreenSource> source_;
};

} // namespace orvid::platform

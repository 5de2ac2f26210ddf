#include "platform/screen_sampler.h"

#include "platform/trace.h"

#include <cmath>

namespace orvid::platform {

SamplerGeometry MakeSamplerGeometry(int width, int height)
{
    SamplerGeometry g;
    g.width = width;
    g.height = height;
    if (width < 20 || height < 20)
        return g;
    g.mx = width / 10;
    g.my = height / 10;
    g.sx = width / 20;
    g.sy = height / 20;
    const std::int64_t first = static_cast<std::int64_t>(width - 4 * g.mx) * (height - 4 * g.my) - 1;
    const std::int64_t stride = static_cast<std::int64_t>(g.sx) * g.sy;
    for (std::int64_t i = first; i >= 0; i -= stride)
        g.indices.push_back(static_cast<std::uint32_t>(i));
    if (g.indices.size() < 2)
        g.indices.clear();
    return g;
}

SamplePoint MapSample(const SamplerGeometry& g, std::uint32_t index)
{
    SamplePoint p;
    if (g.width <= 0)
        return p;
    const int column = static_cast<int>(index % static_cast<std::uint32_t>(g.width));
    const int rowFromBottom = static_cast<int>(index / static_cast<std::uint32_t>(g.width));
    const int row = g.height - 1 - rowFromBottom;
    if (column < 2 * g.mx || row < 2 * g.my || row < 0)
        return p;
    p.covered = true;
    p.x = column - 2 * g.mx;
    p.y = row - 2 * g.my;
    return p;
}

std::array<std::int32_t, 6> ColourStatistics(const std::vector<std::uint32_t>& pixels)
{
    std::array<std::int32_t, 6> block{};
    const auto n = static_cast<std::uint64_t>(pixels.size());
    if (n < 2)
        return block;
    // One pass: sum((v - m)^2) = sum(v^2) - 2 m sum(v) + n m^2, exact in 64 bits for any sample count
    // below 2^40, and thus the same as going over the pixels again with the mean.
    std::uint64_t sum[3] = {}, squares[3] = {};
    for (std::uint32_t p : pixels) {
        const std::uint64_t v[3] = {(p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF};
        for (int c = 0; c < 3; ++c) {
            sum[c] += v[c];
            squares[c] += v[c] * v[c];
        }
    }
    for (int c = 0; c < 3; ++c) {
        const std::uint64_t mean = sum[c] / n;
        const std::uint64_t deviations = squares[c] - 2 * mean * sum[c] + n * mean * mean;
        const std::uint64_t variance = deviations / (n - 1);
        block[c] = static_cast<std::int32_t>(mean);
        block[3 + c] = static_cast<std::int32_t>(std::sqrt(static_cast<double>(variance)));
    }
    return block;
}

std::array<std::int32_t, 6> SamplerCycle::Sample(ScreenSource& source)
{
    int width = 0, height = 0;
    if (!source.WorkArea(width, height)) {
        lastValid_ = false;
        return {};
    }
    if (!haveGeometry_ || width != geometry_.width || height != geometry_.height) {
        geometry_ = MakeSamplerGeometry(width, height);
        haveGeometry_ = true;
        points_.clear();
        for (std::uint32_t index : geometry_.indices)
            points_.push_back(MapSample(geometry_, index));
        lastValid_ = false;
    }
    if (geometry_.indices.empty())
        return {};
    if (lastValid_ && source.Unchanged())
        return last_;
    lastValid_ = false;
    if (!source.ReadPoints(points_, width - 2 * geometry_.mx, height - 2 * geometry_.my, colours_) ||
        colours_.size() != points_.size())
        return {};
    ++reads_;
    last_ = ColourStatistics(colours_);
    lastValid_ = true;
    return last_;
}

ScreenSampler::ScreenSampler(const std::atomic<WindowHandle>& target) : target_(target) {}

ScreenSampler::~ScreenSampler()
{
    Stop();
}

void ScreenSampler::Start(std::unique_ptr<ScreenSource> source)
{
    if (thread_.joinable())
        return;
    stop_.reset();
    source_ = source ? std::move(source) : MakeX11ScreenSource();
    relay_ = std::make_unique<MessageTarget>([this](MessageId, WParam, LParam) -> LResult {
        Deliver();
        return 0;
    });
    relayHandle_ = relay_->handle();
    wakePosted_ = false;
    thread_ = std::thread([this] { Run(*source_); });
}

void ScreenSampler::Stop()
{
    if (!thread_.joinable())
        return;
    stop_.set();
    thread_.join();
    relay_.reset(); // a block still on its way is dropped
    relayHandle_ = 0;
    source_.reset();
}

void ScreenSampler::Publish(const std::array<std::int32_t, 6>& block)
{
    bool wake = false;
    {
        std::lock_guard lock(latestLock_);
        latest_ = block;
        wake = !wakePosted_;
        wakePosted_ = true;
    }
    if (wake)
        postMessage(relayHandle_, WM_USER);
}

void ScreenSampler::Deliver()
{
    std::array<std::int32_t, 6> block;
    {
        std::lock_guard lock(latestLock_);
        block = latest_;
        wakePosted_ = false;
    }
    sendCopyData(target_.load(), COPYDATA_SCREEN_COLOURS, block.data(), static_cast<std::uint32_t>(sizeof block));
}

std::array<std::int32_t, 6> ScreenSampler::SampleOnce(ScreenSource& source)
{
    return SamplerCycle().Sample(source);
}

void ScreenSampler::Run(ScreenSource& source)
{
    bool problemTraced = false;
    SamplerCycle cycle;
    do {
        std::array<std::int32_t, 6> block = cycle.Sample(source);
        if (!problemTraced && !source.Problem().empty()) {
            problemTraced = true;
            trace("屏幕取色：" + source.Problem() + "，发送全零颜色");
        }
        Publish(block);
    } while (!stop_.wait(std::chrono::milliseconds(kCycleMs)));
}

} // namespace orvid::platform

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
    const auto n = static_cast<std::uint32_t>(pixels.size());
    if (n < 2)
        return block;
    for (int channel = 0; channel < 3; ++channel) {
        const int shift = 16 - 8 * channel;
        std::uint32_t sum = 0;
        for (std::uint32_t p : pixels)
            sum += (p >> shift) & 0xFF;
        const std::uint32_t mean = sum / n;
        std::uint32_t squares = 0;
        for (std::uint32_t p : pixels) {
            const std::uint32_t d = ((p >> shift) & 0xFF) - mean; // wraps; its square does not care
            squares += d * d;
        }
        const std::uint32_t variance = squares / (n - 1);
        block[channel] = static_cast<std::int32_t>(mean);
        block[3 + channel] = static_cast<std::int32_t>(std::sqrt(static_cast<double>(variance)));
    }
    return block;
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
    thread_ = std::thread([this] { Run(*source_); });
}

void ScreenSampler::Stop()
{
    if (!thread_.joinable())
        return;
    stop_.set();
    thread_.join();
    source_.reset();
}

std::array<std::int32_t, 6> ScreenSampler::SampleOnce(ScreenSource& source)
{
    int width = 0, height = 0;
    if (!source.WorkArea(width, height))
        return {};
    const SamplerGeometry g = MakeSamplerGeometry(width, height);
    std::vector<SamplePoint> points;
    points.reserve(g.indices.size());
    for (std::uint32_t index : g.indices)
        points.push_back(MapSample(g, index));
    std::vector<std::uint32_t> colours;
    if (g.indices.empty() || !source.ReadPoints(points, width - 2 * g.mx, height - 2 * g.my, colours) ||
        colours.size() != points.size())
        return {};
    return ColourStatistics(colours);
}

void ScreenSampler::Run(ScreenSource& source)
{
    bool problemTraced = false;
    do {
        int w = 0, h = 0;
        const bool hasScreen = source.WorkArea(w, h);
        if (!hasScreen && !problemTraced) {
            problemTraced = true;
            trace("屏幕取色：" + source.Problem() + "，发送全零颜色");
        }
        std::array<std::int32_t, 6> block = hasScreen ? SampleOnce(source) : std::array<std::int32_t, 6>{};
        const WindowHandle target = target_.load();
        if (target != 0) {
            CopyDataStruct cds;
            cds.dwData = COPYDATA_SCREEN_COLOURS;
            cds.cbData = static_cast<std::uint32_t>(sizeof block);
            cds.lpData = block.data();
            sendMessage(target, WM_COPYDATA, static_cast<WParam>(target), reinterpret_cast<LParam>(&cds),
                        &stop_);
        }
    } while (!stop_.wait(std::chrono::milliseconds(kCycleMs)));
}

} // namespace orvid::platform

// The screen sampler: its pixel set, its statistics, and a real X server showing a known picture.
#include "platform/screen_sampler.h"
#include "platform/xtest/x_painter.h"
#include "tests/audio/virtual_screen.h"
#include "tests/platform/event_loop.h"
#include "tests/platform/trace_capture.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>

using namespace orvid::platform;
using orvid::test::runUntil;
using orvid::test::VirtualScreen;

namespace {

// DISPLAY for the sampler while it lives.
class DisplayVariable
{
public:
    // DISPLAY is set for the sampler's X connection and unset, not restored, when the object goes
    // out of scope.
    explicit DisplayVariable(const QString& display) { qputenv("DISPLAY", display.toUtf8()); }
    ~DisplayVariable() { qunsetenv("DISPLAY"); }
};

// Collects each six-value block sent to its message target: the three means, then the three
// deviations, in the order ColourStatistics returns them.
struct ColourReceiver
{
    std::vector<std::array<std::int32_t, 6>> blocks;
    MessageTarget target{[this](MessageId m, WParam, LParam l) -> LResult {
        const auto* cds = reinterpret_cast<const CopyDataStruct*>(l);
        // Only WM_COPYDATA of the screen-colour kind with exactly 24 bytes, six 32-bit integers,
        // is kept; every message is answered with 0.
        if (m == WM_COPYDATA && cds->dwData == COPYDATA_SCREEN_COLOURS && cds->cbData == 24) {
            std::array<std::int32_t, 6> b;
            std::memcpy(b.data(), cds->lpData, 24);
            blocks.push_back(b);
        }
        return 0;
    }};
};

} // namespace

TEST(ScreenSampler, TheSamplesOfA1920By1040WorkArea)
{
    // For 1920 × 1040, mx and my are a tenth of width and height (192, 104), and sx and sy are
    // half of those (96, 52).
    const SamplerGeometry g = MakeSamplerGeometry(1920, 1040);
    EXPECT_EQ(g.mx, 192);
    EXPECT_EQ(g.my, 104);
    EXPECT_EQ(g.sx, 96);
    EXPECT_EQ(g.sy, 52);
    // 144 indices, each 4992 below the one before, so first and last differ by 143 × 4992 =
    // 713856, and 718847 − 713856 = 4991.
    ASSERT_EQ(g.indices.size(), 144u);
    EXPECT_EQ(g.indices.front(), 718847u);
    EXPECT_EQ(g.indices.back(), 4991u);
    std::map<int, int> perColumn;
    for (std::size_t i = 0; i < g.indices.size(); ++i) {
        if (i > 0) {
            EXPECT_EQ(g.indices[i - 1] - g.indices[i], 4992u);
        }
        ++perColumn[static_cast<int>(g.indices[i] % 1920)];
    }
    // A sample's column is index % 1920; 4 × 29 + 28 = 144 samples fall into five columns.
    EXPECT_EQ(perColumn, (std::map<int, int>{{383, 29}, {767, 29}, {1151, 29}, {1535, 29}, {1919, 28}}));
    // Column 383 lies left of the copied screen: black.
    for (std::uint32_t index : g.indices)
        EXPECT_EQ(MapSample(g, index).covered, index % 1920 != 383) << index;
    // The last sample (index 4991: third row from the bottom, column 1151) shows screen point (767, 829).
    const SamplePoint p = MapSample(g, 4991);
    EXPECT_EQ(p.x, 767);
    EXPECT_EQ(p.y, 829);
}

TEST(ScreenSampler, AreasTooSmallForTwoSamplesGiveNone)
{
    // A side of 19 or less, or an empty area, gives no samples at all.
    for (auto [w, h] : {std::pair{19, 1000}, std::pair{1000, 19}, std::pair{0, 0}})
        EXPECT_TRUE(MakeSamplerGeometry(w, h).indices.empty()) << w << "x" << h;
    EXPECT_EQ(MakeSamplerGeometry(20, 20).indices.size(), 144u); // from 12 x 12 - 1 down, every pixel
}

TEST(ScreenSampler, MeansAndDeviationsInIntegerArithmetic)
{
    struct Case
    {
        std::vector<std::uint32_t> pixels;
        std::array<std::int32_t, 6> block;
    };
    // Pixels are 0xRRGGBB. Means are truncated integer averages and deviations divide by n − 1:
    // for 0x000000 and 0xFF0000 the red mean is 255 / 2 = 127, and the deviation sqrt(32513) ≈
    // 180.3 truncates to 180.
    const Case cases[] = {
        {{0xFFFFFF, 0xFFFFFF}, {255, 255, 255, 0, 0, 0}},
        {{0x000000, 0xFF0000}, {127, 0, 0, 180, 0, 0}}, // variance (127^2 + 128^2) / 1
        {{0x102030, 0x102030, 0x102030}, {16, 32, 48, 0, 0, 0}},
        {{0x0A0000, 0x000000, 0x000000, 0x000000}, {2, 0, 0, 5, 0, 0}}, // (64 + 3 * 4) / 3 = 25
        {{0x123456}, {0, 0, 0, 0, 0, 0}}, // one pixel: no deviation can be taken
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourStatistics(c.pixels), c.block);
}

TEST(ScreenSampler, AKnownPictureOnARealXServer)
{
    VirtualScreen screen(1920, 1080);
    ASSERT_FALSE(screen.display().isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(
        screen.ShowStripes(dir.path(), QStringLiteral("rgb:c8/64/00"), QStringLiteral("rgb:00/32/fa")));
    DisplayVariable display(screen.display());
    struct Case
    {
        const char* what;
        int workWidth, workHeight; // 0: no work area set, the whole screen counts
        std::array<std::int32_t, 6> block;
    };
    // Red mean 58 × 200 / 144 = 80, green (58 × 100 + 57 × 50) / 144 = 60, blue 57 × 250 / 144 =
    // 98.96, truncated to 98.
    const Case cases[] = {
        // 58 samples on (200, 100, 0), 57 on (0, 50, 250), 29 black.
        {"work area 1920 x 1040", 1920, 1040, {80, 60, 98, 98, 37, 122}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(screen.SetWorkArea(0, 0, c.workWidth, c.workHeight));
        auto source = MakeX11ScreenSource();
        int w = 0, h = 0;
        // The source must report the area set on the virtual screen, since the expected block
        // assumes the 1920 × 1040 geometry.
        ASSERT_TRUE(source->WorkArea(w, h));
        EXPECT_EQ(w, c.workWidth);
        EXPECT_EQ(h, c.workHeight);
        EXPECT_EQ(ScreenSampler::SampleOnce(*source), c.block);
    }

    // The sampler thread sends the same block as data kind 2, cycle after cycle.
    std::atomic<WindowHandle> target{0};
    ColourReceiver receiver;
    // The receiver's handle is stored before the sampler is built and started, so its blocks reach
    // the receiver.
    target = receiver.target.handle();
    ScreenSampler sampler(target);
    sampler.Start();
    // Three or more blocks show the thread keeps sending; the last must equal the one-shot result
    // above.
    EXPECT_TRUE(runUntil([&] { return receiver.blocks.size() >= 3; }));
    sampler.Stop();
    ASSERT_FALSE(receiver.blocks.empty());
    EXPECT_EQ(receiver.blocks.back(), (std::array<std::int32_t, 6>{80, 60, 98, 98, 37, 122}));
}

TEST(ScreenSampler, FollowsWhatIsDrawnAndReadsTheScreenOnlyAfterAChange)
{
    VirtualScreen screen(1920, 1080);
    ASSERT_FALSE(screen.display().isEmpty());
    QTemporaryDir dir;
    ASSERT_TRUE(
        screen.ShowStripes(dir.path(), QStringLiteral("rgb:c8/64/00"), QStringLiteral("rgb:00/32/fa")));
    ASSERT_TRUE(screen.SetWorkArea(0, 0, 1920, 1040));
    DisplayVariable display(screen.display());
    auto source = MakeX11ScreenSource();
    // SamplerCycle keeps state between calls; Reads() counts how often the screen was actually
    // read.
    SamplerCycle cycle;
    const std::array<std::int32_t, 6> stripes{80, 60, 98, 98, 37, 122};
    // One colour over the whole screen: the 29 samples left of the copy stay black.
    const SamplerGeometry g = MakeSamplerGeometry(1920, 1040);
    // Expected statistics for a screen filled with rgb: covered samples take that colour,
    // uncovered ones stay 0.
    const auto filled = [&](std::uint32_t rgb) {
        std::vector<std::uint32_t> pixels;
        for (std::uint32_t index : g.indices)
            pixels.push_back(MapSample(g, index).covered ? rgb : 0);
        return ColourStatistics(pixels);
    };

    EXPECT_EQ(cycle.Sample(*source), stripes);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(cycle.Sample(*source), stripes) << "nothing drawn, cycle " << i;
    // Four samples with nothing drawn cost a single read, so an unchanged screen is not read
    // again.
    EXPECT_EQ(cycle.Reads(), 1);

    // Another program's window over the screen, recoloured, moved off the samples, gone again.
    orvid::xtest::XPainter painter(screen.display().toStdString());
    ASSERT_TRUE(painter.ok());
    painter.Show(0x4080C0, 0, 0, 1920, 1080);
    // runUntil retries until a cycle sees the change; each Show must be seen before the next one
    // is drawn.
    EXPECT_TRUE(runUntil([&] { return cycle.Sample(*source) == filled(0x4080C0); }));
    painter.Show(0xFF2000, 0, 0, 1920, 1080);
    EXPECT_TRUE(runUntil([&] { return cycle.Sample(*source) == filled(0xFF2000); }));
    painter.Show(0x00FF00, 0, 0, 100, 100); // above and left of every sample
    EXPECT_TRUE(runUntil([&] { return cycle.Sample(*source) == stripes; }));
    painter.Hide();
    const int reads = cycle.Reads();
    // Hiding the window brings back the stripes already expected, so the wait also requires a new
    // read, proving the hide was noticed and not an old result returned.
    EXPECT_TRUE(runUntil([&] { return cycle.Sample(*source) == stripes && cycle.Reads() > reads; }));

    // A new work area is seen without a new source.
    ASSERT_TRUE(screen.SetWorkArea(0, 0, 1920, 1080));
    int w = 0, h = 0;
    // The same source must report the new height of 1080 once the work area changes.
    EXPECT_TRUE(runUntil([&] { return source->WorkArea(w, h) && h == 1080; })) << w << " x " << h;
}

TEST(ScreenSampler, ManyScatteredSamplesAreReadFromOneCopy)
{
    // 1366 x 768 puts the samples into many columns: the whole rectangle is copied at once.
    VirtualScreen screen(1366, 768);
    ASSERT_FALSE(screen.display().isEmpty());
    ASSERT_TRUE(
        screen.Run(QStringLiteral("xsetroot"), {QStringLiteral("-solid"), QStringLiteral("rgb:40/80/c0")}));
    DisplayVariable display(screen.display());
    auto source = MakeX11ScreenSource();
    const SamplerGeometry g = MakeSamplerGeometry(1366, 768);
    std::set<int> columns;
    int black = 0;
    for (std::uint32_t index : g.indices) {
        columns.insert(static_cast<int>(index % 1366));
        black += MapSample(g, index).covered ? 0 : 1;
    }
    // More than 16 distinct columns is the case in which the whole rectangle is copied in one
    // read.
    ASSERT_GT(columns.size(), 16u);
    // Every covered sample shows the colour, the others are black.
    const auto n = static_cast<std::int64_t>(g.indices.size());
    const std::int64_t covered = n - black;
    const auto mean = [&](int v) { return static_cast<std::int32_t>(covered * v / n); };
    const auto deviation = [&](int v) {
        const std::int64_t m = covered * v / n;
        const std::int64_t squares = covered * (v - m) * (v - m) + black * m * m;
        return static_cast<std::int32_t>(std::sqrt(static_cast<double>(squares / (n - 1))));
    };
    EXPECT_EQ(ScreenSampler::SampleOnce(*source),
              (std::array<std::int32_t, 6>{mean(0x40), mean(0x80), mean(0xC0), deviation(0x40),
                                           deviation(0x80), deviation(0xC0)}));
}

TEST(ScreenSampler, WithoutADisplayItSendsZerosAndSaysWhyOnce)
{
    qunsetenv("DISPLAY");
    orvid::test::TraceCapture traces;
    std::atomic<WindowHandle> target{0};
    ColourReceiver receiver;
    target = receiver.target.handle();
    ScreenSampler sampler(target);
    sampler.Start();
    // Without DISPLAY the thread still sends blocks, all zero, and across three or more cycles
    // exactly one trace mentions DISPLAY.
    EXPECT_TRUE(runUntil([&] { return receiver.blocks.size() >= 3; }));
    sampler.Stop();
    for (const auto& b : receiver.blocks)
        EXPECT_EQ(b, (std::array<std::int32_t, 6>{}));
    EXPECT_EQ(traces.taken().filter(QStringLiteral("DISPLAY")).size(), 1)
        << traces.taken().join(QLatin1Char('\n')).toStdString();
}

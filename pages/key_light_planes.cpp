#include "pages/key_light_planes.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace orvid {

namespace {

uint8_t Clamp8(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
}

// The one copy of `runs` shared by every key that has the same. The copies in use are kept; one
// that no key holds any more is dropped at the next look-up.
std::shared_ptr<const KeyLightPlanes::GlowRuns> SharedGlowRuns(KeyLightPlanes::GlowRuns runs)
{
    using Runs = KeyLightPlanes::GlowRuns;
    static std::mutex lock;
    static std::vector<std::weak_ptr<const Runs>> kept;
    const std::lock_guard guard(lock);
    std::erase_if(kept, [](const std::weak_ptr<const Runs>& w) { return w.expired(); });
    for (const std::weak_ptr<const Runs>& w : kept) {
        if (std::shared_ptr<const Runs> same = w.lock(); same && *same == runs)
            return same;
    }
    auto shared = std::make_shared<const Runs>(std::move(runs));
    kept.push_back(shared);
    return shared;
}

} // namespace

KeyLightPlanes MakeKeyLightPlanes(const QImage& base, const QImage& legendBlack, const QImage& glowWhite,
                                  const QColor& unlitLegend)
{
    KeyLightPlanes planes;
    if (base.isNull() || base.size() != legendBlack.size() || base.size() != glowWhite.size())
        return planes;
    const QImage a = base.convertToFormat(QImage::Format_RGB32);
    const QImage l = legendBlack.convertToFormat(QImage::Format_RGB32);
    const QImage g = glowWhite.convertToFormat(QImage::Format_RGB32);
    const int w = a.width();
    const int h = a.height();
    const size_t n = size_t(w) * size_t(h);
    planes.red.resize(n);
    planes.green.resize(n);
    planes.blue.resize(n);
    planes.legendCover.resize(n);
    planes.glowCover.resize(n);
    // The legend's cover is read from the channel where the unlit legend is brightest (the most
    // levels between it and black).
    const int unlit[3] = {unlitLegend.red(), unlitLegend.green(), unlitLegend.blue()};
    const int strongest = int(std::max_element(unlit, unlit + 3) - unlit);
    const int shift = 16 - 8 * strongest; // of that channel in a 32-bit RGB pixel
    for (int y = 0; y < h; ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pl = reinterpret_cast<const QRgb*>(l.constScanLine(y));
        const auto* pg = reinterpret_cast<const QRgb*>(g.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            planes.red[i] = uint8_t(qRed(pa[x]));
            planes.green[i] = uint8_t(qGreen(pa[x]));
            planes.blue[i] = uint8_t(qBlue(pa[x]));
            const int fell = int(pa[x] >> shift & 0xFF) - int(pl[x] >> shift & 0xFF);
            planes.legendCover[i] = unlit[strongest] > 0 ? Clamp8(fell * 255 / unlit[strongest]) : 0;
            // The glow's light adds to every channel alike; the largest rise is the least clipped.
            const int rise = std::max({qRed(pg[x]) - qRed(pa[x]), qGreen(pg[x]) - qGreen(pa[x]),
                                       qBlue(pg[x]) - qBlue(pa[x])});
            planes.glowCover[i] = Clamp8(rise);
        }
    }
    KeyLightPlanes::GlowRuns glow;
    for (int y = 0; y < h; ++y) {
        bool inRun = false;
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const uint8_t l = planes.legendCover[i];
            const uint8_t c = planes.glowCover[i];
            const uint32_t base = 0xFF000000u | uint32_t(planes.red[i]) << 16 | uint32_t(planes.green[i]) << 8 |
                                  planes.blue[i];
            if (l != 0)
                planes.legendPixels.push_back({base, uint16_t(x), uint16_t(y), l, c});
            if (l != 0 || c == 0) {
                inRun = false;
                continue;
            }
            if (!inRun)
                glow.runs.push_back({uint16_t(x), uint16_t(y), 0, uint32_t(glow.base.size())});
            inRun = true;
            ++glow.runs.back().length;
            glow.base.push_back(base);
            // x / 255 taken as (x + x / 128) / 256.
            glow.cover.push_back(uint16_t(c + (c >> 7)));
        }
    }
    planes.glow = SharedGlowRuns(std::move(glow));
    planes.pixels = QSize(w, h);
    return planes;
}

namespace {

// One run of a row: the base plus what the lights add.
void ComposeRun(const KeyLightPlanes& planes, size_t row, int x0, int x1, const int add[6], uint32_t* __restrict dst)
{
    const uint8_t* __restrict r = planes.red.data() + row;
    const uint8_t* __restrict g = planes.green.data() + row;
    const uint8_t* __restrict b = planes.blue.data() + row;
    const uint8_t* __restrict lc = planes.legendCover.data() + row;
    const uint8_t* __restrict gc = planes.glowCover.data() + row;
    const int lr = add[0], lg = add[1], lb = add[2], gr = add[3], gg = add[4], gb = add[5];
    for (int x = x0; x < x1; ++x) {
        const int l = lc[x];
        const int c = gc[x];
        // x / 255 as (x * 257 + 32768) >> 16, exact enough for 8-bit results.
        const int nr = std::clamp(int(r[x]) + (((l * lr + c * gr) * 257 + 32768) >> 16), 0, 255);
        const int ng = std::clamp(int(g[x]) + (((l * lg + c * gg) * 257 + 32768) >> 16), 0, 255);
        const int nb = std::clamp(int(b[x]) + (((l * lb + c * gb) * 257 + 32768) >> 16), 0, 255);
        dst[x] = 0xFF000000u | uint32_t(nr) << 16 | uint32_t(ng) << 8 | uint32_t(nb);
    }
}

// A run of glow pixels lit: each channel of the base plus cover * light / 256, at most 255.
void LightRun(const uint32_t* __restrict base, const uint16_t* __restrict cover, int n, uint32_t glowRgb,
              uint32_t* __restrict dst)
{
    int i = 0;
#if defined(__SSE2__)
    // Two pixels at a time in 16-bit lanes (blue, green, red, alpha per pixel as they lie in memory);
    // the alpha lane has no light, and packing back to bytes saturates at 255.
    const __m128i zero = _mm_setzero_si128();
    const __m128i light = _mm_unpacklo_epi64(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(glowRgb)), zero),
                                             _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(glowRgb)), zero));
    const __m128i half = _mm_set1_epi16(128);
    const auto lit = [&](__m128i b, __m128i c) {
        // c * light + 128 stays below 65536: c is at most 256 and the light 255.
        const __m128i add = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(c, light), half), 8);
        return _mm_packus_epi16(_mm_add_epi16(_mm_unpacklo_epi8(b, zero), add), zero);
    };
    for (; i + 2 <= n; i += 2) {
        uint32_t c2;
        std::memcpy(&c2, cover + i, sizeof c2);
        __m128i c = _mm_unpacklo_epi16(_mm_cvtsi32_si128(int(c2)), _mm_cvtsi32_si128(int(c2)));
        c = _mm_unpacklo_epi32(c, c); // c0 c0 c0 c0 c1 c1 c1 c1
        const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + i));
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), lit(b, c));
    }
    if (i < n) {
        const __m128i c = _mm_set1_epi16(short(cover[i]));
        dst[i] = uint32_t(_mm_cvtsi128_si32(lit(_mm_cvtsi32_si128(int(base[i])), c)));
    }
#else
    const int gr = int(glowRgb >> 16 & 0xFF), gg = int(glowRgb >> 8 & 0xFF), gb = int(glowRgb & 0xFF);
    for (; i < n; ++i) {
        const int c = cover[i];
        const uint32_t b = base[i];
        const int nr = std::min(int(b >> 16 & 0xFF) + ((c * gr + 128) >> 8), 255);
        const int ng = std::min(int(b >> 8 & 0xFF) + ((c * gg + 128) >> 8), 255);
        const int nb = std::min(int(b & 0xFF) + ((c * gb + 128) >> 8), 255);
        dst[i] = 0xFF000000u | uint32_t(nr) << 16 | uint32_t(ng) << 8 | uint32_t(nb);
    }
#endif
}

} // namespace

void ComposeKeyLight(const KeyLightPlanes& planes, const QColor& legend, const QColor& unlitLegend,
                     const QColor& glow, QImage& out, QPoint at, bool whole)
{
    if (!planes.IsValid() || out.depth() != 32)
        return;
    const int w = planes.pixels.width();
    const int xMin = std::max(0, -at.x());
    const int xMax = std::min(w, out.width() - at.x());
    const int yMin = std::max(0, -at.y());
    const int yMax = std::min(planes.pixels.height(), out.height() - at.y());
    if (xMin >= xMax || yMin >= yMax)
        return;
    // What the legend's light adds to the unlit legend (may be less: a dim light darkens it), and
    // the glow's light.
    const int add[6] = {legend.red() - unlitLegend.red(), legend.green() - unlitLegend.green(),
                        legend.blue() - unlitLegend.blue(), glow.red(), glow.green(), glow.blue()};
    const auto line = [&](int y) { return reinterpret_cast<uint32_t*>(out.scanLine(at.y() + y)) + at.x(); };
    if (whole) {
        for (int y = yMin; y < yMax; ++y)
            ComposeRun(planes, size_t(y) * size_t(w), xMin, xMax, add, line(y));
        return;
    }
    const qsizetype stride = out.bytesPerLine() / 4;
    const qsizetype origin = qsizetype(at.y()) * stride + at.x();
    uint32_t* const pixels = reinterpret_cast<uint32_t*>(out.bits());
    const int lr = add[0], lg = add[1], lb = add[2], gr = add[3], gg = add[4], gb = add[5];
    const auto outside = [&](int x, int y) { return x < xMin || x >= xMax || y < yMin || y >= yMax; };

    // The glow's runs, clipped to `out`.
    const uint32_t glowRgb = uint32_t(gr) << 16 | uint32_t(gg) << 8 | uint32_t(gb);
    const KeyLightPlanes::GlowRuns& runs = *planes.glow;
    for (const KeyLightPlanes::GlowRuns::Run& run : runs.runs) {
        if (run.y < yMin || run.y >= yMax)
            continue;
        const int x0 = std::max<int>(run.x, xMin);
        const int x1 = std::min<int>(run.x + run.length, xMax);
        if (x0 >= x1)
            continue;
        const size_t first = run.first + size_t(x0 - run.x);
        LightRun(runs.base.data() + first, runs.cover.data() + first, x1 - x0, glowRgb,
                 pixels + origin + qsizetype(run.y) * stride + x0);
    }
    // The legend's pixels, where a dim light takes from the unlit legend.
    for (const KeyLightPlanes::LegendPixel& m : planes.legendPixels) {
        if (outside(m.x, m.y))
            continue;
        const int l = m.legendCover;
        const int c = m.glowCover;
        const int nr = std::clamp(int(m.base >> 16 & 0xFF) + (((l * lr + c * gr) * 257 + 32768) >> 16), 0, 255);
        const int ng = std::clamp(int(m.base >> 8 & 0xFF) + (((l * lg + c * gg) * 257 + 32768) >> 16), 0, 255);
        const int nb = std::clamp(int(m.base & 0xFF) + (((l * lb + c * gb) * 257 + 32768) >> 16), 0, 255);
        pixels[origin + qsizetype(m.y) * stride + m.x] = 0xFF000000u | uint32_t(nr) << 16 | uint32_t(ng) << 8 | uint32_t(nb);
    }
}

} // namespace orvid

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

// The one copy of `value` shared by every key that has the same. The copies in use are kept; one
// that no key holds any more is dropped at the next look-up.
template <typename T>
std::shared_ptr<const T> Shared(T value)
{
    static std::mutex lock;
    static std::vector<std::weak_ptr<const T>> kept;
    const std::lock_guard guard(lock);
    std::erase_if(kept, [](const std::weak_ptr<const T>& w) { return w.expired(); });
    for (const std::weak_ptr<const T>& w : kept) {
        if (std::shared_ptr<const T> same = w.lock(); same && *same == value)
            return same;
    }
    auto shared = std::make_shared<const T>(std::move(value));
    kept.push_back(shared);
    return shared;
}

} // namespace

KeyLightPlanes MakeKeyLightPlanes(const QImage& base, const QImage& legendBlack, const QImage& glowWhite,
                                  const QImage& blank, const QColor& unlitLegend)
{
    KeyLightPlanes planes;
    if (base.isNull() || base.size() != legendBlack.size() || base.size() != glowWhite.size() ||
        base.size() != blank.size())
        return planes;
    const QImage a = base.convertToFormat(QImage::Format_RGB32);
    const QImage l = legendBlack.convertToFormat(QImage::Format_RGB32);
    const QImage g = glowWhite.convertToFormat(QImage::Format_RGB32);
    const QImage b = blank.convertToFormat(QImage::Format_RGB32);
    const int w = a.width();
    const int h = a.height();
    // The legend's cover is read from the channel where the unlit legend is brightest (the most
    // levels between it and black).
    const int unlit[3] = {unlitLegend.red(), unlitLegend.green(), unlitLegend.blue()};
    const int strongest = int(std::max_element(unlit, unlit + 3) - unlit);
    const int shift = 16 - 8 * strongest; // of that channel in a 32-bit RGB pixel
    KeyLightPlanes::Shape shape;
    shape.plain.reserve(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pl = reinterpret_cast<const QRgb*>(l.constScanLine(y));
        const auto* pg = reinterpret_cast<const QRgb*>(g.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        bool inRun = false;
        for (int x = 0; x < w; ++x) {
            const uint32_t px = 0xFF000000u | pa[x];
            shape.plain.push_back(0xFF000000u | pb[x]);
            const int fell = int(pa[x] >> shift & 0xFF) - int(pl[x] >> shift & 0xFF);
            const uint8_t lc = unlit[strongest] > 0 ? Clamp8(fell * 255 / unlit[strongest]) : 0;
            // The glow's light adds to every channel alike; the largest rise is the least clipped.
            const uint8_t c = Clamp8(std::max({qRed(pg[x]) - qRed(pa[x]), qGreen(pg[x]) - qGreen(pa[x]),
                                               qBlue(pg[x]) - qBlue(pa[x])}));
            if (lc != 0 || (c == 0 && px != shape.plain.back()))
                planes.legendPixels.push_back({px, uint16_t(x), uint16_t(y), lc, c});
            if (lc != 0 || c == 0) {
                inRun = false;
                continue;
            }
            if (!inRun)
                shape.runs.push_back({uint16_t(x), uint16_t(y), 0, uint32_t(shape.base.size())});
            inRun = true;
            ++shape.runs.back().length;
            shape.base.push_back(px);
            // x / 255 taken as (x + x / 128) / 256.
            shape.cover.push_back(uint16_t(c + (c >> 7)));
        }
    }
    planes.shape = Shared(std::move(shape));
    planes.pixels = QSize(w, h);
    return planes;
}

namespace {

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

using Shape = KeyLightPlanes::Shape;

// The runs of `shape` lit in `glowRgb`, clipped to columns x0-x1 and rows y0-y1 of the key, into
// `pixels` (`stride` pixels a row), the key's top left pixel at `key`.
void LightRuns(const Shape& shape, uint32_t glowRgb, int x0, int x1, int y0, int y1, uint32_t* pixels,
               qsizetype key, qsizetype stride)
{
    for (const Shape::Run& run : shape.runs) {
        if (run.y < y0 || run.y >= y1)
            continue;
        const int from = std::max<int>(run.x, x0);
        const int to = std::min<int>(run.x + run.length, x1);
        if (from >= to)
            continue;
        const size_t first = run.first + size_t(from - run.x);
        LightRun(shape.base.data() + first, shape.cover.data() + first, to - from, glowRgb,
                 pixels + (key + qsizetype(run.y) * stride + from));
    }
}

// The key's plain picture with its ring lit in `glowRgb` when an earlier key was composed in that
// colour too (the same colour twice in a row: an effect lighting many keys alike), or when the
// kept one served more than one key (the effect moved on to a new colour), else none.
const uint32_t* LitPlain(const Shape& shape, uint32_t glowRgb, int w, int h)
{
    if (shape.litValid && shape.litColour == glowRgb) {
        shape.litShared = true;
        return shape.lit.data();
    }
    if (!shape.litShared && (!shape.lastValid || shape.lastColour != glowRgb)) {
        shape.lastColour = glowRgb;
        shape.lastValid = true;
        return nullptr;
    }
    shape.litShared = false;
    shape.lit = shape.plain;
    LightRuns(shape, glowRgb, 0, w, 0, h, shape.lit.data(), 0, w);
    shape.litColour = glowRgb;
    shape.litValid = true;
    return shape.lit.data();
}

// The legend's pixels lit: each its base plus what both lights add there, (x * 257 + 32768) >> 16
// of legendCover * legend add + glowCover * glow, saturated. `inside` (x0, x1, y0, y1) clips them
// unless it holds the whole key.
void LightLegend(const std::vector<KeyLightPlanes::LegendPixel>& legend, const int add[6], uint32_t* pixels,
                 qsizetype key, qsizetype stride, const int inside[4], bool whole)
{
#if defined(__SSE2__)
    // Blue, green, red, alpha in 32-bit lanes, each sum in one multiply-add of 16-bit pairs.
    const __m128i lights = _mm_setr_epi16(short(add[2]), short(add[5]), short(add[1]), short(add[4]),
                                          short(add[0]), short(add[3]), 0, 0);
    const __m128i half = _mm_set1_epi32(32768);
    const __m128i zero = _mm_setzero_si128();
    const auto lit = [&](const KeyLightPlanes::LegendPixel& m) {
        const __m128i covers = _mm_set1_epi32(int(m.legendCover) | int(m.glowCover) << 16);
        const __m128i sum = _mm_madd_epi16(covers, lights);
        const __m128i scaled = _mm_srai_epi32(_mm_add_epi32(_mm_add_epi32(_mm_slli_epi32(sum, 8), sum), half), 16);
        const __m128i base = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(int(m.base)), zero), zero);
        const __m128i words = _mm_packs_epi32(_mm_add_epi32(base, scaled), zero);
        return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(words, zero)));
    };
#else
    const auto lit = [&](const KeyLightPlanes::LegendPixel& m) {
        const int l = m.legendCover;
        const int c = m.glowCover;
        const auto channel = [&](int shift, int la, int ga) {
            return uint32_t(std::clamp(int(m.base >> shift & 0xFF) + (((l * la + c * ga) * 257 + 32768) >> 16), 0, 255))
                   << shift;
        };
        return 0xFF000000u | channel(16, add[0], add[3]) | channel(8, add[1], add[4]) | channel(0, add[2], add[5]);
    };
#endif
    if (whole) {
        for (const KeyLightPlanes::LegendPixel& m : legend)
            pixels[key + qsizetype(m.y) * stride + m.x] = lit(m);
        return;
    }
    for (const KeyLightPlanes::LegendPixel& m : legend) {
        if (m.x >= inside[0] && m.x < inside[1] && m.y >= inside[2] && m.y < inside[3])
            pixels[key + qsizetype(m.y) * stride + m.x] = lit(m);
    }
}

} // namespace

void ComposeKeyLight(const KeyLightPlanes& planes, QRgb legend, QRgb unlitLegend, QRgb glow, QImage& out, QPoint at,
                     bool whole, const QRect& clip)
{
    if (!planes.IsValid() || out.depth() != 32)
        return;
    const QRect inside = clip.isEmpty() ? out.rect() : clip & out.rect();
    const int w = planes.pixels.width();
    const int h = planes.pixels.height();
    const int xMin = std::max(0, inside.left() - at.x());
    const int xMax = std::min(w, inside.right() + 1 - at.x());
    const int yMin = std::max(0, inside.top() - at.y());
    const int yMax = std::min(h, inside.bottom() + 1 - at.y());
    if (xMin >= xMax || yMin >= yMax)
        return;
    // What the legend's light adds to the unlit legend (may be less: a dim light darkens it), and
    // the glow's light.
    const int add[6] = {qRed(legend) - qRed(unlitLegend), qGreen(legend) - qGreen(unlitLegend),
                        qBlue(legend) - qBlue(unlitLegend), qRed(glow), qGreen(glow), qBlue(glow)};
    const uint32_t glowRgb = uint32_t(add[3]) << 16 | uint32_t(add[4]) << 8 | uint32_t(add[5]);
    const qsizetype stride = out.bytesPerLine() / 4;
    uint32_t* const pixels = reinterpret_cast<uint32_t*>(out.bits());
    const qsizetype key = qsizetype(at.y()) * stride + at.x(); // the key's top left pixel
    const Shape& shape = *planes.shape;
    bool ringLit = false;
    if (whole) {
        // The plain key first, with its ring lit when that is kept; the key's own pixels over it.
        const uint32_t* lit = LitPlain(shape, glowRgb, w, h);
        const uint32_t* from = lit ? lit : shape.plain.data();
        for (int y = yMin; y < yMax; ++y)
            std::memcpy(pixels + (key + qsizetype(y) * stride + xMin), from + size_t(y) * size_t(w) + size_t(xMin),
                        size_t(xMax - xMin) * sizeof(uint32_t));
        ringLit = lit != nullptr;
    }
    if (!ringLit)
        LightRuns(shape, glowRgb, xMin, xMax, yMin, yMax, pixels, key, stride);
    // The legend's pixels, where a dim light takes from the unlit legend.
    const int inside4[4] = {xMin, xMax, yMin, yMax};
    LightLegend(planes.legendPixels, add, pixels, key, stride, inside4, xMin == 0 && yMin == 0 && xMax == w && yMax == h);
}

} // namespace orvid

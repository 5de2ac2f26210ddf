#include "pages/key_light_planes.h"

#include <algorithm>

namespace orvid {

namespace {

uint8_t Clamp8(int v)
{
    return uint8_t(std::clamp(v, 0, 255));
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
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(y) * size_t(w) + size_t(x);
            const uint8_t l = planes.legendCover[i];
            const uint8_t c = planes.glowCover[i];
            if (l != 0) {
                const uint32_t base = 0xFF000000u | uint32_t(planes.red[i]) << 16 |
                                      uint32_t(planes.green[i]) << 8 | planes.blue[i];
                planes.legendPixels.push_back({base, uint16_t(x), uint16_t(y), l, c});
            } else if (c != 0) {
                const uint64_t base = uint64_t(planes.red[i]) << 32 | uint64_t(planes.green[i]) << 16 | planes.blue[i];
                // x / 255 taken as (x + x / 128) / 256.
                planes.glowPixels.push_back({base, uint16_t(x), uint16_t(y), uint16_t(c + (c >> 7))});
            }
        }
    }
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
    const bool inside = xMin == 0 && yMin == 0 && xMax == w && yMax == planes.pixels.height();
    const qsizetype stride = out.bytesPerLine() / 4;
    const qsizetype origin = qsizetype(at.y()) * stride + at.x();
    uint32_t* const pixels = reinterpret_cast<uint32_t*>(out.bits());
    const int lr = add[0], lg = add[1], lb = add[2], gr = add[3], gg = add[4], gb = add[5];
    const auto outside = [&](int x, int y) { return !inside && (x < xMin || x >= xMax || y < yMin || y >= yMax); };

    // The glow's pixels: red, green and blue in 16-bit lanes, each at most 256 * 255 + 128.
    const uint64_t glowLanes = uint64_t(gr) << 32 | uint64_t(gg) << 16 | uint64_t(gb);
    constexpr uint64_t kHalf = 0x0000'0080'0080'0080u;
    constexpr uint64_t kLow = 0x0000'00FF'00FF'00FFu;
    constexpr uint64_t kCarry = 0x0000'0001'0001'0001u;
    const auto lit = [&](const KeyLightPlanes::GlowPixel& p) {
        uint64_t v = p.base + ((p.cover * glowLanes + kHalf) >> 8 & kLow);
        v = (v | ((v >> 8 & kCarry) * 0xFF)) & kLow; // at most 255
        pixels[origin + qsizetype(p.y) * stride + p.x] =
            0xFF000000u | uint32_t(v >> 16 & 0xFF0000u) | uint32_t(v >> 8 & 0xFF00u) | uint32_t(v & 0xFFu);
    };
    if (inside) {
        for (const KeyLightPlanes::GlowPixel& p : planes.glowPixels)
            lit(p);
    } else {
        for (const KeyLightPlanes::GlowPixel& p : planes.glowPixels) {
            if (!outside(p.x, p.y))
                lit(p);
        }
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

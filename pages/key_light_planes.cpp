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
        const size_t row = size_t(y) * size_t(w);
        for (int x = 0; x < w;) {
            if (planes.legendCover[row + size_t(x)] == 0 && planes.glowCover[row + size_t(x)] == 0) {
                ++x;
                continue;
            }
            const int x0 = x;
            while (x < w && (planes.legendCover[row + size_t(x)] != 0 || planes.glowCover[row + size_t(x)] != 0))
                ++x;
            planes.runs.push_back({y, x0, x});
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
    for (const KeyLightPlanes::Run& run : planes.runs) {
        const int x0 = std::max(run.x0, xMin);
        const int x1 = std::min(run.x1, xMax);
        if (run.y >= yMin && run.y < yMax && x0 < x1)
            ComposeRun(planes, size_t(run.y) * size_t(w), x0, x1, add, line(run.y));
    }
}

} // namespace orvid

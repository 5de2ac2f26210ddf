// A lit key's picture as planes that its lights move linearly. The picture of a key cap with a glow
// under it is, pixel by pixel,
//     base + (legendCover * (legend colour - unlit legend colour) + glowCover * glow colour) / 255
// since the glow is its shape tinted in its colour over the body, the cap lies over it, the legend
// is drawn over the cap in its colour and the marks over all of it. The three planes are taken
// from three pictures of the key drawn the ordinary way, so that a frame of the light effects then
// costs one pass over the key's pixels instead of drawing it again.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QSize>

#include <cstdint>
#include <vector>

namespace orvid {

struct KeyLightPlanes
{
    QSize pixels;
    std::vector<uint8_t> red, green, blue; // the base picture: both lights black, legend unlit
    std::vector<uint8_t> legendCover;      // where the legend shows, 0-255
    std::vector<uint8_t> glowCover;        // where the glow shows, 0-255
    // The pixels that a light moves (either cover above 0) with their base and covers; the others
    // stay as the base picture has them. Most lie in the glow only: their base is kept as red,
    // green and blue in 16-bit lanes, so that the glow's light adds to all three at once.
    struct GlowPixel
    {
        uint64_t base;
        uint16_t x, y;
        uint16_t cover; // 0-256
    };
    struct LegendPixel
    {
        uint32_t base;
        uint16_t x, y;
        uint8_t legendCover, glowCover;
    };
    std::vector<GlowPixel> glowPixels;
    std::vector<LegendPixel> legendPixels;

    bool IsValid() const { return !pixels.isEmpty(); }
};

// The planes from three pictures of the key (equal sizes): `base` with its glow lit black and its
// legend unlit, `legendBlack` the same with the legend black, `glowWhite` the same as `base` with
// the glow lit white. `unlitLegend` is the legend colour of an unlit key.
KeyLightPlanes MakeKeyLightPlanes(const QImage& base, const QImage& legendBlack, const QImage& glowWhite,
                                  const QColor& unlitLegend);

// Writes the key's picture for a legend colour and a glow colour into `out` (32-bit RGB) with its
// top left pixel at `at`; the part outside `out` is left out. `whole` writes every pixel, else only
// those that a light moves (`out` shows the key from these planes already).
void ComposeKeyLight(const KeyLightPlanes& planes, const QColor& legend, const QColor& unlitLegend,
                     const QColor& glow, QImage& out, QPoint at, bool whole);

} // namespace orvid

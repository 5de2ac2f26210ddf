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
#include <memory>
#include <vector>

namespace orvid {

struct KeyLightPlanes
{
    QSize pixels;
    std::vector<uint8_t> red, green, blue; // the base picture: both lights black, legend unlit
    std::vector<uint8_t> legendCover;      // where the legend shows, 0-255
    std::vector<uint8_t> glowCover;        // where the glow shows, 0-255
    // The pixels that a light moves (either cover above 0); the others stay as the base picture
    // has them. Most lie in the glow only (the ring round the cap): they are kept as runs along the
    // rows, with their base and the glow's cover, so that a frame lights a run several pixels at a
    // time. Keys of one size and shape over the same body have the same runs: they share them, so
    // that a frame that lights every key reads a few lists that stay in the cache.
    struct GlowRuns
    {
        struct Run
        {
            uint16_t x, y, length;
            uint32_t first; // its first pixel in `base` and `cover`
            bool operator==(const Run&) const = default;
        };
        std::vector<Run> runs;
        std::vector<uint32_t> base;  // 32-bit RGB
        std::vector<uint16_t> cover; // 0-256
        bool operator==(const GlowRuns&) const = default;
    };
    struct LegendPixel
    {
        uint32_t base;
        uint16_t x, y;
        uint8_t legendCover, glowCover;
    };
    std::shared_ptr<const GlowRuns> glow;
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

// A lit key's picture as planes that its lights move linearly. The picture of a key cap with a glow
// under it is, pixel by pixel,
//     base + (legendCover * (legend colour - unlit legend colour) + glowCover * glow colour) / 255
// since the glow is its shape tinted in its colour over the body, the cap lies over it, the legend
// is drawn over the cap in its colour and the marks over all of it. The planes are taken from
// ordinary pictures of the key, so that a frame of the light effects then costs one pass over the
// pixels the lights move instead of drawing the key again.
#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>
#include <vector>

namespace orvid {

struct KeyLightPlanes
{
    QSize pixels;
    // What keys of one size and shape over the same body with the same marks have alike; they share
    // one copy, so that a frame that lights every key reads a few pictures that stay in the cache.
    struct Shape
    {
        // The key without its legend, both lights black (32-bit RGB, row after row): every pixel
        // that no light moves is as it shows here or among the key's `legendPixels`.
        std::vector<uint32_t> plain;
        // The pixels that only the glow's light moves (the ring round the cap), as runs along the
        // rows with their base and the glow's cover, so that a run is lit several pixels at a time.
        struct Run
        {
            uint16_t x, y, length;
            uint32_t first; // its first pixel in `base` and `cover`
            bool operator==(const Run&) const = default;
        };
        std::vector<Run> runs;
        std::vector<uint32_t> base;  // 32-bit RGB
        std::vector<uint16_t> cover; // 0-256
        bool operator==(const Shape& o) const
        {
            return plain == o.plain && runs == o.runs && base == o.base && cover == o.cover;
        }
        // The plain key with its ring lit, kept for the glow colour that two keys in a row were
        // composed in, or for a new colour when the one kept served several keys (an effect that
        // lights many keys alike then lights the ring once a frame).
        // Used by the thread that composes (the UI thread) only.
        mutable std::vector<uint32_t> lit;
        mutable uint32_t litColour = 0;
        mutable bool litValid = false;
        mutable bool litShared = false; // served a key after the one it was made for
        mutable uint32_t lastColour = 0;
        mutable bool lastValid = false;
    };
    // The key's own pixels: those of its legend (the legend's light moves them), and the few that
    // differ from the shared plain picture though no light moves them (both covers 0).
    struct LegendPixel
    {
        uint32_t base;
        uint16_t x, y;
        uint8_t legendCover, glowCover;
    };
    std::shared_ptr<const Shape> shape;
    std::vector<LegendPixel> legendPixels;

    bool IsValid() const { return !pixels.isEmpty(); }
};

// The planes from four pictures of the key (equal sizes): `base` with its glow lit black and its
// legend unlit, `legendBlack` the same with the legend black, `glowWhite` the same as `base` with
// the glow lit white, `blank` the same as `base` without the legend. `unlitLegend` is the legend
// colour of an unlit key.
KeyLightPlanes MakeKeyLightPlanes(const QImage& base, const QImage& legendBlack, const QImage& glowWhite,
                                  const QImage& blank, const QColor& unlitLegend);

// Writes the key's picture for a legend colour and a glow colour into `out` (32-bit, opaque) with
// its top left pixel at `at`; the part outside `out` and outside `clip` (in `out`'s pixels, when it
// is not empty) is left out. `whole` writes every pixel, else only those that a light moves (`out`
// shows the key from these planes already, in any light).
void ComposeKeyLight(const KeyLightPlanes& planes, QRgb legend, QRgb unlitLegend, QRgb glow, QImage& out, QPoint at,
                     bool whole, const QRect& clip = QRect());

} // namespace orvid

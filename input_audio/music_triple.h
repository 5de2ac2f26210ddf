#pragma once
// The light triple as the music controls of the lighting page see it: nine bytes (the profile's
// "AudioLightInfo" record), and what each music control does to them.
//
//   byte 0  music style (the selected index of the music style list)
//   1-3     background colour          4-6  foreground (effect) colour
//   7       colourful flag             8    colour target: 1 the controls edit the foreground,
//                                           0 the background
// The device keeps them as three 32-bit values: bytes 0-3, 4-7 and 8, the first byte lowest.

#include "profiles/profile_records.h"

#include <QString>

#include <array>
#include <cstdint>

namespace orvid {

struct MusicTriple
{
    std::array<std::uint8_t, 9> bytes{};

    std::uint8_t Style() const { return bytes[0]; }
    std::uint8_t Colourful() const { return bytes[7]; }
    std::uint8_t Target() const { return bytes[8]; }
    bool TargetIsForeground() const { return bytes[8] == 1; }
    /// The colour the controls edit (bytes 4-6 for target 1, 1-3 for target 0), as 0xRRGGBB.
    std::uint32_t TargetColour() const;
    void SetTargetColour(std::uint32_t rgb);
    std::uint32_t Background() const { return Colour(1); }
    std::uint32_t Foreground() const { return Colour(4); }
    std::uint32_t Colour(int first) const;
    void SetColour(int first, std::uint32_t rgb);

    static MusicTriple FromTriple(const std::array<int, 3>& triple);
    std::array<int, 3> ToTriple() const;
    static MusicTriple FromRecord(const AudioLightInfo& record);
    AudioLightInfo ToRecord() const;

    bool operator==(const MusicTriple&) const = default;
};

/// The music controls' changes, after the triple was read from the page.
enum class MusicControl
{
    StyleOrColourful, // the style list or the colourful check: read by the page
    ColourTarget,     // background / foreground option: read by the page
    PaletteColour,    // the palette's colour
    ColourField,      // a red, green or blue field was typed
    Swatch,           // a preset swatch was clicked
    BackgroundOff,    // the background colour is switched off
};

/// Whether the handler reads the triple with the colour button's colour.
bool MusicControlTakesColour(MusicControl control);

/// What a colour field holds: its decimal number, 255 when larger, 0 when empty or no number.
int ParseColourField(const QString& text);

/// The triple after one music control. `colour` (0xRRGGBB) is the palette's or the swatch's
/// colour, `channel` (0-2) and `fieldText` the typed field.
MusicTriple ApplyMusicControl(MusicTriple info, MusicControl control, std::uint32_t colour = 0,
                              int channel = 0, const QString& fieldText = QString());

/// Whether the page's two colour layouts are usable for a music style (not for style 3).
bool MusicColoursEnabled(int style);

} // namespace orvid

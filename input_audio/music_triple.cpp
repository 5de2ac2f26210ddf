/*
 * Converts the nine-byte music light state between its three 32-bit device words, the profile's
 * AudioLightInfo record and 0xRRGGBB colours, and applies one music control to a copy of it.
 * Colour and SetColour treat three consecutive bytes as red, green and blue starting at a given
 * index. The target helpers choose index 4 or 1 from byte 8. ApplyMusicControl takes the triple by
 * value, changes only the bytes the control affects, and returns the result. ParseColourField
 * turns a typed field into a byte value for it.
 */
#include "input_audio/music_triple.h"

#include <cstring>

namespace orvid {

std::uint32_t MusicTriple::Colour(int first) const
{
    // The first byte is the highest, so bytes 0x12, 0x34, 0x56 from index 1 give 0x123456; `first`
    // may be at most 6 so that first + 2 stays inside the nine bytes.
    return static_cast<std::uint32_t>(bytes[first]) << 16 |
           static_cast<std::uint32_t>(bytes[first + 1]) << 8 | bytes[first + 2];
}

void MusicTriple::SetColour(int first, std::uint32_t rgb)
{
    // Bits above 23 are dropped by the casts, so 0xFF123456 stores 0x12, 0x34, 0x56.
    bytes[first] = static_cast<std::uint8_t>(rgb >> 16);
    bytes[first + 1] = static_cast<std::uint8_t>(rgb >> 8);
    bytes[first + 2] = static_cast<std::uint8_t>(rgb);
}

std::uint32_t MusicTriple::TargetColour() const
{
    return Colour(TargetIsForeground() ? 4 : 1);
}

void MusicTriple::SetTargetColour(std::uint32_t rgb)
{
    SetColour(TargetIsForeground() ? 4 : 1, rgb);
}

MusicTriple MusicTriple::FromTriple(const std::array<int, 3>& triple)
{
    MusicTriple info;
    for (int i = 0; i < 9; ++i)
        info.bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(triple[i / 4]) >> (8 * (i % 4)));
    return info;
}

std::array<int, 3> MusicTriple::ToTriple() const
{
    std::array<std::uint32_t, 3> words{};
    for (int i = 0; i < 9; ++i)
        words[i / 4] |= static_cast<std::uint32_t>(bytes[i]) << (8 * (i % 4));
    return {static_cast<int>(words[0]), static_cast<int>(words[1]), static_cast<int>(words[2])};
}

MusicTriple MusicTriple::FromRecord(const AudioLightInfo& r)
{
    MusicTriple t;
    // The brace order is the byte layout, so FromRecord and ToRecord mirror each other field for
    // field.
    t.bytes = {r.audioMode, r.bkColorR, r.bkColorG,        r.bkColorB,      r.fgColorR,
               r.fgColorG,  r.fgColorB, r.sevenColorFlags, r.colorTypeFlags};
    return t;
}

AudioLightInfo MusicTriple::ToRecord() const
{
    AudioLightInfo r;
    r.audioMode = bytes[0];
    r.bkColorR = bytes[1];
    r.bkColorG = bytes[2];
    r.bkColorB = bytes[3];
    r.fgColorR = bytes[4];
    r.fgColorG = bytes[5];
    r.fgColorB = bytes[6];
    r.sevenColorFlags = bytes[7];
    r.colorTypeFlags = bytes[8];
    return r;
}

bool MusicControlTakesColour(MusicControl control)
{
    // Colour target and colour field changes are read without the colour button's colour; every
    // other control takes it.
    return control != MusicControl::ColourTarget && control != MusicControl::ColourField;
}

int ParseColourField(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    // Leading digits count, as a decimal reader takes them; no digit is 0.
    qint64 value = 0;
    int digits = 0;
    for (QChar c : t) {
        // Reading stops at the first non-digit, so "12abc" gives 12; digits beyond ASCII are
        // refused because `c.unicode() - '0'` would not be their value.
        if (!c.isDigit() || c.unicode() > 0x7F)
            break;
        // Capping at 1000 keeps a long run of digits from overflowing, and anything above 255 ends
        // as 255 anyway.
        value = std::min<qint64>(value * 10 + (c.unicode() - '0'), 1000);
        ++digits;
    }
    // Text with no leading digit, such as "abc", gives 0.
    if (digits == 0)
        return 0;
    return value > 255 ? 255 : static_cast<int>(value);
}

MusicTriple ApplyMusicControl(MusicTriple info, MusicControl control, std::uint32_t colour, int channel,
                              const QString& fieldText)
{
    switch (control) {
    // Both of these were already read from the page into the triple, so it comes back unchanged.
    case MusicControl::StyleOrColourful:
    case MusicControl::ColourTarget:
        break;
    case MusicControl::PaletteColour: {
        // The colourful flag is cleared only when the foreground really changed, so a background
        // target, or the same colour picked again, keeps it.
        const std::uint32_t before = info.Foreground();
        info.SetTargetColour(colour & 0xFFFFFF);
        if (info.Foreground() != before)
            info.bytes[7] = 0;
        break;
    }
    case MusicControl::ColourField: {
        // A channel outside 0-2 leaves the triple as it is.
        if (channel < 0 || channel > 2)
            break;
        const int first = info.TargetIsForeground() ? 4 : 1;
        // Channel 0 is red, 1 green, 2 blue, so channel 1 with a foreground target writes byte 5.
        info.bytes[first + channel] = static_cast<std::uint8_t>(ParseColourField(fieldText));
        // Unlike the palette case, the flag is cleared whenever the target is the foreground, even
        // when the typed value equals the old one.
        if (info.TargetIsForeground())
            info.bytes[7] = 0;
        break;
    }
    case MusicControl::Swatch:
        info.SetTargetColour(colour & 0xFFFFFF);
        if (info.TargetIsForeground())
            info.bytes[7] = 0;
        break;
    case MusicControl::BackgroundOff:
        // Bytes 1-3 become zero whatever the target is; the colourful flag is kept.
        info.SetColour(1, 0);
        break;
    }
    return info;
}

bool MusicColoursEnabled(int style)
{
    return style != 3;
}

} // namespace orvid

#pragma once
// The stream format record of the loopback capture, in the layout the capture notices hand over
// (a wave-format record), and the coercion that turns the playback device's own mix format into
// the 16-bit integer samples the spectrum reads.

#include <cstdint>
#include <optional>

namespace orvid::platform {

inline constexpr std::uint16_t kWaveFormatPcm = 1;
inline constexpr std::uint16_t kWaveFormatIeeeFloat = 3;
inline constexpr std::uint16_t kWaveFormatExtensible = 0xFFFE;

/// Sub-formats of an extensible record.
enum class WaveSubFormat : std::uint8_t
{
    None,
    Pcm,
    IeeeFloat,
    Other,
};

struct WaveFormat
{
    std::uint16_t formatTag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSec = 0;
    std::uint32_t avgBytesPerSec = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t cbSize = 0;
    // Extensible records only.
    std::uint16_t validBitsPerSample = 0;
    WaveSubFormat subFormat = WaveSubFormat::None;

    bool operator==(const WaveFormat&) const = default;
};

/// The sample formats an audio server may report for a playback device.
enum class MixSampleKind : std::uint8_t
{
    Float32,
    Int16,
    Int24,
    Int32,
    Other, // a-law, mu-law, unsigned 8-bit and the like
};

/// The mix format of a playback device as the audio server reports it.
struct MixFormat
{
    MixSampleKind kind = MixSampleKind::Float32;
    std::uint32_t rate = 0;
    std::uint16_t channels = 0;
};

/// The highest channel count a stream may have.
inline constexpr std::uint16_t kMaxCaptureChannels = 32;

/// The device's record as it describes itself: floating-point mixes are IEEE-float records, integer
/// mixes PCM records of their own width, more than two channels in an extensible record.
WaveFormat DescribeMixFormat(const MixFormat& mix);

/// The format the capture asks for: 16-bit integer samples at the record's rate and channels.
/// IEEE-float records become PCM, extensible float records get the PCM sub-format and 16 valid
/// bits. The audio server converts any integer mix too, so PCM records (plain or extensible) are
/// taken as they are and brought to 16 bits. Refused (nullopt): other tags or sub-formats, no
/// channel or more than kMaxCaptureChannels, a rate of 0.
std::optional<WaveFormat> CoerceCaptureFormat(const WaveFormat& mix);

} // namespace orvid::platform

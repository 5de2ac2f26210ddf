/*
 * Builds the wave-format record a playback device's mix format describes, and coerces such a
 * record to the 16-bit integer format the capture asks for; both derive blockAlign and
 * avgBytesPerSec from channels, sample width and rate.
 */
#include "platform/audio_format.h"

namespace orvid::platform {

WaveFormat DescribeMixFormat(const MixFormat& mix)
{
    WaveFormat f;
    f.channels = mix.channels;
    f.samplesPerSec = mix.rate;
    switch (mix.kind) {
    case MixSampleKind::Float32:
        f.formatTag = kWaveFormatIeeeFloat;
        f.bitsPerSample = 32;
        break;
    case MixSampleKind::Int16:
        f.formatTag = kWaveFormatPcm;
        f.bitsPerSample = 16;
        break;
    case MixSampleKind::Int24:
        f.formatTag = kWaveFormatPcm;
        f.bitsPerSample = 24;
        break;
    case MixSampleKind::Int32:
        f.formatTag = kWaveFormatPcm;
        f.bitsPerSample = 32;
        break;
    case MixSampleKind::Other:
        // Unknown kinds get tag 0, which keeps them out of the extensible form and makes
        // CoerceCaptureFormat refuse them.
        f.formatTag = 0;
        f.bitsPerSample = 8;
        break;
    }
    // Above two channels the tag moves into subFormat and the extensible tag with its 22 extra
    // bytes takes its place.
    if (f.formatTag != 0 && mix.channels > 2) {
        f.subFormat = f.formatTag == kWaveFormatIeeeFloat ? WaveSubFormat::IeeeFloat : WaveSubFormat::Pcm;
        f.formatTag = kWaveFormatExtensible;
        f.validBitsPerSample = f.bitsPerSample;
        f.cbSize = 22;
    }
    // E.g. 6 float channels at 48000: blockAlign 24, avgBytesPerSec 1152000.
    f.blockAlign = static_cast<std::uint16_t>(f.channels * f.bitsPerSample / 8);
    f.avgBytesPerSec = f.blockAlign * f.samplesPerSec;
    return f;
}

std::optional<WaveFormat> CoerceCaptureFormat(const WaveFormat& mix)
{
    if (mix.channels == 0 || mix.channels > kMaxCaptureChannels || mix.samplesPerSec == 0)
        return std::nullopt;
    WaveFormat f = mix;
    switch (mix.formatTag) {
    case kWaveFormatIeeeFloat:
        f.formatTag = kWaveFormatPcm;
        break;
    case kWaveFormatPcm:
        break;
    case kWaveFormatExtensible:
        if (mix.subFormat != WaveSubFormat::IeeeFloat && mix.subFormat != WaveSubFormat::Pcm)
            return std::nullopt;
        f.subFormat = WaveSubFormat::Pcm;
        f.validBitsPerSample = 16;
        break;
    default:
        return std::nullopt;
    }
    f.bitsPerSample = 16;
    // Two bytes per 16-bit sample: stereo at 44100 gives blockAlign 4 and 176400 bytes per second.
    f.blockAlign = static_cast<std::uint16_t>(f.channels * 2);
    f.avgBytesPerSec = static_cast<std::uint32_t>(f.blockAlign) * f.samplesPerSec;
    return f;
}

} // namespace orvid::platform

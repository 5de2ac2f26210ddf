// The capture's format coercion and the magnitudes of the spectrum.
#include "platform/audio_format.h"
#include "platform/audio_spectrum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace orvid::platform;

// Each accepted mix comes out as 16-bit integer samples at the mix's own rate and channel count;
// mixes of an unknown sample kind, zero or 33 channels, or rate 0 are refused.
TEST(CaptureFormat, TheMixBecomesSixteenBitSamplesAtItsRateAndChannels)
{
    struct Case
    {
        const char* what;
        MixFormat mix;
        bool accepted;
        std::uint16_t tag;
        WaveSubFormat sub;
    };
    // In this table, one or two channels get the plain PCM tag, and more channels get the
    // extensible tag with a PCM sub-format.
    const Case cases[] = {
        {"float stereo", {MixSampleKind::Float32, 48000, 2}, true, kWaveFormatPcm, WaveSubFormat::None},
        {"float 5.1", {MixSampleKind::Float32, 48000, 6}, true, kWaveFormatExtensible, WaveSubFormat::Pcm},
        {"16-bit mono", {MixSampleKind::Int16, 44100, 1}, true, kWaveFormatPcm, WaveSubFormat::None},
        {"32-bit quad", {MixSampleKind::Int32, 96000, 4}, true, kWaveFormatExtensible, WaveSubFormat::Pcm},
        {"24-bit stereo", {MixSampleKind::Int24, 192000, 2}, true, kWaveFormatPcm, WaveSubFormat::None},
        {"mu-law", {MixSampleKind::Other, 8000, 1}, false, 0, WaveSubFormat::None},
        {"no channel", {MixSampleKind::Float32, 48000, 0}, false, 0, WaveSubFormat::None},
        {"33 channels", {MixSampleKind::Float32, 48000, 33}, false, 0, WaveSubFormat::None},
        {"rate 0", {MixSampleKind::Int16, 0, 2}, false, 0, WaveSubFormat::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto f = CoerceCaptureFormat(DescribeMixFormat(c.mix));
        ASSERT_EQ(f.has_value(), c.accepted);
        if (!f)
            continue;
        EXPECT_EQ(f->formatTag, c.tag);
        EXPECT_EQ(f->subFormat, c.sub);
        EXPECT_EQ(f->bitsPerSample, 16);
        // Only extensible records carry a valid-bits field, so plain PCM skips this check.
        if (c.sub != WaveSubFormat::None)
            EXPECT_EQ(f->validBitsPerSample, 16);
        EXPECT_EQ(f->channels, c.mix.channels);
        EXPECT_EQ(f->samplesPerSec, c.mix.rate);
        // For example, 6 channels give a block of 12 bytes, and stereo at 48000 gives 2 * 2 *
        // 48000 = 192000 bytes per second.
        EXPECT_EQ(f->blockAlign, c.mix.channels * 2);
        EXPECT_EQ(f->avgBytesPerSec, c.mix.channels * 2u * c.mix.rate);
    }
    // An extensible record of another sub-format is refused.
    WaveFormat other = DescribeMixFormat({MixSampleKind::Float32, 48000, 6});
    // Same rate and channels as the accepted 5.1 case, so only the sub-format decides the refusal.
    other.subFormat = WaveSubFormat::Other;
    EXPECT_FALSE(CoerceCaptureFormat(other).has_value());
}

TEST(Spectrum, MagnitudesAreCutAt8192AndRoundedDown)
{
    struct Case
    {
        double magnitude; // sqrt(modulus^2 / 1024)
        std::int32_t sent;
    };
    for (const Case c :
         {Case{0, 0}, Case{0.99, 0}, Case{1, 1}, Case{8191.9, 8191}, Case{8192.0, 8192}, Case{1e9, 8192}}) {
        // The magnitude is passed as modulus squared (m * m * 1024), so the function takes sqrt(x
        // / 1024) and then floors it, turning 8191.9 into 8191.
        EXPECT_EQ(SpectrumTransform::Magnitude(c.magnitude * c.magnitude * 1024), c.sent) << c.magnitude;
    }
    // NaN is sent as the cap, not as 0.
    EXPECT_EQ(SpectrumTransform::Magnitude(std::nan("")), 8192);
}

TEST(Spectrum, ShortPacketsAreReadToTheirEndAndJoinTheValuesBefore)
{
    SpectrumTransform t;
    std::array<std::int32_t, 500> block{};
    // A sine of 5 periods per 1024 values, handed over in packets of 300 values (and a long one).
    std::vector<std::int16_t> sine(1024 * 3);
    for (std::size_t n = 0; n < sine.size(); ++n)
        sine[n] = static_cast<std::int16_t>(std::lround(200 * std::sin(2 * M_PI * 5 * n / 1024.0)));
    // Only whole 300-value packets are fed: ten of them, 3000 values, while the last 72 are
    // dropped.
    for (std::size_t at = 0; at + 300 <= sine.size(); at += 300)
        t.AddPacket(sine.data() + at, 300);
    t.Compute(block);
    EXPECT_EQ(block[0], 0);
    // A sine of amplitude A over 1024 values has modulus 512 * A, so the magnitude is 512 * 200 /
    // 32 = 3200.
    EXPECT_NEAR(block[5], 16 * 200, 2);
    for (int k = 1; k < 500; ++k) {
        if (k != 5)
            EXPECT_LE(block[k], 2) << k;
    }
    // A constant offset changes only bin 0, which is never sent.
    std::vector<std::int16_t> offset(2048, 1000);
    // 2048 constant values, more than one block, push the sine out, so every bin reads 0.
    t.AddPacket(offset.data(), offset.size());
    t.Compute(block);
    for (int k = 0; k < 500; ++k)
        EXPECT_EQ(block[k], 0) << k;
}

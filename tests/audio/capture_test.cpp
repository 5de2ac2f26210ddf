// Loopback capture against a real audio server started by the test: what is played into the
// default sink comes back as the spectrum the main window receives (WM_COPYDATA, data kind 1).
#include "platform/audio_recorder.h"
#include "tests/audio/pulse_server.h"
#include "tests/platform/event_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <mutex>
#include <thread>

using namespace orvid::platform;
using orvid::test::PulseServer;
using orvid::test::runUntil;

namespace {

using Spectrum = std::array<std::int32_t, 500>;

// The main window's side: keeps the data kinds and the last spectrum it was sent.
struct Receiver
{
    std::vector<std::uintptr_t> kinds;
    Spectrum last{};
    int spectra = 0;
    MessageTarget target{[this](MessageId m, WParam, LParam l) -> LResult {
        if (m != WM_COPYDATA)
            return 0;
        const auto* cds = reinterpret_cast<const CopyDataStruct*>(l);
        kinds.push_back(cds->dwData);
        if (cds->dwData == COPYDATA_SPECTRUM && cds->lpData && cds->cbData == sizeof last) {
            std::memcpy(last.data(), cds->lpData, sizeof last);
            ++spectra;
        }
        return 0;
    }};
};

// The spectrum of the played block by the definition: bin k is the integer part of
// sqrt(|sum x[n] e^(2 pi i k n / 1024)|^2 / 1024), at most 8192; bin 0 is 0.
Spectrum ExpectedSpectrum(const std::vector<std::int16_t>& block)
{
    Spectrum e{};
    for (int k = 1; k < 500; ++k) {
        long double re = 0, im = 0;
        for (std::size_t n = 0; n < block.size(); ++n) {
            const long double angle = 2.0L * M_PIl * k * static_cast<long double>(n) / 1024.0L;
            re += block[n] * std::cos(angle);
            im += block[n] * std::sin(angle);
        }
        const long double m = std::sqrt((re * re + im * im) / 1024.0L);
        e[k] = m >= 8192 ? 8192 : static_cast<std::int32_t>(m);
    }
    return e;
}

int PeakBin(const Spectrum& s)
{
    return static_cast<int>(std::max_element(s.begin(), s.end()) - s.begin());
}

// The received spectrum is the played block's, bin by bin (within one for the rounding of the
// transform).
bool ShowsTone(const Spectrum& s, const Spectrum& expected)
{
    for (int b = 0; b < 500; ++b) {
        if (std::abs(s[b] - expected[b]) > 1)
            return false;
    }
    return s[0] == 0;
}

class CaptureTest : public ::testing::Test
{
protected:
    void StartCapture(Receiver& r)
    {
        facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::SetTarget, r.target.handle());
        facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::StartCapture, 0);
    }
    bool Recording(const std::string& sink)
    {
        return runUntil([&] { return facade.Manager().Capture().RecordedSink() == sink; },
                        std::chrono::seconds(10));
    }
    // Plays the tone into `sink` and waits for a spectrum that shows it.
    ::testing::AssertionResult ToneArrives(PulseServer& server, Receiver& r, const QString& sink, int k,
                                           int amplitude = 256, int channels = 1)
    {
        const auto block = PulseServer::Sine(k, amplitude, channels);
        const Spectrum expected = ExpectedSpectrum(block);
        if (PeakBin(expected) != k)
            return ::testing::AssertionFailure() << "the tone's own peak is not at bin " << k;
        server.Play(sink, block, channels);
        const bool seen = runUntil([&] { return ShowsTone(r.last, expected); }, std::chrono::seconds(10));
        server.StopPlaying();
        if (seen)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "bin " << k << ": expected " << expected[k] << ", last spectrum peak at " << PeakBin(r.last)
               << " = " << r.last[PeakBin(r.last)] << " after " << r.spectra << " spectra";
    }

    CAudioRecorImpl facade;
};

} // namespace

TEST_F(CaptureTest, ASineOfKPeriodsPerBlockPeaksAtBinKWithItsMagnitude)
{
    PulseServer server(QStringLiteral("orvid_a"), 1);
    Receiver r;
    StartCapture(r);
    ASSERT_TRUE(Recording("orvid_a"));
    ASSERT_TRUE(facade.Manager().Format().has_value());
    EXPECT_EQ(facade.Manager().Format()->bitsPerSample, 16);
    EXPECT_EQ(facade.Manager().Format()->channels, 1);
    EXPECT_EQ(facade.Manager().Format()->samplesPerSec, 48000u);
    EXPECT_EQ(r.kinds.front(), COPYDATA_CAPTURE_START);

    struct Case
    {
        int k;
        int amplitude;
    };
    // 16 x amplitude below the cap; a full-scale sine is cut to 8192.
    for (const Case c : {Case{1, 256}, Case{7, 100}, Case{100, 300}, Case{499, 256}, Case{40, 32767}}) {
        SCOPED_TRACE(c.k);
        EXPECT_TRUE(ToneArrives(server, r, QStringLiteral("orvid_a"), c.k, c.amplitude));
    }
    EXPECT_EQ(r.last[40], 8192);

    // Silence: every bin falls to 0.
    server.Play(QStringLiteral("orvid_a"), std::vector<std::int16_t>(1024, 0));
    EXPECT_TRUE(
        runUntil([&] { return std::all_of(r.last.begin(), r.last.end(), [](int v) { return v == 0; }); },
                 std::chrono::seconds(10)));
    server.StopPlaying();

    facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::StopCapture, 0);
    EXPECT_FALSE(facade.IsCaptureRunning());
    EXPECT_EQ(r.kinds.back(), COPYDATA_CAPTURE_STOP);
}

TEST_F(CaptureTest, AStereoSinkIsReadInterleavedAtItsOwnRate)
{
    PulseServer server(QStringLiteral("orvid_stereo"), 2, 44100);
    Receiver r;
    StartCapture(r);
    ASSERT_TRUE(Recording("orvid_stereo"));
    EXPECT_EQ(facade.Manager().Format()->channels, 2);
    EXPECT_EQ(facade.Manager().Format()->samplesPerSec, 44100u);
    EXPECT_EQ(facade.Manager().Format()->blockAlign, 4);
    // The same sine in both channels: the interleaved values hold k periods in 1024 values (and,
    // each value doubled, an image near bin 512 - k).
    const auto block = PulseServer::Sine(20, 256, 2);
    const Spectrum expected = ExpectedSpectrum(block);
    ASSERT_GT(expected[492], 100);
    server.Play(QStringLiteral("orvid_stereo"), block, 2, 44100);
    EXPECT_TRUE(runUntil([&] { return ShowsTone(r.last, expected); }, std::chrono::seconds(10)))
        << "peak at " << PeakBin(r.last) << " = " << r.last[PeakBin(r.last)] << ", expected " << expected[20];
    server.StopPlaying();
}

TEST_F(CaptureTest, TheCaptureFollowsTheDefaultSinkAndSurvivesItsRemoval)
{
    PulseServer server(QStringLiteral("orvid_a"), 1);
    Receiver r;
    StartCapture(r);
    ASSERT_TRUE(Recording("orvid_a"));

    // A new default sink: the capture moves to it.
    const int moduleB = server.AddSink(QStringLiteral("orvid_b"));
    ASSERT_GE(moduleB, 0);
    ASSERT_TRUE(server.SetDefaultSink(QStringLiteral("orvid_b")));
    ASSERT_TRUE(Recording("orvid_b"));
    EXPECT_TRUE(ToneArrives(server, r, QStringLiteral("orvid_b"), 9));

    // The recorded sink goes away: the capture goes back to the sink that is default then.
    ASSERT_TRUE(server.UnloadModule(moduleB));
    ASSERT_TRUE(Recording("orvid_a"));
    EXPECT_TRUE(ToneArrives(server, r, QStringLiteral("orvid_a"), 33));
    EXPECT_TRUE(facade.IsCaptureRunning());
}

TEST_F(CaptureTest, ABusyWindowGetsTheNewestSoundAndNoPileOfOldPackets)
{
    PulseServer server(QStringLiteral("orvid_a"), 1);
    Receiver r;
    StartCapture(r);
    ASSERT_TRUE(Recording("orvid_a"));
    const auto block = PulseServer::Sine(21, 256);
    server.Play(QStringLiteral("orvid_a"), block);
    ASSERT_TRUE(runUntil([&] { return r.spectra > 0; }, std::chrono::seconds(10)));

    // The UI thread is held up for half a second (some 60 packets of sound): one turn of its loop
    // then hands over at most the newest kQueuedPackets (and what arrives during that turn).
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const int before = r.spectra;
    QCoreApplication::processEvents();
    const int inOneTurn = r.spectra - before;
    EXPECT_GE(inOneTurn, 1);
    EXPECT_LE(inOneTurn, static_cast<int>(LoopbackCapture::kQueuedPackets) + 1);
    EXPECT_TRUE(ShowsTone(r.last, ExpectedSpectrum(block)));
    server.StopPlaying();
}

TEST_F(CaptureTest, TheCaptureWaitsForTheServerAndComesBackWithIt)
{
    auto server = std::make_unique<PulseServer>(QStringLiteral("orvid_a"), 1);
    Receiver r;
    StartCapture(r);
    ASSERT_TRUE(Recording("orvid_a"));

    server.reset();
    ASSERT_TRUE(Recording(""));
    EXPECT_TRUE(facade.IsCaptureRunning());

    server = std::make_unique<PulseServer>(QStringLiteral("orvid_c"), 1);
    ASSERT_TRUE(Recording("orvid_c"));
    EXPECT_TRUE(ToneArrives(*server, r, QStringLiteral("orvid_c"), 12));
}

TEST_F(CaptureTest, WithoutAServerTheCaptureStartsAndWaits)
{
    Receiver r;
    StartCapture(r);
    EXPECT_TRUE(facade.IsCaptureRunning());
    EXPECT_EQ(facade.Manager().Capture().RecordedSink(), "");
    PulseServer server(QStringLiteral("orvid_late"), 1);
    EXPECT_TRUE(Recording("orvid_late"));
}

TEST(CaptureFacade, OnlyTheGuardOpensTheOperations)
{
    CAudioRecorImpl facade;
    Receiver r;
    facade.Operate(1234, CAudioRecorImpl::SetTarget, r.target.handle());
    EXPECT_EQ(facade.Target(), 0u);
    facade.Operate(CAudioRecorImpl::kGuard, 7, r.target.handle());
    EXPECT_EQ(facade.Target(), 0u);
    facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::SetTarget, r.target.handle());
    EXPECT_EQ(facade.Target(), r.target.handle());
    // Stop with nothing running still tells the target.
    facade.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::StopCapture, 0);
    EXPECT_EQ(r.kinds, std::vector<std::uintptr_t>{COPYDATA_CAPTURE_STOP});
}

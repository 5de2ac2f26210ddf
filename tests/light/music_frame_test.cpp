// The keyboard's music mode end to end: what plays on the desktop's default sink is captured, turned
// into a spectrum, handed to the keyboard's light effects, and streamed to the keyboard as light
// frames. The program runs its real main window against orvid-devsim and a private audio server;
// the test reads the last light frame from the simulated keyboard's memory.
#include "app/device_list.h"
#include "app/device_option.h"
#include "app/main_wnd.h"
#include "devices/corvane_usb_device.h"
#include "tests/audio/pulse_server.h"
#include "tests/devsim/devsim_fixture.h"
#include "tests/shell/program_setup.h"
#include "tests/shell/qt_app.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace orvid;
using orvid::test::PulseServer;
using orvid::test::SetUpProgram;
using orvid::test::WaitFor;

namespace {

// Short bursts of rising notes, as a user's music would change: orvid-tone's "beat" pattern.
std::vector<std::int16_t> Beat(int seconds)
{
    QProcess tone;
    tone.start(QStringLiteral(ORVID_TONE_BINARY), {QStringLiteral("beat"), QString::number(seconds)});
    if (!tone.waitForFinished(10000) || tone.exitCode() != 0)
        return {};
    const QByteArray bytes = tone.readAllStandardOutput();
    std::vector<std::int16_t> samples(size_t(bytes.size()) / 2);
    std::memcpy(samples.data(), bytes.constData(), samples.size() * 2);
    return samples;
}

bool Lit(const std::vector<uint8_t>& frame)
{
    return std::any_of(frame.begin(), frame.end(), [](uint8_t b) { return b != 0; });
}

} // namespace

TEST(MusicFrame, MusicPlayedOnTheDesktopLightsTheKeyboardInTheMusicMode)
{
    PulseServer pulse;
    ASSERT_TRUE(QFileInfo::exists(PulseServer::SocketPath())) << "the audio server did not start";
    orvid::test::Devsim sim;
    ASSERT_TRUE(sim.running());
    setenv("ORVID_DEVSIM", sim.folder().c_str(), 1);
    SetUpProgram();
    sim.run({"plug", "keyboard"});

    CMainWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, QStringLiteral("Orvid Sync"), QRect(0, 0, 800, 572), false));
    ASSERT_TRUE(WaitFor([&] { return wnd.isVisible(); }));
    CCorvaneUSBDevice* keyboard = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            auto v = wnd.DeviceList().Devices().Snapshot(DeviceClass::Keyboard);
            keyboard = v.empty() ? nullptr : v.front();
            return keyboard && keyboard->HasInfoBlock() && keyboard->IsLightThreadRunning();
        },
        10000));
    const size_t frameBytes = size_t(keyboard->GetInfoBlock()[5]) * 3;
    ASSERT_GT(frameBytes, 0u);

    // Music mode, brightness 9, style 0. Silence first: the frames the keyboard gets are dark.
    sim.log("keyboard");
    keyboard->SetLightState(29 | 9u << 8, 0, 0, 0);
    WaitFor([] { return false; }, 1000);
    EXPECT_GT(sim.requests("keyboard", 0x12).size(), 0u) << "no frame was streamed in the music mode";
    EXPECT_FALSE(Lit(sim.dump("keyboard", "frame", 0, frameBytes)));

    // Music: the keyboard's frame lights up.
    const std::vector<std::int16_t> beat = Beat(4);
    ASSERT_FALSE(beat.empty());
    pulse.Play(QStringLiteral("orvid_a"), beat);
    EXPECT_TRUE(WaitFor([&] { return Lit(sim.dump("keyboard", "frame", 0, frameBytes)); }, 8000))
        << "the frame stayed dark while music played";
    pulse.StopPlaying();
    wnd.Close();
}

TEST(MusicFrame, MusicPlayedOnTheDesktopLightsEveryLightOfTheMouse)
{
    PulseServer pulse;
    ASSERT_TRUE(QFileInfo::exists(PulseServer::SocketPath())) << "the audio server did not start";
    orvid::test::Devsim sim;
    ASSERT_TRUE(sim.running());
    setenv("ORVID_DEVSIM", sim.folder().c_str(), 1);
    SetUpProgram();
    sim.run({"plug", "mouse"});

    CMainWnd wnd;
    ASSERT_TRUE(wnd.Create(nullptr, QStringLiteral("Orvid Sync"), QRect(0, 0, 800, 572), false));
    ASSERT_TRUE(WaitFor([&] { return wnd.isVisible(); }));
    CCorvaneUSBDevice* mouse = nullptr;
    ASSERT_TRUE(WaitFor(
        [&] {
            auto v = wnd.DeviceList().Devices().Snapshot(DeviceClass::Mouse);
            mouse = v.empty() ? nullptr : v.front();
            return mouse && mouse->HasInfoBlock() && mouse->IsLightThreadRunning();
        },
        10000));
    // All 15 lights go into a frame, although the mouse's key table has 11 entries.
    constexpr size_t kFrameBytes = 15 * 3;
    ASSERT_LT(size_t(mouse->GetInfoBlock()[5]) * 3, kFrameBytes);

    // Music mode, full brightness, the level grid on a dark background in the effect colour white.
    sim.log("mouse");
    mouse->SetLightTriple(1, 0x00FFFFFF, 0);
    mouse->SetLightState(11 | 4u << 8, 0, 0, 0);
    WaitFor([] { return false; }, 1000);
    const std::vector<orvid::test::LoggedPacket> silent = sim.requests("mouse", 0x12);
    ASSERT_GT(silent.size(), 0u) << "no frame was streamed in the music mode";
    for (const orvid::test::LoggedPacket& p : silent)
        EXPECT_EQ(p.bytes[4], kFrameBytes) << "a frame of another length";
    EXPECT_FALSE(Lit(sim.dump("mouse", "frame", 0, kFrameBytes)));

    // Music: the mouse's frame lights up, the lights the key table does not count too.
    const std::vector<std::int16_t> beat = Beat(4);
    ASSERT_FALSE(beat.empty());
    pulse.Play(QStringLiteral("orvid_a"), beat);
    EXPECT_TRUE(WaitFor(
        [&] {
            const std::vector<uint8_t> frame = sim.dump("mouse", "frame", 0, kFrameBytes);
            return Lit(std::vector<uint8_t>(frame.begin() + 33, frame.end()));
        },
        8000))
        << "the frame's last lights stayed dark while music played";
    pulse.StopPlaying();
    wnd.Close();
}

// The keyboard's lighting against orvid-devsim after a real load: the music colour frame in the
// device's frame memory, the custom colour pages read and written, and reactive keys from the
// keyboard's own key reports.
#include "devices/corvane_keyboard_device.h"
#include "devices/device_notice.h"
#include "devices/light_rules.h"
#include "tests/devices/keyboard_fixture.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace orvid::test {
namespace {

// The keyboard, ticked by the test instead of its light thread.
class TickedKeyboard : public CCorvaneKeyboardDevice
{
public:
    void Tick(int ticks = 1)
    {
        for (int i = 0; i < ticks; ++i) {
            LightTick();
        }
    }
    // What the light thread does when music input wakes it.
    using CCorvaneKeyboardDevice::ShowMusicInput;
};

uint32_t ModeWord(int mode, int level, int speed = 0)
{
    return uint32_t(mode) | uint32_t(level) << 8 | uint32_t(speed) << 16;
}

class KeyboardLight : public KeyboardOnDevsim
{
protected:
    std::unique_ptr<CCorvaneKeyboardDevice> MakeKeyboard() override
    {
        auto device = std::make_unique<TickedKeyboard>();
        device->SetDeviceFolderName(QStringLiteral("keyboard"));
        device->SetLightCount(170);
        return device;
    }
    void Load()
    {
        KeyboardOnDevsim::Load();
        keyboard->StopLightThread();
        keys = keyboard->GetInfoBlock()[5];
        ASSERT_EQ(keys, 126);
        maps = keyboard->GetPositionMaps();
    }
    TickedKeyboard& kb() { return static_cast<TickedKeyboard&>(*keyboard); }
    int keys = 0;
    KeyPositionMaps maps;
};

TEST_F(KeyboardLight, MusicColourFrameCarriesTheLevelsAtEachFactor)
{
    Load();
    const int32_t levels[6] = {10, 200, 300, 0, 0, 0}; // 300 is held at 255
    for (int level : {9, 5, 1, 0}) {
        const int factor = kBrightnessTable[size_t(level)];
        keyboard->SetLightState(ModeWord(30, level), 0, 0, 0);
        keyboard->FeedLevels(levels, 6);
        kb().Tick();
        sim.log("keyboard");
        ASSERT_EQ(keyboard->SendLightFrame(), kResultOk);
        EXPECT_EQ(sim.requests("keyboard", 0x12).size(), 7u); // 378 bytes in packets of 56

        std::vector<uint8_t> expected(size_t(3 * keys), 0);
        int lit = 0;
        for (int p = 0; p < 170; ++p) {
            const int l = maps.light[size_t(p)];
            if (l < keys) {
                expected[size_t(3 * l)] = uint8_t(10 * factor >> 8);
                expected[size_t(3 * l + 1)] = uint8_t(200 * factor >> 8);
                expected[size_t(3 * l + 2)] = uint8_t(255 * factor >> 8);
                ++lit;
            }
        }
        EXPECT_GT(lit, 120);
        EXPECT_EQ(sim.dump("keyboard", "frame", 0, size_t(3 * keys)), expected) << "level " << level;
    }
}

TEST_F(KeyboardLight, OnlyTheMusicModesAreStreamed)
{
    Load();
    for (int mode : {1, 6, 20, 28, 31}) {
        keyboard->SetLightState(ModeWord(mode, 9, 4), 0, 0, 0);
        kb().Tick(3);
        sim.log("keyboard");
        EXPECT_EQ(keyboard->SendLightFrame(), 0) << mode;
        EXPECT_TRUE(sim.requests("keyboard", 0x12).empty()) << mode;
    }
}

// Lights of the frame in the simulated keyboard's memory that are not black.
size_t LitLights(const std::vector<uint8_t>& frame)
{
    size_t lit = 0;
    for (size_t i = 0; i + 2 < frame.size(); i += 3) {
        lit += frame[i] || frame[i + 1] || frame[i + 2] ? 1 : 0;
    }
    return lit;
}

// Music input goes to the keyboard as soon as it comes: the light thread shows it and sends the
// frame itself, and the tab timer's next frame, which would only repeat it, is left out.
TEST_F(KeyboardLight, MusicInputSendsItsFrameAtOnceInPlaceOfTheTimers)
{
    Load();
    keyboard->SetLightState(ModeWord(29, 9), 0, 0, 0); // music, style 0: a meter per column
    kb().Tick();
    const auto feed = [this](int32_t value) {
        std::array<int32_t, 25> v;
        v.fill(value);
        keyboard->FeedSpectrum(v.data(), 500);
    };
    const auto frame = [this] { return sim.dump("keyboard", "frame", 0, size_t(3 * keys)); };
    sim.log("keyboard");
    feed(0); // silence lights nothing: no frame
    kb().ShowMusicInput();
    EXPECT_TRUE(sim.requests("keyboard", 0x12).empty());
    EXPECT_EQ(LitLights(frame()), 0u);

    feed(2000); // as loud as the scale: every meter full
    kb().ShowMusicInput();
    EXPECT_EQ(sim.requests("keyboard", 0x12).size(), 7u); // 378 bytes in packets of 56
    EXPECT_GT(LitLights(frame()), 100u);

    struct Case
    {
        const char* what;
        bool coloursMoved; // a tick of the clock before the timer's frame
        size_t packets;    // that the timer's frame sends
    };
    const Case cases[] = {
        {"the timer's frame right after the light thread's, nothing changed: left out", false, 0},
        {"the one after: the stream goes on", false, 7},
        {"again the one after: the stream goes on", false, 7},
    };
    for (const Case& c : cases) {
        if (c.coloursMoved)
            kb().Tick(2);
        const int result = keyboard->SendLightFrame();
        EXPECT_EQ(sim.requests("keyboard", 0x12).size(), c.packets) << c.what;
        EXPECT_EQ(result, c.packets ? kResultOk : 0) << c.what;
    }
    // Two steps of the clock: the loud input taken, then none: the picture fades; the same input
    // again lights it fully at once.
    kb().Tick(4);
    EXPECT_EQ(keyboard->SendLightFrame(), kResultOk);
    EXPECT_EQ(sim.requests("keyboard", 0x12).size(), 7u);
    feed(2000);
    kb().ShowMusicInput();
    EXPECT_EQ(sim.requests("keyboard", 0x12).size(), 7u);
    // A step of the clock after the light thread's frame moves the picture (a softer input,
    // not shown early): the timer's frame carries it.
    feed(700);
    kb().Tick(2);
    EXPECT_EQ(keyboard->SendLightFrame(), kResultOk);
    EXPECT_EQ(sim.requests("keyboard", 0x12).size(), 7u);
}

// Frames from the light thread and from the tab timer never overlap on the channel: the simulated
// keyboard receives frame after frame, each whole, its packets in order (a packet meeting another
// frame's on the channel would be dropped as busy).
TEST_F(KeyboardLight, OneFrameIsOnItsWayAtATime)
{
    Load();
    keyboard->SetLightState(ModeWord(29, 9), 0, 0, 0);
    kb().Tick();
    sim.log("keyboard");
    std::atomic<bool> done{false};
    std::thread light([&] {
        std::array<int32_t, 25> v;
        v.fill(2000);
        for (int i = 0; i < 60; ++i) {
            keyboard->FeedSpectrum(v.data(), 25);
            kb().ShowMusicInput(); // the meters rise: a frame from here
            kb().Tick(4);          // two steps of the clock, the second without input: they fall
        }
        done = true;
    });
    int timerFrames = 0;
    while (!done) {
        timerFrames += keyboard->SendLightFrame() == kResultOk ? 1 : 0;
    }
    light.join();
    const std::vector<LoggedPacket> packets = sim.requests("keyboard", 0x12);
    EXPECT_GE(packets.size(), 7u * 60);
    EXPECT_GT(timerFrames, 0);
    ASSERT_EQ(packets.size() % 7, 0u);
    for (size_t i = 0; i < packets.size(); ++i) {
        const std::vector<uint8_t>& b = packets[i].bytes;
        ASSERT_GT(b.size(), 6u);
        ASSERT_EQ(b[5] | b[6] << 8, int(i % 7) * 56) << "packet " << i;
    }
}

TEST_F(KeyboardLight, CustomColoursAreReadAndWrittenInTheGroupsPage)
{
    Load();
    const int group = 2;
    // The keyboard holds light number l in colour (l, 2l, 255 - l) on page 2.
    std::string hex;
    for (int l = 0; l < keys; ++l) {
        char b[12];
        std::snprintf(b, sizeof b, "%02x %02x %02x ", l, (2 * l) & 0xFF, 255 - l);
        hex += b;
    }
    sim.run({"poke", "keyboard", "colour", std::to_string(group * 512), hex});
    keyboard->SetLightState(ModeWord(20, 9), 0, 0, group);
    ASSERT_EQ(keyboard->ReadCustomColours(), kResultOk);
    const std::vector<uint32_t> read = keyboard->GetCustomColours();
    ASSERT_EQ(read.size(), 170u);
    const auto colourOfLight = [](int l) {
        return uint32_t(l) | uint32_t((2 * l) & 0xFF) << 8 | uint32_t(255 - l) << 16;
    };
    for (int p : {0, 1, 64, 125}) {
        EXPECT_EQ(read[size_t(p)] & 0xFFFFFF, colourOfLight(maps.light[size_t(p)])) << p;
    }
    kb().Tick(10); // mode 20 at speed 0 steps every tenth tick: the picture shows them
    EXPECT_EQ(keyboard->GetLightColour(64), MakeLightEntry(0, 0, 0, 255) | (read[64] & 0xFFFFFF));

    // A changed colour in mode 20 is written at once, at 3 x the light number of the group's page,
    // on the job queue: the UI thread does not wait for the keyboard.
    const int l64 = maps.light[64];
    sim.log("keyboard");
    sim.run({"delay", "keyboard", "300"});
    QElapsedTimer clock;
    clock.start();
    keyboard->SetCustomColour(64, MakeLightEntry(0x11, 0x22, 0x33, 128));
    EXPECT_LT(clock.elapsed(), 200);
    ASSERT_TRUE(keyboard->LastCustomColoursWrite()->done.wait(std::chrono::seconds(10)));
    sim.run({"delay", "keyboard", "0"});
    EXPECT_FALSE(keyboard->LastCustomColoursWrite()->failed.load());
    EXPECT_EQ(sim.requests("keyboard", 0x0B).size(), 7u); // 378 bytes in packets of 56
    EXPECT_EQ(sim.dump("keyboard", "colour", size_t(group * 512 + 3 * l64), 3),
              (std::vector<uint8_t>{0x11, 0x22, 0x33}));
    const int l0 = maps.light[0];
    EXPECT_EQ(sim.dump("keyboard", "colour", size_t(group * 512 + 3 * l0), 3),
              (std::vector<uint8_t>{uint8_t(l0), uint8_t(2 * l0), uint8_t(255 - l0)}));
    EXPECT_EQ(sim.dump("keyboard", "colour", 0, 3), (std::vector<uint8_t>{0, 0, 0})); // page 0 untouched

    // A keyboard that does not take them: the user is told.
    std::vector<QString> told;
    const DeviceNoticeHandler previous =
        SetDeviceNoticeHandler([&told](QWidget*, const QString& key, int) { told.push_back(key); });
    sim.run({"mute", "keyboard", "1"});
    keyboard->SetCustomColour(65, MakeLightEntry(1, 2, 3, 255));
    ASSERT_TRUE(keyboard->LastCustomColoursWrite()->done.wait(std::chrono::seconds(10)));
    EXPECT_TRUE(keyboard->LastCustomColoursWrite()->failed.load());
    RunUntil([&told] { return !told.empty(); });
    SetDeviceNoticeHandler(previous);
    EXPECT_EQ(told, std::vector<QString>{QString::fromLatin1(CCorvaneKeyboardDevice::kCustomColoursRefusedText)});

    // The scaled variant writes every colour scaled by its factor.
    ASSERT_EQ(keyboard->WriteCustomColours(true), kResultOk);
    EXPECT_EQ(sim.dump("keyboard", "colour", size_t(group * 512 + 3 * l64), 3),
              (std::vector<uint8_t>{0x11 * 128 >> 8, 0x22 * 128 >> 8, 0x33 * 128 >> 8}));

    // A custom group beyond the keyboard's pages is neither read nor written.
    keyboard->SetLightState(ModeWord(20, 9), 0, 0, 9);
    sim.log("keyboard");
    EXPECT_EQ(keyboard->WriteCustomColours(), 0);
    EXPECT_EQ(keyboard->ReadCustomColours(), 0);
    EXPECT_TRUE(sim.log("keyboard").empty());
}

TEST_F(KeyboardLight, KeyReportLightsItsKeyInTheReactiveMode)
{
    Load();
    ASSERT_TRUE(
        keyboard->OpenEventInterface(CommandChannel::Wired, InterfacePath(sim, "kb-wired-if1", 1, 3)));
    keyboard->SetLightState(ModeWord(7, 9, 4), 0x30201000u, 0, 0); // not colourful: (0x10, 0x20, 0x30)
    kb().Tick();
    const int position = 66; // D
    const int keyIndex = maps.keyIndex[position];
    ASSERT_LT(keyIndex, 126);
    char code[8];
    std::snprintf(code, sizeof code, "0x%04x", 0x0500 + keyIndex);
    sim.run({"event", "keyboard", code});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (keyboard->LightEngine().Intensity(position) == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    kb().Tick();
    EXPECT_EQ(keyboard->GetLightColour(position), MakeLightEntry(0x10, 0x20, 0x30, 255 * 245 >> 8));
    EXPECT_EQ(EntryFactor(keyboard->GetLightColour(65)), 0);
    keyboard->CloseEventInterface(CommandChannel::Wired);
}

// A key-light table may name lights that the 512-byte frame cannot hold (170 on): those keys are
// left out of the frame (under the sanitizers a write past the frame fails the test), and the lights
// they took from others stay dark.
TEST_F(KeyboardLight, LightNumbersBeyondTheFrameAreLeftOut)
{
    // Esc (position 0, key index 10, light 53) is given light 170, F3 (position 3, key index 28,
    // light 17) light 200.
    sim.run({"poke", "keyboard", "keylight", "10", "aa"});
    sim.run({"poke", "keyboard", "keylight", "28", "c8"});
    Load();
    ASSERT_EQ(maps.light[0], 170);
    ASSERT_EQ(maps.light[3], 200);
    const int32_t levels[6] = {255, 128, 64, 0, 0, 0};
    keyboard->SetLightState(ModeWord(30, 9), 0, 0, 0);
    keyboard->FeedLevels(levels, 6);
    kb().Tick();
    ASSERT_EQ(keyboard->SendLightFrame(), kResultOk);

    const int factor = kBrightnessTable[9];
    std::vector<uint8_t> expected(512, 0);
    for (int p = 0; p < 170; ++p) {
        const int l = maps.light[size_t(p)];
        if (l < keys) {
            expected[size_t(3 * l)] = uint8_t(255 * factor >> 8);
            expected[size_t(3 * l + 1)] = uint8_t(128 * factor >> 8);
            expected[size_t(3 * l + 2)] = uint8_t(64 * factor >> 8);
        }
    }
    ASSERT_EQ(expected[3 * 53], 0);
    ASSERT_EQ(expected[3 * 17], 0);
    const std::vector<uint8_t> frame = sim.dump("keyboard", "frame");
    ASSERT_EQ(frame.size(), expected.size());
    for (size_t i = 0; i < frame.size(); ++i)
        EXPECT_EQ(int(frame[i]), int(expected[i])) << "light " << i / 3 << ", byte " << i % 3;
}

} // namespace
} // namespace orvid::test

// MouseLightEngine: what the mouse's light thread computes for the picture and, in the music mode,
// for the frames it streams to the mouse. The mouse runs its other effects itself from its settings
// block; the engine animates the picture the same way so that it follows what the mouse shows.
//
// Once per tick of the 64 Hz clock the engine counts, and runs the current mode's step when the
// mode's ticks are reached. The result is one colour entry per light: r | g << 8 | b << 16 |
// factor << 24.
//
// Every operation takes the engine's own lock: the light thread ticks it, the cable event thread
// triggers the flash, the audio side feeds the music input and the UI thread changes the settings.
#pragma once

#include "devices/mouse_light_tables.h"
#include "profiles/profile_records.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

namespace orvid {

// The light state and light triple the engine renders.
struct MouseLightSettings
{
    int mode = 0;
    int level = 0;      // brightness level 0..levels
    int levels = 9;     // the device's top brightness level (shown at full brightness)
    int speed = 0;      // 0-4; above is held at 4
    int fx = 0;    // direction 0 or 1
    int colourful = 0;
    int red = 0, green = 0, blue = 0;
    // The light triple: first value byte 0 the music style, bytes 1-3 the background colour;
    // second value bytes 0-2 the effect colour, byte 3 the music mode's colourful flag.
    int tripleFirst = 0;
    int tripleSecond = 0;
    bool operator==(const MouseLightSettings&) const = default;

    int MusicStyle() const { return tripleFirst & 0xFF; }
    uint32_t Background() const; // r | g << 8 | b << 16
    uint32_t EffectColour() const;
    bool MusicColourful() const { return ((uint32_t(tripleSecond) >> 24) & 0xFF) != 0; }
};

class MouseLightEngine
{
public:
    using Colours = std::array<uint32_t, mslight::kLights>;
    // The intensity a step of the music styles and ring waves loses.
    static constexpr int kDecay = 16;
    // What the flash gains and loses per step.
    static constexpr int kFlashStep = 15;
    // The beat sum at which a wave starts.
    static constexpr int kBeatThreshold = 64;
    // Steps of the bars style between two moves of the bar position.
    static constexpr int kBarMoveSteps = 10;

    explicit MouseLightEngine(uint32_t seed = 0x5EED);

    // The light state. A new mode starts afresh (reactive state cleared; the music mode's input and
    // waves cleared; the ring waves seeded).
    void SetSettings(const MouseLightSettings& settings);
    MouseLightSettings Settings() const;
    // The effect list played in modes 12 and above (from its first effect).
    void SetEffectList(const std::vector<LedEffect>& list);

    // Ticks of the light thread: runs the step when the mode's ticks are reached. True when a step
    // ran.
    bool Tick(int ticks = 1);
    // Ticks until the next step is due (at least 1).
    int TicksUntilDue() const;
    // Runs the current mode's step once, whatever the counter says.
    void Step();

    // The mouse's flash event: in the reactive flash mode every light flashes up in a colour of its
    // own. False (nothing changed) in any other mode.
    bool Flash();
    // Music input: the first 9 values (a shorter input leaves the rest 0). In the wave style it also
    // feeds the beat detector. True in the music mode.
    bool FeedSpectrum(const int32_t* values, int count);

    Colours GetColours() const;
    uint32_t Colour(int light) const;

    // What the steps keep, for the device and for tests.
    int Intensity(int light) const;
    uint8_t WaveBits(int row, int column) const;
    int BeatSum() const;
    int BarPosition() const;

    // A music value as the steps measure it: 600 for silence falling to 0 for 2000 and above (a
    // negative value is silence).
    static int MappedInput(int32_t v);

private:
    void RunStepLocked();
    void PrepareLocked();
    void StepColumnWave();
    void StepSpectrum();
    void StepBreathing(bool fourColours);
    void StepStatic();
    void StepBlink(bool fourColours);
    void StepRingWave();
    void StepFlash();
    void StepOff();
    void StepEffectList();
    // The music styles (mouse_light_music.cpp).
    void StepMusic();
    void StepBars(const std::array<int, mslight::kMusicInputs>& mapped);
    void StepLevelGrid(int average);
    void StepColumns(int average);
    void StepWave();
    void StartWaveLocked();
    void SeedRingLocked();

    void Fill(uint32_t rgb, int factor);
    void Set(int light, uint32_t rgb, int factor);
    uint32_t FixedColour() const;
    int Bright() const;
    static int Decayed(int intensity);

    mutable std::mutex m_lock;
    MouseLightSettings m_s;
    Colours m_colours{};
    std::minstd_rand m_random;

    int m_counter = 0;
    uint8_t m_phase = 0;
    uint8_t m_colourIndex = 0;
    uint8_t m_blink = 0;

    // Per light: reactive state (0 idle, 1 rising, 2 falling), intensity and wheel index.
    std::array<uint8_t, mslight::kLights> m_state{};
    std::array<int, mslight::kLights> m_intensity{};
    std::array<uint8_t, mslight::kLights> m_wheel{};
    // The ring of the ring waves and the intensities of the 7 columns it lights.
    static constexpr int kRingSize = 23;
    static constexpr int kRingLit = 9;
    std::array<uint8_t, kRingSize> m_ring{};
    std::array<int, mslight::kColumns> m_columnIntensity{};

    // Music input, wave bits, beat sum, bar position and its step counter.
    std::array<int32_t, mslight::kMusicInputs> m_input{};
    std::array<std::array<uint8_t, mslight::kColumns>, mslight::kWaveRows> m_wave{};
    int m_beatSum = 0;
    int m_barPosition = 0;
    int m_barSteps = 0;

    std::vector<LedEffect> m_list;
    int m_listIndex = 0;
    int m_listCounter = 0;
    int m_listSteps = 0;
    uint8_t m_listPhase = 0;
};

} // namespace orvid

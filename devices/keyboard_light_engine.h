// KeyboardLightEngine: what the keyboard's light thread computes. It keeps the keyboard's effect
// state (phases, reactive intensities, twinkle phases, wave bits, music input, the effect list and
// the light areas) and, once per tick of the 64 Hz clock, runs the step of the current light mode
// when the mode's threshold of ticks is reached, then the area effects. The result is one colour
// entry per key position: r | g << 8 | b << 16 | factor << 24.
//
// Every operation takes the engine's own lock: the light thread ticks it, the event threads trigger
// it, the UI thread and the audio side change its state and input.
#pragma once

#include "devices/keyboard_light_tables.h"
#include "profiles/profile_records.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <random>
#include <vector>

namespace orvid {

// The light state the engine renders (the device's light state and light triple).
struct KeyboardLightSettings
{
    int mode = 0;
    int level = 0; // brightness level 0-9
    int speed = 0; // 0-4
    int fx = 0;    // direction 0 or 1
    int colourful = 0;
    int red = 0, green = 0, blue = 0;
    int musicStyle = 0; // the light triple's first value: music style 0-6 in mode 29
    bool operator==(const KeyboardLightSettings&) const = default;
};

// A lit area drawn over the effect: its key positions, its kind (kBlinkArea, kCycleArea or a held
// colour), speed, brightness level and colour.
struct KeyboardLightArea
{
    static constexpr int kBlinkArea = 1;
    static constexpr int kCycleArea = 2;
    std::vector<int> positions;
    int type = 0;
    int speed = 0;
    int level = 9;
    uint32_t colour = 0; // r | g << 8 | b << 16, the colour of a held area
    int colourIndex = 0; // wheel index of blink and cycle areas
};

class KeyboardLightEngine
{
public:
    using Colours = std::array<uint32_t, kblight::kPositions>;
    // One tick of the clock that paces the steps.
    static constexpr double kTickMs = 15.625;
    static constexpr int kSpectrumValues = 25;
    static constexpr int kLevelValues = 6;
    // The key position the music's beat starts its wave from.
    static constexpr int kBeatPosition = 51;
    // Spectrum inputs per count of the beat detector: the music light hands the keyboard every
    // spectrum, and the detector, made to count every third, counts each a third so that the beats
    // keep their rate.
    static constexpr int kInputsPerBeatCount = 3;

    explicit KeyboardLightEngine(uint32_t seed = 0x5EED);

    // The light state. A change of mode (and every setting of mode 20) prepares the mode.
    void SetSettings(const KeyboardLightSettings& settings);
    KeyboardLightSettings Settings() const;
    // Clears the reactive buffers and wave bits and prepares the current mode's own state.
    void Prepare();

    // The custom colours of mode 20, per key position (r | g << 8 | b << 16; the factor byte is
    // ignored). Positions beyond the list are black.
    void SetCustomColours(const std::vector<uint32_t>& colours);
    // The effect list played in the modes without a step of their own.
    void SetEffectList(const std::vector<LedEffect>& list);
    void SetAreas(const std::vector<KeyboardLightArea>& areas);

    // Ticks of the light thread: counts them, runs the step when the mode's threshold is reached
    // and renders the areas. True when a step or an area ran (the colours may have changed).
    bool Tick(int ticks = 1);
    // Ticks until the next step or area change is due (at least 1): the light thread sleeps that
    // long and hands the ticks to Tick at once.
    int TicksUntilDue() const;
    // Runs the current mode's step once, whatever the counter says.
    void Step();

    // A key went down (kind 1) or up (kind 2) at a key position.
    void Trigger(int position, int kind);

    // Music input: up to 25 spectrum values and 6 level values; a shorter input leaves the rest 0.
    // True when the current mode shows that input (29 the spectrum, 30 the levels): the light
    // thread then shows it at once with ShowMusicInput.
    bool FeedSpectrum(const int32_t* values, int count);
    bool FeedLevels(const int32_t* values, int count);
    // Shows the music input as it stands, without waiting for the clock: mode 29 lights what its
    // step would light with it, but nothing fades and no phase or wave moves on (those are the
    // clock's), and the input stays for the step to take; mode 30 shows the levels. The areas are
    // drawn over as they stand. False (nothing drawn) in the other modes.
    bool ShowMusicInput();

    Colours GetColours() const;
    uint32_t Colour(int position) const;

    // What the steps keep, for the keyboard and for tests.
    int Intensity(int position) const;
    uint8_t WaveBits(int row, int column) const;
    int EffectListIndex() const;
    uint8_t Phase() const;

private:
    // Steps, called with the lock held (keyboard_light_steps.cpp, keyboard_light_music.cpp).
    void RunStepLocked();
    void StepColumnWave(bool breathing);
    void StepSnakeSpectrum();
    void StepSpectrum();
    void StepColumnBreathing();
    void StepStatic();
    void StepReactive();
    void StepRain();
    void StepRowSpectrum();
    void StepRowWave();
    void StepTwinkle();
    void StepWaveRun();
    void StepColourSteps();
    void StepRadialWave();
    void StepOff();
    void StepCustom();
    void StepRippleRun();
    void StepBlink();
    void StepPatternRun();
    void StepFourColourBreathing();
    void StepFourColourBlink();
    void StepMusic();
    bool ShowMusicInputLocked();
    void DrawMusic(const std::array<int32_t, kSpectrumValues>& mapped, bool clockStep);
    void StepMusicColour();
    void StepEffectList();
    // clockTick: a tick of the clock (blink and cycle areas move on); else drawn as they stand.
    void RenderAreasLocked(bool clockTick);

    void PrepareLocked();
    void TriggerLocked(int position, int kind);
    void WaveTriggerLocked(int position, int kind);
    void LightPosition(int position, int colourIndex);
    void SpreadWaveBits(bool fullColumns, bool vertical);
    void WaveBitsToIntensities();
    void DecayAll(int amount);
    void ShowIntensities();
    void Fill(uint32_t rgb, int factor);
    void Set(int position, uint32_t rgb, int factor);
    uint32_t BaseColour(int wheelIndex) const;
    int RandomWheelIndex();
    // The music input as the steps measure it (0 loudest - 600 silent); taken: and cleared.
    std::array<int32_t, kSpectrumValues> MappedSpectrumInput() const;
    std::array<int32_t, kSpectrumValues> TakeSpectrum();

    mutable std::mutex m_lock;
    KeyboardLightSettings m_s;
    Colours m_colours{};
    std::minstd_rand m_random;

    int m_counter = 0;
    uint8_t m_phase = 0;
    uint8_t m_colourIndex = 0;
    uint8_t m_blink = 0;
    int m_cursor = 0; // the place of the ripple run, pattern run and colour steps

    std::array<uint8_t, kblight::kPositions> m_intensity{};
    std::array<uint8_t, kblight::kPositions> m_intensityColour{};
    std::array<uint8_t, kblight::kPositions> m_twinkle{};
    std::array<std::array<uint8_t, kblight::kColumns>, 4> m_wave{};

    std::array<int32_t, kSpectrumValues> m_spectrum{};
    std::array<int32_t, kLevelValues> m_levels{};
    int m_beatSum = 0;

    std::vector<uint32_t> m_custom;

    std::vector<LedEffect> m_list;
    int m_listIndex = 0;
    int m_listCounter = 0;
    double m_listElapsedMs = 0;
    uint8_t m_listPhase = 0;

    struct AreaState
    {
        KeyboardLightArea area;
        double elapsedMs = 0;
        int ticks = 0;
        bool on = true;
    };
    std::vector<AreaState> m_areas;
};

} // namespace orvid

// LightEngine: the light effects of a device whose lights the program computes itself (the headset
// and the mouse pad). One engine belongs to one device object: the colours, the effect phase, the
// reactive intensities and ring, the per-light tables of the light list and the effect player are
// its own, never shared between devices.
//
// The engine runs on the 64 Hz light clock: Pass() is one tick. The built-in modes step when their
// pass count reaches the pace of the speed (8, 6, 4, 2, 1 ticks for speeds 0-4); the effect list
// plays on every pass; the light list is applied after every pass. Flash intervals and effect step
// durations are milliseconds of the clock handed to Pass().
//
// Light modes (the settings block's mode byte): 0 flow, 1 spectrum, 2 breathing, 3 static,
// 4 flash, 5 and every value above 8 the effect list, 6 reactive run, 7 reactive pairs, 8 off.
//
// Thread: one thread runs Pass() (the device's light thread); the light list and the effect list
// are handed over under their locks from any thread. Colours() copies under the list lock.
#pragma once

#include "profiles/profile_records.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

namespace orvid {

// How the flow mode spreads the colour wheel over the lights.
enum class LightEngineKind
{
    Headset, // colourful: 16 wheel steps between lights; one colour: short curve, 10 steps apart
    Pad,     // colourful: 7 wheel steps between lights; one colour: short curve, 7 steps apart
};

// What the engine renders: the mode and speed as the device holds them, and the light state.
struct LightEngineState
{
    uint8_t mode = 0;
    uint8_t level = 0; // brightness level 0-9 (above 9 counts as 9)
    uint8_t speed = 0; // 0-4 (above 4 counts as 4)
    uint8_t direction = 0;
    uint8_t colourful = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
};

class LightEngine
{
public:
    // The per-light tables and the colours hold this many lights.
    static constexpr int kMaxLights = 170;
    static constexpr int kRingSize = 23;
    // Built-in modes.
    enum Mode : uint8_t
    {
        kFlow = 0,
        kSpectrum = 1,
        kBreathing = 2,
        kStatic = 3,
        kFlash = 4,
        kEffectList = 5,
        kReactiveRun = 6,
        kReactivePairs = 7,
        kOff = 8,
    };

    LightEngine(LightEngineKind kind, int lightCount);

    int LightCount() const { return m_lightCount; }

    // The state the next passes render (any thread). A change into a reactive mode seeds its ring
    // (one lit position), so the run starts at once instead of staying dark.
    void SetState(const LightEngineState& state);
    LightEngineState State() const;

    // Hands over the profile's light list (entry i drives light i; entries beyond the light count
    // are kept but never drawn) and resets the per-light tables.
    void SetLightList(std::vector<LightListEntry> list);
    // Hands over the custom effect list and starts it at its first step.
    void SetEffectList(std::vector<LedEffect> list);

    // One tick of the light clock at `nowMs` (a millisecond clock that may wrap). Returns true when
    // a colour changed.
    bool Pass(uint32_t nowMs);

    // The light colours (r | g << 8 | b << 16 | factor << 24), one per light.
    std::vector<uint32_t> Colours() const;
    // Overwrites the colours (the synchronised lighting writes them while the engine stands still).
    void SetColour(int light, uint32_t entry);

    // The player's position in the effect list (index of the step shown).
    int EffectIndex() const;
    uint8_t Phase() const { return m_phase; }
    int Intensity(int light) const;

private:
    // ---- built-in steps (one per pace) ----
    void StepFlow();
    void StepSpectrum();
    void StepBreathing();
    void StepStatic();
    void StepBlink();
    void StepReactiveRun();
    void StepReactivePairs();
    void StepOff();
    // ---- the effect list and the light list ----
    void PlayEffectList(uint32_t nowMs);
    void StepLightList(uint32_t nowMs);

    void Fill(uint32_t entry);
    void SetLight(int light, uint32_t entry);
    void RingToLights();
    void RotateRing(int n, int direction);
    void Decay(int light);
    void SeedRing();
    int PaceTicks() const;

    const LightEngineKind m_kind;
    const int m_lightCount;

    // The state asked for (any thread) and the one the passes render (the light thread's copy).
    mutable std::mutex m_stateLock;
    LightEngineState m_requested;
    bool m_seedRequested = false;
    LightEngineState m_state;
    std::array<uint32_t, kMaxLights> m_colours{};
    bool m_changed = false;

    int m_passes = 0;
    uint8_t m_phase = 0;
    uint8_t m_colourIndex = 0;
    uint8_t m_blinkOn = 0;
    std::array<uint8_t, kMaxLights> m_intensity{};
    std::array<uint8_t, kRingSize> m_ring{};
    uint8_t m_ringTicks = 0;

    // The light list and its per-light tables (guarded by m_listLock).
    mutable std::mutex m_listLock;
    std::vector<LightListEntry> m_lightList;
    struct PerLight
    {
        uint8_t breathLevel = 0;
        uint8_t breathColour = 0;
        uint8_t flashOn = 0;
        uint8_t flashColour = 0;
        uint32_t flashPeriodMs = 0;
        uint32_t flashToggleMs = 0;
        uint8_t spectrumCount = 0;
        uint8_t spectrumThreshold = 8;
        uint8_t spectrumColour = 0;
    };
    std::array<PerLight, kMaxLights> m_perLight{};

    // The effect list and its player (guarded by m_effectLock).
    mutable std::mutex m_effectLock;
    std::vector<LedEffect> m_effects;
    int m_effectIndex = 0;
    bool m_playerStarted = false;
    uint32_t m_stepStartMs = 0;
    int m_playerLevel = 0; // L: the position of the step's kind on its curve or wheel
    int m_playerTicks = 0; // K: passes since the kind last moved
    uint8_t m_playerFlashOn = 0;
    uint8_t m_playerFlashColour = 0;
    uint32_t m_playerFlashMs = 0;
};

} // namespace orvid

/*
 * Computes the colour entry of each light pass by pass: the rgb sits in the low 24 bits and the
 * brightness factor in the top byte. Other threads request a state with SetState, which is guarded
 * by m_stateLock. Each Pass copies that request into m_state, reseeds the reactive ring when
 * needed, and then either plays the effect list or, every PaceTicks passes, steps the built-in
 * mode. Finally the per-light list is applied on top. m_listLock guards the colours, the light
 * list and the per-light counters, and m_effectLock guards the effect list and its index. Pass
 * reports whether any colour changed.
 */
#include "devices/light_engine.h"

#include "devices/keyboard_light_tables.h"
#include "devices/light_rules.h"

#include <algorithm>

namespace orvid {

namespace {

// Passes between two steps of the built-in modes and of the player's kinds 0-4, by speed 0-4.
constexpr std::array<int, 5> kPaceTicks{8, 6, 4, 2, 1};
// The same for the player's spectrum kind.
constexpr std::array<int, 5> kSpectrumPaceTicks{10, 8, 5, 3, 1};
// Flash intervals in units of 200 ms, by speed 0-4.
constexpr std::array<uint32_t, 5> kFlashUnits{8, 6, 4, 2, 1};
constexpr uint32_t kFlashUnitMs = 200;

// The light pairs of the reactive pairs mode, group 0 first. Lights at or beyond the device's count
// (the headset has 13) are left out.
constexpr std::array<std::array<int, 2>, 7> kLightPairs{{{1, 14}, {2, 13}, {3, 12}, {4, 11}, {5, 10}, {6, 9}, {7, 8}}};

// Holds a speed inside 0-4 so it can index the five-entry pace and flash tables.
int Speed(int speed)
{
    return std::clamp(speed, 0, 4);
}

uint32_t WheelEntry(int index, int factor)
{
    // Only the low 8 bits of `factor` are kept, so a factor of 256 would land as 0 in the top
    // byte.
    const uint32_t rgb = ColourWheel(index % 192);
    return (rgb & 0xFFFFFF) | uint32_t(factor & 0xFF) << 24;
}

uint32_t RgbEntry(int r, int g, int b, int factor)
{
    return MakeLightEntry(r, g, b, factor);
}

} // namespace

LightEngine::LightEngine(LightEngineKind kind, int lightCount)
    : m_kind(kind), m_lightCount(std::clamp(lightCount, 0, kMaxLights))
{
}

void LightEngine::SetState(const LightEngineState& state)
{
    std::lock_guard lock(m_stateLock);
    const bool reactiveBefore = m_requested.mode == kReactiveRun || m_requested.mode == kReactivePairs;
    const bool reactive = state.mode == kReactiveRun || state.mode == kReactivePairs;
    // A reseed is requested only when a reactive mode is entered from another mode, or when
    // switching between the two reactive modes. Setting the same reactive mode again keeps the
    // ring running. The ring itself is cleared by the next Pass, not here.
    if (reactive && (!reactiveBefore || state.mode != m_requested.mode)) {
        m_seedRequested = true;
    }
    m_requested = state;
}

LightEngineState LightEngine::State() const
{
    std::lock_guard lock(m_stateLock);
    return m_requested;
}

// Clears every intensity and leaves one lit ring slot at position 0. m_ringTicks = 0 means the
// first ring move happens on the third step.
void LightEngine::SeedRing()
{
    m_intensity.fill(0);
    m_ring.fill(0);
    m_ring[0] = 1;
    m_ringTicks = 0;
}

void LightEngine::SetLightList(std::vector<LightListEntry> list)
{
    std::lock_guard lock(m_listLock);
    m_lightList = std::move(list);
    const int drawn = std::min<int>(static_cast<int>(m_lightList.size()), kMaxLights);
    for (int i = 0; i < kMaxLights; ++i) {
        PerLight& p = m_perLight[static_cast<size_t>(i)];
        // The breathing state is reset for every slot. The flash and spectrum counters are reset
        // only for entries that are drawn, and the spectrum counters only for entries marked
        // present.
        p.breathLevel = 0;
        p.breathColour = 0;
        if (i >= drawn) {
            continue;
        }
        const LightListEntry& e = m_lightList[static_cast<size_t>(i)];
        const int speed = Speed(e.ledSpeed);
        p.flashOn = 0;
        p.flashColour = 0;
        p.flashToggleMs = 0;
        // For example, speed 2 gives 4 × 200 = 800 ms between toggles.
        p.flashPeriodMs = kFlashUnits[static_cast<size_t>(speed)] * kFlashUnitMs;
        if (e.present) {
            p.spectrumCount = 0;
            p.spectrumColour = 0;
            p.spectrumThreshold = static_cast<uint8_t>(kPaceTicks[static_cast<size_t>(speed)]);
        }
    }
}

void LightEngine::SetEffectList(std::vector<LedEffect> list)
{
    std::lock_guard lock(m_effectLock);
    m_effects = std::move(list);
    // Restarts at the first step. The cleared m_playerStarted makes the next PlayEffectList
    // restart the step clock.
    m_effectIndex = 0;
    m_playerStarted = false;
}

int LightEngine::EffectIndex() const
{
    std::lock_guard lock(m_effectLock);
    return m_effectIndex;
}

int LightEngine::Intensity(int light) const
{
    // Light numbers outside the array read as 0.
    return light >= 0 && light < kMaxLights ? m_intensity[static_cast<size_t>(light)] : 0;
}

std::vector<uint32_t> LightEngine::Colours() const
{
    std::lock_guard lock(m_listLock);
    return {m_colours.begin(), m_colours.begin() + m_lightCount};
}

void LightEngine::SetColour(int light, uint32_t entry)
{
    // Unlike SetLight, this takes m_listLock itself and does not flag a change for the current
    // pass.
    if (light < 0 || light >= m_lightCount) {
        return;
    }
    std::lock_guard lock(m_listLock);
    m_colours[static_cast<size_t>(light)] = entry;
}

// Every caller in this file already holds m_listLock. A change is flagged only when the entry
// really differs, so a pass that repaints the same colours returns false.
void LightEngine::SetLight(int light, uint32_t entry)
{
    if (light < 0 || light >= m_lightCount) {
        return;
    }
    uint32_t& c = m_colours[static_cast<size_t>(light)];
    if (c != entry) {
        c = entry;
        m_changed = true;
    }
}

void LightEngine::Fill(uint32_t entry)
{
    for (int i = 0; i < m_lightCount; ++i) {
        SetLight(i, entry);
    }
}

int LightEngine::PaceTicks() const
{
    // For example, speed 4 steps every pass and speed 0 steps every 8th pass.
    return kPaceTicks[static_cast<size_t>(Speed(m_state.speed))];
}

bool LightEngine::Pass(uint32_t nowMs)
{
    // m_changed is cleared first so that it reflects only this pass. The per-light list runs last,
    // so its entries override the mode's colours for the lights they set.
    m_changed = false;
    {
        std::lock_guard lock(m_stateLock);
        m_state = m_requested;
        if (m_seedRequested) {
            m_seedRequested = false;
            SeedRing();
        }
    }
    const int mode = m_state.mode;
    // The effect list runs every pass because it keeps its own tick count. Built-in modes step
    // only once per pace.
    if (mode == kEffectList || mode > kOff) {
        PlayEffectList(nowMs);
    } else if (++m_passes >= PaceTicks()) {
        m_passes = 0;
        std::lock_guard lock(m_listLock);
        switch (mode) {
        case kFlow: StepFlow(); break;
        case kSpectrum: StepSpectrum(); break;
        case kBreathing: StepBreathing(); break;
        case kStatic: StepStatic(); break;
        case kFlash: StepBlink(); break;
        case kReactiveRun: StepReactiveRun(); break;
        case kReactivePairs: StepReactivePairs(); break;
        default: StepOff(); break;
        }
    }
    StepLightList(nowMs);
    return m_changed;
}

// ---- built-in steps ----

void LightEngine::StepFlow()
{
    const LightEngineState& s = m_state;
    // In colourful flow the phase moves 1 step per step around the wheel, and light i shows wheel
    // colour phase + 1 + i × spread. For example, at phase 10 on the keyboard (spread 16) the
    // lights show 11, 27, 43 and so on.
    const int up = s.direction != 0 ? 1 : 0;
    const int factor = BrightnessFactor(s.level);
    const bool pad = m_kind == LightEngineKind::Pad;
    if (s.colourful) {
        m_phase = WrapStep(up, 192, m_phase, 1);
        const int spread = pad ? 7 : 16;
        int c = m_phase + 1;
        for (int i = 0; i < m_lightCount; ++i) {
            SetLight(i, WheelEntry(c, factor));
            c = (c + spread) % 192;
        }
        return;
    }
    // In single-colour flow the fixed colour is scaled by the 96-entry short breathing curve. The
    // phase moves 3 steps (1 on the pad) and neighbouring lights are 10 (7 on the pad) entries
    // apart. For example, factor 255 and a curve value of 128 give 127.
    m_phase = WrapStep(up, 96, m_phase, pad ? 1 : 3);
    const int spread = pad ? 7 : 10;
    int c = pad ? (m_phase + 1) % 96 : m_phase;
    for (int i = 0; i < m_lightCount; ++i) {
        SetLight(i, RgbEntry(s.red, s.green, s.blue, factor * kblight::kShortBreathing[static_cast<size_t>(c)] >> 8));
        c = (c + spread) % 96;
    }
}

void LightEngine::StepSpectrum()
{
    // Only direction 1 counts up. Every light shows the same wheel colour.
    m_phase = static_cast<uint8_t>(CyclicCounter(m_state.direction == 1 ? 1 : 0, 192, m_phase, 1));
    Fill(WheelEntry(m_phase, BrightnessFactor(m_state.level)));
}

void LightEngine::StepBreathing()
{
    const LightEngineState& s = m_state;
    m_phase = static_cast<uint8_t>(CyclicCounter(1, 128, m_phase, 1));
    // Each time the 128-step breath returns to phase 0, colourful breathing moves 14 wheel steps
    // to a new hue.
    if (m_phase == 0) {
        m_colourIndex = static_cast<uint8_t>(CyclicCounter(1, 192, m_colourIndex, 14));
    }
    const int factor = BreathingFactor(s.level, BreathingCurve()[m_phase]);
    Fill(s.colourful ? WheelEntry(m_colourIndex, factor) : RgbEntry(s.red, s.green, s.blue, factor));
}

void LightEngine::StepStatic()
{
    const LightEngineState& s = m_state;
    Fill(RgbEntry(s.red, s.green, s.blue, BrightnessFactor(s.level)));
}

void LightEngine::StepBlink()
{
    const LightEngineState& s = m_state;
    // The lights toggle on every step, so one on/off cycle takes two paces. In colourful mode the
    // hue advances after each on step, so the next on step shows a new colour.
    m_blinkOn = m_blinkOn ? 0 : 1;
    if (!m_blinkOn) {
        Fill(0);
        return;
    }
    const int factor = BrightnessFactor(s.level);
    Fill(s.colourful ? WheelEntry(m_colourIndex, factor) : RgbEntry(s.red, s.green, s.blue, factor));
    if (s.colourful) {
        m_colourIndex = static_cast<uint8_t>(CyclicCounter(1, 192, m_colourIndex, 14));
    }
}

void LightEngine::StepOff()
{
    Fill(0);
}

// ---- reactive modes ----

void LightEngine::RingToLights()
{
    // Lights under a non-zero ring slot jump to intensity 255. Decay then needs 16 steps of 16 to
    // bring them back to 0.
    const int n = std::min(m_lightCount, kRingSize);
    for (int i = 0; i < n; ++i) {
        if (m_ring[static_cast<size_t>(i)] != 0) {
            m_intensity[static_cast<size_t>(i)] = 255;
        }
    }
}

void LightEngine::RotateRing(int n, int direction)
{
    n = std::min(n, kRingSize);
    if (n < 2) {
        return;
    }
    // Only the first n ring slots rotate. A direction of 1 moves the values toward higher
    // positions; any other direction moves them toward lower ones.
    if (direction == 1) {
        // Each position takes the value of the one below it; position 0 the old last one.
        std::rotate(m_ring.begin(), m_ring.begin() + (n - 1), m_ring.begin() + n);
    } else {
        std::rotate(m_ring.begin(), m_ring.begin() + 1, m_ring.begin() + n);
    }
}

void LightEngine::Decay(int light)
{
    uint8_t& v = m_intensity[static_cast<size_t>(light)];
    v = static_cast<uint8_t>(std::max(int(v) - 16, 0));
}

void LightEngine::StepReactivePairs()
{
    const LightEngineState& s = m_state;
    // The ring moves every second step, first on the third step after a seed. It rotates only
    // among the first 8 slots, turning the other way from reactive run for the same direction.
    // Intensity slot g drives both lights of pair g, so light 0 is never set here.
    m_phase = WrapStep(s.direction, 192, m_phase, 1);
    if (m_ringTicks >= 2) {
        m_ringTicks = 0;
        RingToLights();
        RotateRing(8, s.direction == 0 ? 1 : 0);
    }
    ++m_ringTicks;
    const int factorMax = BrightnessFactor(s.level);
    const int tested = s.direction != 0 ? 0 : std::max(m_lightCount - 1, 0);
    for (size_t g = 0; g < kLightPairs.size(); ++g) {
        Decay(static_cast<int>(g));
        const int first = kLightPairs[g][0];
        uint32_t rgb = RgbEntry(s.red, s.green, s.blue, 0);
        if (s.colourful) {
            // Each group moves the phase 12 further, and w folds values of 192-255 back onto the
            // wheel. For example, phase 190 becomes 202, giving w = 10. When the tested light (the
            // first or the last, by direction) is lit, the pair keeps its current colour instead.
            m_phase = static_cast<uint8_t>(m_phase + 12);
            const int w = m_phase >= 192 ? m_phase - 192 : m_phase;
            rgb = m_intensity[static_cast<size_t>(tested)] != 0 && first < m_lightCount
                      ? m_colours[static_cast<size_t>(first)] & 0xFFFFFF
                      : ColourWheel(w) & 0xFFFFFF;
        }
        // For example, 255 × 255 >> 8 gives 254 at full intensity.
        const int factor = factorMax * m_intensity[g] >> 8;
        for (int light : kLightPairs[g]) {
            SetLight(light, (rgb & 0xFFFFFF) | uint32_t(factor) << 24);
        }
    }
}

void LightEngine::StepReactiveRun()
{
    const LightEngineState& s = m_state;
    // Works like the pairs mode, but every light has its own intensity slot and the whole ring
    // rotates with the direction.
    m_phase = WrapStep(s.direction, 192, m_phase, 1);
    if (m_ringTicks >= 2) {
        m_ringTicks = 0;
        RingToLights();
        RotateRing(kRingSize, s.direction != 0 ? 1 : 0);
    }
    ++m_ringTicks;
    const int factorMax = BrightnessFactor(s.level);
    const int tested = s.direction != 0 ? 0 : std::max(m_lightCount - 1, 0);
    for (int i = 0; i < m_lightCount; ++i) {
        Decay(i);
        uint32_t rgb = RgbEntry(s.red, s.green, s.blue, 0);
        if (s.colourful) {
            m_phase = static_cast<uint8_t>(m_phase + 12);
            const int w = m_phase >= 192 ? m_phase - 192 : m_phase;
            rgb = m_intensity[static_cast<size_t>(tested)] != 0 ? m_colours[static_cast<size_t>(i)] & 0xFFFFFF
                                                                : ColourWheel(w) & 0xFFFFFF;
        }
        const int factor = factorMax * m_intensity[static_cast<size_t>(i)] >> 8;
        SetLight(i, (rgb & 0xFFFFFF) | uint32_t(factor) << 24);
    }
}

// ---- the effect list ----

void LightEngine::PlayEffectList(uint32_t nowMs)
{
    LedEffect step;
    {
        std::lock_guard lock(m_effectLock);
        // The index wraps in case the list has shrunk. An empty list turns the lights off and
        // leaves the step clock alone.
        if (m_effectIndex >= static_cast<int>(m_effects.size())) {
            m_effectIndex = 0;
        }
        if (m_effects.empty()) {
            std::lock_guard colours(m_listLock);
            StepOff();
            return;
        }
        step = m_effects[static_cast<size_t>(m_effectIndex)];
        if (!m_playerStarted) {
            m_playerStarted = true;
            m_stepStartMs = nowMs;
        }
    }
    // Each kind resets this pass counter when it reaches its own pace.
    ++m_playerTicks;
    const int speed = Speed(step.ledSpeed);
    const int pace = kPaceTicks[static_cast<size_t>(speed)];
    const int factor = BrightnessFactor(step.ledBrightness);
    // L is shared between the kinds: a step of another kind may leave it past this kind's limit,
    // so each kind wraps it at "limit or more".
    auto advance = [this](int limit) {
        // m_playerLevel is shared by all kinds, so a step of one kind continues from the level the
        // previous step left.
        if (++m_playerLevel >= limit) {
            m_playerLevel = 0;
        }
    };
    {
    std::lock_guard colours(m_listLock);
    switch (step.ledRegMode) {
    case 0: // breathing
        if (m_playerTicks >= pace) {
            advance(128);
            m_playerTicks = 0;
            const int f = BreathingCurve()[static_cast<size_t>(m_playerLevel)] * factor >> 8;
            Fill(step.ledMultiColor ? WheelEntry(0, f) : RgbEntry(step.red, step.green, step.blue, f));
        }
        break;
    case 1: // static
        if (m_playerTicks >= pace) {
            advance(9);
            m_playerTicks = 0;
            Fill(RgbEntry(step.red, step.green, step.blue, factor));
        }
        break;
    case 2: { // flash, on its own clock
        // Flash advances the level on every pass, not once per pace, so the hue of the next on
        // period (level + 14, or 0 from 192) depends on the elapsed passes.
        advance(128);
        if (m_playerTicks >= pace) {
            m_playerTicks = 0;
        }
        // For example, speed 2 toggles every 800 ms, whatever the pass rate.
        if (nowMs - m_playerFlashMs >= kFlashUnits[static_cast<size_t>(speed)] * kFlashUnitMs) {
            m_playerFlashOn = m_playerFlashOn ? 0 : 1;
            m_playerFlashMs = nowMs;
            const int c = m_playerLevel + 14;
            m_playerFlashColour = static_cast<uint8_t>(c >= 192 ? 0 : c);
        }
        if (!m_playerFlashOn) {
            Fill(0);
        } else {
            Fill(step.ledMultiColor ? WheelEntry(m_playerFlashColour, factor)
                                    : RgbEntry(step.red, step.green, step.blue, factor));
        }
        break;
    }
    case 4: // flow
        if (m_playerTicks >= pace) {
            advance(192);
            m_playerTicks = 0;
            // With direction 0 the start is level + 1; otherwise it is 192 − level, where level 0
            // gives 192 and is held at 191. For example, level 5 with direction 0 gives d = 6, and
            // a single colour's first light reads curve entry 18.
            int d = step.ledDirection == 0 ? (m_playerLevel + 1) % 192 : 192 - m_playerLevel;
            if (d >= 192) {
                d = 191;
            }
            for (int i = 0; i < m_lightCount; ++i) {
                if (step.ledMultiColor) {
                    SetLight(i, WheelEntry(d, factor));
                    d = (d + 12) % 192;
                } else {
                    d = (d + 12) % 96;
                    SetLight(i, RgbEntry(step.red, step.green, step.blue,
                                         factor * kblight::kShortBreathing[static_cast<size_t>(d)] >> 8));
                }
            }
        }
        break;
    case 5: // spectrum
        // Spectrum uses its own slower pace table. For example, speed 0 waits 10 passes.
        if (m_playerTicks >= kSpectrumPaceTicks[static_cast<size_t>(speed)]) {
            advance(192);
            m_playerTicks = 0;
            Fill(WheelEntry(m_playerLevel, factor));
        }
        break;
    default: // 3 and above 5 leave the lights as they are
        break;
    }
    }
    // Kind 3 and kinds above 5 never reset the counter, so it is wrapped here at 255.
    if (m_playerTicks >= 255) {
        m_playerTicks = 0;
    }
    std::lock_guard lock(m_effectLock);
    // A negative time counts as 0, so the next pass with any elapsed time moves on. The unsigned
    // subtraction stays correct across a wrap of the millisecond clock.
    const uint32_t duration = static_cast<uint32_t>(std::max(step.time, 0));
    if (nowMs - m_stepStartMs > duration) {
        m_effectIndex = m_effects.empty() ? 0 : (m_effectIndex + 1) % static_cast<int>(m_effects.size());
        m_stepStartMs = nowMs;
    }
}

// ---- the light list ----

void LightEngine::StepLightList(uint32_t nowMs)
{
    std::lock_guard lock(m_listLock);
    // Only the first min(list size, light count) lights take entries from the list.
    const int n = std::min<int>(static_cast<int>(m_lightList.size()), m_lightCount);
    for (int i = 0; i < n; ++i) {
        const LightListEntry& e = m_lightList[static_cast<size_t>(i)];
        PerLight& p = m_perLight[static_cast<size_t>(i)];
        const int factor = BrightnessFactor(e.ledBrightness);
        const uint32_t own = RgbEntry(e.red, e.green, e.blue, 0) & 0xFFFFFF;
        // The flash clock runs for every entry, whatever its mode.
        if (nowMs - p.flashToggleMs >= p.flashPeriodMs) {
            p.flashOn = p.flashOn ? 0 : 1;
            p.flashToggleMs = nowMs;
            const int c = p.flashColour + 14;
            p.flashColour = static_cast<uint8_t>(c >= 192 ? 0 : c);
        }
        switch (e.ledRegMode) {
        case 0: // breathing
            if (e.present) {
                const uint32_t rgb = e.ledMultiColor ? ColourWheel(p.breathColour) & 0xFFFFFF : own;
                // The breath advances speed + 4 per pass, from 4 to 8. For example, speed 4 wraps
                // past 128 after 16 passes and then moves the hue one wheel step.
                p.breathLevel = static_cast<uint8_t>(p.breathLevel + Speed(e.ledSpeed) + 4);
                if (p.breathLevel >= 128) {
                    p.breathLevel = 0;
                    p.breathColour = static_cast<uint8_t>((p.breathColour + 1) % 192);
                }
                SetLight(i, rgb | uint32_t(BreathingCurve()[p.breathLevel] * factor >> 8) << 24);
            }
            break;
        case 1: // static
            SetLight(i, own | uint32_t(factor) << 24);
            break;
        case 2: // flash
            if (!p.flashOn) {
                SetLight(i, 0);
            } else {
                SetLight(i, (e.ledMultiColor ? ColourWheel(p.flashColour) & 0xFFFFFF : own) | uint32_t(factor) << 24);
            }
            break;
        case 3: // spectrum
            if (e.present) {
                // The threshold comes from SetLightList. For example, speed 0 changes the hue once
                // every 8 passes.
                if (++p.spectrumCount >= p.spectrumThreshold) {
                    p.spectrumCount = 0;
                    p.spectrumColour = static_cast<uint8_t>((p.spectrumColour + 1) % 192);
                }
                SetLight(i, WheelEntry(p.spectrumColour, factor));
            }
            break;
        case 4: // off
            SetLight(i, 0);
            break;
        default: // the mode's step keeps the light
            break;
        }
    }
}

} // namespace orvid

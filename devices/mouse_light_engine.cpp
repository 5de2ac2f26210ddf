// MouseLightEngine: the settings, the clock and the steps of the mouse's effects besides music.
#include "devices/mouse_light_engine.h"

#include "devices/keyboard_light_tables.h"
#include "devices/light_rules.h"

#include <algorithm>

namespace orvid {

using namespace mslight;

namespace {

// Wheel indices run 0..191; the list effects take their wheel positions modulo this size.
constexpr int kWheelSize = 192;
// One tick of the 64 Hz clock in milliseconds (1000 / 64), used to measure the effect list's
// times.
constexpr double kTickMs = 15.625;
// The wheel indices of neighbouring columns of the column wave, and the ring wave's offset.
constexpr int kColumnWheelStep = 7;
// Wheel offset of the ring wave's colour from the phase.
constexpr int kRingWheelOffset = 12;

// Packs the colour red in the low byte, then green, then blue; each part is cut to 8 bits first,
// so 300 becomes 44 and Rgb(255, 128, 0) is 0x0080FF.
uint32_t Rgb(int r, int g, int b)
{
    return uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
}

} // namespace

// Shifting before masking drops byte 0, the music style: a first value of 0x11223305 gives
// 0x112233.
uint32_t MouseLightSettings::Background() const
{
    return (uint32_t(tripleFirst) >> 8) & 0xFFFFFF;
}

// Byte 3, the music mode's colourful flag, is masked off, leaving the three colour bytes.
uint32_t MouseLightSettings::EffectColour() const
{
    return uint32_t(tripleSecond) & 0xFFFFFF;
}

// A zero seed becomes 1, so seeds 0 and 1 give the same flash colours.
MouseLightEngine::MouseLightEngine(uint32_t seed) : m_random(seed ? seed : 1) {}

void MouseLightEngine::SetSettings(const MouseLightSettings& settings)
{
    std::lock_guard lock(m_lock);
    // Compared before m_s is overwritten; only a change of mode restarts the animation, so new
    // colours or a new speed keep the running phase.
    const bool newMode = settings.mode != m_s.mode;
    m_s = settings;
    // Held to 0..4 so the speed always picks a column of the tick table.
    m_s.speed = std::clamp(m_s.speed, 0, kSpeeds - 1);
    if (newMode) {
        // Runs after the assignment because it decides from the new mode whether to seed the ring
        // and clear the music state.
        PrepareLocked();
    }
}

MouseLightSettings MouseLightEngine::Settings() const
{
    std::lock_guard lock(m_lock);
    return m_s;
}

// Needs m_lock held. The phase, colour index, blink flag, bar position and list phase are not
// reset here and carry over into the new mode.
void MouseLightEngine::PrepareLocked()
{
    m_counter = 0;
    m_state.fill(0);
    m_intensity.fill(0);
    m_ring.fill(0);
    m_columnIntensity.fill(0);
    // The music input and waves are cleared only when entering the music mode.
    if (m_s.mode == kMusic) {
        for (auto& row : m_wave) {
            row.fill(0);
        }
        m_input.fill(0);
        m_beatSum = 0;
    }
    if (m_s.mode == kRingWave || m_s.mode == kFastRingWave) {
        // Other modes leave the ring all zero.
        SeedRingLocked();
    }
    m_listIndex = 0;
    m_listCounter = 0;
    m_listSteps = 0;
}

// The first kRingLit (9) of the 23 places are set to 255; the rest stay as PrepareLocked cleared
// them.
void MouseLightEngine::SeedRingLocked()
{
    // A lit stretch of the ring: rotating, it passes the columns over and over.
    std::fill_n(m_ring.begin(), kRingLit, uint8_t(255));
}

// The list restarts at its first effect; m_listPhase is kept, so a breathing or moving effect
// continues from its last phase.
void MouseLightEngine::SetEffectList(const std::vector<LedEffect>& list)
{
    std::lock_guard lock(m_lock);
    m_list = list;
    m_listIndex = 0;
    m_listCounter = 0;
    m_listSteps = 0;
}

// Always returns true in a list mode.
bool MouseLightEngine::Tick(int ticks)
{
    std::lock_guard lock(m_lock);
    if (m_s.mode >= kFirstListMode) {
        // The effect list keeps its own pace: one step per tick.
        for (int i = 0; i < std::max(ticks, 1); ++i) {
            StepEffectList();
        }
        return true;
    }
    // Negative ticks add nothing.
    m_counter += std::max(ticks, 0);
    if (m_counter < StepTicks(m_s.mode, m_s.speed)) {
        return false;
    }
    // Reset rather than reduced, so ticks beyond the due count are dropped: mode 0 at speed 2
    // needs 4; Tick(3) returns false, then Tick(3) reaches 6, steps and restarts from 0, not 2.
    m_counter = 0;
    RunStepLocked();
    return true;
}

// A speed change within the same mode keeps m_counter, which can then exceed the new tick count;
// the max keeps the answer at 1 or more. Example: mode 5 at speed 0 needs 16, so a counter of 10
// gives 6.
int MouseLightEngine::TicksUntilDue() const
{
    std::lock_guard lock(m_lock);
    if (m_s.mode >= kFirstListMode || m_s.mode < 0) {
        return 1;
    }
    return std::max(StepTicks(m_s.mode, m_s.speed) - m_counter, 1);
}

// Leaves m_counter alone, so the next Tick still counts from where it was.
void MouseLightEngine::Step()
{
    std::lock_guard lock(m_lock);
    if (m_s.mode >= kFirstListMode) {
        StepEffectList();
    } else {
        RunStepLocked();
    }
}

// Needs m_lock held. Modes 5 and 9 share one step and differ only in their tick table rows.
void MouseLightEngine::RunStepLocked()
{
    switch (m_s.mode) {
    case kColumnWave:
        StepColumnWave();
        break;
    case kSpectrum:
        StepSpectrum();
        break;
    case kBreathing:
        StepBreathing(false);
        break;
    case kStatic:
        StepStatic();
        break;
    case kBlink:
        StepBlink(false);
        break;
    case kRingWave:
    case kFastRingWave:
        StepRingWave();
        break;
    case kReactiveFlash:
        StepFlash();
        break;
    case kFourColourBreathing:
        StepBreathing(true);
        break;
    case kFourColourBlink:
        StepBlink(true);
        break;
    case kMusic:
        StepMusic();
        break;
    // Negative modes also land here.
    default: // 10 off, and modes the mouse does not know
        StepOff();
        break;
    }
}

// ---- steps ----

void MouseLightEngine::StepColumnWave()
{
    // Colourful: each column sits 7 wheel places after the one before it. Otherwise every column
    // has the fixed colour and its brightness follows the short breathing table.
    const int bright = Bright();
    const int limit = m_s.colourful ? kWheelSize : int(kblight::kShortBreathing.size());
    m_phase = uint8_t(CyclicCounter(m_s.fx, limit, m_phase, 1));
    for (int c = 0; c < kColumns; ++c) {
        uint32_t rgb = FixedColour();
        int factor = bright;
        if (m_s.colourful) {
            rgb = ColourWheel(m_phase + 1 + kColumnWheelStep * c);
        } else {
            const size_t at = size_t((m_phase + kColumnWheelStep * c) % limit);
            // The table entry scales the brightness by entry / 256: brightness 200 with an entry
            // of 128 gives 100.
            factor = bright * kblight::kShortBreathing[at] >> 8;
        }
        // Entries -1 and 15 are skipped by Set.
        for (int8_t light : kColumnLayout[size_t(c)]) {
            Set(light, rgb, factor);
        }
    }
}

void MouseLightEngine::StepSpectrum()
{
    // Any fx other than exactly 1 is passed as 0.
    m_phase = uint8_t(CyclicCounter(m_s.fx == 1 ? 1 : 0, kWheelSize, m_phase, 1));
    Fill(ColourWheel(m_phase), Bright());
}

void MouseLightEngine::StepBreathing(bool fourColours)
{
    const int curveSize = int(BreathingCurve().size());
    m_phase = uint8_t(CyclicCounter(1, curveSize, m_phase, 1));
    // The colour moves on only when the curve wraps to 0: one of the four colours per breath, or
    // 14 wheel places per breath.
    if (m_phase == 0) {
        m_colourIndex = fourColours ? uint8_t(CyclicCounter(1, int(kFourColours.size()), m_colourIndex, 1))
                                    : uint8_t(CyclicCounter(1, kWheelSize, m_colourIndex, 14));
    }
    uint32_t rgb;
    if (fourColours) {
        // The modulo keeps an index left by another mode in range, since m_colourIndex is shared
        // and PrepareLocked does not clear it.
        rgb = kFourColours[m_colourIndex % kFourColours.size()];
    } else {
        rgb = m_s.colourful ? ColourWheel(m_colourIndex) : FixedColour();
    }
    Fill(rgb, Bright() * BreathingCurve()[m_phase] / 256);
}

void MouseLightEngine::StepStatic()
{
    Fill(FixedColour(), Bright());
}

void MouseLightEngine::StepBlink(bool fourColours)
{
    m_blink = m_blink ? 0 : 1;
    // The colour advances on each on-step, so one colour lasts one on/off pair.
    if (m_blink) {
        m_colourIndex = fourColours ? uint8_t(CyclicCounter(1, int(kFourColours.size()), m_colourIndex, 1))
                                    : uint8_t(CyclicCounter(1, kWheelSize, m_colourIndex, 14));
    }
    uint32_t rgb;
    if (fourColours) {
        rgb = kFourColours[m_colourIndex % kFourColours.size()];
    } else {
        rgb = m_s.colourful ? ColourWheel(m_colourIndex) : FixedColour();
    }
    // The off-step keeps the colour but writes factor 0.
    Fill(rgb, m_blink ? Bright() : 0);
}

void MouseLightEngine::StepRingWave()
{
    m_phase = uint8_t(CyclicCounter(m_s.fx, kWheelSize, m_phase, 1));
    // The ring turns one place; each column takes what passes it and fades behind it.
    if (m_s.fx == 1) {
        // With fx 1 the last place moves to the front; any other fx turns the ring the other way.
        std::rotate(m_ring.begin(), m_ring.end() - 1, m_ring.end());
    } else {
        std::rotate(m_ring.begin(), m_ring.begin() + 1, m_ring.end());
    }
    const uint32_t rgb = m_s.colourful ? ColourWheel(m_phase + kRingWheelOffset) : FixedColour();
    for (int c = 0; c < kColumns; ++c) {
        int& v = m_columnIntensity[size_t(c)];
        // Only ring places 0..6 feed the columns; once the lit stretch passes, a column falls by
        // kDecay per step: 255, 239, 223 and so on.
        v = std::max(Decayed(v), int(m_ring[size_t(c)]));
        for (int8_t light : kColumnLayout[size_t(c)]) {
            Set(light, rgb, Bright() * v >> 8);
        }
    }
}

// Flash sets every intensity to 255 in state 1, so the first step moves each light straight to
// state 2; it then falls 15 per step and reaches 0 after 17 steps.
void MouseLightEngine::StepFlash()
{
    for (int n = 0; n < kLights; ++n) {
        uint8_t& state = m_state[size_t(n)];
        int& v = m_intensity[size_t(n)];
        if (state == 1) {
            v = std::min(v + kFlashStep, 255);
            if (v >= 255) {
                state = 2;
            }
        } else if (state == 2) {
            v = std::max(v - kFlashStep, 0);
            if (v == 0) {
                state = 0;
            }
        }
        const uint32_t rgb = m_s.colourful ? ColourWheel(m_wheel[size_t(n)]) : FixedColour();
        Set(n, rgb, Bright() * v >> 8);
    }
}

bool MouseLightEngine::Flash()
{
    std::lock_guard lock(m_lock);
    if (m_s.mode != kReactiveFlash) {
        return false;
    }
    for (int n = 0; n < kLights; ++n) {
        m_state[size_t(n)] = 1;
        m_intensity[size_t(n)] = 255;
        // Each light draws its own wheel index 0..191 from the engine's generator.
        m_wheel[size_t(n)] = uint8_t(m_random() % kWheelSize);
    }
    return true;
}

void MouseLightEngine::StepOff()
{
    Fill(0, 0);
}

void MouseLightEngine::StepEffectList()
{
    // An empty list shows every light dark.
    if (m_list.empty()) {
        Fill(0, 0);
        return;
    }
    // Guards an index that no longer fits the list and wraps it to the first effect.
    if (m_listIndex >= int(m_list.size())) {
        m_listIndex = 0;
    }
    const LedEffect e = m_list[size_t(m_listIndex)];
    const uint32_t rgb = Rgb(e.red, e.green, e.blue);
    const int bright = BrightnessFactor(e.ledBrightness);
    // The effect's speed picks a row entry of the static mode (8, 6, 4, 2 or 1 ticks); between
    // draws the lights keep the previous frame.
    if (++m_listCounter >= StepTicks(kStatic, e.ledSpeed)) {
        m_listCounter = 0;
        switch (e.ledRegMode) {
        case 0: { // breathing
            const int curveSize = int(BreathingCurve().size());
            m_listPhase = uint8_t((m_listPhase + 1) % curveSize);
            // The colour changes every 16 phases by 32 wheel places: phase 40 gives wheel index
            // 64.
            const uint32_t colour = e.ledMultiColor ? ColourWheel(m_listPhase / 16 * 32) : rgb;
            Fill(colour, bright * BreathingCurve()[m_listPhase] >> 8);
            break;
        }
        case 1: // colour steps: a new colour of the wheel at every 32nd step
            m_listPhase = uint8_t((m_listPhase + 1) % kWheelSize);
            // Six colours, wheel indices 0, 32, ... 160, each for 32 phases.
            Fill(ColourWheel(m_listPhase / 32 * 32), bright);
            break;
        case 4: // moving, one way
        case 5: // moving, the other way
            // Adding 190 modulo 192 is moving back by 2.
            m_listPhase = uint8_t((m_listPhase + (e.ledRegMode == 5 ? kWheelSize - 2 : 2)) % kWheelSize);
            for (int c = 0; c < kColumns; ++c) {
                const uint32_t colour = e.ledMultiColor ? ColourWheel(m_listPhase + kColumnWheelStep * c) : rgb;
                for (int8_t light : kColumnLayout[size_t(c)]) {
                    Set(light, colour, bright);
                }
            }
            break;
        default: // static, and types the list does not know
            Fill(rgb, bright);
            break;
        }
    }
    // Each effect plays for its time, then the next one.
    if (++m_listSteps * kTickMs >= double(std::max(e.time, 0))) {
        m_listSteps = 0;
        m_listCounter = 0;
        m_listIndex = (m_listIndex + 1) % int(m_list.size());
    }
}

// ---- colours ----

void MouseLightEngine::Fill(uint32_t rgb, int factor)
{
    for (int n = 0; n < kLights; ++n) {
        Set(n, rgb, factor);
    }
}

void MouseLightEngine::Set(int light, uint32_t rgb, int factor)
{
    // -1 and numbers from 15 up write nothing.
    if (!IsLight(light)) {
        return;
    }
    // The factor is held to 0..255 and goes into the top byte above the 24 colour bits.
    m_colours[size_t(light)] = (rgb & 0xFFFFFF) | uint32_t(std::clamp(factor, 0, 255)) << 24;
}

uint32_t MouseLightEngine::FixedColour() const
{
    return Rgb(m_s.red, m_s.green, m_s.blue);
}

int MouseLightEngine::Bright() const
{
    // A device with fewer levels spreads them over the ten of the brightness table.
    if (m_s.levels <= 0 || m_s.level >= m_s.levels) {
        return m_s.level <= 0 ? 0 : BrightnessFactor(9);
    }
    // Fewer levels are spread over table indices 0..8: level 2 of 4 gives 2 * 9 / 4 = 4.
    return BrightnessFactor(std::max(m_s.level, 0) * 9 / m_s.levels);
}

int MouseLightEngine::Decayed(int intensity)
{
    // Never below 0.
    return std::max(intensity - kDecay, 0);
}

MouseLightEngine::Colours MouseLightEngine::GetColours() const
{
    std::lock_guard lock(m_lock);
    return m_colours;
}

uint32_t MouseLightEngine::Colour(int light) const
{
    std::lock_guard lock(m_lock);
    // A number that is not a light reads 0.
    return IsLight(light) ? m_colours[size_t(light)] : 0;
}

int MouseLightEngine::Intensity(int light) const
{
    std::lock_guard lock(m_lock);
    return IsLight(light) ? m_intensity[size_t(light)] : 0;
}

uint8_t MouseLightEngine::WaveBits(int row, int column) const
{
    std::lock_guard lock(m_lock);
    // Outside the wave grid the answer is 0.
    if (row < 0 || row >= kWaveRows || column < 0 || column >= kColumns) {
        return 0;
    }
    return m_wave[size_t(row)][size_t(column)];
}

int MouseLightEngine::BeatSum() const
{
    std::lock_guard lock(m_lock);
    return m_beatSum;
}

int MouseLightEngine::BarPosition() const
{
    std::lock_guard lock(m_lock);
    return m_barPosition;
}

} // namespace orvid

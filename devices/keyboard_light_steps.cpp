// KeyboardLightEngine: the steps of the keyboard's light modes. Each step moves its effect one place
// on and writes the colour entry of every key position.
#include "devices/keyboard_light_engine.h"
#include "devices/light_rules.h"

#include <algorithm>

namespace orvid {

using namespace kblight;

namespace {

// How much a lit key fades per step, by the kind of effect.
constexpr int kSlowFade = 10;     // a pressed key
constexpr int kRainFade = 12;     // a rain drop
constexpr int kRunFade = 24;      // the ripple run
constexpr int kFrontFade = 40;    // the fronts of the waves and the pattern
constexpr int kRippleAdvance = 2; // keys the ripple run reaches per step

} // namespace

void KeyboardLightEngine::RunStepLocked()
{
    switch (m_s.mode) {
    case 1:
        StepColumnWave(false);
        break;
    case 2:
        StepColumnWave(true);
        break;
    case 3:
        StepSnakeSpectrum();
        break;
    case 4:
        StepSpectrum();
        break;
    case 5:
        StepColumnBreathing();
        break;
    case 6:
        StepStatic();
        break;
    case 7:
    case 8:
    case 9:
    case 13:
    case 14:
    case 25:
        StepReactive();
        break;
    case 10:
        StepRain();
        break;
    case 11:
        StepRowSpectrum();
        break;
    case 12:
        StepRowWave();
        break;
    case 15:
    case 22:
        StepTwinkle();
        break;
    case 16:
        StepWaveRun();
        break;
    case 17:
        StepColourSteps();
        break;
    case 18:
        StepRadialWave();
        break;
    case 19:
        StepOff();
        break;
    case 20:
        StepCustom();
        break;
    case 21:
        StepRippleRun();
        break;
    case 23:
        StepBlink();
        break;
    case 24:
        StepPatternRun();
        break;
    case 26:
        StepFourColourBreathing();
        break;
    case 27:
        StepFourColourBlink();
        break;
    case 29:
        StepMusic();
        break;
    case 30:
        StepMusicColour();
        break;
    default:
        StepEffectList();
        break;
    }
}

// Colours run across the 23 columns; the plain colour runs as a brightness wave instead.
void KeyboardLightEngine::StepColumnWave(bool breathing)
{
    const int bright = Brightness(m_s.level);
    int breath = 255;
    if (breathing) {
        m_colourIndex = uint8_t((m_colourIndex + 1) % kBreathing.size());
        breath = kBreathing[m_colourIndex];
    }
    const uint32_t plain = BaseColour(0);
    if (m_s.colourful) {
        m_phase = uint8_t(CyclicCounter(m_s.fx, kWheelSize, m_phase, 1));
    } else {
        m_phase = uint8_t(CyclicCounter(m_s.fx, int(kShortBreathing.size()), m_phase, 1));
    }
    for (int c = 0; c < kColumns; ++c) {
        uint32_t rgb = plain;
        int factor = bright;
        if (m_s.colourful) {
            rgb = Wheel(m_phase + 1 + 7 * c);
        } else {
            factor = bright * kShortBreathing[size_t((m_phase + 7 * c) % int(kShortBreathing.size()))] >> 8;
        }
        for (int r = 0; r < kRows; ++r) {
            const int p = kColumnLayout[size_t(c)][size_t(r)];
            if (p < kFirstUnlitPosition) {
                Set(p, rgb, factor * breath / 255);
            }
        }
    }
}

// Colours follow one another along the snake through the rows.
void KeyboardLightEngine::StepSnakeSpectrum()
{
    const int bright = Brightness(m_s.level);
    m_phase = uint8_t(CyclicCounter(m_s.fx, kWheelSize, m_phase, 2));
    for (int k = 0; k < kPositions; ++k) {
        const int p = kLightOrder[size_t(k)];
        if (p >= kPositions) {
            break;
        }
        if (m_s.colourful) {
            Set(p, Wheel(m_phase + 3 * k), bright);
        } else {
            Set(p, BaseColour(0), bright * kShortBreathing[size_t((m_phase + k) % 96)] >> 8);
        }
    }
}

// The whole keyboard goes round the colour wheel.
void KeyboardLightEngine::StepSpectrum()
{
    m_phase = uint8_t(CyclicCounter(m_s.fx, kWheelSize, m_phase, 1));
    Fill(Wheel(m_phase), Brightness(m_s.level));
}

// Every column breathes; colourful, each column has its own colour of the wheel.
void KeyboardLightEngine::StepColumnBreathing()
{
    m_phase = uint8_t(CyclicCounter(1, int(kBreathing.size()), m_phase, 1));
    const int factor = kBreathing[m_phase] * Brightness(m_s.level) >> 8;
    for (int c = 0; c < kColumns; ++c) {
        const uint32_t rgb = BaseColour(7 * c);
        for (int r = 0; r < kRows; ++r) {
            const int p = kColumnLayout[size_t(c)][size_t(r)];
            if (p < kFirstUnlitPosition) {
                Set(p, rgb, factor);
            }
        }
    }
}

// One colour; colourful, the rings round the middle go through the wheel.
void KeyboardLightEngine::StepStatic()
{
    const int bright = Brightness(m_s.level);
    Fill(BaseColour(0), bright);
    if (!m_s.colourful) {
        return;
    }
    for (size_t ring = 0; ring < kRadialLayout.size(); ++ring) {
        for (uint8_t p : kRadialLayout[ring]) {
            Set(p, Wheel(int(ring) * 14), bright);
        }
    }
}

void KeyboardLightEngine::DecayAll(int amount)
{
    for (uint8_t& v : m_intensity) {
        v = uint8_t(std::max(int(v) - amount, 0));
    }
}

void KeyboardLightEngine::ShowIntensities()
{
    const int bright = Brightness(m_s.level);
    for (int p = 0; p < kPositions; ++p) {
        const int v = m_intensity[size_t(p)];
        // The music draws in the colours of the wheel; the other modes in theirs.
        const uint32_t rgb =
            m_s.mode == 29 ? Wheel(m_intensityColour[size_t(p)]) : BaseColour(m_intensityColour[size_t(p)]);
        Set(p, v ? rgb : 0, bright * v >> 8);
    }
}

// Moves the wave fronts one place: row 0 to the left, row 1 to the right, row 2 up, row 3 down.
// fullColumns: a front fills its whole column at once (a wave); vertical: the side fronts grow by
// a row and the upper and lower fronts by a column per step (a ring).
void KeyboardLightEngine::SpreadWaveBits(bool fullColumns, bool vertical)
{
    auto& left = m_wave[0];
    auto& right = m_wave[1];
    auto& up = m_wave[2];
    auto& down = m_wave[3];
    std::rotate(left.begin(), left.begin() + 1, left.end());
    left.back() = 0;
    std::rotate(right.rbegin(), right.rbegin() + 1, right.rend());
    right.front() = 0;
    std::array<uint8_t, kColumns> grownUp{}, grownDown{};
    for (int c = 0; c < kColumns; ++c) {
        for (auto* row : {&left, &right}) {
            uint8_t& b = (*row)[size_t(c)];
            if (fullColumns && b) {
                b = 0x3F;
            } else if (vertical) {
                b = uint8_t((b | b << 1 | b >> 1) & 0x3F);
            }
        }
        up[size_t(c)] >>= 1;
        down[size_t(c)] = uint8_t(down[size_t(c)] << 1 & 0x3F);
    }
    if (vertical) {
        for (int c = 0; c < kColumns; ++c) {
            const auto near = [c](const std::array<uint8_t, kColumns>& row) {
                return uint8_t(row[size_t(c)] | (c > 0 ? row[size_t(c - 1)] : 0) |
                               (c + 1 < kColumns ? row[size_t(c + 1)] : 0));
            };
            grownUp[size_t(c)] = near(up);
            grownDown[size_t(c)] = near(down);
        }
        up = grownUp;
        down = grownDown;
    } else {
        up.fill(0);
        down.fill(0);
    }
}

void KeyboardLightEngine::WaveBitsToIntensities()
{
    for (int c = 0; c < kColumns; ++c) {
        const uint8_t bits =
            m_wave[0][size_t(c)] | m_wave[1][size_t(c)] | m_wave[2][size_t(c)] | m_wave[3][size_t(c)];
        for (int r = 0; r < kRows; ++r) {
            if (bits & (1u << r)) {
                LightPosition(kColumnLayout[size_t(c)][size_t(r)], m_phase + 7 * c);
            }
        }
    }
}

// The reactive modes: pressed keys light and fade; in the wave modes they start fronts that run
// over the keyboard.
void KeyboardLightEngine::StepReactive()
{
    switch (m_s.mode) {
    case 8: // a ring grows round the key
        DecayAll(kFrontFade);
        SpreadWaveBits(false, true);
        WaveBitsToIntensities();
        break;
    case 9: // a wave of whole columns runs both ways
        DecayAll(kFrontFade);
        SpreadWaveBits(true, false);
        WaveBitsToIntensities();
        break;
    case 13: // a line runs both ways along the key's row
        DecayAll(kFrontFade);
        SpreadWaveBits(false, false);
        WaveBitsToIntensities();
        break;
    case 14: // a line of whole columns runs one way (the direction)
        DecayAll(kFrontFade);
        (m_s.fx ? m_wave[0] : m_wave[1]).fill(0);
        SpreadWaveBits(true, false);
        WaveBitsToIntensities();
        break;
    default: // 7, 25: the keys fade
        DecayAll(kSlowFade);
        break;
    }
    ShowIntensities();
}

// Drops fall on random keys of the rain table and fade.
void KeyboardLightEngine::StepRain()
{
    DecayAll(kRainFade);
    if (m_random() % 2 == 0) {
        LightPosition(kRainTable[m_random() % kRainTable.size()], RandomWheelIndex());
    }
    ShowIntensities();
}

// Every row goes round the wheel, each a sixth of the wheel behind the one above it.
void KeyboardLightEngine::StepRowSpectrum()
{
    const int bright = Brightness(m_s.level);
    m_phase = uint8_t(CyclicCounter(m_s.fx, kWheelSize, m_phase, 2));
    for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kColumns; ++c) {
            Set(kColumnLayout[size_t(c)][size_t(r)], Wheel(m_phase + 32 * r), bright);
        }
    }
}

// A brightness wave runs up or down the six rows.
void KeyboardLightEngine::StepRowWave()
{
    const int bright = Brightness(m_s.level);
    m_phase = uint8_t(CyclicCounter(m_s.fx, int(kShortBreathing.size()), m_phase, 2));
    for (int r = 0; r < kRows; ++r) {
        const int factor = bright * kShortBreathing[size_t((m_phase + 16 * r) % 96)] >> 8;
        for (int c = 0; c < kColumns; ++c) {
            Set(kColumnLayout[size_t(c)][size_t(r)], BaseColour(32 * r), factor);
        }
    }
}

// Every key runs its own twinkle; at the end of it a key takes a new colour.
void KeyboardLightEngine::StepTwinkle()
{
    const int bright = Brightness(m_s.level);
    for (int p = 0; p < kFirstUnlitPosition; ++p) {
        uint8_t& t = m_twinkle[size_t(p)];
        t = uint8_t((t + 1) % kTwinkle.size());
        if (t == 0) {
            m_intensityColour[size_t(p)] = m_s.mode == 22
                                               ? uint8_t((m_intensityColour[size_t(p)] + 32) % kWheelSize)
                                               : uint8_t(RandomWheelIndex());
        }
        Set(p, BaseColour(m_intensityColour[size_t(p)]), bright * kTwinkle[t] >> 8);
    }
}

// A band of whole columns keeps running across the keyboard in the direction.
void KeyboardLightEngine::StepWaveRun()
{
    DecayAll(kFrontFade);
    auto& front = m_s.fx ? m_wave[1] : m_wave[0];
    (m_s.fx ? m_wave[0] : m_wave[1]).fill(0);
    SpreadWaveBits(true, false);
    if (std::all_of(front.begin(), front.end(), [](uint8_t b) { return b == 0; })) {
        front[m_s.fx ? 0 : kColumns - 1] = 0x3F;
        m_phase = uint8_t((m_phase + 32) % kWheelSize);
    }
    WaveBitsToIntensities();
    ShowIntensities();
}

// The whole keyboard holds each of six colours of the wheel for 16 steps.
void KeyboardLightEngine::StepColourSteps()
{
    m_cursor = (m_cursor + 1) % 16;
    if (m_cursor == 0) {
        m_colourIndex = uint8_t((m_colourIndex + 32) % kWheelSize);
    }
    Fill(Wheel(m_colourIndex), Brightness(m_s.level));
}

// Colours run outwards (direction 1) or inwards over the twelve rings.
void KeyboardLightEngine::StepRadialWave()
{
    const int bright = Brightness(m_s.level);
    m_phase = uint8_t(CyclicCounter(1, kWheelSize, m_phase, 2));
    for (int ring = 0; ring < int(kRadialLayout.size()); ++ring) {
        const int offset = m_s.fx ? -16 * ring : 16 * ring;
        const int index = ((m_phase + offset) % kWheelSize + kWheelSize) % kWheelSize;
        for (uint8_t p : kRadialLayout[size_t(ring)]) {
            if (m_s.colourful) {
                Set(p, Wheel(index), bright);
            } else {
                Set(p, BaseColour(0), bright * kShortBreathing[size_t(index % 96)] >> 8);
            }
        }
    }
}

void KeyboardLightEngine::StepOff()
{
    Fill(0, 0);
}

// The custom colour of every key; without custom colours the keys stay black.
void KeyboardLightEngine::StepCustom()
{
    const int bright = Brightness(m_s.level);
    for (int p = 0; p < kPositions; ++p) {
        const uint32_t rgb = size_t(p) < m_custom.size() ? m_custom[size_t(p)] & 0xFFFFFF : 0;
        Set(p, rgb, rgb ? bright : 0);
    }
}

// Keys light one after the other from the middle outwards (direction 1) or from the ends inwards,
// and fade behind the front.
void KeyboardLightEngine::StepRippleRun()
{
    int count = 0;
    while (count < kPositions && kRippleOrder[size_t(count)] < kPositions) {
        ++count;
    }
    DecayAll(kRunFade);
    for (int i = 0; i < kRippleAdvance && count > 0; ++i) {
        m_cursor = (m_cursor + 1) % count;
        const int k = m_s.fx ? m_cursor : count - 1 - m_cursor;
        LightPosition(kRippleOrder[size_t(k)], m_cursor * kWheelSize / count);
    }
    ShowIntensities();
}

void KeyboardLightEngine::StepBlink()
{
    m_blink = m_blink ? 0 : 1;
    if (!m_blink) {
        Fill(0, 0);
        return;
    }
    Fill(BaseColour(m_colourIndex), Brightness(m_s.level));
    if (m_s.colourful) {
        m_colourIndex = uint8_t((m_colourIndex + 14) % kWheelSize);
    }
}

// A slanted bar sweeps over the keys, from left to right and back, in 52 steps.
void KeyboardLightEngine::StepPatternRun()
{
    DecayAll(kFrontFade);
    m_cursor = (m_cursor + 1) % kPatternSteps;
    const int band = m_cursor < kPatternSteps / 2 ? m_cursor : kPatternSteps - 1 - m_cursor;
    for (int p = 0; p < kPositions; ++p) {
        if (kPatternBands[size_t(p)] == band) {
            LightPosition(p, band * 7);
        }
    }
    ShowIntensities();
}

void KeyboardLightEngine::StepFourColourBreathing()
{
    m_phase = uint8_t(CyclicCounter(1, int(kBreathing.size()), m_phase, 1));
    if (m_phase == 0) {
        m_colourIndex = uint8_t((m_colourIndex + 1) % kblight::kFourColours.size());
    }
    Fill(kblight::kFourColours[m_colourIndex % kblight::kFourColours.size()],
         Brightness(m_s.level) * kBreathing[m_phase] >> 8);
}

void KeyboardLightEngine::StepFourColourBlink()
{
    m_blink = m_blink ? 0 : 1;
    if (!m_blink) {
        Fill(0, 0);
        return;
    }
    m_colourIndex = uint8_t((m_colourIndex + 1) % kblight::kFourColours.size());
    Fill(kblight::kFourColours[m_colourIndex], Brightness(m_s.level));
}

} // namespace orvid

// KeyboardLightEngine: the two music modes. Mode 29 draws the spectrum input in one of seven
// styles; mode 30 shows the colour of the first three level values on every key.
//
// A new input is shown as soon as it comes (ShowMusicInput): a rise need not wait for the clock.
// Fading, phases and waves belong to the clock's steps alone, so the effects keep their pace
// however often the input comes.
#include "devices/keyboard_light_engine.h"
#include "devices/light_rules.h"

#include <algorithm>
#include <cstdlib>

namespace orvid {

using namespace kblight;

namespace {

constexpr int kSilent = 600;     // a mapped spectrum value of silence
constexpr int kMusicFade = 32;   // what an unlit key loses per step
constexpr int kRingHeights = 20; // style 3: the height scale of the rings

// Wheel index of a row of a meter: green at the bottom to red at the top.
int MeterColour(int row)
{
    return row * 12;
}

} // namespace

// The clock's step: everything fades, the phases and the waves move on, and the input is taken.
void KeyboardLightEngine::StepMusic()
{
    DrawMusic(TakeSpectrum(), true);
}

// The input as it stands, at once: it lights what the clock's step would light with it, but nothing
// fades or moves on (the clock keeps the pace of the effect) and the input stays for the step.
bool KeyboardLightEngine::ShowMusicInputLocked()
{
    if (m_s.mode == 30) {
        StepMusicColour();
        return true;
    }
    if (m_s.mode != 29) {
        return false;
    }
    DrawMusic(MappedSpectrumInput(), false);
    return true;
}

void KeyboardLightEngine::DrawMusic(const std::array<int32_t, kSpectrumValues>& mapped, bool clockStep)
{
    std::array<int, kSpectrumValues> loud{}; // 0 silent - 600 loudest
    int sum = 0;
    for (int i = 0; i < kSpectrumValues; ++i) {
        loud[size_t(i)] = kSilent - mapped[size_t(i)];
        sum += mapped[size_t(i)];
    }
    const int average = sum / kSpectrumValues; // of the mapped values
    const int loudness = kSilent - average;    // 0 - 600
    if (clockStep) {
        DecayAll(kMusicFade);
    }
    const auto meter = [&](int column, int band) {
        const int height = std::min(kRows, loud[size_t(Clamp(band, kSpectrumValues))] * kRows / kSilent);
        for (int r = kRows - height; r < kRows; ++r) {
            LightPosition(kColumnLayout[size_t(column)][size_t(r)], MeterColour(r));
        }
    };
    switch (Clamp(m_s.musicStyle, 7)) {
    case 0: // a bar per column, low notes on the left
        for (int c = 0; c < kColumns; ++c) {
            meter(c, c * kSpectrumValues / kColumns);
        }
        break;
    case 1: // the bars mirrored, low notes in the middle
        for (int c = 0; c < kColumns; ++c) {
            meter(c, std::abs(c - kColumns / 2) * (kSpectrumValues - 1) / (kColumns / 2));
        }
        break;
    case 2: // every beat sends a wave of whole columns both ways from the middle
        // (the beat itself lights its key when the input comes, FeedSpectrum)
        if (clockStep) {
            SpreadWaveBits(true, false);
            WaveBitsToIntensities();
            m_phase = uint8_t((m_phase + 1) % kWheelSize);
        }
        break;
    case 3: { // rings round the middle, more of them the louder it is
        const int h = average * kRingHeights / kSilent;
        if (clockStep) {
            m_phase = uint8_t(CyclicCounter(m_s.fx, kWheelSize, m_phase, h));
        }
        for (int ring = 0; ring < int(kRadialLayout.size()) && ring < kRingHeights - h; ++ring) {
            for (uint8_t p : kRadialLayout[size_t(ring)]) {
                LightPosition(p, m_phase + 9 * ring);
            }
        }
        break;
    }
    case 4: { // the whole keyboard pulses with the loudness, its colour moving on
        if (clockStep) {
            m_phase = uint8_t((m_phase + 1 + loudness / 60) % kWheelSize);
        }
        const int level = loudness * 255 / kSilent;
        for (int p = 0; p < kFirstUnlitPosition; ++p) {
            if (level > m_intensity[size_t(p)]) {
                m_intensity[size_t(p)] = uint8_t(level);
            }
            m_intensityColour[size_t(p)] = m_phase;
        }
        break;
    }
    case 5: { // the rows fill from the bottom with the loudness
        const int height = std::min(kRows, loudness * 2 * kRows / kSilent);
        for (int r = kRows - height; r < kRows; ++r) {
            for (int c = 0; c < kColumns; ++c) {
                LightPosition(kColumnLayout[size_t(c)][size_t(r)], MeterColour(r));
            }
        }
        break;
    }
    default: { // 6: rings light from the middle outwards with the loudness
        if (clockStep) {
            m_phase = uint8_t((m_phase + 1) % kWheelSize);
        }
        const int rings =
            std::min(int(kRadialLayout.size()), loudness * 2 * int(kRadialLayout.size()) / kSilent);
        for (int ring = 0; ring < rings; ++ring) {
            for (uint8_t p : kRadialLayout[size_t(ring)]) {
                LightPosition(p, m_phase + 16 * ring);
            }
        }
        break;
    }
    }
    ShowIntensities();
}

// Every key takes the colour of the first three level values (each held to 0-255).
void KeyboardLightEngine::StepMusicColour()
{
    const auto channel = [this](int i) { return uint32_t(std::clamp<int32_t>(m_levels[size_t(i)], 0, 255)); };
    Fill(channel(0) | channel(1) << 8 | channel(2) << 16, Brightness(m_s.level));
}

} // namespace orvid

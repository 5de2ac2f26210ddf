// MouseLightEngine: the music mode (11). The program computes every light's colour from the 9 music
// inputs and streams the frames to the mouse. Each step takes the inputs (clearing them) and maps
// each as the keyboard does: 600 for silence down to 0 for the loudest, so that louder input always
// looks louder.
//
// Styles: 0 two bars, 1 the level grid, 3 columns, 5 waves started by the beat; the other styles
// leave the lights as they were.
#include "devices/mouse_light_engine.h"

#include "devices/light_rules.h"

#include <algorithm>

namespace orvid {

using namespace mslight;

namespace {

constexpr int kWheelSize = 192;
constexpr int kSilent = 600;
constexpr int kFullInput = 2000;
// Wheel index steps from light to light (bars), from column to column (columns style), and per wave
// step of a light (wave style).
constexpr int kBarWheelStep = 7;
constexpr int kColumnWheelStep = 9;
constexpr int kWaveWheelStep = 2;
// Below this intensity a light of the bars and wave styles shows the background.
constexpr int kDarkIntensity = 2;
// Mask of the three rows of a wave column.
constexpr uint8_t kColumnRowsMask = (1u << kColumnRows) - 1;

} // namespace

int MouseLightEngine::MappedInput(int32_t v)
{
    const int64_t scaled = int64_t(std::max<int32_t>(v, 0)) * kSilent / kFullInput;
    return scaled > kSilent ? 0 : int(kSilent - scaled);
}

bool MouseLightEngine::FeedSpectrum(const int32_t* values, int count)
{
    std::lock_guard lock(m_lock);
    m_input.fill(0);
    const int n = values ? std::clamp(count, 0, kMusicInputs) : 0;
    std::copy_n(values, n, m_input.begin());
    if (m_s.mode != kMusic) {
        return false;
    }
    if (m_s.MusicStyle() == kWaveStyle) {
        // The beat detector: loud input adds much, silence nothing; a full sum starts a wave.
        int sum = 0;
        for (int32_t v : m_input) {
            sum += MappedInput(v);
        }
        const int average = sum / kMusicInputs;
        m_beatSum += kMusicInputs - average * kMusicInputs / kSilent;
        if (m_beatSum >= kBeatThreshold) {
            m_beatSum = 0;
            StartWaveLocked();
        }
    }
    return true;
}

void MouseLightEngine::StartWaveLocked()
{
    for (auto& row : m_wave) {
        for (int column : kWaveStartColumns) {
            row[size_t(column)] |= uint8_t(1u << kWaveStartRow);
        }
    }
}

void MouseLightEngine::StepMusic()
{
    std::array<int, kMusicInputs> mapped{};
    int sum = 0;
    for (int i = 0; i < kMusicInputs; ++i) {
        mapped[size_t(i)] = MappedInput(m_input[size_t(i)]);
        sum += mapped[size_t(i)];
    }
    m_input.fill(0);
    const int average = sum / kMusicInputs;
    switch (m_s.MusicStyle()) {
    case kBarsStyle:
        StepBars(mapped);
        break;
    case kLevelGridStyle:
        StepLevelGrid(average);
        break;
    case kColumnsStyle:
        StepColumns(average);
        break;
    case kWaveStyle:
        StepWave();
        break;
    default:
        break; // the lights stay as they were
    }
}

void MouseLightEngine::StepBars(const std::array<int, kMusicInputs>& mapped)
{
    if (++m_barSteps >= kBarMoveSteps) {
        m_barSteps = 0;
        m_barPosition = CyclicCounter(m_s.fx, kMusicInputs, m_barPosition, 1);
    }
    m_phase = uint8_t(CyclicCounter(1, kWheelSize, m_phase, 1));
    const int bright = Bright();
    for (int bar = 0; bar < kBars; ++bar) {
        // Bar 0 shows the input after the bar position, bar 1 the one after it.
        const int input = (m_barPosition + 1 + bar) % kMusicInputs;
        const int loudness = kSilent - mapped[size_t(input)];
        const int lit = std::min(kBarLights, loudness * kBarLights / kSilent);
        for (int k = 0; k < kBarLights; ++k) {
            const int light = kBarLayout[size_t(bar)][size_t(k)];
            if (!IsLight(light)) {
                continue;
            }
            int& v = m_intensity[size_t(light)];
            if (k < lit) {
                v = 255;
                m_wheel[size_t(light)] = uint8_t((m_phase + kBarWheelStep * k) % kWheelSize);
            } else {
                v = Decayed(v);
            }
            if (v > kDarkIntensity) {
                Set(light, ColourWheel(m_wheel[size_t(light)]), bright * v >> 8);
            } else {
                Set(light, m_s.Background(), bright);
            }
        }
    }
}

void MouseLightEngine::StepLevelGrid(int average)
{
    // 0 (loudest) lights every row, 6 (silence) none.
    const int level = std::clamp(average * 6 / kSilent, 0, 6);
    m_phase = uint8_t((m_phase + level) % kWheelSize);
    const int lastLitRow = std::min(5 - level, kGridRows - 1);
    const int bright = Bright();
    int k = 0;
    for (int r = 0; r < kGridRows; ++r) {
        for (int8_t light : kLevelGrid[size_t(r)]) {
            if (!IsLight(light)) {
                continue;
            }
            if (r <= lastLitRow) {
                Set(light, m_s.MusicColourful() ? ColourWheel(m_phase + k) : m_s.EffectColour(), bright);
            } else {
                Set(light, m_s.Background(), bright);
            }
            ++k;
        }
    }
}

void MouseLightEngine::StepColumns(int average)
{
    const int level = std::clamp(average * 8 / kSilent, 0, 8);
    m_phase = uint8_t((m_phase + level) % kWheelSize);
    const int lastLitColumn = std::min(7 - level, kColumns - 1);
    const int bright = Bright();
    for (int c = 0; c < kColumns; ++c) {
        for (int8_t light : kWaveLayout[size_t(c)]) {
            if (!IsLight(light)) {
                continue;
            }
            int& v = m_intensity[size_t(light)];
            if (c <= lastLitColumn) {
                v = 255;
                m_wheel[size_t(light)] = uint8_t((m_phase + kColumnWheelStep * c) % kWheelSize);
            } else {
                v = Decayed(v);
            }
            Set(light, ColourWheel(m_wheel[size_t(light)]), bright * v >> 8);
        }
    }
}

void MouseLightEngine::StepWave()
{
    // Lights under a wave bit flash up.
    for (int c = 0; c < kColumns; ++c) {
        uint8_t bits = 0;
        for (const auto& row : m_wave) {
            bits |= row[size_t(c)];
        }
        for (int j = 0; j < kColumnRows; ++j) {
            const int light = kWaveLayout[size_t(c)][size_t(j)];
            if ((bits >> j & 1) && IsLight(light)) {
                m_intensity[size_t(light)] = 255;
                if (m_s.colourful) {
                    m_wheel[size_t(light)] = uint8_t((m_wheel[size_t(light)] + 1) % kWheelSize);
                }
            }
        }
    }
    // The waves move one column on, away from where they started: rows 0 and 1 towards the last
    // column, rows 2 and 3 towards the first; moving, a wave spreads over its column's rows.
    for (int r = 0; r < kWaveRows; ++r) {
        auto& row = m_wave[size_t(r)];
        std::array<uint8_t, kColumns> moved{};
        const bool forward = r < kWaveRows / 2;
        for (int c = 0; c < kColumns; ++c) {
            const int to = forward ? c + 1 : c - 1;
            if (to < 0 || to >= kColumns || row[size_t(c)] == 0) {
                continue;
            }
            const uint8_t b = row[size_t(c)];
            moved[size_t(to)] |= uint8_t((b | b << 1 | b >> 1) & kColumnRowsMask);
        }
        row = moved;
    }
    const int bright = Bright();
    for (int8_t light : kLightOrder) {
        if (!IsLight(light)) {
            continue;
        }
        int& v = m_intensity[size_t(light)];
        v = Decayed(v);
        m_wheel[size_t(light)] = uint8_t((m_wheel[size_t(light)] + kWaveWheelStep) % kWheelSize);
        if (v <= kDarkIntensity) {
            Set(light, m_s.Background(), bright);
        } else {
            Set(light, m_s.MusicColourful() ? ColourWheel(m_wheel[size_t(light)]) : m_s.EffectColour(), bright);
        }
    }
}

} // namespace orvid

// KeyboardLightEngine: state, ticks, preparation, triggers, music input, the effect list and the
// light areas. The steps of the light modes are in keyboard_light_steps.cpp and
// keyboard_light_music.cpp.
#include "devices/keyboard_light_engine.h"

#include <algorithm>

namespace orvid {

using namespace kblight;

KeyboardLightEngine::KeyboardLightEngine(uint32_t seed) : m_random(seed == 0 ? 1 : seed) {}

void KeyboardLightEngine::SetSettings(const KeyboardLightSettings& settings)
{
    std::lock_guard lock(m_lock);
    const bool modeChanged = settings.mode != m_s.mode;
    m_s = settings;
    if (modeChanged || settings.mode == 20) {
        PrepareLocked();
    }
}

KeyboardLightSettings KeyboardLightEngine::Settings() const
{
    std::lock_guard lock(m_lock);
    return m_s;
}

void KeyboardLightEngine::Prepare()
{
    std::lock_guard lock(m_lock);
    PrepareLocked();
}

void KeyboardLightEngine::PrepareLocked()
{
    m_intensity.fill(0);
    m_intensityColour.fill(0);
    for (auto& row : m_wave) {
        row.fill(0);
    }
    m_counter = 0;
    m_cursor = 0;
    switch (m_s.mode) {
    case 13: // the travelling lines start from an empty ring
        break;
    case 15: // every light starts at its own twinkle phase with its own colour
        for (int p = 0; p < kPositions; ++p) {
            m_twinkle[size_t(p)] = uint8_t(m_random() % kTwinkle.size());
            m_intensityColour[size_t(p)] = uint8_t(RandomWheelIndex());
        }
        break;
    case 16: // the running wave starts at the edge it leaves from
        for (int r = 0; r < 2; ++r) {
            m_wave[size_t(r)][m_s.fx ? 0 : kColumns - 1] = 0x3F;
        }
        break;
    case 20: // the custom colours are read by the keyboard
        break;
    case 22: // the twinkle runs along the light order
        for (int k = 0; k < kPositions; ++k) {
            const int p = kLightOrder[size_t(k)];
            if (p < kPositions) {
                m_twinkle[size_t(p)] =
                    uint8_t((kTwinkle.size() - size_t(k) * 2 % kTwinkle.size()) % kTwinkle.size());
                m_intensityColour[size_t(p)] = uint8_t(k * 3 % kWheelSize);
            }
        }
        break;
    default: // the general preparation
        m_phase = 0;
        m_colourIndex = 0;
        m_blink = 0;
        m_colours.fill(0);
        break;
    }
}

bool KeyboardLightEngine::Tick(int ticks)
{
    std::lock_guard lock(m_lock);
    bool ran = false;
    m_counter += std::max(ticks, 1);
    const int mode = m_s.mode;
    // Modes 1-27, 29 and 30 have a step of their own; every other mode plays the effect list.
    const bool ownStep = (mode >= 1 && mode <= 27) || mode == 29 || mode == 30;
    if (!ownStep) {
        StepEffectList(); // the effect list keeps its own pace
        ran = true;
    } else if (mode == 29 ? m_counter > 1 : m_counter >= StepThreshold(mode, m_s.speed)) {
        RunStepLocked();
        m_counter = 0;
        ran = true;
    }
    if (!m_areas.empty()) {
        RenderAreasLocked(true);
        ran = true;
    }
    return ran;
}

int KeyboardLightEngine::TicksUntilDue() const
{
    std::lock_guard lock(m_lock);
    const int mode = m_s.mode;
    const bool ownStep = (mode >= 1 && mode <= 27) || mode == 29 || mode == 30;
    if (!ownStep || !m_areas.empty()) {
        return 1; // the effect list and the areas keep time by the tick
    }
    const int threshold = mode == 29 ? 2 : StepThreshold(mode, m_s.speed);
    return std::max(threshold - m_counter, 1);
}

void KeyboardLightEngine::Step()
{
    std::lock_guard lock(m_lock);
    RunStepLocked();
    RenderAreasLocked(true);
}

void KeyboardLightEngine::SetCustomColours(const std::vector<uint32_t>& colours)
{
    std::lock_guard lock(m_lock);
    m_custom = colours;
    if (m_custom.size() > size_t(kPositions)) {
        m_custom.resize(size_t(kPositions));
    }
}

void KeyboardLightEngine::SetEffectList(const std::vector<LedEffect>& list)
{
    std::lock_guard lock(m_lock);
    m_list = list;
    m_listIndex = 0;
    m_listCounter = 0;
    m_listElapsedMs = 0;
}

void KeyboardLightEngine::SetAreas(const std::vector<KeyboardLightArea>& areas)
{
    std::lock_guard lock(m_lock);
    m_areas.clear();
    for (const KeyboardLightArea& a : areas) {
        m_areas.push_back({a});
    }
}

// ---- triggers ----

void KeyboardLightEngine::Trigger(int position, int kind)
{
    std::lock_guard lock(m_lock);
    TriggerLocked(position, kind);
}

void KeyboardLightEngine::TriggerLocked(int position, int kind)
{
    if (position < 0 || position >= kPositions) {
        return;
    }
    switch (m_s.mode) {
    case 25: { // the key and its neighbours in the column layout
        LightPosition(position, RandomWheelIndex());
        const int c = ColumnOf(position), r = RowOf(position);
        if (c < 0) {
            return;
        }
        const int near[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
        for (const auto& n : near) {
            if (n[0] >= 0 && n[0] < kColumns && n[1] >= 0 && n[1] < kRows) {
                LightPosition(kColumnLayout[size_t(n[0])][size_t(n[1])], m_intensityColour[size_t(position)]);
            }
        }
        return;
    }
    case 8:
    case 9:
    case 13:
    case 14:
        WaveTriggerLocked(position, kind);
        return;
    case 29: // the music's own beat starts its waves, not the keys
    case 30:
        return;
    default: // the key alone, in a colour of the wheel
        LightPosition(position, RandomWheelIndex());
        return;
    }
}

// The wave trigger (key down only): the key's row bit in its column, in every wave row.
void KeyboardLightEngine::WaveTriggerLocked(int position, int kind)
{
    const int c = ColumnOf(position), r = RowOf(position);
    if (kind != 1 || c < 0) {
        return;
    }
    for (auto& row : m_wave) {
        row[size_t(c)] |= uint8_t(1u << r);
    }
    LightPosition(position, c * 7);
}

void KeyboardLightEngine::LightPosition(int position, int colourIndex)
{
    if (position < 0 || position >= kPositions || position >= kFirstUnlitPosition) {
        return;
    }
    m_intensity[size_t(position)] = 255;
    m_intensityColour[size_t(position)] = uint8_t(((colourIndex % kWheelSize) + kWheelSize) % kWheelSize);
}

int KeyboardLightEngine::RandomWheelIndex()
{
    return int(m_random() % kWheelSize);
}

// ---- music input ----

namespace {

// A spectrum value as the music steps measure it: 600 for silence, falling to 0 at 2000 and above.
int MappedSpectrum(int32_t v)
{
    const int64_t scaled = int64_t(std::max<int32_t>(v, 0)) * 600 / 2000;
    return scaled > 600 ? 0 : int(600 - scaled);
}

} // namespace

bool KeyboardLightEngine::FeedSpectrum(const int32_t* values, int count)
{
    std::lock_guard lock(m_lock);
    m_spectrum.fill(0);
    const int n = values ? std::clamp(count, 0, kSpectrumValues) : 0;
    std::copy_n(values, n, m_spectrum.begin());
    if (m_s.mode != 29) {
        return false;
    }
    if (m_s.musicStyle != 2) {
        return true;
    }
    // The beat detector: quiet spectra add little, loud ones much; a full sum starts a wave.
    int sum = 0;
    for (int32_t v : m_spectrum) {
        sum += MappedSpectrum(v);
    }
    m_beatSum += 25 - (sum / kSpectrumValues) * 25 / 600; // in thirds of a count
    if (m_beatSum >= 71 * kInputsPerBeatCount) {
        m_beatSum = 0;
        WaveTriggerLocked(kBeatPosition, 1);
    }
    return true;
}

bool KeyboardLightEngine::FeedLevels(const int32_t* values, int count)
{
    std::lock_guard lock(m_lock);
    m_levels.fill(0);
    const int n = values ? std::clamp(count, 0, kLevelValues) : 0;
    std::copy_n(values, n, m_levels.begin());
    return m_s.mode == 30;
}

std::array<int32_t, KeyboardLightEngine::kSpectrumValues> KeyboardLightEngine::MappedSpectrumInput() const
{
    std::array<int32_t, kSpectrumValues> mapped = m_spectrum;
    for (int32_t& v : mapped) {
        v = MappedSpectrum(v);
    }
    return mapped;
}

std::array<int32_t, KeyboardLightEngine::kSpectrumValues> KeyboardLightEngine::TakeSpectrum()
{
    const std::array<int32_t, kSpectrumValues> taken = MappedSpectrumInput();
    m_spectrum.fill(0);
    return taken;
}

bool KeyboardLightEngine::ShowMusicInput()
{
    std::lock_guard lock(m_lock);
    if (!ShowMusicInputLocked()) {
        return false;
    }
    RenderAreasLocked(false);
    return true;
}

// ---- colours ----

KeyboardLightEngine::Colours KeyboardLightEngine::GetColours() const
{
    std::lock_guard lock(m_lock);
    return m_colours;
}

uint32_t KeyboardLightEngine::Colour(int position) const
{
    std::lock_guard lock(m_lock);
    return position >= 0 && position < kPositions ? m_colours[size_t(position)] : 0;
}

int KeyboardLightEngine::Intensity(int position) const
{
    std::lock_guard lock(m_lock);
    return position >= 0 && position < kPositions ? m_intensity[size_t(position)] : 0;
}

uint8_t KeyboardLightEngine::WaveBits(int row, int column) const
{
    std::lock_guard lock(m_lock);
    return row >= 0 && row < 4 && column >= 0 && column < kColumns ? m_wave[size_t(row)][size_t(column)] : 0;
}

int KeyboardLightEngine::EffectListIndex() const
{
    std::lock_guard lock(m_lock);
    return m_listIndex;
}

uint8_t KeyboardLightEngine::Phase() const
{
    std::lock_guard lock(m_lock);
    return m_phase;
}

void KeyboardLightEngine::Set(int position, uint32_t rgb, int factor)
{
    if (position >= 0 && position < kPositions) {
        m_colours[size_t(position)] = (rgb & 0xFFFFFF) | uint32_t(std::clamp(factor, 0, 255)) << 24;
    }
}

void KeyboardLightEngine::Fill(uint32_t rgb, int factor)
{
    for (int p = 0; p < kPositions; ++p) {
        Set(p, rgb, factor);
    }
}

uint32_t KeyboardLightEngine::BaseColour(int wheelIndex) const
{
    if (m_s.colourful) {
        return Wheel(wheelIndex);
    }
    return uint32_t(m_s.red & 0xFF) | uint32_t(m_s.green & 0xFF) << 8 | uint32_t(m_s.blue & 0xFF) << 16;
}

// ---- the effect list ----

void KeyboardLightEngine::StepEffectList()
{
    if (m_list.empty()) {
        Fill(0, 0);
        return;
    }
    if (m_listIndex >= int(m_list.size())) {
        m_listIndex = 0;
    }
    const LedEffect e = m_list[size_t(m_listIndex)];
    const uint32_t rgb = uint32_t(e.red) | uint32_t(e.green) << 8 | uint32_t(e.blue) << 16;
    const int bright = Brightness(e.ledBrightness);
    if (++m_listCounter >= kListThresholds[size_t(Clamp(e.ledSpeed, kSpeeds))]) {
        m_listCounter = 0;
        switch (e.ledRegMode) {
        case 0: // breathing
            m_listPhase = uint8_t((m_listPhase + 1) % kBreathing.size());
            Fill(e.ledMultiColor ? Wheel(m_listPhase / 16 * 32) : rgb, bright * kBreathing[m_listPhase] >> 8);
            break;
        case 1: // colour steps: a new colour of the wheel at every 32nd step
            m_listPhase = uint8_t((m_listPhase + 1) % kWheelSize);
            Fill(Wheel(m_listPhase / 32 * 32), bright);
            break;
        case 4: // moving, one way
        case 5: // moving, the other way
            m_listPhase = uint8_t((m_listPhase + (e.ledRegMode == 5 ? kWheelSize - 2 : 2)) % kWheelSize);
            for (int c = 0; c < kColumns; ++c) {
                const uint32_t colour = e.ledMultiColor ? Wheel(m_listPhase + 7 * c) : rgb;
                for (int r = 0; r < kRows; ++r) {
                    Set(kColumnLayout[size_t(c)][size_t(r)], colour, bright);
                }
            }
            break;
        default: // static, and types the list does not know
            Fill(rgb, bright);
            break;
        }
    }
    m_listElapsedMs += kTickMs;
    if (m_listElapsedMs >= double(std::max(e.time, 0))) {
        m_listElapsedMs = 0;
        m_listCounter = 0;
        m_listIndex = (m_listIndex + 1) % int(m_list.size());
    }
}

// ---- light areas ----

void KeyboardLightEngine::RenderAreasLocked(bool clockTick)
{
    for (AreaState& st : m_areas) {
        KeyboardLightArea& a = st.area;
        const int speed = Clamp(a.speed, kSpeeds);
        uint32_t rgb = a.colour;
        bool on = true;
        if (a.type == KeyboardLightArea::kBlinkArea) {
            if (clockTick) {
                st.elapsedMs += kTickMs;
                if (st.elapsedMs >= kFlashIntervals[size_t(speed)] * 200.0) {
                    st.elapsedMs = 0;
                    st.on = !st.on;
                    a.colourIndex = (a.colourIndex + 14) % kWheelSize;
                }
            }
            rgb = Wheel(a.colourIndex);
            on = st.on;
        } else if (a.type == KeyboardLightArea::kCycleArea) {
            if (clockTick && ++st.ticks >= StepThreshold(4, speed)) {
                st.ticks = 0;
                a.colourIndex = (a.colourIndex + 1) % kWheelSize;
            }
            rgb = Wheel(a.colourIndex);
        }
        for (int p : a.positions) {
            Set(p, on ? rgb : 0, on ? Brightness(a.level) : 0); // positions outside 0-169 are skipped
        }
    }
}

} // namespace orvid

/*
 * Maps each device kind's own light-mode codes to the five shared modes and back, and computes
 * each shared mode's colour one step at a time. Code lookups search the kModeCodes table by
 * column; pace and brightness come from clamped table reads. LightSyncSteps keeps the counters and
 * flash state that carry a mode from one Step call to the next, so each call advances the
 * animation by one step.
 */
#include "app/light_sync_steps.h"

#include "devices/keyboard_light_tables.h"

#include <cstddef>

namespace orvid {

namespace {

constexpr int kUnusedCode = -1;

// Each shared mode's code on a keyboard, a mouse, and a mouse pad or headset.
struct ModeCodes
{
    SyncLightMode mode;
    uint8_t keyboard, mouse, padOrHeadset;
};
// Rows are in SyncLightMode order, so a mode's value indexes its row; the mouse and pad/headset
// columns share codes except for Off (10 against 8).
constexpr std::array<ModeCodes, kSyncLightModes> kModeCodes{{
    {SyncLightMode::Breathing, 5, 2, 2},
    {SyncLightMode::Static, 6, 3, 3},
    {SyncLightMode::Flash, 23, 4, 4},
    {SyncLightMode::Spectrum, 4, 1, 1},
    {SyncLightMode::Off, 19, 10, 8},
}};

int CodeIn(const ModeCodes& row, SyncCodeColumn column)
{
    switch (column) {
    case SyncCodeColumn::Keyboard:
        return row.keyboard;
    case SyncCodeColumn::Mouse:
        return row.mouse;
    case SyncCodeColumn::PadOrHeadset:
        return row.padOrHeadset;
    }
    return kUnusedCode;
}

// Ticks between two steps, one row per shared mode, by speed level.
constexpr std::size_t kPaceLevels = 15;
// Speed 0 waits 8 ticks, speed 4 one tick, and speed 5 onward 0 ticks; every mode uses this same
// row.
constexpr std::array<uint8_t, kPaceLevels> kPaceRow{8, 6, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
constexpr std::array<std::array<uint8_t, kPaceLevels>, kSyncLightModes> kPace{
    {kPaceRow, kPaceRow, kPaceRow, kPaceRow, kPaceRow}};

// Level 9 gives the full 255; the levels below it rise by 28 from 0.
constexpr std::array<uint8_t, 10> kBrightness{0, 28, 56, 84, 112, 140, 168, 196, 224, 255};

// A flash phase lasts this many milliseconds per pace tick of the first row.
constexpr uint32_t kFlashUnitMs = 200;
constexpr int kWheelSize = kblight::kWheelSize;
constexpr int kBreathingSteps = 128;
constexpr int kBreathingColourStep = 16;
constexpr int kFlashColourStep = 14;

// Clamps to 0..14: a speed of -3 reads index 0, and 20 reads index 14.
int PaceIndex(int speed)
{
    return speed < 0 ? 0 : speed >= int(kPaceLevels) ? int(kPaceLevels) - 1 : speed;
}

SyncColour WheelColour(int index, int level)
{
    // The wheel entry holds red in its low byte, then green, then blue; the index wraps at the
    // wheel size.
    const uint32_t rgb = kblight::kColourWheel[std::size_t(index % kWheelSize)];
    return {uint8_t(rgb & 0xFF), uint8_t(rgb >> 8 & 0xFF), uint8_t(rgb >> 16 & 0xFF), uint8_t(level)};
}

SyncColour FixedColour(const SharedLightSettings& s, int level)
{
    return {s.red, s.green, s.blue, uint8_t(level)};
}

} // namespace

// The curve's rise: 0-10 by 1, then by 2, 3, 4, 5, 6 and 7 up to 255; the fall mirrors it.
const std::array<uint8_t, 128> kSyncBreathingCurve{
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  12,  14,  16,  18,  20,  22,  24,  27,
    30,  33,  36,  39,  42,  45,  49,  53,  57,  61,  65,  69,  73,  77,  81,  85,  89,  94,  99,
    104, 109, 114, 119, 124, 129, 134, 140, 146, 152, 158, 164, 170, 176, 182, 188, 194, 200, 206,
    213, 220, 227, 234, 241, 248, 255, 255, 248, 241, 234, 227, 220, 213, 206, 200, 194, 188, 182,
    176, 170, 164, 158, 152, 146, 140, 134, 129, 124, 119, 114, 109, 104, 99,  94,  89,  85,  81,
    77,  73,  69,  65,  61,  57,  53,  49,  45,  42,  39,  36,  33,  30,  27,  24,  22,  20,  18,
    16,  14,  12,  10,  9,   8,   7,   6,   5,   4,   3,   2,   1,   0};

std::optional<SyncLightMode> SharedModeOfCode(SyncCodeColumn column, int code)
{
    // The first row whose code in that column matches wins; for example, code 3 in the mouse
    // column gives Static.
    for (const ModeCodes& row : kModeCodes) {
        if (CodeIn(row, column) == code) {
            return row.mode;
        }
    }
    return std::nullopt;
}

uint8_t CodeOfSharedMode(SyncCodeColumn column, SyncLightMode mode)
{
    // The modulo keeps an out-of-range mode value inside the table; Off on a keyboard gives code
    // 19.
    return uint8_t(CodeIn(kModeCodes[std::size_t(mode) % kModeCodes.size()], column));
}

int SyncPaceTicks(SyncLightMode mode, int speed)
{
    return kPace[std::size_t(mode) % kPace.size()][std::size_t(PaceIndex(speed))];
}

int SyncBrightness(int level)
{
    return kBrightness[std::size_t(level < 0 ? 0 : level >= int(kBrightness.size()) ? kBrightness.size() - 1 : level)];
}

std::optional<SyncColour> LightSyncSteps::Step(const SharedLightSettings& settings, uint32_t now)
{
    switch (settings.mode) {
    case uint8_t(SyncLightMode::Breathing):
        return Breathing(settings);
    case uint8_t(SyncLightMode::Static):
        return Static(settings);
    case uint8_t(SyncLightMode::Flash):
        return Flash(settings, now);
    case uint8_t(SyncLightMode::Spectrum):
        return Spectrum(settings);
    case uint8_t(SyncLightMode::Off):
        // Off yields an all-zero colour that is still written to the lights, while an unknown mode
        // yields nothing.
        return SyncColour{};
    default:
        return std::nullopt;
    }
}

SyncColour LightSyncSteps::Breathing(const SharedLightSettings& s)
{
    m_breathingCounter = WrapStep(s.direction, kBreathingSteps, m_breathingCounter, 1);
    // Scales the brightness by the curve over 256: level 9 (255) at the curve's peak of 255 gives
    // 255 * 255 >> 8 = 254.
    const int level = SyncBrightness(s.level) * kSyncBreathingCurve[m_breathingCounter] >> 8;
    if (s.colourful == 0) {
        return FixedColour(s, level);
    }
    // The wheel colour moves by 16 only while the counter is at 0 or 1, where the curve is 0 or 1,
    // so the hue changes while the light is nearly dark.
    if (m_breathingCounter <= 1) {
        m_breathingColourIndex = WrapStep(1, kWheelSize, m_breathingColourIndex, kBreathingColourStep);
    }
    return WheelColour(m_breathingColourIndex, level);
}

SyncColour LightSyncSteps::Static(const SharedLightSettings& s) const
{
    return FixedColour(s, SyncBrightness(s.level));
}

SyncColour LightSyncSteps::Flash(const SharedLightSettings& s, uint32_t now)
{
    // The phase length is the first pace row's entry times 200 ms: speed 0 gives 8 * 200 = 1600
    // ms; from speed 5 on, the phase is 0 and every step toggles.
    const uint32_t phase = uint32_t(kPace[0][std::size_t(PaceIndex(s.speed))]) * kFlashUnitMs;
    // Unsigned subtraction keeps the elapsed time right when the millisecond tick wraps.
    if (now - m_lastToggle >= phase) {
        m_flashOn = !m_flashOn;
        m_lastToggle = now;
        const int next = m_flashColourIndex + kFlashColourStep;
        // Resets to 0 instead of wrapping once the index reaches the wheel size.
        m_flashColourIndex = uint8_t(next >= kWheelSize ? 0 : next);
    }
    if (!m_flashOn) {
        return SyncColour{};
    }
    const int level = SyncBrightness(s.level);
    return s.colourful ? WheelColour(m_flashColourIndex, level) : FixedColour(s, level);
}

SyncColour LightSyncSteps::Spectrum(const SharedLightSettings& s)
{
    m_spectrumIndex = WrapStep(1, kWheelSize, m_spectrumIndex, 1);
    return WheelColour(m_spectrumIndex, SyncBrightness(s.level));
}

} // namespace orvid

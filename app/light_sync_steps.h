// Synchronised lighting across devices: the five shared modes, the mode codes of each device kind,
// the pace tables and the steps that compute the one colour every synchronised light shows.
// Pure rules, no devices and no threads: CLightSync (light_sync.h) runs them.
#pragma once

#include "devices/light_rules.h" // WrapStep

#include <array>
#include <cstdint>
#include <optional>

namespace orvid {

enum class SyncLightMode : uint8_t
{
    Breathing = 0,
    Static = 1,
    Flash = 2,
    Spectrum = 3,
    Off = 4,
};
inline constexpr int kSyncLightModes = 5;

// The shared light settings, taken from the light record of the device the user synchronised from.
struct SharedLightSettings
{
    uint8_t mode = 0;      // SyncLightMode
    uint8_t level = 0;     // brightness level, 0-9
    uint8_t speed = 0;     // index into the pace tables
    uint8_t direction = 0; // 0 counts the breathing down, anything else up
    uint8_t colourful = 0; // not 0: colours from the colour wheel
    uint8_t red = 0, green = 0, blue = 0;

    bool operator==(const SharedLightSettings&) const = default;
};

// The column of the mode-code table a device kind uses: keyboards, mice, and the rest (mouse pads
// and headsets share a column).
enum class SyncCodeColumn
{
    Keyboard,
    Mouse,
    PadOrHeadset,
};

// The shared mode of a device's own mode code; none when the code has no shared mode.
std::optional<SyncLightMode> SharedModeOfCode(SyncCodeColumn column, int code);
// The device's own mode code of a shared mode.
uint8_t CodeOfSharedMode(SyncCodeColumn column, SyncLightMode mode);

// Ticks of the 64 Hz light clock between two steps of a mode at a speed level. Pace 0 (the fast
// levels) steps on every tick. A speed level past the table's end takes its last entry.
int SyncPaceTicks(SyncLightMode mode, int speed);
// The brightness factor of a level; levels past the table's end take its last entry.
int SyncBrightness(int level);
// The breathing curve, 128 entries rising from 0 to 255 and falling back.
extern const std::array<uint8_t, 128> kSyncBreathingCurve;

// What one step shows on every synchronised light.
struct SyncColour
{
    uint8_t red = 0, green = 0, blue = 0, level = 0;

    // As a light colour entry: r | g << 8 | b << 16 | level << 24.
    uint32_t Entry() const
    {
        return uint32_t(red) | uint32_t(green) << 8 | uint32_t(blue) << 16 | uint32_t(level) << 24;
    }
    bool operator==(const SyncColour&) const = default;
};

// The worker's state across steps. `now` is the millisecond tick (it paces the flash).
class LightSyncSteps
{
public:
    // Runs the step of the settings' mode; none for a mode past the five shared ones.
    std::optional<SyncColour> Step(const SharedLightSettings& settings, uint32_t now);

    uint8_t SpectrumIndex() const { return m_spectrumIndex; }
    uint8_t BreathingCounter() const { return m_breathingCounter; }
    uint8_t BreathingColourIndex() const { return m_breathingColourIndex; }
    uint8_t FlashColourIndex() const { return m_flashColourIndex; }
    bool FlashOn() const { return m_flashOn; }

private:
    SyncColour Breathing(const SharedLightSettings& s);
    SyncColour Static(const SharedLightSettings& s) const;
    SyncColour Flash(const SharedLightSettings& s, uint32_t now);
    SyncColour Spectrum(const SharedLightSettings& s);

    uint8_t m_spectrumIndex = 0;
    uint8_t m_breathingCounter = 0;
    uint8_t m_breathingColourIndex = 0;
    bool m_flashOn = false;
    uint8_t m_flashColourIndex = 0;
    uint32_t m_lastToggle = 0;
};

} // namespace orvid

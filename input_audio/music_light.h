#pragma once
// The music light of the main window: turns each spectrum (500 magnitudes) into the changes of the
// frequency bins since the spectrum before, averages them into 25 keyboard and 10 mouse levels,
// smooths them, and hands them to the current keyboard on every spectrum and to the current mouse on
// every third; hands the screen colours to the current keyboard.
//
// For every entry of the interface list, in list order and whether in use or not, a keyboard entry
// (kind 1 or 9) updates the keyboard levels once and a mouse entry (kind 2 or 6) the mouse levels
// once: level[g] := (level[g] + S) / 4, S the sum of the changes of bins 5g ... 5g+3 (bin 5g+4 is
// left out). The first keyboard (mouse) entry of a spectrum whose frame counter is above its
// hand-over count hands the levels over and sets the counter to 0.
//
// The keyboard shows a new input at once and keeps the pace of its effects by its own clock, so it
// takes every spectrum: a sound reaches its lights without waiting for the third one.
//
// Values from the capture are brought into their ranges (spectrum 0-8192, colours 0-255) before
// anything reads them.

#include <array>
#include <cstdint>
#include <vector>

namespace orvid {

class CCorvaneUSBDevice;

class CMusicLight
{
public:
    static constexpr int kBins = 500;
    static constexpr int kKeyboardLevels = 25;
    static constexpr int kMouseLevels = 10;
    static constexpr int kBinsPerLevel = 5;
    // Hand over when the frame counter is above this: the keyboard every spectrum, the mouse every
    // third.
    static constexpr int kKeyboardHandOverAfter = 0;
    static constexpr int kMouseHandOverAfter = 2;
    static constexpr std::int32_t kMaxSpectrum = 8192;
    static constexpr std::int32_t kMaxColour = 255;

    using Spectrum = std::array<std::int32_t, kBins>;
    using ScreenColours = std::array<std::int32_t, 6>;

    /// One spectrum. `interfaceKinds` are the kinds of the interface list in list order; `keyboard`
    /// and `mouse` the devices at the current keyboard and mouse index (null when there is none).
    void OnSpectrum(const Spectrum& received, const std::vector<int>& interfaceKinds,
                    CCorvaneUSBDevice* keyboard, CCorvaneUSBDevice* mouse);
    /// One block of screen colours (mean red, green, blue, their deviations) for the keyboard.
    void OnScreenColours(const ScreenColours& received, CCorvaneUSBDevice* keyboard);

    const std::array<std::int32_t, kKeyboardLevels>& KeyboardLevels() const { return keyboardLevels_; }
    const std::array<std::int32_t, kMouseLevels>& MouseLevels() const { return mouseLevels_; }
    int KeyboardFrameCounter() const { return keyboardFrames_; }
    int MouseFrameCounter() const { return mouseFrames_; }

    static bool IsKeyboardKind(int kind) { return kind == 1 || kind == 9; }
    static bool IsMouseKind(int kind) { return kind == 2 || kind == 6; }

private:
    template <std::size_t N> void UpdateLevels(std::array<std::int32_t, N>& levels) const;

    Spectrum previous_{};
    Spectrum change_{};
    std::array<std::int32_t, kKeyboardLevels> keyboardLevels_{};
    std::array<std::int32_t, kMouseLevels> mouseLevels_{};
    int keyboardFrames_ = 0;
    int mouseFrames_ = 0;
};

} // namespace orvid

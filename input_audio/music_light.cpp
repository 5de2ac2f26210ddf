/*
 * Keeps the last clamped spectrum to form per-bin changes, folds them into smoothed keyboard and
 * mouse levels, and counts frames so each device gets its levels at its own pace.
 */
#include "input_audio/music_light.h"

#include "devices/corvane_usb_device.h"

#include <algorithm>
#include <cstdlib>

namespace orvid {

template <std::size_t N> void CMusicLight::UpdateLevels(std::array<std::int32_t, N>& levels) const
{
    for (std::size_t g = 0; g < N; ++g) {
        const std::size_t first = g * kBinsPerLevel;
        const std::int32_t sum =
            change_[first] + change_[first + 1] + change_[first + 2] + change_[first + 3];
        // Example: an old level of 8 with bin changes 10, 2, 0 and 4 gives (8 + 16) / 4 = 6; the
        // division truncates.
        levels[g] = (levels[g] + sum) / 4;
    }
}

void CMusicLight::OnSpectrum(const Spectrum& received, const std::vector<int>& interfaceKinds,
                             CCorvaneUSBDevice* keyboard, CCorvaneUSBDevice* mouse)
{
    ++keyboardFrames_;
    ++mouseFrames_;
    for (int k = 0; k < kBins; ++k) {
        // Clamping before the difference keeps each change within 0-8192, so four changes sum to
        // at most 32768.
        const std::int32_t value = std::clamp(received[k], 0, kMaxSpectrum);
        change_[k] = std::abs(value - previous_[k]);
        previous_[k] = value;
    }
    for (int kind : interfaceKinds) {
        // Zeroed, so the entries past the 25 or 10 levels are handed over as 0.
        Spectrum handOver{};
        if (IsKeyboardKind(kind)) {
            UpdateLevels(keyboardLevels_);
            std::copy(keyboardLevels_.begin(), keyboardLevels_.end(), handOver.begin());
            if (keyboardFrames_ > kKeyboardHandOverAfter) {
                if (keyboard)
                    keyboard->FeedSpectrum(handOver.data(), kBins);
                keyboardFrames_ = 0;
            }
        } else if (IsMouseKind(kind)) {
            UpdateLevels(mouseLevels_);
            std::copy(mouseLevels_.begin(), mouseLevels_.end(), handOver.begin());
            if (mouseFrames_ > kMouseHandOverAfter) {
                // The mouse takes levels 1-9: the buffer from its second value, as far as it goes.
                if (mouse)
                    mouse->FeedSpectrum(handOver.data() + 1, kBins - 1);
                mouseFrames_ = 0;
            }
        }
    }
}

void CMusicLight::OnScreenColours(const ScreenColours& received, CCorvaneUSBDevice* keyboard)
{
    if (!keyboard)
        return;
    ScreenColours colours;
    // The clamping goes into a local copy; the received block is not changed.
    for (std::size_t i = 0; i < colours.size(); ++i)
        colours[i] = std::clamp(received[i], 0, kMaxColour);
    keyboard->FeedLevels(colours.data(), static_cast<int>(colours.size()));
}

} // namespace orvid

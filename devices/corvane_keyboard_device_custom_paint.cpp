// CCorvaneKeyboardDevice: keys painted on the picture in the custom light mode.
#include "devices/corvane_keyboard_device.h"

#include "devices/light_rules.h"
#include "pages/device_key_button.h"

namespace orvid {

namespace {

// Gives the profile's light colour at full factor 255 when choice is non-zero, and black (an unlit
// key) when it is zero.
uint32_t PaintEntry(const LightInfo& light, int choice)
{
    return choice != 0 ? MakeLightEntry(light.red, light.green, light.blue, 255) : MakeLightEntry(0, 0, 0, 255);
}

} // namespace

void CCorvaneKeyboardDevice::PaintCustomKey(int position)
{
    // Only paints in the custom mode and for a position from 0 to kKeyboardKeyPositions - 1;
    // anything else returns without painting or saving.
    if (GetLightMode() != kCustomMode || position < 0 || position >= kKeyboardKeyPositions) {
        return;
    }
    SetCustomColour(position, PaintEntry(m_profile.GetLightInfo(), m_customColourChoice));
    SaveProfile();
}

// Lists, in ascending order, the positions whose key button exists and is rubber-selected.
std::vector<int> CCorvaneKeyboardDevice::SelectedKeys() const
{
    std::vector<int> keys;
    for (int p = 0; p < kKeyboardKeyPositions; ++p) {
        if (CDeviceKeyButtonUI* button = KeyButton(p); button && button->IsRubberSelected()) {
            keys.push_back(p);
        }
    }
    return keys;
}

void CCorvaneKeyboardDevice::ClearKeySelection()
{
    for (int p = 0; p < kKeyboardKeyPositions; ++p) {
        if (CDeviceKeyButtonUI* button = KeyButton(p)) {
            button->SetRubberSelected(0);
        }
    }
}

bool CCorvaneKeyboardDevice::PaintSelectedKeys()
{
    const std::vector<int> keys = SelectedKeys();
    // The profile's mode: a record being stored has it before the effects take it.
    if (keys.empty() || GetKeyFunctionMode() != 1 || m_profile.GetLightInfo().selectItem != kCustomMode) {
        // On failure the selection is dropped; on success it stays selected.
        ClearKeySelection();
        return false;
    }
    SetCustomColours(keys, PaintEntry(m_profile.GetLightInfo(), m_customColourChoice));
    SaveProfile();
    return true;
}

void CCorvaneKeyboardDevice::SetCustomColourChoice(int choice)
{
    // Any non-zero choice is stored as 1 (5 becomes 1), and the keys still selected are repainted
    // at once in the new colour.
    m_customColourChoice = choice != 0 ? 1 : 0;
    PaintSelectedKeys();
}

} // namespace orvid

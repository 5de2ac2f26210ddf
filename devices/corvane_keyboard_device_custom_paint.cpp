// CCorvaneKeyboardDevice: keys painted on the picture in the custom light mode.
#include "devices/corvane_keyboard_device.h"

#include "devices/light_rules.h"

namespace orvid {

void CCorvaneKeyboardDevice::PaintCustomKey(int position)
{
    if (GetLightMode() != kCustomMode || position < 0 || position >= kKeyboardKeyPositions) {
        return;
    }
    const LightInfo light = m_profile.GetLightInfo();
    const uint32_t entry =
        m_customColourChoice != 0 ? MakeLightEntry(light.red, light.green, light.blue, 255) : MakeLightEntry(0, 0, 0, 255);
    SetCustomColour(position, entry);
    SaveProfile();
}

} // namespace orvid

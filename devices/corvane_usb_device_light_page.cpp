// CCorvaneUSBDevice: the lighting page of a device whose class keeps no profile of its own yet. The
// page shows the device's light state; a change goes into the light state, which the light thread
// renders.
#include "devices/corvane_usb_device.h"

#include "pages/light_control.h"
#include "profiles/light_name_lists.h"

namespace orvid {

namespace {

LightInfo LightInfoOf(const DeviceLightState& s)
{
    LightInfo light;
    light.selectItem = s.mode;
    light.light = s.level;
    light.speed = s.speed;
    light.fx = s.direction;
    light.multiColor = s.colourful;
    light.red = s.red;
    light.green = s.green;
    light.blue = s.blue;
    light.zzccLedMode = static_cast<uint8_t>(s.word);
    light.customGroup = static_cast<uint8_t>(s.customSlot);
    return light;
}

} // namespace

void CCorvaneUSBDevice::BindLightPage(int pageKind, int brightnessMax, int speedMax)
{
    auto* page = findChild<CLightControlUI*>();
    if (!page) {
        return;
    }
    SetLightPage(page);
    DeviceLightNameLists lists;
    ReadLightNameLists(GetDeviceSlot(), GetUserDataFolder(), GetDefaultDataFolder(), &lists);
    page->SetDeviceKind(pageKind);
    page->FillModes(lists.defaultLightNames, lists.defaultLightVisible, brightnessMax, speedMax);
    CLightControlUI::DeviceHooks hooks;
    hooks.read = [this] { return LightInfoOf(GetLightState()); };
    hooks.store = [this](const LightInfo& light, bool leavesSync) {
        if (leavesSync) {
            SetLightSync(0);
        }
        SetLightState(uint32_t{light.selectItem} | uint32_t{light.light} << 8 | uint32_t{light.speed} << 16 |
                          uint32_t{light.fx} << 24,
                      uint32_t{light.multiColor} | uint32_t{light.red} << 8 | uint32_t{light.green} << 16 |
                          uint32_t{light.blue} << 24,
                      light.zzccLedMode, light.customGroup);
    };
    page->SetDeviceHooks(std::move(hooks));
    page->ShowRecord(LightInfoOf(GetLightState()));
}

} // namespace orvid

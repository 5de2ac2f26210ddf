/*
 * Moves a device's light record between the DeviceLightState form and the LightInfo form used by
 * profiles and lighting pages. Reading takes a keyboard's record from its profile, a mouse's from
 * the mouse object, and any other kind's from its light state. Applying chooses by concrete type.
 * Keyboard, mouse and light-engine devices store the record through their own store methods. Any
 * other device gets its state packed into two 32-bit words and its profile light reapplied, and
 * its lighting page, if present, shows the result.
 */
#include "devices/device_light_record.h"

#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "devices/light_engine_device.h"
#include "pages/light_control.h"

namespace orvid {

namespace {

// Overwrites the eight record fields and keeps every other field of `light`, such as zzccLedMode
// and customGroup.
LightInfo WithRecord(LightInfo light, const DeviceLightState& record)
{
    light.selectItem = record.mode;
    light.light = record.level;
    light.speed = record.speed;
    light.fx = record.direction;
    light.multiColor = record.colourful;
    light.red = record.red;
    light.green = record.green;
    light.blue = record.blue;
    return light;
}

// Also carries the state's word and custom slot, cut to 8 bits by the casts.
LightInfo LightInfoOf(const DeviceLightState& s)
{
    LightInfo light = WithRecord(LightInfo{}, s);
    light.zzccLedMode = static_cast<uint8_t>(s.word);
    light.customGroup = static_cast<uint8_t>(s.customSlot);
    return light;
}

} // namespace

DeviceLightState ReadLightRecord(CCorvaneUSBDevice& device)
{
    // qobject_cast yields null for any other type, so both null means the device's own light state
    // is used.
    auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(&device);
    auto* mouse = qobject_cast<CCorvaneMouseDevice*>(&device);
    if (!keyboard && !mouse) {
        return device.GetLightState();
    }
    const LightInfo light = keyboard ? keyboard->ProfileData().GetLightInfo() : mouse->GetLightInfo();
    DeviceLightState s;
    s.mode = light.selectItem;
    s.level = light.light;
    s.speed = light.speed;
    s.direction = light.fx;
    s.colourful = light.multiColor;
    s.red = light.red;
    s.green = light.green;
    s.blue = light.blue;
    s.word = light.zzccLedMode;
    s.customSlot = light.customGroup;
    return s;
}

void ApplyLightRecord(CCorvaneUSBDevice& device, const DeviceLightState& record)
{
    if (auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(&device)) {
        // As the lighting page stores it: profile, effects, settings block (on the job queue).
        keyboard->StoreLightInfo(WithRecord(keyboard->ProfileData().GetLightInfo(), record), false, false);
        keyboard->ShowLightOnPage();
        return;
    }
    if (auto* mouse = qobject_cast<CCorvaneMouseDevice*>(&device)) {
        // The same for the mouse: profile, light state, saved, settings block.
        mouse->StoreLightRecord(WithRecord(mouse->GetLightInfo(), record), false);
        return;
    }
    if (auto* lit = qobject_cast<CLightEngineDevice*>(&device)) {
        // As its lighting page stores it: profile, engine, settings block (on the job queue).
        lit->StoreLight(WithRecord(LightInfoOf(device.GetLightState()), record), false);
        if (auto* page = qobject_cast<CLightControlUI*>(device.GetLightPage())) {
            page->ShowRecord(lit->LightRecord());
        }
        return;
    }
    // The record's eight bytes; the rest of the state stays the device's own.
    const LightInfo light = WithRecord(LightInfoOf(device.GetLightState()), record);
    // Each word holds four bytes, lowest first: mode 2, level 3, speed 1, direction 0 give
    // 0x00010302; colourful 1, red 0xFF, green 0, blue 0x80 give 0x8000FF01.
    device.SetLightState(uint32_t{light.selectItem} | uint32_t{light.light} << 8 | uint32_t{light.speed} << 16 |
                             uint32_t{light.fx} << 24,
                         uint32_t{light.multiColor} | uint32_t{light.red} << 8 | uint32_t{light.green} << 16 |
                             uint32_t{light.blue} << 24,
                         light.zzccLedMode, light.customGroup);
    device.ApplyProfileLight();
    if (auto* page = qobject_cast<CLightControlUI*>(device.GetLightPage())) {
        // The page shows the state read back after ApplyProfileLight, not the record as passed in.
        page->ShowRecord(LightInfoOf(device.GetLightState()));
    }
}

} // namespace orvid

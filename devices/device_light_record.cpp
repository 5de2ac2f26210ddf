#include "devices/device_light_record.h"

#include "devices/corvane_keyboard_device.h"

namespace orvid {

namespace {

void HandOver(CCorvaneUSBDevice& device, const DeviceLightState& s)
{
    const uint32_t w0 = uint32_t{s.mode} | uint32_t{s.level} << 8 | uint32_t{s.speed} << 16 |
                        uint32_t{s.direction} << 24;
    const uint32_t w1 = uint32_t{s.colourful} | uint32_t{s.red} << 8 | uint32_t{s.green} << 16 |
                        uint32_t{s.blue} << 24;
    device.SetLightState(w0, w1, s.word, s.customSlot);
}

} // namespace

DeviceLightState ReadLightRecord(CCorvaneUSBDevice& device)
{
    auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(&device);
    if (!keyboard) {
        return device.GetLightState();
    }
    const LightInfo light = keyboard->ProfileData().GetLightInfo();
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
    auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(&device);
    if (!keyboard) {
        // The record's eight bytes; the rest of the state stays the device's own.
        DeviceLightState s = device.GetLightState();
        s.mode = record.mode;
        s.level = record.level;
        s.speed = record.speed;
        s.direction = record.direction;
        s.colourful = record.colourful;
        s.red = record.red;
        s.green = record.green;
        s.blue = record.blue;
        HandOver(device, s);
        device.ApplyProfileLight();
        return;
    }
    LightInfo light = keyboard->ProfileData().GetLightInfo();
    light.selectItem = record.mode;
    light.light = record.level;
    light.speed = record.speed;
    light.fx = record.direction;
    light.multiColor = record.colourful;
    light.red = record.red;
    light.green = record.green;
    light.blue = record.blue;
    keyboard->ProfileData().SetLightInfo(light);
    keyboard->StoreProfile(false);
    HandOver(*keyboard, ReadLightRecord(*keyboard));
    keyboard->ApplyProfileLight();
    keyboard->WriteSettings(0, 0);
}

} // namespace orvid

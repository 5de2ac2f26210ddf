// CDeviceApiService: the lighting of the headset and the mouse pad. They keep it in their profile
// and take it through their lighting page's own store path (profile saved, light engine reset, the
// settings written on the device's job queue).
#include "app/device_api_args.h"
#include "app/device_api_service.h"

#include "devices/light_engine_device.h"
#include "pages/light_control.h"
#include "profiles/light_name_lists.h"

#include <algorithm>

namespace orvid {
using namespace platform;

namespace {

// Reads and writes the light-engine device's lighting for the API, working only on the profile's
// LightInfo. The light-mode names and visibility flags are read fresh from the device's data
// folders on each call and used both to label the stored mode and to check requested ones. A write
// parses the arguments against those lists, copies the stored LightInfo, and changes only the
// fields given. It then hands the result to StoreLight, refreshes the lighting page when there is
// one, and answers from the profile as it reads afterwards.
DeviceLightNameLists NameLists(CLightEngineDevice* device)
{
    DeviceLightNameLists lists;
    ReadLightNameLists(device->GetDeviceSlot(), device->GetUserDataFolder(), device->GetDefaultDataFolder(), &lists);
    return lists;
}

QVariantMap Record(const LightInfo& light, const DeviceLightNameLists& lists)
{
    QVariantMap m;
    m[QStringLiteral("mode")] = int{light.selectItem};
    m[QStringLiteral("modeName")] =
        light.selectItem < lists.defaultLightNames.size() ? lists.defaultLightNames[light.selectItem] : QString();
    // A stored value above the API limit is reported as the limit, so a reply never shows a number
    // that a set call would refuse.
    m[QStringLiteral("brightness")] = std::min(int{light.light}, ApiLimits::kBrightnessMax);
    m[QStringLiteral("speed")] = std::min(int{light.speed}, ApiLimits::kSpeedMax);
    m[QStringLiteral("direction")] = light.fx != 0 ? 1 : 0;
    m[QStringLiteral("colour")] = ColourText(light.red, light.green, light.blue);
    m[QStringLiteral("colourful")] = light.multiColor != 0;
    QVariantList modes;
    // Every named mode is listed unless its visibility flag is 0; a mode past the end of the flag
    // list counts as visible.
    for (std::size_t i = 0; i < lists.defaultLightNames.size(); ++i) {
        if (i >= lists.defaultLightVisible.size() || lists.defaultLightVisible[i] != 0) {
            modes.append(QVariantMap{{QStringLiteral("number"), static_cast<int>(i)},
                                     {QStringLiteral("name"), lists.defaultLightNames[i]}});
        }
    }
    m[QStringLiteral("modes")] = modes;
    return m;
}

} // namespace

ApiReply CDeviceApiService::GetEngineLight(CLightEngineDevice* device)
{
    if (!Loaded(device)) {
        return ApiReply::Error(api_error::kBusy, QStringLiteral("the device is still loading; try again"));
    }
    return ApiReply::Value(Record(device->LightProfile().GetLightInfo(), NameLists(device)));
}

ApiReply CDeviceApiService::SetEngineLight(CLightEngineDevice* device, const ApiArgs& values)
{
    if (!Loaded(device)) {
        return ApiReply::Error(api_error::kBusy, QStringLiteral("the device is still loading; try again"));
    }
    const DeviceLightNameLists lists = NameLists(device);
    // Parsing runs before the empty check, so an unknown key or a value out of range is reported
    // first.
    const Parsed<LightRequest> request = ParseLightArgs(values, lists.defaultLightNames, lists.defaultLightVisible);
    if (!request.ok()) {
        return ApiReply::Error(request.problem.error, request.problem.message);
    }
    if (values.isEmpty()) {
        return ApiReply::Error(api_error::kInvalidArgument, QStringLiteral("nothing to set"));
    }
    const LightRequest& r = *request.value;
    LightInfo light = device->LightProfile().GetLightInfo();
    if (r.mode) {
        light.selectItem = static_cast<uint8_t>(*r.mode);
    }
    if (r.brightness) {
        light.light = static_cast<uint8_t>(*r.brightness);
    }
    if (r.speed) {
        light.speed = static_cast<uint8_t>(*r.speed);
    }
    if (r.direction) {
        light.fx = static_cast<uint8_t>(*r.direction);
    }
    // The colour is packed as 0xRRGGBB: for 0xFF8000 the shifts give red 255, green 128 and blue
    // 0. Giving a colour turns multi-colour off.
    if (r.colour) {
        light.red = static_cast<uint8_t>(*r.colour >> 16);
        light.green = static_cast<uint8_t>(*r.colour >> 8);
        light.blue = static_cast<uint8_t>(*r.colour);
        light.multiColor = 0;
    }
    // This runs after the colour step, so an explicit colourful value wins over the reset that a
    // colour causes.
    if (r.colourful) {
        light.multiColor = static_cast<uint8_t>(*r.colourful);
    }
    device->StoreLight(light, true);
    // The page is refreshed only if it is a CLightControlUI; otherwise the profile still changes
    // and no page is touched.
    if (auto* page = qobject_cast<CLightControlUI*>(device->GetLightPage())) {
        page->ShowRecord(device->LightRecord());
    }
    // The write error is read from the profile after StoreLight; the light is not rolled back
    // here.
    if (device->LightProfile().LastWriteFailed()) {
        return ApiReply::Error(api_error::kWriteFailed,
                               QStringLiteral("the profile could not be written: ") +
                                   device->LightProfile().LastWriteError());
    }
    return ApiReply::Value(Record(device->LightProfile().GetLightInfo(), lists));
}

} // namespace orvid

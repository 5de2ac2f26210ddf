#include "app/light_sync.h"

#include "app/device_vectors.h"
#include "devices/device_light_record.h"
#include "platform/tick_count.h"
#include "platform/trace.h"

#include <algorithm>
#include <optional>

namespace orvid {

using namespace std::chrono;

namespace {

std::optional<SyncCodeColumn> ColumnOfClass(int classKind)
{
    switch (classKind) {
    case 1:
        return SyncCodeColumn::Keyboard;
    case 2:
        return SyncCodeColumn::Mouse;
    case 3:
    case 7:
        return SyncCodeColumn::PadOrHeadset;
    default:
        return std::nullopt;
    }
}

SyncCodeColumn ColumnOfList(DeviceClass cls)
{
    switch (cls) {
    case DeviceClass::Keyboard:
        return SyncCodeColumn::Keyboard;
    case DeviceClass::Mouse:
        return SyncCodeColumn::Mouse;
    case DeviceClass::MousePad:
    case DeviceClass::Headset:
        break;
    }
    return SyncCodeColumn::PadOrHeadset;
}

} // namespace

CLightSync::CLightSync(DeviceVectors& devices) : m_devices(devices) {}

SharedLightSettings CLightSync::Settings() const
{
    std::lock_guard lock(m_settingsLock);
    return m_settings;
}

bool CLightSync::SameMode(CCorvaneUSBDevice* current)
{
    // Only a device with a light record of its own leads: a device whose lighting is not built
    // shows a place-holder (off, black) that would blank every other device and their profiles.
    if (!current || !current->HasOwnLighting()) {
        return false;
    }
    const DeviceLightState record = ReadLightRecord(*current);
    // The device's class says which column its mode code is in (a keyboard or a mouse through its
    // receiver included); a device of no column, or a code of no shared mode, changes nothing.
    const std::optional<SyncCodeColumn> column = ColumnOfClass(current->ClassKind());
    const std::optional<SyncLightMode> shared = column ? SharedModeOfCode(*column, record.mode) : std::nullopt;
    if (!shared) {
        return false;
    }
    {
        std::lock_guard lock(m_settingsLock);
        m_settings = {uint8_t(*shared), record.level,     record.speed, record.direction,
                      record.colourful, record.red, record.green, record.blue};
    }
    for (DeviceClass cls : {DeviceClass::Keyboard, DeviceClass::Mouse, DeviceClass::MousePad, DeviceClass::Headset}) {
        DeviceLightState copy = record;
        copy.mode = CodeOfSharedMode(ColumnOfList(cls), *shared);
        for (CCorvaneUSBDevice* device : m_devices.Snapshot(cls)) {
            if (!device->IsOpen()) {
                continue;
            }
            device->SetLightSync(1);
            ApplyLightRecord(*device, copy);
        }
    }
    m_wake.set();
    return true;
}

bool CLightSync::AnySynchronised() const
{
    bool found = false;
    m_devices.ForEach([&](DeviceClass, CCorvaneUSBDevice* device) {
        found = found || (device->IsOpen() && device->GetLightSync() != 0);
    });
    return found;
}

bool CLightSync::AnyFlaggedAway() const
{
    bool found = false;
    m_devices.ForEach([&](DeviceClass, CCorvaneUSBDevice* device) {
        found = found || (!device->IsOpen() && device->GetLightSync() != 0);
    });
    return found;
}

void CLightSync::SetAllLeds(const SyncColour& colour)
{
    const uint32_t entry = colour.Entry();
    for (DeviceClass cls : {DeviceClass::Mouse, DeviceClass::MousePad, DeviceClass::Headset, DeviceClass::Keyboard}) {
        m_devices.ForEach([&](DeviceClass of, CCorvaneUSBDevice* device) {
            // A device that went away keeps its flag until the device list clears it; nothing is
            // written or streamed to it meanwhile.
            if (of != cls || device->GetLightSync() == 0 || !device->IsOpen()) {
                return;
            }
            for (int light = 0; light < device->GetLightCount(); ++light) {
                device->SetLightColour(light, entry);
            }
            device->WakeLightFrames(); // streams the colours (does nothing while the timer runs)
        });
    }
}

void CLightSync::LightSyncWorker(const platform::WorkerContext& context)
{
    using Clock = steady_clock;
    platform::Event* const events[] = {context.stopEvent, &m_wake};
    constexpr int kStopped = 0, kWoken = 1;
    // The steps run on the light clock's ticks; the worker sleeps through the ticks between two
    // steps (the pace of the shared mode at its speed level).
    Clock::time_point lastStep = Clock::now();
    // New settings from SameMode step at once, so the devices it synchronised start from the
    // shared colour.
    bool stepNow = false;
    for (;;) {
        if (!AnySynchronised()) {
            // SameMode wakes the worker. Only a device that went away synchronised and keeps its
            // flag can start a synchronisation by coming back: while there is one it looks again
            // now and then, otherwise it sleeps until woken.
            const int woke = platform::Event::waitAny(
                events, AnyFlaggedAway() ? kIdleCheck : platform::Event::kInfinite);
            if (woke == kStopped) {
                break;
            }
            stepNow = woke == kWoken;
            lastStep = Clock::now();
            continue;
        }
        const SharedLightSettings settings = Settings();
        if (stepNow) {
            stepNow = false;
            lastStep = Clock::now();
        } else {
            const int ticks = settings.mode < kSyncLightModes
                                  ? std::max(SyncPaceTicks(SyncLightMode(settings.mode), settings.speed), 1)
                                  : 1;
            const Clock::time_point due = lastStep + duration_cast<Clock::duration>(kTick * ticks);
            const Clock::time_point now = Clock::now();
            const milliseconds wait = due > now ? ceil<milliseconds>(due - now) : milliseconds(0);
            const int woke = platform::Event::waitAny(events, wait);
            if (woke == kStopped) {
                break;
            }
            if (woke == kWoken) {
                stepNow = true;
                continue;
            }
            // After a long stall, no burst of steps to catch up.
            lastStep = due + seconds(1) < Clock::now() ? Clock::now() : due;
        }
        if (const std::optional<SyncColour> colour = m_steps.Step(settings, platform::tickCount())) {
            SetAllLeds(*colour);
            m_stepsRun.fetch_add(1);
        }
    }
    platform::trace("同步灯光线程设定退出");
}

} // namespace orvid

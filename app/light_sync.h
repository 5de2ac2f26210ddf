// Synchronised lighting across devices. SameMode (the lighting page's "deng_same_mode") takes the
// lighting of the device whose page is shown, gives every connected device the equivalent mode of
// its own kind and marks it synchronised; the LightSyncWorker (the main window's worker slot 8)
// then computes one colour at one pace and writes it to every light of every synchronised device.
// The devices' tab timers stream those colours to the devices while the light-sync flag is set,
// and each device's own light thread stands still meanwhile.
//
// Threads: SameMode runs on the UI thread, the worker on its own. The shared settings are guarded
// by a lock of their own; the worker reaches the devices only through the device vectors' ForEach,
// which holds their lock, so no device is erased or destroyed while it writes its colours.
#pragma once

#include "app/light_sync_steps.h"

#include "devices/corvane_usb_device.h"
#include "platform/event.h"
#include "platform/worker_slots.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>

namespace orvid {

class DeviceVectors;

class CLightSync
{
public:
    // The clock the shared effects count: 64 ticks a second.
    static constexpr std::chrono::microseconds kTick{15625};
    // The check for a synchronised device while there is none but a device that went away
    // synchronised.
    static constexpr std::chrono::milliseconds kIdleCheck{1000};

    explicit CLightSync(DeviceVectors& devices);

    // Synchronises every connected device with `current`'s lighting. False, with nothing changed,
    // when there is no current device or its mode has no shared mode.
    bool SameMode(CCorvaneUSBDevice* current);

    // The worker's body: runs until the context's stop event is set.
    void LightSyncWorker(const platform::WorkerContext& context);

    SharedLightSettings Settings() const;
    // Steps the worker has run (each wrote one colour to every synchronised light).
    uint64_t StepsRun() const { return m_stepsRun.load(); }

private:
    // Some device has its channel open and its light-sync flag set.
    bool AnySynchronised() const;
    // Some device has its channel closed and its light-sync flag set.
    bool AnyFlaggedAway() const;
    // Writes the colour to every light of every synchronised device whose channel is open (mice,
    // pads, headsets, keyboards) and wakes its frame timer.
    void SetAllLeds(const SyncColour& colour);

    DeviceVectors& m_devices;
    mutable std::mutex m_settingsLock;
    SharedLightSettings m_settings;
    // Set by SameMode so that an idle worker starts at once rather than at its next check.
    platform::Event m_wake{platform::ResetMode::Automatic};
    LightSyncSteps m_steps; // the worker's alone
    std::atomic<uint64_t> m_stepsRun{0};
};

} // namespace orvid

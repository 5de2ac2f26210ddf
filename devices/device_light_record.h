// The light record of a device: mode (the device kind's own code), brightness level, speed,
// direction, colourful flag and red, green, blue, as the lighting page and the synchronised
// lighting read and hand it back. A keyboard keeps it in its profile ("LightInfo"); the other
// kinds in their light state.
#pragma once

#include "devices/corvane_usb_device.h"

namespace orvid {

DeviceLightState ReadLightRecord(CCorvaneUSBDevice& device);

// Stores the record in the device and its profile, saves the profile, brings the device's light
// data up to date, sends the lighting to the device (a keyboard's settings block is written on its
// job queue) and shows the record on the device's lighting page. UI thread.
void ApplyLightRecord(CCorvaneUSBDevice& device, const DeviceLightState& record);

} // namespace orvid

// Hands a device page's profile control its device: kind, folders, the profile list, the first
// page tab, and the selected profile's identity back to the device.
#pragma once

namespace orvid {

class CCorvaneUSBDevice;

void BindProfileControl(CCorvaneUSBDevice* device);

} // namespace orvid

// Hands a device page's profile control its device: kind, folders, the profile list, the first
// page tab, and the selected profile's identity back to the device.
#pragma once

#include <QString>

#include <functional>

namespace orvid {

class CCorvaneUSBDevice;

void BindProfileControl(CCorvaneUSBDevice* device);

namespace detail {
// When set, the file pickers of the profile export and import are not shown: the function gets
// whether a file is to be saved and gives the chosen path ("" = cancelled). Used by tests.
extern std::function<QString(bool save)> g_profileFilePicker;
} // namespace detail

} // namespace orvid

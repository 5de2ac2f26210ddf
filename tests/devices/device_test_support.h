// Helpers of the device tests: the application object the widgets need, and a simulator with a
// device object whose command channel is opened on one of its interfaces.
#pragma once

#include "devices/corvane_usb_device.h"
#include "tests/devsim/devsim_fixture.h"

#include <string>

namespace orvid::test {

// Creates the application object once (offscreen in the tests).
void EnsureApplication();

// Interface path of a simulated node's collection: "devsim:<dir>/nodes/<node>&mi_XX&colYY".
std::string InterfacePath(const Devsim& sim, const std::string& node, int interfaceNumber, int collection);

// Opens the device's command channel by cable (Wired) or through the receiver, as the device list
// does: the interface, the open flag and the mode. False when it can't be opened.
bool OpenCommandChannel(CCorvaneUSBDevice& device, CommandChannel::Mode way, const std::string& path);

} // namespace orvid::test

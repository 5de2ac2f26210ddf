/*
 * Helpers shared by the device tests. They create one QApplication for the widget tests and build
 * interface paths from simulator node paths. They also open a device's command channel in a given
 * mode and then mark it open.
 */
#include "tests/devices/device_test_support.h"

#include "device_io/hid_path.h"

#include <QApplication>

namespace orvid::test {

void EnsureApplication()
{
    if (QApplication::instance() == nullptr) {
        // Static storage, because QApplication keeps references to argc and argv for as long as it
        // exists. The instance is created once and never deleted.
        static int argc = 1;
        static char name[] = "devices_test";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
    }
}

std::string InterfacePath(const Devsim& sim, const std::string& node, int interfaceNumber, int collection)
{
    return makeHidInterfacePath(sim.nodePath(node), static_cast<uint32_t>(interfaceNumber),
                                static_cast<uint32_t>(collection));
}

bool OpenCommandChannel(CCorvaneUSBDevice& device, CommandChannel::Mode way, const std::string& path)
{
    CommandChannel& channel = device.GetCommandChannel();
    // If the interface fails to open, the channel's mode and open flag are left as they were.
    if (!channel.openInterface(way, path)) {
        return false;
    }
    channel.setMode(way);
    channel.setOpen(true);
    return true;
}

} // namespace orvid::test

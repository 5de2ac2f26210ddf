// Binding the device page: key and light buttons of the picture panel, the function-switch pages.
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "devices/corvane_mouse_pad_device.h"
#include "devices/corvane_usb_device.h"
#include "devices/corvane_vo6533_device.h"
#include "tests/devices/device_test_support.h"

#include <gtest/gtest.h>

namespace orvid::test {
namespace {

TEST(DeviceClasses, KindsAndClassNames)
{
    EnsureApplication();
    CCorvaneUSBDevice base;
    CCorvaneKeyboardDevice keyboard;
    CCorvaneMouseDevice mouse;
    CCorvaneMousePadDevice pad;
    CCorvaneVO6533Device headset;
    const struct
    {
        CCorvaneUSBDevice* device;
        int kind;
        const char* name;
    } cases[] = {
        {&base, 0, "CorvaneUSBDevice"},       {&keyboard, 1, "CorvaneKeyboardDevice"},
        {&mouse, 2, "CorvaneMouseDevice"},    {&pad, 3, "CorvaneMousePadDevice"},
        {&headset, 7, "CorvaneVO6533Device"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.device->GetKind(), c.kind);
        EXPECT_EQ(c.device->ClassKind(), c.kind);
        EXPECT_EQ(c.device->GetClass(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.device->property("uiclass").toString(), QString::fromLatin1(c.name));
    }
    // Binding an interface makes its kind the object's kind.
    mouse.BindInterface(6, 6, 0, "x");
    EXPECT_EQ(mouse.GetKind(), 6);
    EXPECT_EQ(mouse.GetBoundRow(), 6);
}

} // namespace
} // namespace orvid::test

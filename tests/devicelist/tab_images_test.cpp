// The device tab's picture table and the one-time permission message.
#include "app/device_tab_images.h"
#include "app/permission_hint.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace orvid;

// Each row pairs a kind and sub-kind with the picture stem that FindDeviceTabImage must return, or
// with nullptr where no row may match. The tooltip is checked as the stem plus "_name_text", so a
// row whose tooltip key drifts from its stem fails here.
TEST(DeviceTabImages, ByKindAndSubKind)
{
    struct Case
    {
        int kind, subKind;
        const char* stem; // nullptr: the tab keeps its pictures
    };
    // Kinds 4 and 7 share the hd_device stem. Kind 3 splits by sub-kind into hard and soft pad,
    // and sub-kind 2 matches nothing. Kinds 0, 6 and 9 fall back to unknow_device.
    const Case cases[] = {
        {1, 5, "kb_device"},     {2, 0, "ms_device"},     {3, 0, "hard_mp_device"}, {3, 1, "soft_mp_device"},
        {3, 2, nullptr},         {4, 0, "hd_device"},     {7, 3, "hd_device"},      {5, 0, "hub_device"},
        {0, 0, "unknow_device"}, {6, 0, "unknow_device"}, {9, 0, "unknow_device"},
    };
    for (const Case& c : cases) {
        const DeviceTabImage* row = FindDeviceTabImage(c.kind, c.subKind);
        if (!c.stem) {
            EXPECT_EQ(row, nullptr) << c.kind << "/" << c.subKind;
            continue;
        }
        ASSERT_NE(row, nullptr) << c.kind << "/" << c.subKind;
        EXPECT_EQ(row->stem, c.stem) << c.kind << "/" << c.subKind;
        EXPECT_EQ(std::string(row->tooltip), std::string(c.stem) + "_name_text");
    }
}

// Only an EACCES failure shows the hint, and only the first one: the later EACCES on another node
// returns false and TimesShown stays 1. A missing node or ENOENT never counts. The text must name
// the rules file, the udevadm reload command and the device name passed in.
TEST(PermissionHint, ShownOnceAndOnlyForPermissionFailures)
{
    PermissionHint hint;
    EXPECT_FALSE(hint.ShouldShow("no such HID node: hidraw:/dev/hidraw9&mi_01&col04"));
    EXPECT_FALSE(hint.ShouldShow(std::string("open /dev/hidraw3: ") + std::strerror(ENOENT)));
    EXPECT_TRUE(hint.ShouldShow(std::string("open /dev/hidraw3: ") + std::strerror(EACCES)));
    EXPECT_FALSE(hint.ShouldShow(std::string("open /dev/hidraw4: ") + std::strerror(EACCES)));
    EXPECT_EQ(hint.TimesShown(), 1);
    const QString text =
        PermissionHint::Text(QStringLiteral("keyboard"), "open /dev/hidraw3: Permission denied");
    EXPECT_TRUE(text.contains(QLatin1String("70-orvid-sync.rules")));
    EXPECT_TRUE(text.contains(QLatin1String("udevadm control --reload")));
    EXPECT_TRUE(text.contains(QLatin1String("keyboard")));
}

// What a DPI typed on the mouse page becomes: the nearest step at or below it on both ranges of the
// two-range sensor and on a straight one, held to the sliders' maximum; typed values that are empty,
// too low, too high or not numbers.
#include "devices/mouse_dpi_scale.h"

#include <gtest/gtest.h>

#include <QString>

namespace orvid {
namespace {

MouseDpiScale Scale(int sensor, int step, int steps, int lowest)
{
    MouseDpiScale s;
    s.sensor = sensor;
    s.step = step;
    s.steps = steps;
    s.lowest = lowest;
    return s;
}

TEST(MouseTypedDpi, TypedDpiGivesSteps)
{
    struct Case
    {
        MouseDpiScale scale;
        const char* typed;
        int steps;
        int shown; // the DPI the page then shows
    };
    const MouseDpiScale twoRange = Scale(13093, 50, 200, 100);
    const MouseDpiScale straight = Scale(7, 100, 260, 100);
    const Case cases[] = {
        // The second range's inverse matches its forward scale.
        {twoRange, "5600", 63, 5500},
        {twoRange, "2700", 49, 2700},
        {twoRange, "2500", 48, 2500},
        {twoRange, "2550", 48, 2500},
        {twoRange, "2100", 40, 2100},
        {twoRange, "50", 0, 100},
        {straight, "1234", 11, 1200},
        {straight, "", 0, 100},
        {straight, "  900 dpi", 8, 900},
        {straight, "abc", 0, 100},
        // Held to the sliders' maximum.
        {straight, "99999999999999", 260, 26100},
        {twoRange, "4000000", 200, 2500 + 152 * 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::optional<int> steps =
            c.scale.StepsOfTypedDpi(MouseDpiScale::ParseTyped(QString::fromLatin1(c.typed)));
        ASSERT_TRUE(steps.has_value());
        EXPECT_EQ(*steps, c.steps);
        EXPECT_EQ(c.scale.DpiOfSteps(*steps), c.shown);
    }
}

TEST(MouseTypedDpi, NoStepSizeCannotConvertAndNoMaximumIsSixteenBits)
{
    const MouseDpiScale none = Scale(13093, 0, 400, 100);
    EXPECT_FALSE(none.CanConvert());
    EXPECT_FALSE(none.StepsOfTypedDpi(5000).has_value());
    EXPECT_EQ(none.DpiOfSteps(10), 100);

    const MouseDpiScale unknownMaximum = Scale(1, 1, 0, 0);
    EXPECT_EQ(unknownMaximum.StepsOfTypedDpi(1'000'000).value(), 0xFFFF);
}

} // namespace
} // namespace orvid

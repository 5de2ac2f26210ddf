// Key buttons: what they keep, and what they draw for their light, legend and marks.
#include "pages/device_key_button.h"
#include "tests/controls/test_loader.h"

#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace orvid;

namespace {

// The fixture creates the application once for the suite and renders a button into an image of the
// button's own size.
class KeyButton : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }

    QImage render(CDeviceKeyButtonUI& b)
    {
        QImage image(b.size(), QImage::Format_ARGB32);
        // Starting from transparent leaves alpha 0 wherever the button paints nothing, so the
        // comparisons see only what it draws.
        image.fill(Qt::transparent);
        b.render(&image);
        return image;
    }
};

} // namespace

// A new button has light colour 255, brightness 200 and the light hidden, both marks hidden (1)
// and no rubber selection; SetLight then keeps all three values as given.
TEST_F(KeyButton, StartsAsDefinedAndStoresItsLight)
{
    CDeviceKeyButtonUI b;
    EXPECT_EQ(b.GetClass(), QStringLiteral("DeviceKeyButton"));
    EXPECT_EQ(b.LightColour(), 255u);
    EXPECT_EQ(b.LightBrightness(), 200);
    EXPECT_FALSE(b.LightShown());
    EXPECT_EQ(b.KeySetHidden(), 1);
    EXPECT_EQ(b.KeyUnsetHidden(), 1);
    EXPECT_EQ(b.IsRubberSelected(), 0);

    b.SetLight(0x00FF00, 128, true);
    EXPECT_EQ(b.LightColour(), 0x00FF00u);
    EXPECT_EQ(b.LightBrightness(), 128);
    EXPECT_TRUE(b.LightShown());
}

// The cases show each channel scaled by brightness/255 and black when the light is hidden; for
// example (200, 100, 50) at 128 draws (100, 50, 25).
TEST_F(KeyButton, LightColourLayoutIsTheFrameStepsAndBrightnessScalesIt)
{
    // The frame step hands over red | blue << 8 | green << 16.
    EXPECT_EQ(CDeviceKeyButtonUI::PackLight(0x11, 0x22, 0x33), 0x223311u);
    CDeviceKeyButtonUI b;
    struct Case
    {
        quint32 colour;
        int brightness;
        bool shown;
        QColor drawn;
    };
    const Case cases[] = {
        {CDeviceKeyButtonUI::PackLight(255, 0, 0), 255, true, QColor(255, 0, 0)},
        {CDeviceKeyButtonUI::PackLight(0, 255, 0), 255, true, QColor(0, 255, 0)},
        {CDeviceKeyButtonUI::PackLight(0, 0, 255), 255, true, QColor(0, 0, 255)},
        {CDeviceKeyButtonUI::PackLight(200, 100, 50), 128, true, QColor(100, 50, 25)},
        {CDeviceKeyButtonUI::PackLight(255, 255, 255), 0, true, QColor(0, 0, 0)},
        {CDeviceKeyButtonUI::PackLight(255, 255, 255), 255, false, QColor(0, 0, 0)},
        // Out-of-range brightness is held to 0-255.
        {CDeviceKeyButtonUI::PackLight(255, 255, 255), 900, true, QColor(255, 255, 255)},
        {CDeviceKeyButtonUI::PackLight(255, 255, 255), -4, true, QColor(0, 0, 0)},
    };
    for (const Case& c : cases) {
        b.SetLight(c.colour, c.brightness, c.shown);
        EXPECT_EQ(b.DrawnLightColour(), c.drawn) << std::hex << c.colour << " " << std::dec << c.brightness;
    }
}

TEST_F(KeyButton, GlowIsDrawnInTheLightColourAtItsBrightness)
{
    CDeviceKeyButtonUI b;
    b.setShape(QStringLiteral("glow"));
    b.resize(40, 40);
    // On a 40x40 glow, x = 3 at mid-height lies in the edge band.
    const QPoint edge(3, 20); // inside the glow, away from the rounded corners

    const QImage off = render(b);
    b.SetLight(CDeviceKeyButtonUI::PackLight(255, 0, 0), 255, true);
    const QImage bright = render(b);
    b.SetLight(CDeviceKeyButtonUI::PackLight(255, 0, 0), 60, true);
    const QImage dim = render(b);
    b.SetLight(CDeviceKeyButtonUI::PackLight(0, 0, 255), 255, true);
    const QImage blue = render(b);

    const QColor o = off.pixelColor(edge), r = bright.pixelColor(edge), d = dim.pixelColor(edge),
                 bl = blue.pixelColor(edge);
    // Unlit, the edge stays dark; under full red it is mostly red; at brightness 60 it keeps under
    // half that red but still more red than blue; the blue light reverses the channels.
    EXPECT_LT(o.red(), 40);
    EXPECT_GT(r.red(), 200);
    EXPECT_LT(r.green(), 60);
    EXPECT_LT(r.blue(), 60);
    EXPECT_LT(d.red(), r.red() / 2);
    EXPECT_GT(d.red(), d.blue());
    EXPECT_GT(bl.blue(), 200);
    EXPECT_LT(bl.red(), 60);
}

TEST_F(KeyButton, LegendTakesTheKeysLightAndMarksShowWhenNotHidden)
{
    CDeviceKeyButtonUI b;
    b.setText(QStringLiteral("W"));
    b.resize(40, 40);
    // The unlit legend colour is kept so that hiding the light later can be checked to bring it
    // back.
    const QColor unlit = b.LegendColour();
    b.SetLight(0xFFFFFF, 255, true);
    EXPECT_EQ(b.LegendColour(), QColor(255, 255, 255));
    b.SetLight(CDeviceKeyButtonUI::PackLight(0, 255, 0), 255, true);
    EXPECT_EQ(b.LegendColour(), QColor(0, 255, 0));
    b.SetLight(0xFFFFFF, 255, false);
    EXPECT_EQ(b.LegendColour(), unlit);

    // Both marks hidden (the start) and no light: only the cap; then each mark changes the picture.
    const QImage plain = render(b);
    // 0 shows the assigned mark; setting it back to 1 must give the exact first image, so a mark
    // leaves no trace once hidden.
    b.SetKeySetHidden(0);
    const QImage assigned = render(b);
    EXPECT_NE(plain, assigned);
    b.SetKeySetHidden(1);
    EXPECT_EQ(render(b), plain);
    b.SetKeyUnsetHidden(0);
    EXPECT_NE(render(b), plain);
    b.SetKeyUnsetHidden(1);
    b.SetRubberSelected(1);
    EXPECT_NE(render(b), plain);
}

TEST_F(KeyButton, DoubleClickSendsDbclick)
{
    CDeviceKeyButtonUI b;
    b.resize(30, 30);
    b.show();
    QSignalSpy spy(&b, &CDeviceKeyButtonUI::notify);
    // At least one emission is required and only the first is checked; after the button is
    // disabled, the same double click must emit nothing.
    QTest::mouseDClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    ASSERT_GE(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).toString(), QStringLiteral("dbclick"));

    spy.clear();
    b.setEnabled(false);
    QTest::mouseDClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(spy.count(), 0);
}

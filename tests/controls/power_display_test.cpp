// The power display: what each status byte shows, per device kind.
#include "devices/device_tables.h"
#include "pages/mp_device_power.h"
#include "tests/controls/test_loader.h"

#include <QLabel>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace orvid;

namespace {

// The fixture loads the power control from its layout file and looks up the five children the
// assertions read. SetUp stops the test if the layout, the cast or any child is missing.
class PowerDisplay : public ::testing::Test
{
protected:
    void SetUp() override
    {
        widget.reset(test::LoadLayout(QStringLiteral("XML/CustomControlXML/MpDevicePower.ui")));
        ASSERT_TRUE(widget);
        // qobject_cast gives null when the layout's root is not a CMpDevicePowerUI, and the next
        // assertion catches that.
        power = qobject_cast<CMpDevicePowerUI*>(widget.get());
        ASSERT_TRUE(power);
        // The control must be shown, because isVisible() on a child is true only when every
        // ancestor is shown. Without this, every visibility check below would read false.
        power->show();
        value = power->findChild<QLabel*>(QStringLiteral("device_power_value"));
        logo = power->findChild<QWidget*>(QStringLiteral("device_wuxian_logo"));
        progress = power->findChild<QProgressBar*>(QStringLiteral("device_Power_progress"));
        status = power->findChild<QWidget*>(QStringLiteral("device_power_status"));
        phone = power->findChild<QWidget*>(QStringLiteral("device_phone_type"));
        ASSERT_TRUE(value && logo && progress && status && phone);
    }

    // Feeds one status the way every case needs it: the kind first, then the parts that kind
    // displays, then the raw bytes. The bytes are taken by value so that callers can pass brace
    // lists.
    void show(int kind, std::vector<std::uint8_t> bytes)
    {
        power->SetKind(kind, 0);
        power->SetParts(PowerDisplayPartsOf(static_cast<std::uint16_t>(kind)));
        power->ShowPowerStatus(bytes.data(), bytes.size());
    }

    std::unique_ptr<QWidget> widget;
    CMpDevicePowerUI* power = nullptr;
    QLabel* value = nullptr;
    QWidget* logo = nullptr;
    QProgressBar* progress = nullptr;
    QWidget* status = nullptr;
    QWidget* phone = nullptr;
};

} // namespace

TEST_F(PowerDisplay, LevelStateAndWirelessLogo)
{
    struct Case
    {
        int kind;
        std::vector<std::uint8_t> bytes;
        const char* label;
        int progressValue;
        bool progressShown;
        bool logoShown;
        const char* image;
    };
    // Byte 0 is the level shown as a percentage, and the expected progress is 100 minus it (80
    // gives 20, 55 gives 45, 30 gives 70, 100 gives 0). Byte 1 picks the picture: 2 gives
    // power.png, 1 gives powering.png and 0 gives powered.png. Byte 3 matches whether the logo
    // shows. With state 1 the keyboard keeps the progress visible but the mouse hides it.
    const Case cases[] = {
        {kKindKeyboard, {80, 2, 0, 1}, "80%", 20, true, true, "file='power/power.png'"},
        // Charging with the wireless flag clear: the charging picture with the progress visible.
        {kKindKeyboard, {55, 1, 0, 0}, "55%", 45, true, false, "file='power/powering.png'"},
        {kKindMouse, {30, 1, 0, 1}, "30%", 70, false, true, "file='power/powering.png'"},
        {kKindMouse, {100, 0, 0, 0}, "100%", 0, true, false, "file='power/powered.png'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        show(c.kind, c.bytes);
        EXPECT_EQ(value->text(), QString::fromLatin1(c.label));
        EXPECT_EQ(progress->value(), c.progressValue);
        EXPECT_EQ(progress->isVisible(), c.progressShown);
        EXPECT_EQ(logo->isVisible(), c.logoShown);
        EXPECT_EQ(status->property("bkimage").toString(), QString::fromLatin1(c.image));
    }
    // An unknown power state changes neither the picture nor the progress's visibility.
    show(kKindMouse, {30, 1, 0, 1});
    // The first call sets a known picture and a hidden progress, so this call with state 9 can
    // show that both stay as they were. The label still follows byte 0.
    show(kKindMouse, {40, 9, 0, 1});
    EXPECT_EQ(status->property("bkimage").toString(), QStringLiteral("file='power/powering.png'"));
    EXPECT_FALSE(progress->isVisible());
    EXPECT_EQ(value->text(), QStringLiteral("40%"));
}

TEST_F(PowerDisplay, OnlyKeyboardAndMouseTouchTheLogoAndOnlyThePadShowsPhones)
{
    // The logo is made visible first, so a headset status that leaves it visible shows the control
    // did not touch it. The headset status carries phone code 1, yet no phone picture is set.
    logo->setVisible(true);
    show(kKindHeadset, {70, 2, 0, 0, 0, 1});
    EXPECT_TRUE(logo->isVisible());
    EXPECT_TRUE(phone->property("bkimage").isNull());

    // The phone's picture, and its tooltip in the language in use (the test shows English).
    struct Case
    {
        std::uint8_t code;
        const char* picture;
        const char* tooltip;
    };
    // Codes 1 to 3 each have their own picture and tooltip. Code 0 and any other code (7 here)
    // fall back to the no-device ones.
    const Case phones[] = {{1, "Phone_type_iphone", "Charging an iPhone"},
                           {2, "Phone_type_samsung", "Charging a Samsung phone"},
                           {3, "Phone_type_other", "Charging a phone"},
                           {0, "Phone_type_no_device", "No phone on the charger"},
                           {7, "Phone_type_no_device", "No phone on the charger"}};
    for (const Case& c : phones) {
        show(kKindMousePad, {70, 2, 0, 0, 0, c.code});
        EXPECT_EQ(phone->toolTip(), QString::fromLatin1(c.tooltip));
        EXPECT_EQ(phone->property("bkimage").toString(),
                  QStringLiteral("file='power/%1.png'").arg(c.picture));
        // A non-null pixmap shows the picture file was actually loaded, not just named in the
        // property.
        EXPECT_FALSE(static_cast<QLabel*>(phone)->pixmap().isNull());
    }
    // A short status counts the missing bytes as 0; a long one is cut.
    std::vector<std::uint8_t> longStatus(200, 0);
    // The level is at byte 0 and the phone code at byte 5. Only the leading bytes are read, so 200
    // bytes give the same result as a six-byte status.
    longStatus[0] = 12;
    longStatus[5] = 2;
    show(kKindMousePad, longStatus);
    EXPECT_EQ(phone->toolTip(), QStringLiteral("Charging a Samsung phone"));
    // A one-byte status gives level 9 and reads the phone code as 0, which is the no-device
    // tooltip.
    show(kKindMousePad, {9});
    EXPECT_EQ(value->text(), QStringLiteral("9%"));
    EXPECT_EQ(phone->toolTip(), QStringLiteral("No phone on the charger"));
    // A null pointer with length zero reads as all zeros, so the label shows 0%.
    power->ShowPowerStatus(nullptr, 0);
    EXPECT_EQ(value->text(), QStringLiteral("0%"));
}

TEST_F(PowerDisplay, NothingIsShownBeforeTheFirstStatus)
{
    // Showing the layout sets none of the status parts. The label stays empty, the progress stays
    // hidden, and there is no picture or tooltip until a status arrives.
    power->ShowPowerLayout(1);
    EXPECT_EQ(value->text(), QString());
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(status->property("bkimage").isNull());
    EXPECT_TRUE(phone->toolTip().isEmpty());
    show(kKindMouse, {64, 2, 0, 1});
    EXPECT_EQ(value->text(), QStringLiteral("64%"));
    EXPECT_TRUE(progress->isVisible());
}

TEST_F(PowerDisplay, MissingControlStopsAndLayoutFlagShowsOrHides)
{
    // Without a child it looks up, ShowPowerStatus stops before writing anything, so even the
    // label is left alone.
    delete phone;
    show(kKindMouse, {64, 2, 0, 1});
    EXPECT_EQ(value->text(), QString()); // the layout's (empty) text, untouched

    auto* layout = power->findChild<QWidget*>(QStringLiteral("device_power_Layout"));
    ASSERT_TRUE(layout);
    power->ShowPowerLayout(0);
    EXPECT_FALSE(layout->isVisible());
    power->ShowPowerLayout(1);
    EXPECT_TRUE(layout->isVisible());

    // Without its layout the control does nothing at all.
    CMpDevicePowerUI bare;
    // A default-constructed control has no loaded layout. Both calls must return without touching
    // anything, and that is all this part checks.
    const std::uint8_t bytes[] = {50, 0, 0, 1};
    bare.ShowPowerStatus(bytes, sizeof bytes);
    bare.ShowPowerLayout(1);
}

TEST_F(PowerDisplay, ClickSendsSelectChanged)
{
    // A left click on the control emits notify, and the first signal argument holds the type
    // string.
    QSignalSpy spy(power, &CMpDevicePowerUI::notify);
    QTest::mouseClick(power, Qt::LeftButton, {}, QPoint(2, 2));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).toString(), QStringLiteral("selectchanged"));
}

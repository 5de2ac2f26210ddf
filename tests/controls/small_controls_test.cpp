// The smaller custom controls: circle progress, image panning, cursor names, image strings, the
// bar view, the chart attributes, the list items and the control table.
#include "pages/audio_record.h"
#include "pages/chart_view.h"
#include "pages/circle_progress.h"
#include "pages/cloud_share_list_item.h"
#include "pages/combo_edit_container_element.h"
#include "pages/custom_controls.h"
#include "pages/hand_img_select_button.h"
#include "pages/image_string.h"
#include "pages/wnd_ui.h"
#include "tests/controls/test_loader.h"

#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

using namespace orvid;

namespace {

// The fixture only makes sure an application exists before any control is built.
class Controls : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { test::EnsureApplication(); }
};

} // namespace

TEST_F(Controls, CircleProgressSweepsFromTheBottom)
{
    CCircleProgressUI c;
    struct Case
    {
        int minimum, maximum, value, sweep;
    };
    // The sweep is the value's share of the range, in whole degrees: 100 of 300 gives 120, and 1
    // of 7 (51.4) gives 51. A range of zero width (5..5) gives 0 rather than dividing by zero.
    const Case cases[] = {{0, 100, 50, 180},  {0, 100, 0, 0}, {0, 100, 100, 360},
                          {0, 300, 100, 120}, {0, 7, 1, 51},  {5, 5, 5, 0}};
    for (const Case& k : cases) {
        c.setRange(k.minimum, k.maximum);
        c.setValue(k.value);
        EXPECT_EQ(c.SweepDegrees(), k.sweep) << k.value << "/" << k.maximum;
    }
    // Half full: the left half of the ring is lit (clockwise from the bottom), the right is not.
    c.setRange(0, 100);
    // At half full, drawing clockwise from the bottom covers the left half of the ring. The test
    // reads the ring's left point (4, 50) as lit red and its right point (95, 50) as black. It
    // expects the centre at (50, 50) to be white.
    c.setValue(50);
    c.setBkColor(Qt::black);
    c.setForeColor(Qt::red);
    c.resize(100, 100);
    QImage image(c.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    c.render(&image);
    EXPECT_EQ(image.pixelColor(4, 50), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(95, 50), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(50, 50), QColor(Qt::white));
}

TEST_F(Controls, PanningStopsAtTheImageEdges)
{
    const QSize image(200, 100);
    // The fields are left, top, right, bottom. The source moves opposite to the pointer. A drag of
    // 40 would push left to -15, so both edges stop after 25. Later drags are clamped to the
    // image's 200 by 100 the same way. The final drag of (10, 20) moves the source from 100 to 90
    // and from 50 to 30.
    PanSource s{25, 0, 125, 50};
    s.Drag(40, 0, image); // pointer right by 40, the source starts at 25: both edges move by 25
    EXPECT_EQ(s.left, 0);
    EXPECT_EQ(s.right, 100);
    s.Drag(-30, 0, image);
    EXPECT_EQ(s.left, 30);
    EXPECT_EQ(s.right, 130);
    s.Drag(-500, 0, image); // never past the image's far edge
    EXPECT_EQ(s.left, 100);
    EXPECT_EQ(s.right, 200);
    s.Drag(0, -80, image);
    EXPECT_EQ(s.top, 50);
    EXPECT_EQ(s.bottom, 100);
    s.Drag(10, 20, image);
    EXPECT_EQ(s.left, 90);
    EXPECT_EQ(s.top, 30);
    EXPECT_EQ(s.right - s.left, 110 - 0 - 10); // the width is kept
}

TEST_F(Controls, CursorNames)
{
    Qt::CursorShape shape = Qt::BlankCursor;
    // A known name returns true and writes the shape; an unknown name returns false. On the
    // button, an unknown name leaves the previous cursor in place.
    EXPECT_TRUE(CursorShapeForName(QStringLiteral("hand"), &shape));
    EXPECT_EQ(shape, Qt::PointingHandCursor);
    EXPECT_TRUE(CursorShapeForName(QStringLiteral("sizewe"), &shape));
    EXPECT_EQ(shape, Qt::SizeHorCursor);
    EXPECT_TRUE(CursorShapeForName(QStringLiteral("no"), &shape));
    EXPECT_EQ(shape, Qt::ForbiddenCursor);
    EXPECT_FALSE(CursorShapeForName(QStringLiteral("pointer"), &shape));

    CHandImgSelectButtonUI b;
    b.setCursorName(QStringLiteral("cross"));
    EXPECT_EQ(b.cursor().shape(), Qt::CrossCursor);
    b.setCursorName(QStringLiteral("bogus"));
    EXPECT_EQ(b.cursor().shape(), Qt::CrossCursor);
}

TEST_F(Controls, ImageStringsAndTheImageFolder)
{
    // The values are quoted key='value' pairs. Four numbers are read as left, top, right, bottom,
    // so dest '1,2,3,4' becomes a 2 by 2 rect at (1, 2). A string with no pairs is a file name.
    // Two numbers give a null rect. No file at all makes the string invalid.
    ImageString s = ParseImageString(QStringLiteral("file='power/a.png' source='0,0,10,20' dest='1,2,3,4'"));
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.file, QStringLiteral("power/a.png"));
    EXPECT_EQ(s.source, QRect(0, 0, 10, 20));
    EXPECT_EQ(s.dest, QRect(1, 2, 2, 2));
    s = ParseImageString(QStringLiteral("plain.png"));
    EXPECT_TRUE(s.valid);
    EXPECT_EQ(s.file, QStringLiteral("plain.png"));
    EXPECT_TRUE(ParseImageString(QStringLiteral("file='x.png' source='1,2'")).source.isNull());
    EXPECT_FALSE(ParseImageString(QString()).valid);
    EXPECT_FALSE(ParseImageString(QStringLiteral("source='0,0,1,1'")).valid);
    // Names never reach outside the image folder.
    EXPECT_TRUE(LoadImage(QStringLiteral("../../etc/passwd")).isNull());
    EXPECT_TRUE(LoadImage(QStringLiteral("/etc/passwd")).isNull());
    EXPECT_TRUE(LoadImage(QStringLiteral("missing.png")).isNull());
}

TEST_F(Controls, AudioRecordStartsWithARampAndClampsBars)
{
    CAudioRecordUI a;
    // A new control starts with a ramp: index i holds i up to 255, and every value after that is
    // 0.
    EXPECT_EQ(a.Values()[0], 0);
    EXPECT_EQ(a.Values()[255], 255);
    EXPECT_EQ(a.Values()[256], 0);
    EXPECT_EQ(a.Values()[499], 0);
    // 8192 is full height. Judging by the pixels read, each bar is two pixels wide: x 0, 2, 4 and
    // 6 are bars 0 to 3. The half bar is lit at y 60 but not at y 40. The clamped bar reaches the
    // top. The negative bar leaves even the bottom row unlit.
    std::array<qint32, CAudioRecordUI::kValueCount> v{};
    v[0] = 8192;    // full height
    v[1] = 4096;    // half
    v[2] = 1 << 30; // beyond full scale: held to full height
    v[3] = -500;    // below zero: nothing
    a.SetValues(v);
    a.setBarColor(Qt::white);
    a.resize(20, 100);
    QImage image(a.size(), QImage::Format_ARGB32);
    a.render(&image);
    EXPECT_EQ(image.pixelColor(0, 1), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(2, 40), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(2, 60), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(4, 1), QColor(Qt::white));
    EXPECT_NE(image.pixelColor(6, 99), QColor(Qt::white));
}

TEST_F(Controls, ChartAttributes)
{
    CChartViewUI c;
    // The string properties become typed values: this view name gives 1, and "true" turns ShowText
    // on. Unset attributes keep their defaults, with FontIndex at -1. Any other view name, such as
    // pie or donut, gives 0.
    c.setProperty("view", QStringLiteral("histpgram"));
    c.setProperty("showtext", QStringLiteral("true"));
    c.setProperty("shadowimageheight", 12);
    EXPECT_EQ(c.View(), 1);
    EXPECT_TRUE(c.ShowText());
    EXPECT_FALSE(c.ShowHtml());
    EXPECT_EQ(c.FontIndex(), -1);
    c.setProperty("view", QStringLiteral("pie"));
    EXPECT_EQ(c.View(), 0);
    c.setProperty("view", QStringLiteral("donut"));
    EXPECT_EQ(c.View(), 0);
}

TEST_F(Controls, ListItemsNotify)
{
    CCloudShareListItemUI item;
    QSignalSpy spy(&item, &CCloudShareListItemUI::notify);
    // Activating the item emits a single notify of type itemactivate.
    item.Activate();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).toString(), QStringLiteral("itemactivate"));

    CComboEditContainerElementUI element;
    ASSERT_TRUE(element.findChild<QLineEdit*>(QStringLiteral("delay_edit")));
    ASSERT_TRUE(element.findChild<QWidget*>(QStringLiteral("text1")));
    ASSERT_TRUE(element.findChild<QWidget*>(QStringLiteral("text2")));
    element.resize(200, 30);
    element.show();
    QSignalSpy espy(&element, &CComboEditContainerElementUI::notify);
    // Return on the element emits itemactivate and then return, in that order. A Ctrl-click
    // toggles the selection on and off. Return inside the delay edit marks the element changed.
    QTest::keyClick(&element, Qt::Key_Return);
    ASSERT_EQ(espy.count(), 2);
    EXPECT_EQ(espy.at(0).at(0).toString(), QStringLiteral("itemactivate"));
    EXPECT_EQ(espy.at(1).at(0).toString(), QStringLiteral("return"));
    QTest::mouseClick(&element, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 2));
    EXPECT_TRUE(element.IsSelected());
    QTest::mouseClick(&element, Qt::LeftButton, Qt::ControlModifier, QPoint(2, 2));
    EXPECT_FALSE(element.IsSelected());
    EXPECT_FALSE(element.IsChanged());
    QTest::keyClick(element.DelayEdit(), Qt::Key_Return);
    EXPECT_TRUE(element.IsChanged());
}

TEST_F(Controls, WndKeepsItsWindowOverItself)
{
    QWidget top;
    top.resize(300, 200);
    // CWndUI keeps the attached widget over its own rectangle. The widget takes that rect when
    // shown, follows moves and hides with it. Both are children of top, so their geometries share
    // coordinates.
    auto* holder = new CWndUI(&top);
    holder->setGeometry(40, 30, 100, 50);
    auto* kept = new QWidget(&top);
    holder->Attach(kept);
    top.show();
    EXPECT_EQ(kept->geometry(), QRect(40, 30, 100, 50));
    EXPECT_TRUE(kept->isVisible());
    holder->move(60, 70);
    EXPECT_EQ(kept->geometry().topLeft(), QPoint(60, 70));
    holder->hide();
    EXPECT_FALSE(kept->isVisible());
}

TEST_F(Controls, ControlTableCreatesEachClassByEitherName)
{
    struct Case
    {
        const char* element;
        const char* reported;
    };
    // An element name can be the short name or the class name, in any case, as the lower-case
    // entry shows. The created control's uiclass property holds the reported name, which can
    // differ: CWndUI reports Wnd and CChartViewUI reports Control.
    const Case cases[] = {{"DeviceKeyButton", "DeviceKeyButton"},
                          {"cdevicekeybuttonui", "DeviceKeyButton"},
                          {"SelectPanel", "SelectPanel"},
                          {"HandImgButton", "HandImgButton"},
                          {"HandImgSelectButton", "HandImgSelectButton"},
                          {"RedioMacroButton", "RedioMacroButton"},
                          {"CircleProgress", "CircleProgress"},
                          {"CWndUI", "Wnd"},
                          {"AudioRecord", "AudioRecord"},
                          {"CChartViewUI", "Control"},
                          {"CCloudShareListItemUI", "CloudShareListItemUI"},
                          {"ComboEditContainerElement", "ComboEditContainerElement"},
                          {"MpDevicePower", "MpDevicePower"}};
    for (const Case& c : cases) {
        // Each control is created with no parent, so the unique_ptr owns it and frees it after
        // each case.
        std::unique_ptr<QWidget> w(CreateCustomControl(QString::fromLatin1(c.element), nullptr));
        ASSERT_TRUE(w) << c.element;
        EXPECT_EQ(w->property("uiclass").toString(), QString::fromLatin1(c.reported)) << c.element;
    }
    // A name with no entry in the table creates nothing.
    EXPECT_EQ(CreateCustomControl(QStringLiteral("Button"), nullptr), nullptr);
}

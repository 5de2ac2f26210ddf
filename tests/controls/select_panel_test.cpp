// Rubber-band selection on the key panel.
#include "pages/device_key_button.h"
#include "pages/select_panel.h"
#include "platform/ui_notify.h"
#include "tests/controls/test_loader.h"

#include <QApplication>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <gtest/gtest.h>

using namespace orvid;

namespace {

// The fixture uses a 300 by 200 panel holding four key buttons and one plain widget. The panel is
// shown so that the geometry used in hit tests is settled.
class SelectPanel : public ::testing::Test
{
protected:
    // A QApplication must exist before any widget is built; this runs once for the suite.
    static void SetUpTestSuite() { test::EnsureApplication(); }

    void SetUp() override
    {
        panel.resize(300, 200);
        // Three keys in a row and one below; a plain button that is not a key.
        a = key("key_1", QRect(10, 10, 40, 40));
        b = key("key_2", QRect(60, 10, 40, 40));
        c = key("key_3", QRect(110, 10, 40, 40));
        // This key is named differently from the other three, but the first band test still
        // expects it to be marked. The marking goes by the key's class, not its name.
        d = key("light_4", QRect(10, 100, 40, 40));
        // The plain widget sits where a band can cross it. It has no selection mark, so selected()
        // leaves it out.
        other = new QWidget(&panel);
        other->setGeometry(200, 10, 40, 40);
        panel.show();
    }

    CDeviceKeyButtonUI* key(const char* name, QRect r)
    {
        auto* k = new CDeviceKeyButtonUI(&panel);
        k->setObjectName(QString::fromLatin1(name));
        k->setGeometry(r);
        return k;
    }

    // Builds a mouse event in panel coordinates and sends it straight to the panel. A move carries
    // no trigger button, but the held-buttons mask keeps the left button down. The release carries
    // an empty mask, as Qt reports a real drag.
    void send(QEvent::Type type, QPoint pos)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(pos), panel.mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&panel, &e);
    }

    // The move to the midpoint gives the panel motion before the end point. The end point is both
    // the last move and the release position.
    void drag(QPoint from, QPoint to)
    {
        send(QEvent::MouseButtonPress, from);
        send(QEvent::MouseMove, (from + to) / 2);
        send(QEvent::MouseMove, to);
        send(QEvent::MouseButtonRelease, to);
    }

    // Returns the four keys' marks in the order a, b, c, d, so a whole selection compares to one
    // vector literal.
    std::vector<int> selected() const
    {
        return {a->IsRubberSelected(), b->IsRubberSelected(), c->IsRubberSelected(), d->IsRubberSelected()};
    }

    CSelectPanelUI panel;
    CDeviceKeyButtonUI *a, *b, *c, *d;
    QWidget* other;
};

} // namespace

TEST_F(SelectPanel, BandSelectsTheKeysItTouchesInEitherDirection)
{
    QSignalSpy spy(&panel, &CSelectPanelUI::notify);
    // The band spans x 30..80 and y 30..120. It overlaps key 1 (x 10..50), key 2 (x 60..100) and
    // key 4 (y 100..140). Key 3 starts at x 110, beyond the band. The release emits one notify and
    // clears both state flags.
    drag(QPoint(30, 30), QPoint(80, 120));
    EXPECT_EQ(selected(), (std::vector<int>{1, 1, 0, 1}));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.first().at(0).toString(), QStringLiteral("click_select_end"));
    EXPECT_FALSE(panel.IsSelecting());
    EXPECT_FALSE(panel.IsPressed());

    // The same band drawn from bottom-right to top-left; a new band replaces the old marks.
    drag(QPoint(80, 120), QPoint(30, 30));
    EXPECT_EQ(selected(), (std::vector<int>{1, 1, 0, 1}));
    // The band spans x 105..160 and y 5..20, so it overlaps only key 3, and the earlier marks are
    // cleared. Each drag adds one notify, for three in all.
    drag(QPoint(105, 5), QPoint(160, 20));
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 1, 0}));
    EXPECT_EQ(spy.count(), 3);
}

TEST_F(SelectPanel, EdgeContactSelectsNothing)
{
    // Key 2 spans x 60..100 (exclusive right edge); a band ending at x = 60 or starting at x = 100
    // touches it only along an edge.
    drag(QPoint(52, 0), QPoint(60, 60));
    // The first band's right edge is 60, the key's left edge. The second band's left edge is 100,
    // the key's exclusive right edge. Starting at 99 overlaps one column, which is enough.
    EXPECT_EQ(b->IsRubberSelected(), 0);
    drag(QPoint(100, 0), QPoint(108, 60));
    EXPECT_EQ(b->IsRubberSelected(), 0);
    drag(QPoint(99, 0), QPoint(108, 60));
    EXPECT_EQ(b->IsRubberSelected(), 1);
}

TEST_F(SelectPanel, ClickWithoutMoveAndDisabledPanelSelectNothing)
{
    QSignalSpy spy(&panel, &CSelectPanelUI::notify);
    // A press and release at one point makes no band, so nothing is marked and no notify is
    // emitted.
    send(QEvent::MouseButtonPress, QPoint(30, 30));
    send(QEvent::MouseButtonRelease, QPoint(30, 30));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 0, 0}));

    // The same full-panel drag on a disabled panel must emit nothing and mark nothing.
    panel.setEnabled(false);
    drag(QPoint(0, 0), QPoint(290, 190));
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(selected(), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(SelectPanel, DragStartingOnAKeyIsABandNotAClick)
{
    QSignalSpy clicks(a, &QPushButton::clicked);
    QSignalSpy spy(&panel, &CSelectPanelUI::notify);
    // Sends to a key in the key's own coordinates. Key 1 sits at (10, 10), so its point (60, 20)
    // is the panel's (70, 30), inside key 2. A drag that starts on a key must become a band and
    // must not be the key's click.
    auto sendTo = [](QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButtons buttons) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    // Press inside key 1 (at 20, 20 of the panel), drag to key 2 and release over it.
    sendTo(a, QEvent::MouseButtonPress, QPoint(10, 10), Qt::LeftButton);
    sendTo(a, QEvent::MouseMove, QPoint(40, 15), Qt::LeftButton);
    sendTo(a, QEvent::MouseMove, QPoint(60, 20), Qt::LeftButton);
    sendTo(a, QEvent::MouseButtonRelease, QPoint(60, 20), Qt::NoButton);
    EXPECT_EQ(clicks.count(), 0);
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(selected(), (std::vector<int>{1, 1, 0, 0}));

    // A plain click on a key stays a click and selects nothing.
    sendTo(c, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    // The spy is created only after the first press and release. It therefore counts just the
    // second click, which must emit clicked exactly once and add no notify.
    sendTo(c, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    QSignalSpy cclicks(c, &QPushButton::clicked);
    sendTo(c, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton);
    sendTo(c, QEvent::MouseButtonRelease, QPoint(5, 5), Qt::NoButton);
    EXPECT_EQ(cclicks.count(), 1);
    EXPECT_EQ(spy.count(), 1);
}

TEST(EdgeRect, SpanAndIntersection)
{
    // Spanning orders the two corners whatever the drag direction: (50, 40) and (10, 90) give left
    // 10, top 40, right 50, bottom 90. Intersects needs an overlap of positive area. Touching at x
    // = 20 or y = 20 does not count, and a zero-width band never intersects.
    EXPECT_EQ(EdgeRect::Spanning(QPoint(50, 40), QPoint(10, 90)), (EdgeRect{10, 40, 50, 90}));
    const EdgeRect r{10, 10, 20, 20};
    EXPECT_TRUE(r.Intersects({19, 19, 30, 30}));
    EXPECT_FALSE(r.Intersects({20, 10, 30, 20}));
    EXPECT_FALSE(r.Intersects({10, 20, 20, 30}));
    EXPECT_FALSE(r.Intersects({15, 15, 15, 18})); // empty band
}

namespace {

struct Recorder : INotifyUI
{
    // Keeps each notification's type and sender name as a pair, so the test can search for an
    // exact pair.
    void Notify(TNotifyUI& msg) override { seen.push_back({msg.sType, msg.SenderName()}); }
    std::vector<std::pair<QString, QString>> seen;
};

} // namespace

TEST_F(SelectPanel, NotificationsReachTheWindowsBridge)
{
    Recorder recorder;
    // The test expects notifications from the attached panel to reach the receiver under the
    // panel's name. A double click on a key arrives under the key's own name.
    NotifyBridge bridge(&recorder);
    panel.setObjectName(QStringLiteral("device_key_light"));
    bridge.Attach(&panel);
    drag(QPoint(30, 30), QPoint(80, 120));
    QTest::mouseDClick(a, Qt::LeftButton, {}, QPoint(5, 5));
    auto has = [&](const char* type, const char* sender) {
        return std::find(recorder.seen.begin(), recorder.seen.end(),
                         std::make_pair(QString::fromLatin1(type), QString::fromLatin1(sender))) !=
               recorder.seen.end();
    };
    EXPECT_TRUE(has("click_select_end", "device_key_light"));
    EXPECT_TRUE(has("dbclick", "key_1"));
}

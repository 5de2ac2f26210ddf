// The keyboard picture as the user sees it: a light change shows at its key whether one layer draws
// the keys (solid body under them) or each key draws itself, and the pointer still reaches the keys.
#include "pages/device_key_button.h"
#include "pages/key_picture_layer.h"
#include "pages/select_panel.h"
#include "platform/ui_keyboard_access.h"
#include "tests/controls/test_loader.h"

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace orvid;

namespace {

struct Board
{
    std::unique_ptr<CSelectPanelUI> panel = std::make_unique<CSelectPanelUI>();
    std::vector<CDeviceKeyButtonUI*> keys;
    std::vector<CDeviceKeyButtonUI*> glows;

    // A row of keys, each with its glow under it, on `body` ("" draws none).
    explicit Board(const char* body)
    {
        panel->setBody(QString::fromLatin1(body));
        panel->resize(400, 120);
        for (int i = 0; i < 4; ++i) {
            const QRect r(40 + 60 * i, 40, 40, 40);
            auto* glow = new CDeviceKeyButtonUI(panel.get());
            glow->setShape(QStringLiteral("glow"));
            glow->setGeometry(r);
            auto* key = new CDeviceKeyButtonUI(panel.get());
            key->setText(QStringLiteral("K%1").arg(i));
            key->setGeometry(r);
            glows.push_back(glow);
            keys.push_back(key);
        }
        panel->show();
        settle();
    }

    static void settle() { QTest::qWait(30); }

    // Lights key i (and its glow) as the frame timer does: set, then repaint what changed.
    void light(int i, int r, int g, int b)
    {
        for (CDeviceKeyButtonUI* button : {glows[size_t(i)], keys[size_t(i)]}) {
            button->SetLight(CDeviceKeyButtonUI::PackLight(r, g, b), 255, true);
            button->RepaintIfChanged();
        }
        settle();
    }

    // What the window shows of the panel: what was painted into it, not a fresh rendering.
    QImage shown() const { return panel->screen()->grabWindow(panel->winId()).toImage(); }

    // A point on the glow ring of key i, between the key's edge and its cap.
    QPoint ring(int i) const { return keys[size_t(i)]->geometry().topLeft() + QPoint(2, 20); }
};

} // namespace

TEST(KeyPicture, LightChangesShowAtTheirKeysWithOrWithoutTheLayer)
{
    test::EnsureApplication();
    struct Case
    {
        const char* body;
        bool layered;
    };
    for (const Case c : {Case{"keyboard", true}, Case{"", false}}) {
        SCOPED_TRACE(c.body);
        Board board(c.body);
        EXPECT_EQ(board.panel->PictureLayer() != nullptr, c.layered);

        board.light(1, 255, 0, 0);
        board.light(2, 0, 0, 255);
        QImage image = board.shown();
        const QColor red = image.pixelColor(board.ring(1));
        const QColor blue = image.pixelColor(board.ring(2));
        const QColor dark = image.pixelColor(board.ring(0));
        EXPECT_GT(red.red(), 150);
        EXPECT_LT(red.blue(), 80);
        EXPECT_GT(blue.blue(), 150);
        EXPECT_LT(blue.red(), 80);
        EXPECT_LT(dark.red() + dark.green() + dark.blue(), 150);

        // A later change replaces the earlier colour.
        board.light(1, 0, 255, 0);
        image = board.shown();
        const QColor green = image.pixelColor(board.ring(1));
        EXPECT_GT(green.green(), 150);
        EXPECT_LT(green.red(), 80);
        // The legend takes the key's light: green pixels on the cap of key 1 only.
        const auto greenOnCap = [&](int i) {
            const QRect cap = board.keys[size_t(i)]->geometry().adjusted(8, 8, -8, -8);
            for (int y = cap.top(); y <= cap.bottom(); ++y)
                for (int x = cap.left(); x <= cap.right(); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    if (p.green() > 150 && p.red() < 100)
                        return true;
                }
            return false;
        };
        EXPECT_TRUE(greenOnCap(1));
        EXPECT_FALSE(greenOnCap(3));
    }
}

TEST(KeyPicture, LayerShowsTheKeysAsTheyDrawThemselves)
{
    // The layer composes lit keys from planes; each key drawn by itself is the reference.
    test::EnsureApplication();
    struct Light
    {
        quint32 key;
        int keyBrightness;
        bool keyShown;
        quint32 glow;
        int glowBrightness;
    };
    const Light lights[] = {
        {0xFFFFFF, 255, true, CDeviceKeyButtonUI::PackLight(255, 128, 0), 230},
        {CDeviceKeyButtonUI::PackLight(255, 0, 0), 128, true, CDeviceKeyButtonUI::PackLight(255, 0, 0), 128},
        {CDeviceKeyButtonUI::PackLight(0, 0, 255), 40, true, CDeviceKeyButtonUI::PackLight(0, 255, 0), 255},
        // The glow of the key before: lit from the ring kept for that colour.
        {0xFFFFFF, 255, false, CDeviceKeyButtonUI::PackLight(0, 255, 0), 255},
    };
    Board board("keyboard");
    ASSERT_TRUE(board.panel->PictureLayer());
    board.keys[1]->SetKeySetHidden(0); // a mark over the legend's light
    // Each key lit twice: the second light changes only the pixels a light moves.
    for (size_t round = 0; round < 2; ++round) {
        for (size_t i = 0; i < std::size(lights); ++i) {
            const Light& l = lights[round == 0 ? std::size(lights) - 1 - i : i];
            board.keys[i]->SetLight(l.key, l.keyBrightness, l.keyShown);
            board.glows[i]->SetLight(l.glow, l.glowBrightness, true);
            board.keys[i]->RepaintIfChanged();
            board.glows[i]->RepaintIfChanged();
        }
        Board::settle();
    }
    const QImage layered = board.shown();
    board.panel->PictureLayer()->hide();
    Board::settle();
    const QImage own = board.shown();
    for (size_t i = 0; i < std::size(lights); ++i) {
        const QRect r = board.keys[i]->geometry();
        int worst = 0;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x) {
                const QRgb a = layered.pixel(x, y), b = own.pixel(x, y);
                worst = std::max({worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                  std::abs(qBlue(a) - qBlue(b))});
            }
        EXPECT_LE(worst, 4) << "key " << i;
    }
}

TEST(KeyPicture, PointerReachesTheKeysUnderTheLayerAndStateShows)
{
    test::EnsureApplication();
    Board board("keyboard");
    ASSERT_TRUE(board.panel->PictureLayer());
    for (CDeviceKeyButtonUI* key : board.keys)
        EXPECT_EQ(board.panel->childAt(key->geometry().center()), key) << key->text().toStdString();

    // A key's own state (a selection mark) shows through the layer.
    const QImage before = board.shown();
    board.keys[3]->SetRubberSelected(1);
    Board::settle();
    const QImage after = board.shown();
    const QRect k3 = board.keys[3]->geometry();
    const QRect k0 = board.keys[0]->geometry();
    EXPECT_NE(before.copy(k3), after.copy(k3));
    EXPECT_EQ(before.copy(k0), after.copy(k0));

    // So do a key pressed, a key checked (chosen on the key page) and a new legend (the language
    // changed).
    const struct
    {
        const char* what;
        std::function<void(CDeviceKeyButtonUI*)> change;
    } changes[] = {
        {"pressed", [](CDeviceKeyButtonUI* k) { QTest::mousePress(k, Qt::LeftButton, {}, QPoint(20, 20)); }},
        {"checked", [](CDeviceKeyButtonUI* k) { k->setCheckable(true), k->setChecked(true); }},
        {"legend", [](CDeviceKeyButtonUI* k) { k->setText(QStringLiteral("Q")); }},
    };
    // Unlit, and lit (a lit key is composed from its light planes, which the change must renew).
    for (const bool lit : {false, true}) {
        for (const auto& c : changes) {
            SCOPED_TRACE(std::string(c.what) + (lit ? " lit" : ""));
            Board b("keyboard");
            if (lit)
                for (int i = 0; i < 4; ++i)
                    b.light(i, 0, 200, 255);
            const QImage was = b.shown();
            c.change(b.keys[2]);
            Board::settle();
            EXPECT_NE(was.copy(b.keys[2]->geometry()), b.shown().copy(b.keys[2]->geometry()));
            if (lit) {
                // ... and the key still shows its light: the glow ring keeps its colour.
                const QColor ring = b.shown().pixelColor(b.ring(2));
                EXPECT_GT(ring.blue(), 150);
                EXPECT_LT(ring.red(), 80);
            }
        }
    }
}

TEST(KeyPicture, TabShowsTheFocusOnTheFocusedKeyOnly)
{
    // Reached with Tab, a key cap shows the focus ring where it lies and nowhere else, lit or not,
    // with or without the layer; moving the focus repaints only the two keys it left and reached.
    test::EnsureApplication();
    struct Case
    {
        const char* body;
        bool lit;
    };
    for (const Case c : {Case{"keyboard", false}, Case{"keyboard", true}, Case{"", true}}) {
        SCOPED_TRACE(std::string(c.body) + (c.lit ? " lit" : " unlit"));
        Board board(c.body);
        MakeButtonsKeyboardReachable(board.panel.get());
        if (c.lit)
            for (int i = 0; i < 4; ++i)
                board.light(i, 255, 40, 0);
        board.panel->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(board.panel.get()));
        Board::settle();

        // Pixels of the focus colour in key i's place.
        const auto focusPixels = [&](const QImage& image, int i) {
            const QRect r = board.keys[size_t(i)]->geometry();
            int n = 0;
            for (int y = r.top(); y <= r.bottom(); ++y)
                for (int x = r.left(); x <= r.right(); ++x) {
                    const QColor p = image.pixelColor(x, y);
                    n += p.blue() > 200 && p.red() < 60 && p.green() > 110 && p.green() < 190;
                }
            return n;
        };
        const QImage before = board.shown();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(focusPixels(before, i), 0) << "key " << i;

        QTest::keyClick(board.panel.get(), Qt::Key_Tab);
        Board::settle();
        ASSERT_TRUE(board.keys[0]->hasFocus());
        QTest::keyClick(board.keys[0], Qt::Key_Tab);
        Board::settle();
        ASSERT_TRUE(board.keys[1]->hasFocus());
        const QImage focused = board.shown();
        EXPECT_GT(focusPixels(focused, 1), 60);
        for (int i : {0, 2, 3}) {
            EXPECT_EQ(focusPixels(focused, i), 0) << "key " << i;
            const QRect r = board.keys[size_t(i)]->geometry();
            EXPECT_EQ(before.copy(r), focused.copy(r)) << "key " << i;
        }

        // The next Tab: the layer repaints the keys the focus left and reached, not the picture.
        QRegion painted;
        struct PaintSpy : QObject
        {
            QRegion* region;
            explicit PaintSpy(QRegion* r) : region(r) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                if (e->type() == QEvent::Paint)
                    *region += static_cast<QPaintEvent*>(e)->region();
                return false;
            }
        } spy(&painted);
        if (CKeyPictureLayer* layer = board.panel->PictureLayer())
            layer->installEventFilter(&spy);
        QTest::keyClick(board.keys[1], Qt::Key_Tab);
        Board::settle();
        ASSERT_TRUE(board.keys[2]->hasFocus());
        const QImage moved = board.shown();
        EXPECT_EQ(focusPixels(moved, 1), 0);
        EXPECT_GT(focusPixels(moved, 2), 60);
        if (CKeyPictureLayer* layer = board.panel->PictureLayer()) {
            layer->removeEventFilter(&spy);
            const QRegion keys = QRegion(board.keys[1]->geometry().translated(-layer->pos())) +
                                 board.keys[2]->geometry().translated(-layer->pos());
            EXPECT_FALSE(painted.isEmpty());
            EXPECT_TRUE((painted - keys).isEmpty()) << "repainted beyond the two keys";
        }
    }
}

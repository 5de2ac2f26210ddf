/*
 * Runs the panel's rubber-band selection and its painting. A press records an anchor, the first
 * move starts selecting, and each move rebuilds the band from the anchor and the pointer. The
 * release marks every CDeviceKeyButtonUI child whose rectangle overlaps the band, then sends
 * "click_select_end"; key buttons can drive the same three steps. The device body is painted once
 * per size and pixel ratio into a cached pixmap, and PairKeysWithGlows reads that pixmap's opacity
 * to decide which keys draw their glow and whether one shared CKeyPictureLayer draws them all.
 */
#include "pages/select_panel.h"
#include "pages/control_notify.h"

#include "pages/device_body_painter.h"
#include "pages/device_key_button.h"
#include "pages/key_picture_layer.h"
#include "pages/skin_colours.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <map>
#include <tuple>

namespace orvid {

EdgeRect EdgeRect::Spanning(QPoint a, QPoint b)
{
    // Accepts the two corners in either order: (10, 40) and (2, 5) give left 2, top 5, right 10,
    // bottom 40.
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

bool EdgeRect::Intersects(const EdgeRect& o) const
{
    // The overlap has to be positive on both axes: spans [0,10) and [10,20) only touch at x = 10
    // and do not intersect.
    return std::max(left, o.left) < std::min(right, o.right) &&
           std::max(top, o.top) < std::min(bottom, o.bottom);
}

CSelectPanelUI::CSelectPanelUI(QWidget* parent) : QWidget(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

void CSelectPanelUI::setBody(const QString& v)
{
    // The name is kept in lower case, and the cached picture is dropped so the next paint draws
    // the new body.
    m_body = v.toLower();
    m_bodyPicture = QPixmap();
    update();
}

void CSelectPanelUI::PressAt(QPoint pos)
{
    // A disabled panel never starts a band.
    if (!isEnabled())
        return;
    m_pressed = true;
    m_anchor = pos;
}

void CSelectPanelUI::MoveTo(QPoint pos)
{
    // Any move after a press turns the press into a selection.
    if (m_pressed)
        m_selecting = true;
    if (m_selecting) {
        m_current = pos;
        m_selection = EdgeRect::Spanning(m_anchor, m_current);
        update();
    }
}

void CSelectPanelUI::Release()
{
    m_pressed = false;
    // A press released without a move marks nothing and sends nothing.
    if (!m_selecting)
        return;
    m_selecting = false;
    m_anchor = m_current;
    for (QObject* child : children()) {
        auto* button = qobject_cast<CDeviceKeyButtonUI*>(child);
        if (!button)
            continue;
        // Every key button is set, selected or not, so a new band replaces the previous marking
        // rather than adding to it.
        button->SetRubberSelected(EdgeRect::Of(button->geometry()).Intersects(m_selection) ? 1 : 0);
    }
    update();
    SendNotify(this, QStringLiteral("click_select_end"), 0, 0);
}

void CSelectPanelUI::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // The base handler ignores the event. Accepting it again keeps the press at the panel, so the
    // panel also receives the moves and the release that follow.
    event->accept();
    PressAt(event->position().toPoint());
}

void CSelectPanelUI::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    MoveTo(event->position().toPoint());
}

void CSelectPanelUI::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    Release();
}

QPixmap CSelectPanelUI::BodyPicture() const
{
    if (m_body.isEmpty())
        return {};
    // The body is drawn once per size and kept: a light changing on it repaints only its corner.
    const qreal dpr = devicePixelRatioF();
    // Redrawn when setBody has dropped the picture, or when the size or pixel ratio differs from
    // the cached one; at ratio 2, a 300×200 panel gets a 600×400 pixmap.
    if (m_bodyPicture.isNull() || m_bodySize != size() || m_bodyDpr != dpr) {
        QPixmap body((QSizeF(size()) * dpr).toSize());
        body.setDevicePixelRatio(dpr);
        body.fill(Qt::transparent);
        QPainter bp(&body);
        bp.setRenderHint(QPainter::Antialiasing);
        PaintDeviceBody(bp, QRectF(rect()), m_body);
        bp.end();
        m_bodyPicture = body;
        m_bodySize = size();
        m_bodyDpr = dpr;
    }
    return m_bodyPicture;
}

int CSelectPanelUI::PairKeysWithGlows()
{
    const QImage body = BodyPicture().toImage();
    const qreal dpr = devicePixelRatioF();
    // Maps a rectangle in panel coordinates to body-pixmap pixels; at ratio 1.5, (10, 10, 20×20)
    // becomes (15, 15, 30×30).
    const auto pixels = [&](const QRect& r) {
        return QRect((QPointF(r.topLeft()) * dpr).toPoint(), (QSizeF(r.size()) * dpr).toSize());
    };
    // The body is solid under a rectangle when its four corners are.
    const auto solidUnder = [&](const QRect& r) {
        if (body.isNull())
            return false;
        const QRect px = pixels(r);
        for (const QPoint& c : {px.topLeft(), px.topRight(), px.bottomLeft(), px.bottomRight()}) {
            // A corner outside the image counts as not solid.
            if (!body.valid(c) || qAlpha(body.pixel(c)) != 255)
                return false;
        }
        return true;
    };
    // ... and wholly solid when every pixel is.
    const auto whollySolid = [&](const QRect& r) {
        const QRect px = pixels(r);
        if (body.isNull() || !body.rect().contains(px))
            return false;
        const QImage argb = body.convertToFormat(QImage::Format_ARGB32);
        for (int y = px.top(); y <= px.bottom(); ++y) {
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = px.left(); x <= px.right(); ++x) {
                if (qAlpha(line[x]) != 255)
                    return false;
            }
        }
        return true;
    };
    // Glows are indexed by exact position and size, so a key pairs only with a glow of exactly its
    // own geometry.
    std::map<std::tuple<int, int, int, int>, CDeviceKeyButtonUI*> glows;
    const auto place = [](const QRect& r) { return std::make_tuple(r.x(), r.y(), r.width(), r.height()); };
    int paired = 0;
    QRect area; // the paired keys' rectangle
    for (QObject* child : children()) {
        auto* button = qobject_cast<CDeviceKeyButtonUI*>(child);
        if (!button || button->isHidden())
            continue;
        if (button->shape() == QLatin1String("glow")) {
            // A later glow at the same place replaces the earlier one in the map.
            glows[place(button->geometry())] = button;
        } else if (button->shape() == QLatin1String("key")) {
            // Children are in stacking order: a glow met before the key lies under it.
            const auto found = glows.find(place(button->geometry()));
            CDeviceKeyButtonUI* glow = found == glows.end() ? nullptr : found->second;
            // The glow is used only where the body is opaque at all four corners of the key.
            const bool pair = glow && solidUnder(button->geometry());
            button->SetGlowUnder(pair ? glow : nullptr);
            if (pair) {
                ++paired;
                area |= button->geometry();
            }
        }
    }

    // One layer draws the paired keys when the body is solid under all of their rectangle and only
    // buttons lie in it, each wholly.
    std::vector<CDeviceKeyButtonUI*> drawn;
    // The layer needs at least one pair and an opaque body over the union of the paired keys: keys
    // at (0,0,10×10) and (20,0,10×10) need all of (0,0,30×10) opaque, including the gap between
    // them.
    bool layered = paired > 0 && whollySolid(area);
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        if (!layered || !widget || widget->isHidden() || widget == m_layer.data() ||
            !widget->geometry().intersects(area))
            continue;
        auto* button = qobject_cast<CDeviceKeyButtonUI*>(widget);
        // Any other widget touching the area, or a button sticking out of it, turns the layer off
        // for all keys.
        if (!button || !area.contains(button->geometry())) {
            layered = false;
            break;
        }
        // A glow covered by its key is left out of the drawn list, because the key draws it.
        if (!(button->shape() == QLatin1String("glow") && button->CoveringKey()))
            drawn.push_back(button);
    }
    if (!layered)
        drawn.clear();
    // The layer is created when first needed and then kept; when the keys are not layered, it is
    // given an empty rectangle to cover.
    if (layered && !m_layer)
        m_layer = new CKeyPictureLayer(this);
    for (QObject* child : children()) {
        if (auto* button = qobject_cast<CDeviceKeyButtonUI*>(child)) {
            // Every key button is set, so hidden keys and keys outside the area drop a layer left
            // from an earlier pairing.
            const bool covered = layered && !button->isHidden() && area.contains(button->geometry());
            button->SetPictureLayer(covered ? m_layer.data() : nullptr);
        }
    }
    if (m_layer)
        m_layer->Cover(layered ? area : QRect(), std::move(drawn));
    return paired;
}

CKeyPictureLayer* CSelectPanelUI::PictureLayer() const
{
    // Returns the layer only while it is visible within the panel.
    return m_layer && m_layer->isVisibleTo(this) ? m_layer.data() : nullptr;
}

void CSelectPanelUI::PaintBand(QPainter& p, const QRect& band)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(skin::kAccent, 1, Qt::DashLine));
    p.setBrush(QColor(0x3E, 0xA6, 0xFF, 28));
    p.drawRect(band);
}

bool CSelectPanelUI::event(QEvent* event)
{
    // A button's new text asks its parent for a new layout: under the layer, the legend is drawn by
    // the layer.
    if (event->type() == QEvent::LayoutRequest && m_layer && m_layer->isVisible())
        m_layer->update();
    return QWidget::event(event);
}

void CSelectPanelUI::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Pairing is recomputed every time the panel is shown.
    PairKeysWithGlows();
}

void CSelectPanelUI::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap body = BodyPicture();
    if (!body.isNull())
        p.drawPixmap(0, 0, body);
    // EdgeRect's exclusive right and bottom become QRect's inclusive ones: left 2 and right 10
    // draw columns 2 to 9.
    if (m_selecting) {
        // Only while dragging: the band itself is not kept once the buttons are marked.
        PaintBand(p, QRect(QPoint(m_selection.left, m_selection.top),
                           QPoint(m_selection.right - 1, m_selection.bottom - 1)));
    }
}

} // namespace orvid

#include "pages/select_panel.h"
#include "pages/control_notify.h"

#include "pages/device_body_painter.h"
#include "pages/device_key_button.h"
#include "pages/skin_colours.h"

#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>
#include <map>
#include <tuple>

namespace orvid {

EdgeRect EdgeRect::Spanning(QPoint a, QPoint b)
{
    return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

bool EdgeRect::Intersects(const EdgeRect& o) const
{
    return std::max(left, o.left) < std::min(right, o.right) &&
           std::max(top, o.top) < std::min(bottom, o.bottom);
}

CSelectPanelUI::CSelectPanelUI(QWidget* parent) : QWidget(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

void CSelectPanelUI::setBody(const QString& v)
{
    m_body = v.toLower();
    update();
}

void CSelectPanelUI::PressAt(QPoint pos)
{
    if (!isEnabled())
        return;
    m_pressed = true;
    m_anchor = pos;
}

void CSelectPanelUI::MoveTo(QPoint pos)
{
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
    if (!m_selecting)
        return;
    m_selecting = false;
    m_anchor = m_current;
    for (QObject* child : children()) {
        auto* button = qobject_cast<CDeviceKeyButtonUI*>(child);
        if (!button)
            continue;
        button->SetRubberSelected(EdgeRect::Of(button->geometry()).Intersects(m_selection) ? 1 : 0);
    }
    update();
    SendNotify(this, QStringLiteral("click_select_end"), 0, 0);
}

void CSelectPanelUI::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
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
    const QString key =
        QStringLiteral("orvid-body|%1|%2x%3@%4").arg(m_body).arg(width()).arg(height()).arg(dpr);
    QPixmap body;
    if (!QPixmapCache::find(key, &body)) {
        body = QPixmap((QSizeF(size()) * dpr).toSize());
        body.setDevicePixelRatio(dpr);
        body.fill(Qt::transparent);
        QPainter bp(&body);
        bp.setRenderHint(QPainter::Antialiasing);
        PaintDeviceBody(bp, QRectF(rect()), m_body);
        bp.end();
        QPixmapCache::insert(key, body);
    }
    return body;
}

int CSelectPanelUI::PairKeysWithGlows()
{
    const QImage body = BodyPicture().toImage();
    const qreal dpr = devicePixelRatioF();
    // The body is solid under a rectangle when its four corners are.
    const auto solidUnder = [&](const QRect& r) {
        if (body.isNull())
            return false;
        for (const QPoint& c : {r.topLeft(), r.topRight(), r.bottomLeft(), r.bottomRight()}) {
            const QPoint px = (QPointF(c) * dpr).toPoint();
            if (!body.valid(px) || qAlpha(body.pixel(px)) != 255)
                return false;
        }
        return true;
    };
    std::map<std::tuple<int, int, int, int>, CDeviceKeyButtonUI*> glows;
    const auto place = [](const QRect& r) { return std::make_tuple(r.x(), r.y(), r.width(), r.height()); };
    int paired = 0;
    for (QObject* child : children()) {
        auto* button = qobject_cast<CDeviceKeyButtonUI*>(child);
        if (!button || button->isHidden())
            continue;
        if (button->shape() == QLatin1String("glow")) {
            glows[place(button->geometry())] = button;
        } else if (button->shape() == QLatin1String("key")) {
            // Children are in stacking order: a glow met before the key lies under it.
            const auto found = glows.find(place(button->geometry()));
            CDeviceKeyButtonUI* glow = found == glows.end() ? nullptr : found->second;
            const bool pair = glow && solidUnder(button->geometry());
            button->SetGlowUnder(pair ? glow : nullptr);
            paired += pair ? 1 : 0;
        }
    }
    return paired;
}

void CSelectPanelUI::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    PairKeysWithGlows();
}

void CSelectPanelUI::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QPixmap body = BodyPicture();
    if (!body.isNull())
        p.drawPixmap(0, 0, body);
    p.setRenderHint(QPainter::Antialiasing);
    if (m_selecting) {
        // Only while dragging: the band itself is not kept once the buttons are marked.
        const QRect band(QPoint(m_selection.left, m_selection.top),
                         QPoint(m_selection.right - 1, m_selection.bottom - 1));
        p.setPen(QPen(skin::kAccent, 1, Qt::DashLine));
        p.setBrush(QColor(0x3E, 0xA6, 0xFF, 28));
        p.drawRect(band);
    }
}

} // namespace orvid

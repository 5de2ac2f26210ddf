#include "pages/select_panel.h"
#include "pages/control_notify.h"

#include "pages/device_body_painter.h"
#include "pages/device_key_button.h"
#include "pages/skin_colours.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <algorithm>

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

void CSelectPanelUI::paintEvent(QPaintEvent*)
{
    // The body is drawn once per size and kept: a light changing on it repaints only its corner.
    QPainter p(this);
    if (!m_body.isEmpty()) {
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
        p.drawPixmap(0, 0, body);
    }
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

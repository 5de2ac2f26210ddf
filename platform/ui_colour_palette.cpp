/*
 * Draws one field whose colour at each point comes from ColourAt, and keeps the selection as a
 * colour plus a marker point; PointOf maps a colour back to its point. Clicks, drags and arrow
 * keys all go through Pick, which clamps the point, takes its colour and sends colorchanged both
 * as a Qt signal and through the NotifyBridge. The field image is cached per size.
 */
#include "platform/ui_colour_palette.h"

#include "platform/ui_notify.h"

#include <QColor>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace orvid {

CColorPaletteUI::CColorPaletteUI(QWidget* parent)
    : QWidget(parent)
{
    setCursor(Qt::CrossCursor);
    // The field image covers the whole widget, so Qt need not clear it before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus); // the arrow keys move the mark
}

uint32_t CColorPaletteUI::ColourAt(QPoint point, QSize size)
{
    const int w = std::max(1, size.width() - 1);
    const int h = std::max(1, size.height() - 1);
    const double x = std::clamp(point.x(), 0, w) / double(w);
    const double y = std::clamp(point.y(), 0, h) / double(h);
    const double hue = std::min(x, 0.9999);
    // Upper half: white to the full colour; lower half: the full colour to black.
    const double saturation = y < 0.5 ? y * 2.0 : 1.0;
    const double value = y < 0.5 ? 1.0 : 1.0 - (y - 0.5) * 2.0;
    return QColor::fromHsvF(float(hue), float(saturation), float(value)).rgb() | 0xFF000000u;
}

QPoint CColorPaletteUI::PointOf(uint32_t argb) const
{
    const QColor c = QColor::fromRgb(argb | 0xFF000000u);
    const int w = std::max(1, width() - 1);
    const int h = std::max(1, height() - 1);
    const float hue = std::max(0.0f, c.hsvHueF());
    // A grey's hue of -1 becomes 0. Colours below full value go in the lower half and the rest in
    // the upper half, so value 0.5 lands at y 0.75, row 90 of 121.
    const double y = c.valueF() < 1.0f ? 0.5 + (1.0 - c.valueF()) / 2.0 : c.hsvSaturationF() / 2.0;
    return {int(hue * w + 0.5), int(y * h + 0.5)};
}

void CColorPaletteUI::SetSelectColor(uint32_t argb)
{
    m_colour = argb | 0xFF000000u;
    m_marker = PointOf(m_colour);
    update();
}

void CColorPaletteUI::Pick(QPoint point)
{
    const QPoint p(std::clamp(point.x(), 0, std::max(0, width() - 1)),
                   std::clamp(point.y(), 0, std::max(0, height() - 1)));
    m_colour = ColourAt(p, size());
    m_marker = p;
    update();
    // The signal and the bridge carry the same colour, so a listener on either one sees each pick.
    emit notify(QString::fromLatin1(notify::kColorChanged), qint64(m_colour), 0);
    if (NotifyBridge* bridge = NotifyBridge::ForWidget(this))
        bridge->SendNotify(this, QString::fromLatin1(notify::kColorChanged), std::intptr_t(m_colour));
}

void CColorPaletteUI::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        Pick(event->position().toPoint());
}

void CColorPaletteUI::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        Pick(event->position().toPoint());
}

void CColorPaletteUI::keyPressEvent(QKeyEvent* event)
{
    // Each press moves the mark by a 32nd of the field (a pixel with Shift).
    const int step = (event->modifiers() & Qt::ShiftModifier) ? 1 : 0;
    // On a 240-wide field the step is 7 pixels, and Pick's clamp stops the mark at the edges.
    const int dx = step ? 1 : std::max(1, width() / 32), dy = step ? 1 : std::max(1, height() / 32);
    switch (event->key()) {
    case Qt::Key_Left: Pick(m_marker - QPoint(dx, 0)); break;
    case Qt::Key_Right: Pick(m_marker + QPoint(dx, 0)); break;
    case Qt::Key_Up: Pick(m_marker - QPoint(0, dy)); break;
    case Qt::Key_Down: Pick(m_marker + QPoint(0, dy)); break;
    default: QWidget::keyPressEvent(event); break;
    }
}

void CColorPaletteUI::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_field = QImage();
    // The marker's point depends on the size, so it is recomputed from the kept colour.
    m_marker = PointOf(m_colour);
}

void CColorPaletteUI::paintEvent(QPaintEvent*)
{
    if (m_field.size() != size()) {
        m_field = QImage(size(), QImage::Format_RGB32);
        for (int y = 0; y < height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(m_field.scanLine(y));
            for (int x = 0; x < width(); ++x)
                line[x] = ColourAt({x, y}, size());
        }
    }
    QPainter p(this);
    p.drawImage(0, 0, m_field);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // A black ring under a thinner white one keeps the marker visible on both light and dark
    // colours.
    p.setPen(QPen(Qt::black, 3));
    p.drawEllipse(QPointF(m_marker), 5, 5);
    p.setPen(QPen(Qt::white, 1.5));
    p.drawEllipse(QPointF(m_marker), 5, 5);
}

} // namespace orvid

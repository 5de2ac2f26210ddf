/*
 * Paints a hue-by-saturation field over a brightness bar and keeps the choice as three ints: hue,
 * saturation and value. Mouse presses, drags and arrow keys change them, and Picked repaints and
 * sends the new colour to the widget's NotifyBridge; SetSelectColor changes them without a
 * notification. The field image is cached and rebuilt only when its size changes, which
 * resizeEvent forces by clearing it.
 */
#include "platform/ui_color_palette.h"

#include "platform/ui_notify.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace orvid {
namespace {
constexpr int kBarHeight = 14;
constexpr int kGap = 8;
} // namespace

CColorPaletteUI::CColorPaletteUI(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(120, 80);
    setCursor(Qt::CrossCursor);
}

QRgb CColorPaletteUI::GetSelectColor() const
{
    return QColor::fromHsv(hue_, saturation_, value_).rgba();
}

void CColorPaletteUI::SetSelectColor(QRgb argb)
{
    const QColor colour = QColor::fromRgba(argb).toHsv();
    // A grey has no hue: the mark keeps the hue it had.
    if (colour.hsvHue() >= 0)
        hue_ = colour.hsvHue();
    saturation_ = colour.hsvSaturation();
    value_ = colour.value();
    update();
}

QRect CColorPaletteUI::FieldRect() const
{
    // The field takes what the bar and the gap leave: at 200 pixels high that is 178 rows, and
    // never fewer than one.
    return QRect(0, 0, width(), std::max(1, height() - kBarHeight - kGap));
}

QRect CColorPaletteUI::BarRect() const
{
    return QRect(0, height() - kBarHeight, width(), kBarHeight);
}

void CColorPaletteUI::resizeEvent(QResizeEvent* event)
{
    field_ = QImage();
    QWidget::resizeEvent(event);
}

void CColorPaletteUI::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect field = FieldRect();
    if (field_.size() != field.size()) {
        field_ = QImage(field.size(), QImage::Format_RGB32);
        for (int y = 0; y < field.height(); ++y) {
            // The top row is full saturation and the bottom row none; a one-row field divides by
            // one, not zero.
            const int s = 255 - y * 255 / std::max(1, field.height() - 1);
            auto* line = reinterpret_cast<QRgb*>(field_.scanLine(y));
            for (int x = 0; x < field.width(); ++x)
                line[x] = QColor::fromHsv(x * 359 / std::max(1, field.width() - 1), s, 255).rgb();
        }
    }
    painter.drawImage(field.topLeft(), field_);
    const QRect bar = BarRect();
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, Qt::black);
    gradient.setColorAt(1, QColor::fromHsv(hue_, saturation_, 255));
    painter.fillRect(bar, gradient);

    // This is the inverse of PickAt: hue 180 on a 260-wide field sits at x = 180*259/359 = 129.
    const QPoint mark(hue_ * (field.width() - 1) / 359, (255 - saturation_) * (field.height() - 1) / 255);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, hasFocus() ? 2.5 : 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(mark, 6, 6);
    const int barX = value_ * (bar.width() - 1) / 255;
    painter.drawRect(QRect(barX - 3, bar.top() - 2, 6, bar.height() + 4));
}

void CColorPaletteUI::PickAt(QPoint pos, bool bar)
{
    if (bar) {
        const QRect r = BarRect();
        value_ = std::clamp((pos.x() - r.left()) * 255 / std::max(1, r.width() - 1), 0, 255);
    } else {
        const QRect r = FieldRect();
        // Example: x 130 of 260 gives hue 130*359/259 = 180. Points outside the field clamp to its
        // edges.
        hue_ = std::clamp((pos.x() - r.left()) * 359 / std::max(1, r.width() - 1), 0, 359);
        saturation_ = 255 - std::clamp((pos.y() - r.top()) * 255 / std::max(1, r.height() - 1), 0, 255);
    }
    Picked();
}

void CColorPaletteUI::Picked()
{
    update();
    if (NotifyBridge* bridge = NotifyBridge::ForWidget(this))
        bridge->SendNotify(this, QString::fromLatin1(notify::kColorChanged), static_cast<std::intptr_t>(GetSelectColor()));
}

void CColorPaletteUI::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // The choice is made at the press and kept for the whole drag, so crossing into the other area
    // doesn't switch what changes. With a 178-row field, the bar starts at y 181.
    draggingBar_ = pos.y() >= FieldRect().bottom() + kGap / 2;
    PickAt(pos, draggingBar_);
}

void CColorPaletteUI::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        PickAt(event->position().toPoint(), draggingBar_);
}

void CColorPaletteUI::keyPressEvent(QKeyEvent* event)
{
    const bool bar = event->modifiers() & Qt::ShiftModifier;
    int dx = 0, dy = 0;
    switch (event->key()) {
    case Qt::Key_Left: dx = -1; break;
    case Qt::Key_Right: dx = 1; break;
    case Qt::Key_Up: dy = -1; break;
    case Qt::Key_Down: dy = 1; break;
    default: QWidget::keyPressEvent(event); return;
    }
    if (bar) {
        // Right and Up raise brightness by 8; Left and Down lower it.
        value_ = std::clamp(value_ + (dx - dy) * 8, 0, 255);
    } else {
        hue_ = std::clamp(hue_ + dx * 6, 0, 359);
        // Up raises saturation, matching the mark's move toward the full-saturation top row.
        saturation_ = std::clamp(saturation_ - dy * 8, 0, 255);
    }
    Picked();
}

} // namespace orvid

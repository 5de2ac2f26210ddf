/*
 * Paints the power display's pictures with QPainter into a transparent pixmap instead of loading
 * files. DrawPowerPicture takes the file name from the image string and picks one of four drawing
 * helpers; the phone helper serves all four phone kinds, with a different letter or a
 * struck-through outline. Every helper scales its shapes to a unit of one tenth of the shorter
 * side and centres them on the rectangle.
 */
#include "pages/power_pictures.h"

#include "pages/image_string.h"
#include "pages/skin_colours.h"

#include <QPainter>
#include <QPainterPath>

namespace orvid {

namespace {

void drawPlug(QPainter& p, const QRectF& r)
{
    // u is one tenth of the shorter side: a 24×24 pixmap gives u = 2.4, so the plug's rounded body
    // is 14.4 by 8.64 pixels.
    const qreal u = std::min(r.width(), r.height()) / 10;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x4C, 0xD9, 0x7B));
    const QPointF c = r.center();
    p.drawRect(QRectF(c.x() - 2.2 * u, c.y() - 4.5 * u, 1.2 * u, 3 * u));
    p.drawRect(QRectF(c.x() + 1.0 * u, c.y() - 4.5 * u, 1.2 * u, 3 * u));
    p.drawRoundedRect(QRectF(c.x() - 3 * u, c.y() - 1.8 * u, 6 * u, 3.6 * u), u, u);
    p.drawRect(QRectF(c.x() - 0.7 * u, c.y() + 1.6 * u, 1.4 * u, 3 * u));
}

void drawBolt(QPainter& p, const QRectF& r)
{
    const qreal u = std::min(r.width(), r.height()) / 10;
    const QPointF c = r.center();
    QPainterPath bolt;
    bolt.moveTo(c.x() + 0.8 * u, c.y() - 4.6 * u);
    bolt.lineTo(c.x() - 2.6 * u, c.y() + 0.6 * u);
    bolt.lineTo(c.x() - 0.2 * u, c.y() + 0.6 * u);
    bolt.lineTo(c.x() - 0.8 * u, c.y() + 4.6 * u);
    bolt.lineTo(c.x() + 2.6 * u, c.y() - 0.8 * u);
    bolt.lineTo(c.x() + 0.2 * u, c.y() - 0.8 * u);
    bolt.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF5, 0xD5, 0x47));
    p.drawPath(bolt);
}

void drawBattery(QPainter& p, const QRectF& r)
{
    const qreal u = std::min(r.width(), r.height()) / 10;
    const QPointF c = r.center();
    const QRectF body(c.x() - 4 * u, c.y() - 2.2 * u, 7.2 * u, 4.4 * u);
    // The outline pen is never under one pixel, so small pictures keep a visible edge; at u = 1.2
    // the scaled width would be 0.72.
    p.setPen(QPen(QColor(0xC8, 0xCD, 0xD5), std::max<qreal>(1.0, 0.6 * u)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, u * 0.6, u * 0.6);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xC8, 0xCD, 0xD5));
    // The terminal sits 0.3 u to the right of the body's right edge, vertically centred and 2 u
    // tall.
    p.drawRect(QRectF(body.right() + 0.3 * u, c.y() - 1 * u, 0.8 * u, 2 * u));
}

void drawPhone(QPainter& p, const QRectF& r, const QString& mark, bool none)
{
    const qreal u = std::min(r.width(), r.height()) / 10;
    const QPointF c = r.center();
    const QRectF body(c.x() - 2.6 * u, c.y() - 4.5 * u, 5.2 * u, 9 * u);
    // The no-device phone uses the skin's unlit legend colour and, instead of a letter, is struck
    // through by a line from beyond its top-left to beyond its bottom-right.
    const QColor ink = none ? skin::kLegendUnlit : QColor(0xC8, 0xCD, 0xD5);
    p.setPen(QPen(ink, std::max<qreal>(1.0, 0.5 * u)));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(body, u, u);
    if (none) {
        p.setPen(QPen(QColor(0xE8, 0x4C, 0x6B), std::max<qreal>(1.0, 0.6 * u)));
        p.drawLine(body.topLeft() + QPointF(-u, 0), body.bottomRight() + QPointF(u, 0));
        return;
    }
    QFont f;
    // The letter is 3.6 u high but never under 7 pixels: u = 2.4 gives 8 pixels, and u = 1.6 gives
    // 7.
    f.setPixelSize(std::max(7, int(3.6 * u)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(ink);
    p.drawText(body, Qt::AlignCenter, mark);
}

} // namespace

QPixmap DrawPowerPicture(const QString& imageString, QSize size)
{
    const QString file = ParseImageString(imageString).file;
    // An empty size falls back to 24×24. A name that matches no branch returns the pixmap still
    // fully transparent.
    QPixmap pixmap(size.isEmpty() ? QSize(24, 24) : size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r(pixmap.rect());
    if (file == QLatin1String("power/powered.png"))
        drawPlug(p, r);
    else if (file == QLatin1String("power/powering.png"))
        drawBolt(p, r);
    else if (file == QLatin1String("power/power.png"))
        drawBattery(p, r);
    else if (file == QLatin1String("power/Phone_type_iphone.png"))
        drawPhone(p, r, QStringLiteral("i"), false);
    else if (file == QLatin1String("power/Phone_type_samsung.png"))
        drawPhone(p, r, QStringLiteral("S"), false);
    else if (file == QLatin1String("power/Phone_type_other.png"))
        drawPhone(p, r, QStringLiteral("?"), false);
    else if (file == QLatin1String("power/Phone_type_no_device.png"))
        drawPhone(p, r, QString(), true);
    return pixmap;
}

} // namespace orvid

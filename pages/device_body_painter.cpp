/*
 * Draws a stylised device body into a rectangle with QPainter: a rounded keyboard case, a mouse
 * shell built from cubic curves, a mouse pad with a faint diagonal weave, or a headset of band,
 * boom and ear cups. PaintDeviceBody picks the drawing by name and brackets it with save and
 * restore, so the pens, brushes and clips set here do not leak to the caller. Each shape fills
 * with the same vertical body gradient and outlines with the body border colour.
 */
#include "pages/device_body_painter.h"

#include "pages/skin_colours.h"

#include <QPainter>
#include <QPainterPath>

namespace orvid {

namespace {

QLinearGradient bodyGradient(const QRectF& r)
{
    // The gradient spans the given shape's own rectangle, so each part shades over its own height
    // rather than the whole picture's.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, skin::kBodyTop);
    g.setColorAt(1, skin::kBodyBottom);
    return g;
}

void paintKeyboard(QPainter& p, const QRectF& rect)
{
    // Inset by 2 so the 1.5-pixel border stays inside rect.
    const QRectF r = rect.adjusted(2, 2, -2, -2);
    p.setPen(QPen(skin::kBodyBorder, 1.5));
    p.setBrush(bodyGradient(r));
    p.drawRoundedRect(r, 14, 14);
    // A thin bevel inside the case edge.
    p.setPen(QPen(QColor(255, 255, 255, 14), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(5, 5, -5, -5), 10, 10);
}

QPainterPath mouseShell(const QRectF& r)
{
    const qreal cx = r.center().x();
    const qreal w = r.width();
    const qreal h = r.height();
    QPainterPath path;
    path.moveTo(cx, r.top());
    // The outline starts at the top centre and runs clockwise through six cubic segments, mirrored
    // about cx; it is widest (w/2 each side) at 36% of the height and narrows to 0.42w at 58%
    // before the rounded tail.
    path.cubicTo(cx + w * 0.36, r.top(), cx + w * 0.5, r.top() + h * 0.14, cx + w * 0.5, r.top() + h * 0.36);
    path.cubicTo(cx + w * 0.5, r.top() + h * 0.52, cx + w * 0.42, r.top() + h * 0.58, cx + w * 0.44,
                 r.top() + h * 0.72);
    path.cubicTo(cx + w * 0.47, r.top() + h * 0.92, cx + w * 0.28, r.bottom(), cx, r.bottom());
    path.cubicTo(cx - w * 0.28, r.bottom(), cx - w * 0.47, r.top() + h * 0.92, cx - w * 0.44,
                 r.top() + h * 0.72);
    path.cubicTo(cx - w * 0.42, r.top() + h * 0.58, cx - w * 0.5, r.top() + h * 0.52, cx - w * 0.5,
                 r.top() + h * 0.36);
    path.cubicTo(cx - w * 0.5, r.top() + h * 0.14, cx - w * 0.36, r.top(), cx, r.top());
    path.closeSubpath();
    return path;
}

void paintMouse(QPainter& p, const QRectF& rect)
{
    // The shell keeps a mouse's proportions inside whatever the panel is.
    const qreal h = rect.height() - 8;
    // Width is capped at 0.58 of the height. For example, a 200x120 panel gives h = 112 and w =
    // min(192, 64.96) = 64.96, centred and 4 pixels below the top.
    const qreal w = std::min(rect.width() - 8, h * 0.58);
    const QRectF r(rect.center().x() - w / 2, rect.top() + 4, w, h);
    const QPainterPath shell = mouseShell(r);
    p.setPen(QPen(skin::kBodyBorder, 1.5));
    p.setBrush(bodyGradient(r));
    p.drawPath(shell);
    // Seam between the two main buttons and the edge of the button area.
    p.setPen(QPen(QColor(255, 255, 255, 22), 1.2));
    // The seam runs from just below the top down to 36% of the height, where the shell is widest
    // and the button edge begins.
    p.drawLine(QPointF(r.center().x(), r.top() + 2), QPointF(r.center().x(), r.top() + h * 0.36));
    QPainterPath edge;
    edge.moveTo(r.left() + w * 0.02, r.top() + h * 0.38);
    edge.quadTo(r.center().x(), r.top() + h * 0.44, r.right() - w * 0.02, r.top() + h * 0.38);
    p.setBrush(Qt::NoBrush);
    p.drawPath(edge);
}

void paintMousePad(QPainter& p, const QRectF& rect)
{
    const QRectF r = rect.adjusted(4, 4, -4, -4);
    p.setPen(QPen(skin::kBodyBorder, 1.5));
    p.setBrush(bodyGradient(r));
    p.drawRoundedRect(r, 18, 18);
    // Woven surface, barely visible.
    p.save();
    // The clip keeps the weave 14 pixels inside the pad, clear of the rounded corners.
    p.setClipRect(r.adjusted(14, 14, -14, -14));
    p.setPen(QPen(QColor(255, 255, 255, 6), 1));
    // Each line rises r.height over r.height of width, so it lies at 45 degrees; starting one
    // height left of r covers the clipped area from its left edge, at 9-pixel spacing.
    for (qreal x = r.left() - r.height(); x < r.right(); x += 9)
        p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
    p.restore();
    p.setPen(QPen(QColor(255, 255, 255, 18), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r.adjusted(12, 12, -12, -12), 10, 10);
}

void paintHeadset(QPainter& p, const QRectF& rect)
{
    // Width is at most 1.1 times the height, less a 10-pixel margin. For example, a 300x100 panel
    // gives w = min(300, 110) - 10 = 100 and r is 100x88, starting 6 below the top.
    const qreal w = std::min(rect.width(), rect.height() * 1.1) - 10;
    const QRectF r(rect.center().x() - w / 2, rect.top() + 6, w, rect.height() - 12);
    const qreal cupW = w * 0.26;
    const qreal cupH = r.height() * 0.46;
    // The cups are 0.46 of r's height, with their bottoms 12% of the height above r's bottom,
    // which leaves room for the boom.
    const qreal cupTop = r.bottom() - cupH - r.height() * 0.12;
    const QRectF left(r.left(), cupTop, cupW, cupH);
    const QRectF right(r.right() - cupW, cupTop, cupW, cupH);
    // Headband.
    QPainterPath band;
    // The band runs from 6 pixels into each cup's top, with control points 5% of the height above
    // r, so the arc rises a little past r's top.
    band.moveTo(left.center().x(), left.top() + 6);
    band.cubicTo(left.center().x(), r.top() - r.height() * 0.05, right.center().x(),
                 r.top() - r.height() * 0.05, right.center().x(), right.top() + 6);
    p.setBrush(Qt::NoBrush);
    // The band is stroked twice, a wide dark pass and then a narrower lighter one on the same
    // path, which leaves a dark rim around a lighter core.
    p.setPen(QPen(skin::kBodyBorder, w * 0.07, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(band);
    p.setPen(QPen(skin::kBodyTop.lighter(120), w * 0.045, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(band);
    // Microphone boom from the left cup towards the mouth.
    QPainterPath boom;
    boom.moveTo(left.center().x() + cupW * 0.2, left.bottom() - cupH * 0.3);
    boom.quadTo(left.right() + w * 0.02, r.bottom() - 2, left.right() + w * 0.16, r.bottom() - 4);
    p.setPen(QPen(skin::kBodyBorder.lighter(115), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(boom);
    // Ear cups.
    p.setPen(QPen(skin::kBodyBorder, 1.5));
    p.setBrush(bodyGradient(left));
    // The cups are drawn last so they cover the ends of the band and the boom; both use the left
    // cup's gradient, which has the same vertical span as the right cup.
    p.drawRoundedRect(left, cupW * 0.45, cupW * 0.45);
    p.drawRoundedRect(right, cupW * 0.45, cupW * 0.45);
}

} // namespace

void PaintDeviceBody(QPainter& painter, const QRectF& rect, const QString& body)
{
    painter.save();
    // The match is exact and case-sensitive; any other name draws nothing.
    if (body == QLatin1String("keyboard"))
        paintKeyboard(painter, rect);
    else if (body == QLatin1String("mouse"))
        paintMouse(painter, rect);
    else if (body == QLatin1String("mousepad"))
        paintMousePad(painter, rect);
    else if (body == QLatin1String("headset"))
        paintHeadset(painter, rect);
    painter.restore();
}

} // namespace orvid

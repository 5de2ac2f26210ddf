/*
 * Turns a gun's events into the pointer's path and draws it as a picture. RecoilPath adds up each
 * set bullet's signed move into positions measured from (0, 0). RecoilPicture puts the start in
 * front of those positions and scales them all into the frame. It then draws the aim cross, the
 * line through the points and one dot per set bullet. The dot loop walks the bullets in the same
 * order as RecoilPath, so the n-th set bullet is drawn at points[n], the start being points[0].
 */
#include "pages/shoot_recoil_picture.h"

#include "pages/skin_colours.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace orvid {

std::vector<QPointF> RecoilPath(const GunEvents& events)
{
    std::vector<QPointF> path;
    QPointF at(0, 0);
    for (int b = 0; b < kBulletCount; ++b) {
        const std::optional<Bullet> bullet = BulletAt(events, b);
        if (!bullet) {
            continue;
        }
        // The direction flags give the sign: a bullet with x 3, y 5, left set and up clear moves
        // the pointer by (-3, 5), so y grows downwards.
        at += QPointF(bullet->left ? -bullet->x : bullet->x, bullet->up ? -bullet->y : bullet->y);
        path.push_back(at);
    }
    return path;
}

QPixmap RecoilPicture(const GunEvents& events, int chosenBullet, QSize size)
{
    QPixmap picture(size);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(1, 1, -1, -1);
    p.setPen(QPen(skin::kBodyBorder, 1));
    p.setBrush(skin::kBodyBottom);
    p.drawRoundedRect(frame, 6, 6);

    // The points with the start, scaled into the frame with a margin; the start at the top centre
    // when the path allows it.
    std::vector<QPointF> points{QPointF(0, 0)};
    const std::vector<QPointF> path = RecoilPath(events);
    points.insert(points.end(), path.begin(), path.end());
    qreal left = 0, right = 0, top = 0, bottom = 0;
    for (const QPointF& pt : points) {
        left = std::min(left, pt.x());
        right = std::max(right, pt.x());
        top = std::min(top, pt.y());
        bottom = std::max(bottom, pt.y());
    }
    const qreal margin = 18;
    // The horizontal span is twice the widest reach from x 0, so the start can sit on the centre
    // line; a path reaching from -10 to 4 gives a span of 20. The floor of 1 keeps the division
    // finite when nothing moves.
    const qreal spanX = std::max<qreal>(2 * std::max(-left, right), 1);
    const qreal spanY = std::max<qreal>(bottom - top, 1);
    // One scale for both axes, the smaller of the two fits, so the path keeps its shape; the
    // margin leaves room for the dots at the frame's edges.
    const qreal scale = std::min((frame.width() - 2 * margin) / spanX, (frame.height() - 2 * margin) / spanY);
    auto place = [&](const QPointF& pt) {
        // x is measured from the frame's centre and y from the highest point reached, so a path
        // that never goes up starts right at the top margin.
        return QPointF(frame.center().x() + pt.x() * scale, frame.top() + margin + (pt.y() - top) * scale);
    };

    // The aim: where the shots go without the pull.
    const QPointF aim = place(QPointF(0, 0));
    p.setPen(QPen(skin::kLegendUnlit, 1, Qt::DashLine));
    p.drawLine(QPointF(frame.left() + 8, aim.y()), QPointF(frame.right() - 8, aim.y()));
    p.drawLine(QPointF(aim.x(), frame.top() + 8), QPointF(aim.x(), frame.bottom() - 8));

    QPainterPath line(aim);
    for (std::size_t i = 1; i < points.size(); ++i) {
        line.lineTo(place(points[i]));
    }
    p.setPen(QPen(skin::kAccent, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawPath(line);

    // A dot per bullet that is set, the chosen one larger and warm.
    int b = 0;
    for (int bullet = 0; bullet < kBulletCount; ++bullet) {
        if (!BulletAt(events, bullet)) {
            continue;
        }
        // b counts the set bullets seen so far; the pre-increment skips the start, so the first
        // set bullet takes points[1].
        const QPointF at = place(points[static_cast<std::size_t>(++b)]);
        const bool chosen = bullet == chosenBullet;
        p.setPen(Qt::NoPen);
        p.setBrush(chosen ? skin::kAccentWarm : skin::kAccent);
        p.drawEllipse(at, chosen ? 5.0 : 2.5, chosen ? 5.0 : 2.5);
    }
    return picture;
}

} // namespace orvid

/*
 * Builds the two-state icon of a device tab. MakeDeviceTabIcon picks the synchronised or plain
 * pair of paths and loads each picture from the skin folder, scaled to the icon size. It draws a
 * picture in place of any file that is missing or fails to load. The drawn picture is an outline
 * chosen by the stem, tinted when selected, with a ring in the top-right corner when synchronised.
 */
#include "app/device_tab_icon.h"

#include "platform/ui_builder.h"

#include <QFileInfo>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace orvid {
namespace {

// The order of the tests matters: "mp" matches anywhere in the stem, so "hard_mp_device" and
// "soft_mp_device" get the pad shape. Any stem that no test matches, such as "unknow_device", gets
// a circle with a question mark.
void DrawOutline(QPainter& p, const QString& stem, const QRectF& r)
{
    if (stem.startsWith(QLatin1String("kb"))) {
        // Keyboard: a centred body 44% of the height, with an 8-by-3 grid of keys inset 1.5 px on
        // each side.
        const QRectF body(r.left(), r.center().y() - r.height() * 0.22, r.width(), r.height() * 0.44);
        p.drawRoundedRect(body, 3, 3);
        const double kw = body.width() / 8.0, kh = body.height() / 3.0;
        for (int row = 0; row < 3; ++row) {
            for (int col = 0; col < 8; ++col)
                p.drawRect(QRectF(body.left() + col * kw + 1.5, body.top() + row * kh + 1.5, kw - 3, kh - 3));
        }
    } else if (stem.startsWith(QLatin1String("ms"))) {
        // Mouse: a body 44% of the width at full height, with corner radii of half its width so
        // the ends are round, and a split line down to 40% of its height.
        const QRectF body(r.center().x() - r.width() * 0.22, r.top(), r.width() * 0.44, r.height());
        p.drawRoundedRect(body, body.width() / 2, body.width() / 2);
        p.drawLine(QPointF(body.center().x(), body.top()),
                   QPointF(body.center().x(), body.top() + body.height() * 0.4));
        p.drawLine(QPointF(body.left(), body.top() + body.height() * 0.4),
                   QPointF(body.right(), body.top() + body.height() * 0.4));
    } else if (stem.contains(QLatin1String("mp"))) {
        p.drawRoundedRect(QRectF(r.left(), r.center().y() - r.height() * 0.3, r.width(), r.height() * 0.6), 4,
                          4);
        p.drawLine(QPointF(r.left() + 4, r.center().y() + r.height() * 0.2),
                   QPointF(r.right() - 4, r.center().y() + r.height() * 0.2));
    } else if (stem.startsWith(QLatin1String("hd"))) {
        // The arc starts at the left (180°) and sweeps −180°, clockwise over the top to the right,
        // to form the headband above two ear cups.
        QPainterPath band;
        band.moveTo(r.left() + r.width() * 0.15, r.center().y() + 2);
        band.arcTo(QRectF(r.left() + r.width() * 0.15, r.top(), r.width() * 0.7, r.height() * 0.9), 180,
                   -180);
        p.drawPath(band);
        p.drawRoundedRect(
            QRectF(r.left() + r.width() * 0.08, r.center().y(), r.width() * 0.18, r.height() * 0.4), 3, 3);
        p.drawRoundedRect(
            QRectF(r.right() - r.width() * 0.26, r.center().y(), r.width() * 0.18, r.height() * 0.4), 3, 3);
    } else if (stem.startsWith(QLatin1String("hub"))) {
        // Hub: a 10 px bar with four port slots spaced a quarter of the width apart.
        p.drawRect(QRectF(r.left(), r.center().y() - 5, r.width(), 10));
        for (int i = 0; i < 4; ++i)
            p.drawRect(QRectF(r.left() + 3 + i * r.width() / 4, r.center().y() - 2, r.width() / 8, 4));
    } else {
        p.drawEllipse(r.adjusted(4, 4, -4, -4));
        p.drawText(r, Qt::AlignCenter, QStringLiteral("?"));
    }
}

QPixmap DrawPicture(const QString& stem, bool selected, bool synchro, int size)
{
    QPixmap pm(size, size);
    // Filled transparent so only the outline and ring show over the button.
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor line = selected ? QColor(0x3d, 0xd6, 0xf5) : QColor(0xb0, 0xb6, 0xc0);
    p.setPen(QPen(line, 1.6));
    p.setBrush(selected ? QColor(0x3d, 0xd6, 0xf5, 40) : Qt::NoBrush);
    // Outlines fill the middle 76% with a 12% margin: size 32 gives a square at 3.84 of side
    // 24.32.
    DrawOutline(p, stem, QRectF(size * 0.12, size * 0.12, size * 0.76, size * 0.76));
    if (synchro) {
        p.setPen(QPen(QColor(0xf5, 0xa6, 0x23), 2));
        p.setBrush(Qt::NoBrush);
        // Size 32 puts the ring at x 20 to 30, y 2 to 12.
        p.drawEllipse(QRectF(size - 12, 2, 10, 10));
    }
    return pm;
}

QPixmap PictureFile(const QString& path, int size)
{
    const QString file = CDialogBuilder::ResolvePath(path);
    // An empty pixmap here makes the caller draw the picture instead.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return {};
    QPixmap pm(file);
    // A file that fails to load stays null, and so is also drawn instead; KeepAspectRatio fits a
    // non-square picture inside the size×size square.
    return pm.isNull() ? pm : pm.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QIcon MakeDeviceTabIcon(const QString& stem, const std::array<QString, 4>& paths, bool synchro, int size)
{
    // Indices follow kDeviceTabImageSuffixes: 0 and 1 are the synchronised selected and normal
    // pictures, 2 and 3 the plain ones.
    const QString& selectedPath = synchro ? paths[0] : paths[2];
    const QString& normalPath = synchro ? paths[1] : paths[3];
    QPixmap selected = PictureFile(selectedPath, size);
    QPixmap normal = PictureFile(normalPath, size);
    if (selected.isNull())
        selected = DrawPicture(stem, true, synchro, size);
    if (normal.isNull())
        normal = DrawPicture(stem, false, synchro, size);
    QIcon icon;
    // The unchecked state uses the normal picture for the Normal and Disabled modes, and the
    // checked state uses the selected picture for Normal and Active.
    icon.addPixmap(normal, QIcon::Normal, QIcon::Off);
    icon.addPixmap(normal, QIcon::Disabled, QIcon::Off);
    icon.addPixmap(selected, QIcon::Normal, QIcon::On);
    icon.addPixmap(selected, QIcon::Active, QIcon::On);
    return icon;
}

} // namespace orvid

// Draws the body of a device picture (keyboard case, mouse shell, mouse pad, headset) behind the
// picture's buttons. Drawn, not a bitmap: it shows no real product.
#pragma once

#include <QRectF>
#include <QString>

class QPainter;

namespace orvid {

void PaintDeviceBody(QPainter& painter, const QRectF& rect, const QString& body);

} // namespace orvid

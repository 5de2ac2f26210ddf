// The small pictures of the power display, drawn rather than loaded: the power-state pictures
// ("power/powered.png", "power/powering.png", "power/power.png") and the phone kinds
// ("power/Phone_type_*.png"). An image string names the picture; an unknown name draws nothing.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QString>

namespace orvid {

QPixmap DrawPowerPicture(const QString& imageString, QSize size);

} // namespace orvid

// The picture of a gun on the shooting page: the path the pointer takes over the gun's 30 bullets,
// drawn from its events (each bullet's move from where the last one left it), the chosen bullet
// marked. No bitmap: drawn in the colours of the device pictures.
#pragma once

#include "macros/gun_file.h"

#include <QPixmap>
#include <QPointF>
#include <QSize>

#include <vector>

namespace orvid {

// Where the pointer is after each bullet that is set, starting at (0, 0); x grows to the right, y
// downwards. Bullets not set do not move it.
std::vector<QPointF> RecoilPath(const GunEvents& events);

QPixmap RecoilPicture(const GunEvents& events, int chosenBullet, QSize size);

} // namespace orvid

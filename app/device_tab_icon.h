#pragma once
// The pictures of a device tab. A picture file of the skin folder is used when it exists; without
// one the tab draws a simple outline of the device kind (keyboard, mouse, pad, headset, hub or an
// unknown device), lit when selected, with a ring when the device takes part in synchronised
// lighting.
#include <QIcon>
#include <QString>

#include <array>

namespace orvid {

// `paths`: the four picture paths of the tab (synchronised-selected, synchronised-normal,
// selected, normal), relative to the skin folder. The icon's Off state is the normal picture, its
// On state (checked) the selected one.
QIcon MakeDeviceTabIcon(const QString& stem, const std::array<QString, 4>& paths, bool synchro, int size);

} // namespace orvid

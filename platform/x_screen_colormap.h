#pragma once
// Top-level windows on X11 draw with the screen's own colour map.
//
// The X11 platform of the toolkit gives every window a colour map of its own, even when the
// window uses the screen's default visual. The pixels are the same, but a program that captures
// the screen (a screenshot, a recording, a remote desktop) must then read each window through
// its own colour map, and the common capture path drops a window that lies wholly inside another
// such window: the settings window, pop-up menus and tooltips came out as black boxes on a
// desktop without a compositing manager. A window of the default visual takes the default colour
// map instead, so the whole screen is one visual and one colour map again.
#include <qwindowdefs.h>

class QApplication;
class QWidget;

namespace orvid::platform {

// From now on every top-level window (toolkit pop-ups and tooltips included) takes the default
// colour map before it is shown. Does nothing outside X11.
void UseScreenColormapForWindows(QApplication& app);

// The same for one window that has a native handle; false when it was left as it is (not X11,
// no handle, or a visual other than the screen's default, such as a translucent one).
bool UseScreenColormap(QWidget* window);
bool UseScreenColormap(WId window);

} // namespace orvid::platform

// The key repeat of an X11 session, through XKB: one short connection per change (the user moves a
// slider or picks a delay now and then), nothing kept open.
#include "platform/desktop_key_repeat.h"

#include <X11/XKBlib.h>
#include <X11/Xlib.h>

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace orvid::platform {

namespace {

constexpr int kDelayStepMs = 250;
constexpr int kDelayChoices = 4;
constexpr int kRateMax = 100;
// Repeats a second at the rate's two ends.
constexpr double kSlowestPerSecond = 2.5;
constexpr double kFastestPerSecond = 30.0;

struct DisplayCloser
{
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayPtr = std::unique_ptr<Display, DisplayCloser>;

bool Nonempty(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

bool WaylandSession()
{
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return Nonempty("WAYLAND_DISPLAY") || (type && strcasecmp(type, "wayland") == 0);
}

// The session's X display with XKB, or none.
DisplayPtr OpenXkbDisplay()
{
    if (WaylandSession() || !Nonempty("DISPLAY"))
        return nullptr;
    int major = XkbMajorVersion, minor = XkbMinorVersion, event = 0, error = 0, reason = 0;
    DisplayPtr display(XkbOpenDisplay(nullptr, &event, &error, &major, &minor, &reason));
    if (reason != XkbOD_Success)
        return nullptr;
    return display;
}

} // namespace

KeyRepeat KeyRepeatOfSettings(int repeatDelay, int repeatRate)
{
    const int delay = repeatDelay >= 0 && repeatDelay < kDelayChoices ? repeatDelay : 0;
    const int rate = std::clamp(repeatRate, 0, kRateMax);
    const double perSecond = kSlowestPerSecond + (kFastestPerSecond - kSlowestPerSecond) * rate / kRateMax;
    return {kDelayStepMs * (delay + 1), int(std::lround(1000.0 / perSecond))};
}

bool DesktopKeyRepeatSettable()
{
    return OpenXkbDisplay() != nullptr;
}

bool SetDesktopKeyRepeat(const KeyRepeat& repeat)
{
    DisplayPtr display = OpenXkbDisplay();
    if (!display)
        return false;
    const bool set = XkbSetAutoRepeatRate(display.get(), XkbUseCoreKbd, unsigned(repeat.delayMs),
                                          unsigned(repeat.intervalMs));
    XSync(display.get(), False);
    return set;
}

std::optional<KeyRepeat> ReadDesktopKeyRepeat()
{
    DisplayPtr display = OpenXkbDisplay();
    if (!display)
        return std::nullopt;
    unsigned delay = 0, interval = 0;
    if (!XkbGetAutoRepeatRate(display.get(), XkbUseCoreKbd, &delay, &interval))
        return std::nullopt;
    return KeyRepeat{int(delay), int(interval)};
}

} // namespace orvid::platform

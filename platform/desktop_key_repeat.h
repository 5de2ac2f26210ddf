// The desktop's key repeat (the delay before a held key repeats and the pace of the repeats), set
// from a keyboard's repeat delay and repeat rate. On an X11 session it is the X server's
// auto-repeat, through XKB; a Wayland session (or none) has no common setting a program may
// change: the desktop's own settings decide there.
#pragma once

#include <optional>

namespace orvid::platform {

struct KeyRepeat
{
    int delayMs = 0;    // before the first repeat
    int intervalMs = 0; // between two repeats
    bool operator==(const KeyRepeat&) const = default;
};

// The desktop's key repeat for a keyboard's settings: repeat delay choice 0-3 (250, 500, 750,
// 1000 ms; another value is 0) and repeat rate 0-100 (2.5 to 30 repeats a second).
KeyRepeat KeyRepeatOfSettings(int repeatDelay, int repeatRate);

// True when the session's key repeat can be set from here: an X11 session with an X display that
// answers. Wayland sessions (an X display there serves only the X programs) are not.
bool DesktopKeyRepeatSettable();

// Sets the desktop's key repeat; false when it is not settable or the X server refused it.
bool SetDesktopKeyRepeat(const KeyRepeat& repeat);

// The desktop's key repeat as the X server has it; none without an X display.
std::optional<KeyRepeat> ReadDesktopKeyRepeat();

} // namespace orvid::platform

// CDeviceHook: the desktop-wide input hook. While installed, key and mouse-button events of the
// whole desktop reach the target window as the registered hook messages, one message per event,
// chosen by the hook mode; lParam points to a KeyHookRecord or MouseHookRecord (platform/
// hook_records.h) that is valid while the message is handled. Messages are sent on the thread that
// installed the hook (the UI thread), in the order the events happened.
//
// While the keyboard part is installed no other program gets keys (the lock keys still toggle).
// An installed hook ends by itself after a minute without input, when Escape is held alone for two
// seconds, and when the display is lost; the target then gets WM_HOOK_ENDED_MSG with the `HookEnd`
// in wParam, after the keyboard has been given back.
//
// There is one hook per process: the state is process-wide, not in the object.
#pragma once

#include "platform/message_target.h"
#include "platform/window_messages.h"

#include <chrono>
#include <string>

namespace orvid {

// What the events are for; selects the messages.
enum HookMode : int
{
    HOOK_SINGLEKEY = 1,       ///< key capture of the key page
    HOOK_HITKEY = 2,          ///< not installed by the program
    HOOK_KBMACRO = 4,         ///< macro recording, appending
    HOOK_KBMACROPREVIOUS = 8, ///< macro recording, inserting before the selected action
    HOOK_KBMACROLATER = 16,   ///< macro recording, inserting after the selected action
    HOOK_KBMACROSINGLE = 32,  ///< replacing the key or button of the selected action
    HOOK_MOU_SINGLEKEY = 256, ///< not installed by the program
    HOOK_MOU_HITKEY = 512,    ///< not installed by the program
    HOOK_MOU_KBMACRO = 1024,  ///< not installed by the program
};

/// Why an installed hook ended by itself (wParam of WM_HOOK_ENDED_MSG).
enum class HookEnd : int
{
    Idle = 1,        ///< no input for a minute
    EscapeHeld = 2,  ///< Escape held alone for two seconds
    DisplayLost = 3, ///< the display went away
};

/// Why the hook cannot be installed.
enum class HookFailure : int
{
    None = 0,
    NoDisplay,         ///< no X server (a desktop without one, or none at all)
    NoRecordExtension, ///< the X server cannot record input
    KeyboardGrabbed,   ///< another program holds the keyboard
    RecordFailed,      ///< the server refused to record
};

/// The message a mode sends for key events, and for mouse-button events; 0 for none.
platform::MessageId HookKeyMessage(int mode);
platform::MessageId HookMouseMessage(int mode);

/// Language keys of the texts that tell the user why the hook is not there or has ended.
const char* HookFailureTextKey(HookFailure failure);
const char* HookEndTextKey(HookEnd end);

class CDeviceHook
{
public:
    CDeviceHook() = default;
    /// Removes the hook.
    virtual ~CDeviceHook();

    /// Installs the hook for `mode` and `target`, replacing an installed one. `keyboard`: report
    /// keys and keep them from other programs; `mouse`: report mouse buttons (modes 4, 8, 16, 32).
    /// False when it could not be installed (see LastFailure): the user must be told.
    bool Install(int mode, platform::WindowHandle target, bool keyboard, bool mouse);
    /// Removes the hook; false when none was installed.
    bool Remove();

    static bool IsInstalled();
    static int Mode();
    /// The window the installed hook sends to (0 when none is installed).
    static platform::WindowHandle Target();
    static HookFailure LastFailure();
    /// Whether the hook can be installed at all on this desktop (asked once per display, then
    /// remembered).
    static HookFailure Availability();

    /// How long without input, and how long a held Escape, end an installed hook (for tests; the
    /// defaults are a minute and two seconds).
    static void SetLimits(std::chrono::milliseconds idle, std::chrono::milliseconds escapeHold);
};

} // namespace orvid

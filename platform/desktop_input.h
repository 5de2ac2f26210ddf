#pragma once
// Desktop-wide keyboard and mouse input on X11, for the input hook.
//
// A session records the device events of the whole desktop through the X server's recording
// extension on display connections of its own, and, when asked, holds a keyboard grab on them so
// that no other program (this one's windows included) gets keys meanwhile. The lock keys still
// toggle: the server changes their state whoever holds the grab. A reader thread blocks on the
// connection and a stop descriptor (no polling); it hands each key and button event to the
// session's callbacks, which run on that thread.
//
// A session can always be left without the program's help: it ends by itself, releasing the grab
// before it reports, after `idleLimit` without any input event (pointer motion included), when
// Escape is held alone for `escapeHold` (that hold is not reported as keys), and when the display
// connection is lost. The grab belongs to the session's connection, so it also goes when the
// process ends or is killed.

#include "platform/hook_records.h"
#include "platform/window_messages.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orvid::platform {

enum class DesktopInputError
{
    None,
    NoDisplay,         ///< no X server to connect to (none set, or a desktop without X)
    NoRecordExtension, ///< the X server cannot record input
    KeyboardGrabbed,   ///< another program holds the keyboard
    RecordFailed,      ///< the server refused to record
};

enum class DesktopInputEnd
{
    Stopped,     ///< `stop` was called (no callback)
    Idle,        ///< no input for `idleLimit`
    EscapeHeld,  ///< Escape held alone for `escapeHold`
    DisplayLost, ///< the connection to the X server broke
};

struct DesktopInputOptions
{
    bool grabKeyboard = true;
    std::chrono::milliseconds idleLimit{60000};
    std::chrono::milliseconds escapeHold{2000};
    std::string display; ///< empty: $DISPLAY
};

struct DesktopKeyEvent
{
    MessageId message = 0; ///< WM_KEYDOWN / WM_SYSKEYDOWN / WM_KEYUP / WM_SYSKEYUP
    KeyHookRecord record;
    std::uint8_t xKeyCode = 0;
};

struct DesktopButtonEvent
{
    MessageId message = 0; ///< WM_LBUTTONDOWN ... WM_XBUTTONUP
    MouseHookRecord record;
};

struct DesktopInputCallbacks
{
    std::function<void(const DesktopKeyEvent&)> key;
    std::function<void(const DesktopButtonEvent&)> button;
    /// The session ended by itself (never with Stopped); the grab is gone already.
    std::function<void(DesktopInputEnd)> ended;
};

class DesktopInput
{
public:
    /// Connects, grabs the keyboard when asked and starts recording; the first event after the
    /// return is reported. Null with `error` set when that fails (nothing is left behind).
    static std::unique_ptr<DesktopInput> start(const DesktopInputOptions& options,
                                               DesktopInputCallbacks callbacks, DesktopInputError* error);
    /// Whether recording could start on `display` (empty: $DISPLAY): connects and asks the server,
    /// without grabbing anything.
    static DesktopInputError probe(const std::string& display = {});

    /// Stops, releases the grab and waits for the reader; no callback runs after it returns.
    void stop();
    ~DesktopInput();
    DesktopInput(const DesktopInput&) = delete;
    DesktopInput& operator=(const DesktopInput&) = delete;

    bool running() const;

    struct Impl;

private:
    explicit DesktopInput(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

} // namespace orvid::platform

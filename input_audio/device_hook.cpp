/*
 * Keeps one process-wide desktop input hook in the static HookState and carries its events to the
 * target window. Install stops any earlier session and starts a DesktopInput whose callbacks tag
 * each event with the session number and push it into a mutex-guarded queue. enqueue posts a
 * single queued drainQueue call to a receiver QObject on the installing thread. drainQueue pops
 * items one by one and deliver sends each as the mode's registered message. stopSession bumps the
 * session, and deliver drops every item whose session no longer matches, so events of a removed or
 * replaced hook never reach a window.
 */
#include "input_audio/device_hook.h"

#include "platform/desktop_input.h"
#include "platform/registered_messages.h"
#include "platform/trace.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace orvid {
using namespace platform;

namespace {

struct ModeMessages
{
    int mode;
    const char* keyMessage;
    const char* mouseMessage;
};

// Hook modes and the messages their events are sent as.
constexpr ModeMessages kModeMessages[] = {
    {HOOK_SINGLEKEY, "WM_HOOK_KEY_SINGLEKEY_MSG", nullptr},
    {HOOK_HITKEY, "WM_HOOK_KEY_HITKEY_MSG", nullptr},
    {HOOK_KBMACRO, "WM_HOOK_KEY_KBMACRO_MSG", "WM_HOOK_KEY_MSMACRO_MSG"},
    {HOOK_KBMACROPREVIOUS, "WM_HOOK_KEY_KBMACROPREVIOUS_MSG", "WM_HOOK_KEY_MSMACROPREVIOUS_MSG"},
    {HOOK_KBMACROLATER, "WM_HOOK_KEY_KBMACROLATER_MSG", "WM_HOOK_KEY_MSMACROLATER_MSG"},
    {HOOK_KBMACROSINGLE, "WM_HOOK_KEY_KBMACROSINGLE_MSG", "WM_HOOK_KEY_MSMACROSINGLE_MSG"},
    {HOOK_MOU_SINGLEKEY, "WM_HOOK_MOU_SINGLEKEY_MSG", nullptr},
    {HOOK_MOU_HITKEY, "WM_HOOK_MOU_HITKEY_MSG", nullptr},
    {HOOK_MOU_KBMACRO, "WM_HOOK_MOU_KBMACRO_MSG", nullptr},
};

// Linear search of the table; a mode not listed, such as 64, gives null, and both message lookups
// then return 0.
const ModeMessages* findMode(int mode)
{
    for (const ModeMessages& row : kModeMessages) {
        if (row.mode == mode)
            return &row;
    }
    return nullptr;
}

struct KeyItem
{
    MessageId message;
    KeyHookRecord record;
};
struct ButtonItem
{
    MessageId message;
    MouseHookRecord record;
};
struct EndItem
{
    HookEnd end;
};
struct QueuedItem
{
    std::uint64_t session;
    std::variant<KeyItem, ButtonItem, EndItem> item;
};

// The one hook of the process. Events come from the reader thread into the queue; the thread that
// installed the hook takes them out and sends them, so the reader never waits for the window.
struct HookState
{
    std::unique_ptr<DesktopInput> input;
    int mode = 0;
    WindowHandle target = 0;
    bool keyboard = false;
    bool mouse = false;
    std::uint64_t session = 0; // changes with every install and removal
    HookFailure lastFailure = HookFailure::None;
    // Empty until Availability first probes; then cached together with availabilityDisplay.
    std::optional<HookFailure> availability;
    std::string availabilityDisplay; // the display the availability was asked for
    std::chrono::milliseconds idleLimit{60000};
    std::chrono::milliseconds escapeHold{2000};
    // Created by the first Install that starts input, and kept after that; while it is null,
    // enqueue stores items but posts no drain.
    QPointer<QObject> receiver; // lives on the installing thread

    std::mutex queueMutex;
    std::deque<QueuedItem> queue;
    // Set when a drain is posted and cleared only when drainQueue finds the queue empty, so a
    // burst of events posts one queued call; guarded by queueMutex.
    bool drainScheduled = false;
};

HookState& state()
{
    static HookState s;
    return s;
}

void drainQueue();

// The flag is tested here and cleared in drainQueue under the same lock, so an item pushed while a
// drain is finishing is either taken by that drain or posts a new one.
void enqueue(QueuedItem item)
{
    HookState& s = state();
    std::lock_guard lock(s.queueMutex);
    s.queue.push_back(std::move(item));
    if (s.drainScheduled || !s.receiver)
        return;
    s.drainScheduled = true;
    // Queued, so drainQueue runs on the receiver's thread and not on the thread that pushed the
    // item.
    QMetaObject::invokeMethod(s.receiver.data(), &drainQueue, Qt::QueuedConnection);
}

// Items already queued, and any the stopping input still pushes with the old number, fail
// deliver's session check afterwards. Mode and target are left for the callers to clear.
void stopSession()
{
    HookState& s = state();
    ++s.session;
    if (s.input) {
        s.input->stop();
        s.input.reset();
    }
}

// Runs on the receiver's thread, from drainQueue.
void deliver(const QueuedItem& queued)
{
    HookState& s = state();
    if (queued.session != s.session)
        return; // from a hook that was removed meanwhile
    if (const auto* key = std::get_if<KeyItem>(&queued.item)) {
        // lParam points to this local copy, which lives until sendMessage returns.
        KeyHookRecord record = key->record;
        sendMessage(s.target, HookKeyMessage(s.mode), key->message, reinterpret_cast<LParam>(&record));
    } else if (const auto* button = std::get_if<ButtonItem>(&queued.item)) {
        MouseHookRecord record = button->record;
        sendMessage(s.target, HookMouseMessage(s.mode), button->message, reinterpret_cast<LParam>(&record));
    } else if (const auto* end = std::get_if<EndItem>(&queued.item)) {
        // The target is saved and the state cleared before the end message is sent, so the old
        // window still gets it, and a handler that installs a new hook from inside that message
        // keeps it.
        const WindowHandle target = s.target;
        stopSession();
        s.mode = 0;
        s.target = 0;
        sendMessage(target, WM_HOOK_ENDED_MSG, static_cast<WParam>(end->end), 0);
    }
}

// Takes one item per lock, so deliver, which sends messages and may install or remove the hook,
// runs without holding queueMutex.
void drainQueue()
{
    HookState& s = state();
    for (;;) {
        QueuedItem item;
        {
            std::lock_guard lock(s.queueMutex);
            if (s.queue.empty()) {
                s.drainScheduled = false;
                return;
            }
            item = std::move(s.queue.front());
            s.queue.pop_front();
        }
        deliver(item);
    }
}

HookFailure toFailure(DesktopInputError error)
{
    switch (error) {
    case DesktopInputError::None:
        return HookFailure::None;
    case DesktopInputError::NoDisplay:
        return HookFailure::NoDisplay;
    case DesktopInputError::NoRecordExtension:
        return HookFailure::NoRecordExtension;
    case DesktopInputError::KeyboardGrabbed:
        return HookFailure::KeyboardGrabbed;
    case DesktopInputError::RecordFailed:
        return HookFailure::RecordFailed;
    }
    // Reached only for values outside the listed enumerators.
    return HookFailure::RecordFailed;
}

HookEnd toHookEnd(DesktopInputEnd end)
{
    switch (end) {
    case DesktopInputEnd::Idle:
        return HookEnd::Idle;
    case DesktopInputEnd::EscapeHeld:
        return HookEnd::EscapeHeld;
    // Any end other than Idle or EscapeHeld is reported as DisplayLost.
    default:
        return HookEnd::DisplayLost;
    }
}

} // namespace

MessageId HookKeyMessage(int mode)
{
    const ModeMessages* row = findMode(mode);
    return row ? registerMessage(row->keyMessage) : 0;
}

MessageId HookMouseMessage(int mode)
{
    const ModeMessages* row = findMode(mode);
    // Modes with a null mouse name, such as HOOK_SINGLEKEY, give 0, which Install uses to drop
    // mouse reporting.
    return row && row->mouseMessage ? registerMessage(row->mouseMessage) : 0;
}

const char* HookFailureTextKey(HookFailure failure)
{
    switch (failure) {
    case HookFailure::None:
        return "";
    case HookFailure::NoDisplay:
        return "hook_failure_no_display";
    case HookFailure::NoRecordExtension:
        return "hook_failure_no_record";
    case HookFailure::KeyboardGrabbed:
        return "hook_failure_grabbed";
    case HookFailure::RecordFailed:
        return "hook_failure_refused";
    }
    // Reached only for values outside the listed enumerators.
    return "hook_failure_refused";
}

const char* HookEndTextKey(HookEnd end)
{
    switch (end) {
    case HookEnd::Idle:
        return "hook_end_idle";
    case HookEnd::EscapeHeld:
        return "hook_end_escape";
    case HookEnd::DisplayLost:
        return "hook_end_display";
    }
    return "hook_end_display";
}

CDeviceHook::~CDeviceHook()
{
    Remove();
}

bool CDeviceHook::Install(int mode, WindowHandle target, bool keyboard, bool mouse)
{
    HookState& s = state();
    // The old session stops first, so after a failed Install no hook is left; the old mode and
    // target stay in the state but Mode and Target report 0 while input is null.
    stopSession();
    s.lastFailure = HookFailure::None;
    // Example: HOOK_SINGLEKEY with mouse true has no mouse message, so only keys are reported.
    const bool reportsMouse = mouse && HookMouseMessage(mode) != 0;
    // With neither part wanted, no input starts: the call returns true and stores mode and target,
    // but IsInstalled stays false and Mode and Target report 0.
    if (keyboard || reportsMouse) {
        if (!s.receiver)
            s.receiver = new QObject(QCoreApplication::instance());
        DesktopInputOptions options;
        options.grabKeyboard = keyboard;
        options.idleLimit = s.idleLimit;
        options.escapeHold = s.escapeHold;
        // The number stopSession has just set; the next stop bumps it, and items from these
        // callbacks are then dropped.
        const std::uint64_t session = s.session;
        DesktopInputCallbacks callbacks;
        if (keyboard) {
            callbacks.key = [session](const DesktopKeyEvent& e) {
                enqueue({session, KeyItem{e.message, e.record}});
            };
        }
        if (reportsMouse) {
            callbacks.button = [session](const DesktopButtonEvent& e) {
                enqueue({session, ButtonItem{e.message, e.record}});
            };
        }
        callbacks.ended = [session](DesktopInputEnd end) { enqueue({session, EndItem{toHookEnd(end)}}); };
        DesktopInputError error = DesktopInputError::None;
        s.input = DesktopInput::start(options, std::move(callbacks), &error);
        // On failure the reason is kept for LastFailure.
        if (!s.input) {
            s.lastFailure = toFailure(error);
            tracef("input hook: install failed (%d)", static_cast<int>(s.lastFailure));
            return false;
        }
    }
    s.mode = mode;
    s.target = target;
    s.keyboard = keyboard;
    s.mouse = reportsMouse;
    return true;
}

bool CDeviceHook::Remove()
{
    HookState& s = state();
    // Read before stopSession resets the input.
    const bool wasInstalled = s.input != nullptr;
    stopSession();
    // The target stays set, but Target reports 0 once the input is gone.
    s.mode = 0;
    s.keyboard = s.mouse = false;
    return wasInstalled;
}

bool CDeviceHook::IsInstalled()
{
    return state().input != nullptr;
}

int CDeviceHook::Mode()
{
    return state().input ? state().mode : 0;
}

WindowHandle CDeviceHook::Target()
{
    return state().input ? state().target : 0;
}

HookFailure CDeviceHook::LastFailure()
{
    return state().lastFailure;
}

HookFailure CDeviceHook::Availability()
{
    HookState& s = state();
    const char* display = std::getenv("DISPLAY");
    const std::string current = display ? display : "";
    // Probes again whenever DISPLAY differs from the value at the last probe; an unset DISPLAY is
    // compared as an empty string.
    if (!s.availability || s.availabilityDisplay != current) {
        s.availability = toFailure(DesktopInput::probe());
        s.availabilityDisplay = current;
    }
    return *s.availability;
}

void CDeviceHook::SetLimits(std::chrono::milliseconds idle, std::chrono::milliseconds escapeHold)
{
    // Read by the next Install; a running hook keeps the limits it was started with.
    state().idleLimit = idle;
    state().escapeHold = escapeHold;
}

} // namespace orvid

#pragma once
// Window messages between threads. A `MessageTarget` is a receiver owned by one thread (the thread
// that created it, which runs a Qt event loop: the UI thread for windows). Anyone may
//  - post a message: it is queued to the receiver's thread and handled there later;
//  - send a message: it is handled on the receiver's thread while the sender waits for the result
//    (called directly when the sender already is that thread).
// Messages issued by one thread are handled in the order they were issued, posts and sends alike.
// A send never hangs on a receiver that cannot answer: it returns undelivered when the receiver is
// closed or destroyed (also while the send waits), when the optional abort event is set, or, on a
// worker thread of `WorkerSlots`, when that worker's stop event is set.

#include "platform/event.h"
#include "platform/window_messages.h"

#include <QObject>
#include <cstdint>
#include <functional>

namespace orvid::platform {

/// Identifies a receiver process-wide, like a window handle. 0 is no receiver; a handle is never
/// reused within a process, so a stale handle simply finds nothing.
using WindowHandle = std::uint64_t;

struct SendResult
{
    bool delivered = false; ///< the receiver's handler ran and returned `result`
    LResult result = 0;
};

class MessageTarget : public QObject
{
    Q_OBJECT
public:
    using Handler = std::function<LResult(MessageId message, WParam wParam, LParam lParam)>;

    explicit MessageTarget(Handler handler = {}, QObject* parent = nullptr);
    /// Closes the target (see `close`); pending sends return undelivered.
    ~MessageTarget() override;

    WindowHandle handle() const { return handle_; }
    /// Replaces the handler; call it on the receiver's thread.
    void setHandler(Handler handler);

    /// Stops taking messages: sends waiting for this target return undelivered, queued posts are
    /// dropped, and later posts and sends fail. Used when the window starts to go away.
    void close();
    bool isOpen() const;

protected:
    /// Handles one message on the receiver's thread; the default calls the handler (0 without one).
    virtual LResult handleMessage(MessageId message, WParam wParam, LParam lParam);
    bool event(QEvent* event) override;

private:
    friend struct MessageDispatch;
    WindowHandle handle_;
    Handler handler_;
};

/// Queues the message to the receiver's thread. False when there is no such open receiver.
bool postMessage(WindowHandle target, MessageId message, WParam wParam = 0, LParam lParam = 0);
/// Handles the message on the receiver's thread and returns its result (see the file comment).
/// `abort`, when given, ends the wait undelivered once it is set.
SendResult sendMessage(WindowHandle target, MessageId message, WParam wParam = 0, LParam lParam = 0,
                       Event* abort = nullptr);
/// Sends WM_COPYDATA of data kind `kind` with `byteCount` bytes at `data` (valid while the send
/// runs); wParam names the target, as the receivers expect.
SendResult sendCopyData(WindowHandle target, std::uintptr_t kind, const void* data, std::uint32_t byteCount);
/// True while `target` names an open receiver.
bool isWindow(WindowHandle target);

} // namespace orvid::platform

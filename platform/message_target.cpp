#include "platform/message_target.h"

#include "platform/worker_slots.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>
#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace orvid::platform {

namespace {

// One send on its way. The receiver may run it only while it is still pending; a sender that gives
// up marks it abandoned first, so a handler never reads parameters (such as a CopyDataStruct on the
// sender's stack) after the sender returned.
struct SendCall
{
    enum State
    {
        Pending,
        Running,
        Finished,
        Abandoned
    };
    MessageId message = 0;
    WParam wParam = 0;
    LParam lParam = 0;
    std::atomic<int> state{Pending};
    LResult result = 0;
    Event done{ResetMode::Manual, false};

    bool claim(State to)
    {
        int expected = Pending;
        return state.compare_exchange_strong(expected, to);
    }
    void abandon()
    {
        if (claim(Abandoned))
            done.set();
    }
};

struct TargetEntry
{
    MessageTarget* object = nullptr;
    std::vector<std::shared_ptr<SendCall>> pending;
};

struct Table
{
    std::mutex mutex;
    std::unordered_map<WindowHandle, TargetEntry> targets;
    WindowHandle nextHandle = 1;
};

Table& table()
{
    static Table t;
    return t;
}

const QEvent::Type kMessageEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

class MessageEvent : public QEvent
{
public:
    MessageEvent(MessageId m, WParam w, LParam l, std::shared_ptr<SendCall> call)
        : QEvent(kMessageEvent), message(m), wParam(w), lParam(l), call(std::move(call))
    {
    }
    // Dropped unhandled (the receiver went away with the message queued): the sender returns.
    ~MessageEvent() override
    {
        if (call)
            call->abandon();
    }
    MessageId message;
    WParam wParam;
    LParam lParam;
    std::shared_ptr<SendCall> call;
};

void forgetPending(WindowHandle handle, const std::shared_ptr<SendCall>& call)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    if (auto it = t.targets.find(handle); it != t.targets.end())
        std::erase(it->second.pending, call);
}

} // namespace

struct MessageDispatch
{
    static LResult run(MessageTarget* target, MessageId m, WParam w, LParam l)
    {
        return target->handleMessage(m, w, l);
    }
};

MessageTarget::MessageTarget(Handler handler, QObject* parent) : QObject(parent), handler_(std::move(handler))
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    handle_ = t.nextHandle++;
    t.targets[handle_].object = this;
}

MessageTarget::~MessageTarget()
{
    close();
}

void MessageTarget::setHandler(Handler handler)
{
    handler_ = std::move(handler);
}

void MessageTarget::close()
{
    std::vector<std::shared_ptr<SendCall>> pending;
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.targets.find(handle_);
        if (it == t.targets.end())
            return;
        pending = std::move(it->second.pending);
        t.targets.erase(it);
    }
    for (auto& call : pending)
        call->abandon();
}

bool MessageTarget::isOpen() const
{
    return isWindow(handle_);
}

LResult MessageTarget::handleMessage(MessageId message, WParam wParam, LParam lParam)
{
    return handler_ ? handler_(message, wParam, lParam) : 0;
}

bool MessageTarget::event(QEvent* event)
{
    if (event->type() != kMessageEvent)
        return QObject::event(event);
    auto* msg = static_cast<MessageEvent*>(event);
    if (!isOpen())
        return true; // closed: posts are dropped, the event's destructor releases a sender
    if (!msg->call) {
        handleMessage(msg->message, msg->wParam, msg->lParam);
        return true;
    }
    std::shared_ptr<SendCall> call = msg->call;
    if (!call->claim(SendCall::Running))
        return true; // the sender gave up
    forgetPending(handle_, call);
    call->result = handleMessage(call->message, call->wParam, call->lParam);
    call->state = SendCall::Finished;
    call->done.set();
    return true;
}

bool postMessage(WindowHandle target, MessageId message, WParam wParam, LParam lParam)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.targets.find(target);
    if (it == t.targets.end())
        return false;
    // Posted under the table lock: the target can't be destroyed in between (its destructor takes
    // the lock first), and QObject's destructor discards what is still queued.
    QCoreApplication::postEvent(it->second.object, new MessageEvent(message, wParam, lParam, nullptr));
    return true;
}

SendResult sendMessage(WindowHandle target, MessageId message, WParam wParam, LParam lParam, Event* abort)
{
    auto call = std::make_shared<SendCall>();
    call->message = message;
    call->wParam = wParam;
    call->lParam = lParam;
    MessageTarget* direct = nullptr;
    {
        Table& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.targets.find(target);
        if (it == t.targets.end())
            return {};
        if (it->second.object->thread() == QThread::currentThread()) {
            direct = it->second.object;
        } else {
            it->second.pending.push_back(call);
            QCoreApplication::postEvent(it->second.object, new MessageEvent(message, wParam, lParam, call));
        }
    }
    if (direct)
        return {true, MessageDispatch::run(direct, message, wParam, lParam)};

    std::array<Event*, 3> events{};
    std::size_t count = 0;
    events[count++] = &call->done;
    if (abort)
        events[count++] = abort;
    if (Event* stop = WorkerSlots::currentStopEvent(); stop && stop != abort)
        events[count++] = stop;
    int which = Event::waitAny(std::span<Event* const>(events.data(), count));
    if (which != 0) {
        // Asked to stop. If the receiver has not started on the message, it never will; if it is
        // running it, wait for the end, since it may be reading the parameters.
        if (call->claim(SendCall::Abandoned)) {
            forgetPending(target, call);
            return {};
        }
        call->done.wait();
    }
    if (call->state.load() != SendCall::Finished)
        return {};
    return {true, call->result};
}

SendResult sendCopyData(WindowHandle target, std::uintptr_t kind, const void* data, std::uint32_t byteCount)
{
    CopyDataStruct cds;
    cds.dwData = kind;
    cds.cbData = byteCount;
    cds.lpData = data;
    return sendMessage(target, WM_COPYDATA, static_cast<WParam>(target), reinterpret_cast<LParam>(&cds));
}

bool isWindow(WindowHandle target)
{
    Table& t = table();
    std::lock_guard lock(t.mutex);
    return t.targets.count(target) != 0;
}

} // namespace orvid::platform

#include "platform/ui_timers.h"

#include "platform/ui_notify.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <map>

namespace orvid {
namespace {
constexpr const char* kHolderName = "orvid_control_timers";

// Lives as a child of its control, so its timers end with the control.
class TimerHolder : public QObject
{
public:
    explicit TimerHolder(QObject* control) : QObject(control) { setObjectName(kHolderName); }

    void Set(int id, int elapseMs)
    {
        QTimer*& t = timers_[id];
        if (!t) {
            t = new QTimer(this);
            QObject::connect(t, &QTimer::timeout, this, [this, id] { Fire(id); });
        }
        t->start(std::max(0, elapseMs));
    }
    void Kill(int id)
    {
        auto it = timers_.find(id);
        if (it != timers_.end())
            it->second->stop();
    }
    void KillAll()
    {
        for (auto& [id, t] : timers_)
            t->stop();
    }
    bool Armed(int id) const
    {
        auto it = timers_.find(id);
        return it != timers_.end() && it->second->isActive();
    }

private:
    void Fire(int id)
    {
        QObject* control = parent();
        if (auto* target = dynamic_cast<ITimerControl*>(control)) {
            target->OnControlTimer(id);
            return;
        }
        if (auto* w = qobject_cast<QWidget*>(control)) {
            if (NotifyBridge* bridge = NotifyBridge::ForWidget(w))
                bridge->SendNotify(w, notify::kTimer, id);
        }
    }

    std::map<int, QTimer*> timers_;
};

TimerHolder* Holder(QObject* control, bool create)
{
    auto* h = control->findChild<TimerHolder*>(kHolderName, Qt::FindDirectChildrenOnly);
    if (!h && create)
        h = new TimerHolder(control);
    return h;
}

template <typename F> void OnControlThread(QObject* control, F f)
{
    if (!control)
        return;
    if (QThread::currentThread() == control->thread()) {
        f(control);
        return;
    }
    QPointer<QObject> guard(control);
    QMetaObject::invokeMethod(
        control,
        [guard, f] {
            if (guard)
                f(guard.data());
        },
        Qt::QueuedConnection);
}
} // namespace

void CControlTimers::SetTimer(QObject* control, int id, int elapseMs)
{
    OnControlThread(control, [id, elapseMs](QObject* c) { Holder(c, true)->Set(id, elapseMs); });
}

void CControlTimers::KillTimer(QObject* control, int id)
{
    OnControlThread(control, [id](QObject* c) {
        if (TimerHolder* h = Holder(c, false))
            h->Kill(id);
    });
}

void CControlTimers::KillAllTimers(QObject* control)
{
    OnControlThread(control, [](QObject* c) {
        if (TimerHolder* h = Holder(c, false))
            h->KillAll();
    });
}

bool CControlTimers::IsTimerArmed(QObject* control, int id)
{
    TimerHolder* h = control ? Holder(control, false) : nullptr;
    return h && h->Armed(id);
}

} // namespace orvid

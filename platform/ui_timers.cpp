#include "platform/ui_timers.h"

#include "platform/ui_notify.h"

#include <QPointer>
#include <QThread>
#include <QTimer>

#include <map>
#include <mutex>
#include <unordered_map>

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
    // The period timer `id` is armed with; -1 when it is not armed.
    int Period(int id) const
    {
        auto it = timers_.find(id);
        return it != timers_.end() && it->second->isActive() ? it->second->interval() : -1;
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

// The holder of each control, found again without a search of the control's children (a frame
// timer looks for it on every tick). A holder ends with its control, which clears its pointer
// here; a new control at the address of one that ended finds that pointer cleared.
TimerHolder* Holder(QObject* control, bool create)
{
    static std::mutex lock;
    static std::unordered_map<const QObject*, QPointer<TimerHolder>> holders;
    const std::lock_guard guard(lock);
    if (auto it = holders.find(control); it != holders.end() && it->second)
        return it->second.data();
    if (!create)
        return nullptr;
    std::erase_if(holders, [](const auto& entry) { return !entry.second; });
    auto* h = new TimerHolder(control);
    holders[control] = h;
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
    return ArmedPeriod(control, id) >= 0;
}

int CControlTimers::ArmedPeriod(QObject* control, int id)
{
    TimerHolder* h = control ? Holder(control, false) : nullptr;
    return h ? h->Period(id) : -1;
}

} // namespace orvid

// Timers on a control: armed with an id and a period, they fire on the UI thread until killed.
// A control that implements ITimerControl gets OnControlTimer(id); any other control sends the
// notification "timer" (wParam = id) to its window. Arming and killing may be done from any thread
// (worker threads arm timers on device tabs instead of touching the pages).
#pragma once

#include <QWidget>

namespace orvid {

class ITimerControl
{
public:
    virtual ~ITimerControl() = default;
    virtual void OnControlTimer(int id) = 0;
};

class CControlTimers
{
public:
    // Arms (or re-arms with the new period) timer `id` of the control.
    static void SetTimer(QObject* control, int id, int elapseMs);
    static void KillTimer(QObject* control, int id);
    static void KillAllTimers(QObject* control);
    // Whether timer `id` of the control is armed (UI thread only).
    static bool IsTimerArmed(QObject* control, int id);
    // The period timer `id` of the control is armed with, or -1 when it is not armed (UI thread only).
    static int ArmedPeriod(QObject* control, int id);
};

} // namespace orvid

// Hands a notification a custom control sends itself to the notification bridge of the window the
// control is in (if any), the same way the bridge reports the standard controls' actions.
#pragma once

#include <QString>
#include <QWidget>

namespace orvid {

void DeliverNotify(QWidget* sender, const QString& type, qint64 wParam, qint64 lParam);

// Emits the control's own notify signal and hands the same notification to the window's bridge.
template <class Control> void SendNotify(Control* sender, const QString& type, qint64 wParam, qint64 lParam)
{
    emit sender->notify(type, wParam, lParam);
    DeliverNotify(sender, type, wParam, lParam);
}

// A control that reports the pointer entering ("msenter") and leaving ("msleave") while enabled.
template <class Control> void NotifyHover(Control* sender, bool& hot, bool entering)
{
    if (!sender->isEnabled())
        return;
    hot = entering;
    SendNotify(sender, entering ? QStringLiteral("msenter") : QStringLiteral("msleave"), 0, 0);
    sender->update();
}

} // namespace orvid

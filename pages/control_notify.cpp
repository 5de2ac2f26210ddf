/*
 * Passes a control's notification to the bridge NotifyBridge::ForWidget finds for it, narrowing
 * wParam and lParam to std::intptr_t; with no bridge, nothing happens.
 */
#include "pages/control_notify.h"

#include "platform/ui_notify.h"

namespace orvid {

void DeliverNotify(QWidget* sender, const QString& type, qint64 wParam, qint64 lParam)
{
    if (NotifyBridge* bridge = NotifyBridge::ForWidget(sender))
        bridge->SendNotify(sender, type, static_cast<std::intptr_t>(wParam),
                           static_cast<std::intptr_t>(lParam));
}

} // namespace orvid

#include "app/page_rows.h"

#include "devices/corvane_usb_device.h"
#include "pages/light_control.h"
#include "platform/trace.h"
#include "platform/ui_notify.h"

namespace orvid {

namespace {

void TraceRow(const char* page, const DispatchHit& hit, const TNotifyUI& msg)
{
    platform::trace(QString::fromLatin1(page) + QStringLiteral(": ") + QString::fromLatin1(DispatchOpName(hit.op)) +
                    QLatin1Char(' ') + QString::number(hit.arg) + QLatin1Char(' ') + QString::number(msg.wParam));
}

bool LeavesLightSync(DispatchOp op)
{
    switch (op) {
    case DispatchOp::TakeCollectedColour:
    case DispatchOp::LightDirection:
    case DispatchOp::LightColourful:
    case DispatchOp::LightBrightness:
    case DispatchOp::LightSpeed:
    case DispatchOp::LightMode:
    case DispatchOp::LightColour:
    case DispatchOp::LightChannelTyped:
        return true;
    default:
        return false;
    }
}

} // namespace

void RouteToLightPage(CCorvaneUSBDevice* device, const DispatchHit& hit, const TNotifyUI& msg)
{
    TraceRow("lighting page", hit, msg);
    // The current device's lighting page acts on its own controls: it changes the device's light
    // record and takes the device out of synchronised lighting where the change asks for it.
    auto* page = device ? qobject_cast<CLightControlUI*>(device->GetLightPage()) : nullptr;
    if (page && msg.pSender && page->isAncestorOf(msg.pSender)) {
        page->Notify(msg.sType, msg.pSender, msg.wParam);
        return;
    }
    // A device without a lighting page: the change still takes it out of synchronised lighting.
    if (device && LeavesLightSync(hit.op))
        device->SetLightSync(0);
}

void RouteToPagePlaceholder(const char* page, const DispatchHit& hit, const TNotifyUI& msg)
{
    TraceRow(page, hit, msg);
}

} // namespace orvid

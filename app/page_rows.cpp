#include "app/page_rows.h"

#include "devices/corvane_usb_device.h"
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
    // A change the user makes on the lighting page takes the device out of synchronised lighting.
    if (device && LeavesLightSync(hit.op))
        device->SetLightSync(0);
    // The lighting page's controls act on the page itself; the window only takes the device out
    // of synchronised lighting.
    TraceRow("lighting page", hit, msg);
}

void RouteToPagePlaceholder(const char* page, const DispatchHit& hit, const TNotifyUI& msg)
{
    TraceRow(page, hit, msg);
}

} // namespace orvid

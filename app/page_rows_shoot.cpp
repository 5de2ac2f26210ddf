// The shooting page's rows: each notification of the page's controls becomes the page's operation
// (pages/shoot_control.h) on the current mouse's page.
#include "app/page_rows.h"

#include "devices/corvane_usb_device.h"
#include "pages/shoot_control.h"
#include "platform/trace.h"

namespace orvid {

// True for exactly the nine operations that RouteToShootPage's switch acts on; any other operation
// is left to the dispatch's other routes.
bool IsShootPageOp(DispatchOp op)
{
    switch (op) {
    case DispatchOp::ShootSave:
    case DispatchOp::ShootReset:
    case DispatchOp::ShootImport:
    case DispatchOp::ShootExport:
    case DispatchOp::BulletStep:
    case DispatchOp::ShootGun:
    case DispatchOp::ShootBullet:
    case DispatchOp::BulletCompensation:
    case DispatchOp::BulletValueTyped:
        return true;
    default:
        return false;
    }
}

void RouteToShootPage(CCorvaneUSBDevice* device, const DispatchHit& hit,
                      const std::function<QString(bool save)>& pickFile)
{
    // Without a device, or with no shooting page among the device's children, the row is only
    // traced and nothing else happens.
    auto* page = device ? device->findChild<CShootControlUI*>() : nullptr;
    if (page == nullptr) {
        platform::trace(QStringLiteral("shooting page: none for ") + QString::fromLatin1(DispatchOpName(hit.op)));
        return;
    }
    switch (hit.op) {
    case DispatchOp::ShootGun:
        // Choosing a gun also refreshes the bullet view, so it follows the newly chosen gun.
        page->SelectGun(hit.arg);
        page->ShowBullet();
        break;
    case DispatchOp::ShootBullet:
        page->SelectBullet(hit.arg);
        break;
    case DispatchOp::BulletStep:
        // An arg of 0 steps to the previous bullet; any other value steps to the next one.
        if (hit.arg == 0)
            page->PreviousBullet();
        else
            page->NextBullet();
        break;
    case DispatchOp::BulletValueTyped:
        page->SaveBullet();
        break;
    case DispatchOp::BulletCompensation:
        // An arg of 0 shows the X direction's compensation; any other value shows the Y
        // direction's.
        if (hit.arg == 0)
            page->ShowXDirection();
        else
            page->ShowYDirection();
        break;
    case DispatchOp::ShootReset:
        // Only the gun currently chosen on the page is reset.
        page->ResetGun(page->CurrentGun());
        break;
    case DispatchOp::ShootSave:
        page->SendToMouse();
        break;
    case DispatchOp::ShootImport:
    case DispatchOp::ShootExport: {
        // Export asks the picker for a save path and import asks for an open path. An empty path
        // stops here without touching the page, which covers both a cancelled picker and no picker
        // at all.
        const bool save = hit.op == DispatchOp::ShootExport;
        const QString path = pickFile ? pickFile(save) : QString();
        if (path.isEmpty())
            break;
        if (save)
            page->ExportGun(path);
        else
            page->ImportGun(path);
        break;
    }
    default:
        break;
    }
}

} // namespace orvid

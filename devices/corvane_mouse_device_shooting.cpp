// CCorvaneMouseDevice: the shooting data. The four gun files of the mouse's folder become the
// shooting area (devices/mouse_shooting_area.h), written as one job of the mouse's queue: the
// information block read again for the capacity, then begin, the area and end. The outcome comes
// back to the UI thread; a job dropped before it ran (the queue stopped) is told failed.
#include "devices/corvane_mouse_device.h"

#include "macros/gun_file.h"
#include "pages/shoot_control.h"
#include "platform/trace.h"

#include <QMetaObject>
#include <QPointer>

#include <memory>

namespace orvid {

namespace {

struct ShootingTicket
{
    ShootingTicket(CCorvaneMouseDevice* d, std::function<void(ShootingWrite)> t) : device(d), told(std::move(t)) {}
    ShootingTicket(const ShootingTicket&) = delete;
    ShootingTicket& operator=(const ShootingTicket&) = delete;

    void Report(ShootingWrite outcome)
    {
        ran = true;
        if (CCorvaneMouseDevice* d = device.data()) {
            QMetaObject::invokeMethod(
                d, [told = told, outcome] { told(outcome); }, Qt::QueuedConnection);
        }
    }

    ~ShootingTicket()
    {
        if (!ran) {
            Report(ShootingWrite::Failed);
        }
    }

    QPointer<CCorvaneMouseDevice> device;
    std::function<void(ShootingWrite)> told;
    bool ran = false;
};

ShootSendOutcome PageOutcome(ShootingWrite write)
{
    switch (write) {
    case ShootingWrite::Written:
        return ShootSendOutcome::Written;
    case ShootingWrite::TooLarge:
        return ShootSendOutcome::TooLarge;
    default:
        return ShootSendOutcome::Failed;
    }
}

} // namespace

void CCorvaneMouseDevice::WriteShootingData(std::function<void(ShootingWrite)> told)
{
    GunFileStore guns;
    guns.SetFolders(GetUserDataFolder(), GetDefaultDataFolder());
    std::vector<MacroEventList> area;
    for (int g = 0; g < kGunCount; ++g) {
        area.push_back(GunDeviceEvents(guns.Load(g)));
    }
    const std::size_t length = ShootingAreaLength(area);
    const std::size_t capacity = HasInfoBlock() ? ShootingCapacity(GetInfoBlock().data()) : kShootingAreaLimit;
    if (ShootingAreaOverflow(length, capacity) != 0) {
        platform::tracef("鼠标: 压枪数据 %zu 字节, 超出容量 %zu 字节", length, capacity);
        told(ShootingWrite::TooLarge);
        return;
    }
    if (!IsOpen()) {
        told(ShootingWrite::Failed);
        return;
    }
    auto ticket = std::make_shared<ShootingTicket>(this, std::move(told));
    PostDeviceJob([this, ticket, bytes = BuildShootingArea(area)](platform::Event&) {
        ticket->Report(WriteShootingSequence(m_channel, bytes));
    });
}

void CCorvaneMouseDevice::BindShootPage()
{
    auto* page = findChild<CShootControlUI*>();
    if (page == nullptr) {
        return;
    }
    ShootPageHost host;
    host.sendToMouse = [this](std::function<void(ShootSendOutcome)> told) {
        WriteShootingData([told = std::move(told)](ShootingWrite write) { told(PageOutcome(write)); });
    };
    page->SetHost(std::move(host));
    page->SetShootFolders(GetUserDataFolder(), GetDefaultDataFolder());
    page->InitShootPage();
    page->SelectGun(0);
    page->SelectBullet(0);
}

} // namespace orvid

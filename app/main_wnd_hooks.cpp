// CMainWnd: the operations whose work belongs to the device list, the devices, the pages, the
// child windows, the input hook and the music light. Each is the one place where that part of the
// program plugs into the main window; until it exists the operation does what the window needs of
// it without devices (no device is ever current or connected).
#include "app/main_wnd.h"

#include "devices/device_tables.h"
#include "platform/registered_messages.h"
#include "platform/trace.h"
#include "platform/worker_slots.h"

#include <QHBoxLayout>

namespace orvid {
using namespace platform;

// --- device list and device scan ---

void CMainWnd::PrepareDeviceList() {}

void CMainWnd::TearDownDeviceTabs() {}

void CMainWnd::StartDeviceScan()
{
    // The scan's first pass ends with the instance message, which brings the window forward.
    const WindowHandle self = GetHWND();
    workers_->start(kScanSlot, [self](const WorkerContext& ctx) {
        ctx.stopEvent->reset();
        postMessage(self, appMessages().instance, 0, 0);
        ctx.stopEvent->wait();
        trace("抓取设备线程设定退出");
    });
}

void CMainWnd::StartLightSync()
{
    workers_->start(kLightSyncSlot, [](const WorkerContext& ctx) { ctx.stopEvent->wait(); });
}

int CMainWnd::ConnectedDeviceCount() const
{
    return 0;
}

int CMainWnd::ShownDeviceTabCount() const
{
    int shown = 0;
    if (QWidget* layout = FindControl(QStringLiteral("device_select_layout"))) {
        for (auto* tab : layout->findChildren<CDeviceOptionUI*>(Qt::FindDirectChildrenOnly))
            shown += tab->isVisibleTo(layout) ? 1 : 0;
    }
    return shown;
}

CCorvaneUSBDevice* CMainWnd::CurrentDevice() const
{
    return nullptr;
}

int CMainWnd::QueryFirstKeyboardLinkState()
{
    return -1;
}

void CMainWnd::OnDeviceArrived(int) {}

void CMainWnd::OnDeviceRemoved(int) {}

void CMainWnd::OnDeviceTab(int, int) {}

void CMainWnd::OnDeviceStatus(int)
{
    // With no current device the hint stays as it is.
    if (!CurrentDevice())
        return;
}

std::vector<WorkToolDeviceRow> CMainWnd::DeviceTypeRows() const
{
    std::vector<WorkToolDeviceRow> rows;
    for (const DeviceOptionRow& row : kDeviceOptionTable)
        rows.push_back({row.vendor, row.product, row.kind});
    return rows;
}

// --- device objects ---

void CMainWnd::HandLightControlToDevices(int) {}

void CMainWnd::HandActiveFlagToDevices(int) {}

void CMainWnd::SetPollingPaused(bool) {}

void CMainWnd::DevicesReloadTexts() {}

void CMainWnd::ApplyGameLight(CCorvaneUSBDevice*, std::uintptr_t, std::intptr_t) {}

void CMainWnd::RestoreGameLight(CCorvaneUSBDevice*) {}

// --- pages, dispatch and child windows ---

void CMainWnd::DispatchNotify(TNotifyUI&) {}

void CMainWnd::OnMenuItem(const MenuCmd&) {}

void CMainWnd::OpenSettings(bool) {}

void CMainWnd::OpenSkinWindow() {}

void CMainWnd::RegisterSkinReceiver() {}

void CMainWnd::OpenMacroActionMenu(TNotifyUI&) {}

void CMainWnd::ApplySelectedProfile() {}

// --- input hook and music light ---

void CMainWnd::OnHookMessage(std::uint32_t, std::uintptr_t, std::intptr_t) {}

void CMainWnd::SetTextHook(bool) {}

void CMainWnd::StartMusicCapture() {}

void CMainWnd::OnSpectrum() {}

void CMainWnd::OnScreenColours() {}

void CMainWnd::LoadMusicStyleRecord(const Json::Value&) {}

} // namespace orvid

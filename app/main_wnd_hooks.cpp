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

void CMainWnd::PrepareDeviceList()
{
    if (!deviceList_)
        deviceList_ = new CDeviceList(*this);
}

void CMainWnd::TearDownDeviceTabs() {}

void CMainWnd::StartDeviceScan()
{
    // The scan's first pass ends with the instance message, which brings the window forward.
    PrepareDeviceList();
    deviceList_->StartScan(*workers_, kScanSlot);
}

void CMainWnd::StartLightSync()
{
    workers_->start(kLightSyncSlot, [](const WorkerContext& ctx) { ctx.stopEvent->wait(); });
}

int CMainWnd::ConnectedDeviceCount() const
{
    return deviceList_ ? deviceList_->ConnectedCount() : 0;
}

int CMainWnd::ShownDeviceTabCount() const
{
    return deviceList_ ? deviceList_->FindFirstShown().second : 0;
}

CCorvaneUSBDevice* CMainWnd::CurrentDevice() const
{
    return deviceList_ ? deviceList_->CurrentDevice() : nullptr;
}

int CMainWnd::QueryFirstKeyboardLinkState()
{
    return deviceList_ ? deviceList_->FirstKeyboardLinkState() : -1;
}

void CMainWnd::OnDeviceArrived(int index)
{
    if (deviceList_)
        deviceList_->OnDeviceArrived(index);
}

void CMainWnd::OnDeviceRemoved(int index)
{
    if (deviceList_)
        deviceList_->OnDeviceRemoved(index);
}

void CMainWnd::OnDeviceTab(int tab, int show)
{
    if (deviceList_)
        deviceList_->OnDeviceTab(tab, show);
}

void CMainWnd::OnDeviceStatus(int linkState)
{
    // With no current device the hint stays as it is.
    if (deviceList_)
        deviceList_->OnDeviceStatus(linkState);
}

std::vector<WorkToolDeviceRow> CMainWnd::DeviceTypeRows() const
{
    std::vector<WorkToolDeviceRow> rows;
    for (const DeviceOptionRow& row : kDeviceOptionTable)
        rows.push_back({row.vendor, row.product, row.kind});
    return rows;
}

// --- device objects ---

void CMainWnd::HandLightControlToDevices(int flag)
{
    if (!deviceList_)
        return;
    for (DeviceClass cls : {DeviceClass::Keyboard, DeviceClass::Mouse, DeviceClass::MousePad}) {
        for (CCorvaneUSBDevice* device : deviceList_->Devices().Snapshot(cls))
            device->SetLightControl(flag);
    }
}

void CMainWnd::HandActiveFlagToDevices(int flag)
{
    if (!deviceList_)
        return;
    for (CCorvaneUSBDevice* device : deviceList_->Devices().SnapshotAll())
        device->SetWindowActive(flag);
}

void CMainWnd::SetPollingPaused(bool paused)
{
    if (!deviceList_)
        return;
    for (DeviceClass cls : {DeviceClass::Mouse, DeviceClass::Keyboard}) {
        for (CCorvaneUSBDevice* device : deviceList_->Devices().Snapshot(cls))
            device->SetPollingPaused(paused ? 1 : 0);
    }
}

void CMainWnd::DevicesReloadTexts() {}

void CMainWnd::ApplyGameLight(CCorvaneUSBDevice*, std::uintptr_t, std::intptr_t) {}

void CMainWnd::RestoreGameLight(CCorvaneUSBDevice*) {}

// --- pages, dispatch and child windows ---

void CMainWnd::DispatchNotify(TNotifyUI& msg)
{
    if (deviceList_ && deviceList_->HandleNotify(msg))
        return;
}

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

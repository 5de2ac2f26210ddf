// CMainWnd: the operations whose work belongs to the device list, the devices, the pages, the
// child windows, the input hook and the music light. Each is the one place where that part of the
// program plugs into the main window: it hands the work to the device list (the devices found,
// connected and current), the devices, the child windows or the music inputs. An operation whose
// body is empty has no work in this program.
#include "app/main_wnd.h"

#include "app/device_api_service.h"
#include "app/light_sync.h"
#include "app/windows/dialog_entries.h"
#include "app/windows/music_wnd.h"
#include "app/windows/skin_frame.h"

#include "devices/corvane_mouse_device.h"
#include "devices/device_tables.h"
#include "input_audio/music_inputs.h"
#include "platform/registered_messages.h"
#include "platform/trace.h"
#include "platform/ui_dpi.h"
#include "platform/ui_message_box.h"
#include "platform/worker_slots.h"

#include <cstring>

namespace orvid {
using namespace platform;

// --- device list and device scan ---

void CMainWnd::PrepareDeviceList()
{
    // The list is built once, on first need, with a reference to this window, and every later
    // caller reuses it, so each method below can rely on `deviceList_` once any of the start
    // methods has run.
    if (!deviceList_)
        deviceList_ = new CDeviceList(*this);
}

void CMainWnd::TearDownDeviceTabs() {}

void CMainWnd::StartDeviceScan()
{
    // The scan's first pass ends with the instance message, which brings the window forward.
    PrepareDeviceList();
    // `PrepareDeviceList` must come first: `StartScan` is called through `deviceList_` without a
    // null check, on the worker slot `kScanSlot`.
    deviceList_->StartScan(*workers_, kScanSlot);
}

void CMainWnd::StartLightSync()
{
    PrepareDeviceList();
    // The light sync is built once, over the device list's devices, so the list has to exist
    // before it; a second call reuses the same object.
    if (!lightSync_)
        lightSync_ = std::make_unique<CLightSync>(deviceList_->Devices());
    CLightSync* sync = lightSync_.get();
    // The worker captures only the raw pointer, so the object owned by `lightSync_` has to stay
    // alive for as long as the `kLightSyncSlot` worker runs.
    workers_->start(kLightSyncSlot, [sync](const WorkerContext& ctx) { sync->LightSyncWorker(ctx); });
}

bool CMainWnd::SameMode()
{
    // False until `StartLightSync` has built the light sync.
    return lightSync_ && lightSync_->SameMode(CurrentDevice());
}

int CMainWnd::ConnectedDeviceCount() const
{
    return deviceList_ ? deviceList_->ConnectedCount() : 0;
}

int CMainWnd::ShownDeviceTabCount() const
{
    // `FindFirstShown` returns a pair; its second member is taken as the count, and 0 stands in
    // when there is no list.
    return deviceList_ ? deviceList_->FindFirstShown().second : 0;
}

CCorvaneUSBDevice* CMainWnd::CurrentDevice() const
{
    return deviceList_ ? deviceList_->CurrentDevice() : nullptr;
}

int CMainWnd::QueryFirstKeyboardLinkState()
{
    // -1 means there is no device list yet, not a link state read from a keyboard.
    return deviceList_ ? deviceList_->FirstKeyboardLinkState() : -1;
}

void CMainWnd::OnDeviceArrived(int index)
{
    // The list takes the arrival first, so the steps after it see the new device: macro editors
    // bound, game mode handed over, light modes watched, music inputs recomputed and the change
    // noted for the API.
    if (deviceList_)
        deviceList_->OnDeviceArrived(index);
    BindMacroEditors();
    HandGameModeToKeyboards();
    WatchDeviceLightModes();
    UpdateMusicInputs();
    api_->NoteChanges();
}

void CMainWnd::OnDeviceRemoved(int index)
{
    if (deviceList_)
        deviceList_->OnDeviceRemoved(index);
    // A removal needs only the music inputs recomputed and the change noted; nothing is unbound
    // here.
    UpdateMusicInputs();
    api_->NoteChanges();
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
    // One row per entry of `kDeviceOptionTable`, in the table's order, keeping only vendor,
    // product and kind.
    for (const DeviceOptionRow& row : kDeviceOptionTable)
        rows.push_back({row.vendor, row.product, row.kind});
    return rows;
}

// --- device objects ---

void CMainWnd::HandLightControlToDevices(int flag)
{
    if (!deviceList_)
        return;
    // Only keyboards, mice and mouse pads get the flag; devices of any other class keep theirs.
    for (DeviceClass cls : {DeviceClass::Keyboard, DeviceClass::Mouse, DeviceClass::MousePad}) {
        for (CCorvaneUSBDevice* device : deviceList_->Devices().Snapshot(cls))
            device->SetLightControl(flag);
    }
}

void CMainWnd::HandActiveFlagToDevices(int flag)
{
    if (!deviceList_)
        return;
    // Unlike the light control flag, the active flag goes to every device, whatever its class.
    for (CCorvaneUSBDevice* device : deviceList_->Devices().SnapshotAll())
        device->SetWindowActive(flag);
}

void CMainWnd::SetPollingPaused(bool paused)
{
    if (!deviceList_)
        return;
    // Only mice and keyboards are paused; the bool goes over as 1 or 0.
    for (DeviceClass cls : {DeviceClass::Mouse, DeviceClass::Keyboard}) {
        for (CCorvaneUSBDevice* device : deviceList_->Devices().Snapshot(cls))
            device->SetPollingPaused(paused ? 1 : 0);
    }
}

void CMainWnd::DevicesReloadTexts() {}

// --- pages, dispatch and child windows ---

void CMainWnd::OpenSettings(bool centred)
{
    ShowSetWnd(*this, centred);
}

void CMainWnd::OpenDpiPalette(int stage)
{
    // Null both when there is no current device and when it is not a mouse; then nothing opens.
    auto* mouse = qobject_cast<CCorvaneMouseDevice*>(CurrentDevice());
    if (!mouse)
        return;
    MouseSettingsPage& page = mouse->SettingsPage();
    // An empty optional means no colour was chosen; only a chosen colour reaches the page and
    // marks a change.
    if (const std::optional<QRgb> colour = PickStageColour(*this, page.StageColours(), stage)) {
        page.OnStageColourChosen(stage, *colour);
        api_->NoteChanges();
    }
}

void CMainWnd::OpenSkinWindow()
{
    ShowSkinFrame(skinBtn_);
}

void CMainWnd::RegisterSkinReceiver()
{
    AddSkinReceiverWindow(this);
}

void CMainWnd::OpenMacroActionMenu(TNotifyUI&) {}

// --- input hook and music light ---

void CMainWnd::OnHookMessage(std::uint32_t, std::uintptr_t, std::intptr_t) {}

void CMainWnd::SetTextHook(bool) {}

void CMainWnd::StartMusicCapture()
{
    // The switch is built once, on the audio recorder's single instance, and lives until
    // `StopMusicInputs`.
    if (!musicInputs_)
        musicInputs_ = std::make_unique<MusicInputSwitch>(CAudioRecorImpl::Instance());
    musicInputs_->Begin(GetHWND());
    // Once capture has begun, the light modes are watched and the wanted inputs applied straight
    // away.
    WatchDeviceLightModes();
    UpdateMusicInputs();
}

void CMainWnd::StopMusicInputs()
{
    if (!musicInputs_)
        return;
    // The recorder's target is set to 0 and an empty input set applied before the switch is
    // destroyed; a later `StartMusicCapture` builds a new one.
    CAudioRecorImpl::Instance().Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::SetTarget, 0);
    musicInputs_->Apply({});
    musicInputs_.reset();
}

void CMainWnd::UpdateMusicInputs()
{
    if (!musicInputs_ || !deviceList_)
        return;
    // Does nothing before capture has started; the wanted inputs come from the current keyboard
    // and mouse snapshots.
    musicInputs_->Apply(MusicInputsWanted(deviceList_->Devices().Snapshot(DeviceClass::Keyboard),
                                          deviceList_->Devices().Snapshot(DeviceClass::Mouse)));
}

void CMainWnd::WatchDeviceLightModes()
{
    if (!deviceList_)
        return;
    // Called again on every arrival; `Qt::UniqueConnection` keeps a device already watched from
    // being connected twice, so each light mode change runs `UpdateMusicInputs` once.
    for (CCorvaneUSBDevice* device : deviceList_->Devices().SnapshotAll())
        connect(device, &CCorvaneUSBDevice::LightModeChanged, this, &CMainWnd::UpdateMusicInputs,
                Qt::UniqueConnection);
}

namespace {
template <typename T> T* AtIndex(const std::vector<T*>& list, int index)
{
    // Any index outside the list gives null: with two entries, -1 and 2 both give null, while 1
    // gives the second entry.
    return index >= 0 && index < static_cast<int>(list.size()) ? list[index] : nullptr;
}
} // namespace

void CMainWnd::OnSpectrum()
{
    CMusicLight::Spectrum received;
    // Takes as many bytes as a `Spectrum` holds from `spectrum_`, which the `WM_COPYDATA` handling
    // filled just before.
    std::memcpy(received.data(), spectrum_.data(), sizeof received);
    std::vector<int> kinds;
    CCorvaneUSBDevice *keyboard = nullptr, *mouse = nullptr;
    if (deviceList_) {
        const InterfaceList& list = deviceList_->Interfaces();
        // One kind per interface, in the interface list's order.
        for (int i = 0, n = list.size(); i < n; ++i)
            kinds.push_back(list.entry(i).row.kind);
        // The list's current keyboard and mouse indexes select from the class snapshots; an index
        // out of range gives null.
        keyboard =
            AtIndex(deviceList_->Devices().Snapshot(DeviceClass::Keyboard), deviceList_->CurrentKeyboard());
        mouse = AtIndex(deviceList_->Devices().Snapshot(DeviceClass::Mouse), deviceList_->CurrentMouse());
    }
    // Without a device list the light gets an empty kind list and null devices.
    musicLight_.OnSpectrum(received, kinds, keyboard, mouse);
}

void CMainWnd::OnScreenColours()
{
    CMusicLight::ScreenColours received;
    std::memcpy(received.data(), screenColours_.data(), sizeof received);
    CCorvaneUSBDevice* keyboard =
        deviceList_
            ? AtIndex(deviceList_->Devices().Snapshot(DeviceClass::Keyboard), deviceList_->CurrentKeyboard())
            : nullptr;
    musicLight_.OnScreenColours(received, keyboard);
}

void CMainWnd::LoadMusicStyleRecord(const Json::Value&)
{
    audioStyleStore_.ReadRecord();
}

void CMainWnd::OpenMusicWindow()
{
    // Only one music window at a time: `musicWnd` stays set until the modal loop returns.
    if (musicWnd)
        return;
    auto* wnd = new MusicWnd(audioStyleStore_.ReadRecord());
    wnd->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // When creation fails, the window is deleted and nothing is shown.
    if (!wnd->Create(this, QStringLiteral("  "), QRect(0, 0, MusicWnd::kWidth, MusicWnd::kHeight), false)) {
        delete wnd;
        return;
    }
    int dpi = GetDPI();
    // A DPI outside the accepted set falls back to 96.
    if (!IsAcceptedDpi(dpi)) {
        trace("SET_WND DPI SET ERROR");
        dpi = 96;
    }
    wnd->SetDPI(dpi);
    musicWnd = wnd;
    wnd->CenterWindow();
    // Only a result of 1 writes the record and saves it; a failed save names the store's path.
    if (wnd->ShowModal() == 1) {
        audioStyleStore_.WriteRecord(wnd->Record());
        if (!audioStyleStore_.Save())
            ShowSaveFailed(this, audioStyleStore_.Path(), GetDPI(), QStringLiteral("music styles"));
    }
    // Cleared before `deleteLater`, so the window can be opened again at once.
    musicWnd = nullptr;
    wnd->deleteLater();
}

void CMainWnd::ResetMusicStyles()
{
    if (!audioStyleStore_.Reset()) // the user's styles are kept as they were
        ShowSaveFailed(this, audioStyleStore_.Path(), GetDPI(), QStringLiteral("default music styles"));
}

} // namespace orvid

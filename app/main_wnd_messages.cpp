// CMainWnd: the custom message handler and the timer handler.
#include "app/main_wnd.h"

#include "app/device_api_service.h"

#include "platform/registered_messages.h"
#include "platform/trace.h"
#include "platform/ui_timers.h"

#include <algorithm>
#include <cstring>

namespace orvid {
using namespace platform;

std::intptr_t CMainWnd::HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                            bool& handled)
{
    // Unhandled by default; only `WM_DESTROY`, `WM_TIMER` and `WM_MENUCLICK_MSG` set it.
    handled = false;
    const AppMessages& ids = appMessages();

    // --- acted on in every power state ---
    switch (msg) {
    case WM_ACTIVATE:
        // Any nonzero `wParam` counts as active: 2 gives 1 for both flags, and 0 clears both.
        windowActive_ = hover_ = wParam == 0 ? 0 : 1;
        HandActiveFlagToDevices(hover_);
        return 0;
    case WM_MOUSEHOVER:
        // Hover changes only while the window is inactive; an active window keeps the flag at 1.
        if (!windowActive_) {
            hover_ = 1;
            HandActiveFlagToDevices(hover_);
        }
        return 0;
    case WM_MOUSELEAVE:
        if (!windowActive_) {
            hover_ = 0;
            HandActiveFlagToDevices(hover_);
        }
        return 0;
    case WM_MOUSEWHEEL:
        // The wheel moves keyboard focus to the settings button, when there is one.
        if (setBtn_)
            setBtn_->setFocus();
        return 0;
    case WM_DESTROY:
        // The tray icon is removed and the workers stopped before the quit is posted.
        tray_->DeleteTrayIcon();
        StopWorkers();
        PostQuitMessage(0);
        handled = true;
        return 0;
    case WM_POWERBROADCAST:
        // On resume the devices get `lightControl_` back; on suspend they get 0 while
        // `lightControl_` keeps its value for the next resume. Other power events change nothing.
        if (wParam == PBT_APMRESUMEAUTOMATIC) {
            MainGlobals().awake = 1;
            HandLightControlToDevices(lightControl_);
        } else if (wParam == PBT_APMSUSPEND) {
            MainGlobals().awake = 0;
            HandLightControlToDevices(0);
        }
        return 0;
    default:
        break;
    }
    // The registered message ids are not constants, so they are compared after the switch.
    if (msg == ids.instance) {
        // lParam 0 is the device scan's first pass; anything else a user or a program asking.
        if (lParam != 0)
            stayHidden_ = false;
        // The window comes forward in both cases, but `stayHidden_` is cleared only for a request,
        // and only the scan's first pass marks the scan done.
        BringToFront();
        if (lParam == 0)
            api_->SetScanDone();
        return 0;
    }
    if (msg == ids.updateStatus) {
        updaterSeen_ = true;
        // Forwarded only while the settings window is open; `updaterSeen_` is set either way.
        if (settingsWnd)
            settingsWnd->PostMessage(msg, wParam, lParam);
        return 0;
    }
    if (msg == ids.lightControlIn) {
        // Only `wParam` 1 is acted on. An `lParam` other than 0 or 1, such as 5, keeps
        // `lightControl_` but still shows the status and hands it to the devices again.
        if (wParam != 1)
            return 0;
        if (lParam == 0 || lParam == 1)
            lightControl_ = static_cast<int>(lParam);
        ShowLightControlStatus();
        HandLightControlToDevices(lightControl_);
        return 0;
    }
    if (msg == ids.workToolExport) {
        SendWorkToolInfo();
        return 0;
    }

    // --- below here nothing is done while the computer sleeps ---
    if (MainGlobals().awake == 0)
        return 0;

    if (std::find(ids.hook.begin(), ids.hook.end(), msg) != ids.hook.end()) {
        OnHookMessage(msg, wParam, lParam);
        return 0;
    }
    if (std::find(ids.game.begin(), ids.game.end(), msg) != ids.game.end()) {
        // `lParam` goes over as the light mode, which `ApplyGameLight` checks against the modes a
        // keyboard has.
        GameLightEffect(wParam, lParam);
        return 0;
    }

    switch (msg) {
    case WM_TIMER:
        OnTimer(static_cast<int>(wParam));
        handled = true;
        return 0;
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const CopyDataStruct*>(lParam);
        // An empty or missing payload is ignored.
        if (!data || data->cbData == 0 || !data->lpData)
            return 0;
        if (data->dwData == COPYDATA_SPECTRUM) {
            // At most the buffer's size is copied: a longer payload is cut, and a shorter one,
            // such as 10 bytes, leaves the buffer's later bytes as the previous message left them.
            const std::size_t n = std::min<std::size_t>(data->cbData, spectrum_.size());
            std::memcpy(spectrum_.data(), data->lpData, n);
            OnSpectrum();
        } else if (data->dwData == COPYDATA_SCREEN_COLOURS) {
            const std::size_t n = std::min<std::size_t>(data->cbData, sizeof(screenColours_));
            std::memcpy(screenColours_.data(), data->lpData, n);
            OnScreenColours();
        }
        return 0;
    }
    case WM_DISPLAYCHANGE:
        displayChanged_ = true;
        FitToMonitor();
        return 0;
    case WM_DPICHANGED:
        // The new DPI is taken from the low 16 bits of `wParam`.
        SetDPI(static_cast<int>(wParam & 0xFFFF));
        CenterWindow();
        NeedUpdate();
        return 0;
    case WM_TEXT_HOOK_MSG:
        // Only `wParam` 1 turns the hook on; any other value turns it off.
        SetTextHook(wParam == 1);
        return 0;
    case WM_TRAYICON_MSG:
        OnTrayMouse(static_cast<unsigned>(lParam));
        return 0;
    case WM_MENUCLICK_MSG: {
        // The item record is the window's to free.
        std::unique_ptr<MenuCmd> item(reinterpret_cast<MenuCmd*>(wParam));
        // Handled even when the pointer is null, and the record is freed when this scope ends.
        handled = true;
        if (item)
            OnMenuCommand(*item);
        return 0;
    }
    case WM_SHOW_PROGRESS_MSG:
        if (QWidget* progress = FindControl(QStringLiteral("setting_progress")))
            progress->setVisible(true);
        return 0;
    case WM_LANGUAGE_CHANGED_MSG:
        // Passed as the user's choice, so a failed save is shown; the same index as now returns
        // early in `ApplyLanguage`.
        ApplyLanguage(static_cast<int>(wParam), true);
        DevicesReloadTexts();
        return 0;
    case WM_DEVICE_ARRIVED_MSG:
        OnDeviceArrived(static_cast<int>(wParam));
        return 0;
    case WM_DEVICE_REMOVED_MSG:
        OnDeviceRemoved(static_cast<int>(wParam));
        return 0;
    case WM_OPEN_SETTINGS_MSG:
        OpenSettings(true);
        return 0;
    case WM_CLEAR_UPDATE_MARK_MSG:
        if (setBtn_) {
            setBtn_->setProperty("updatemark", false);
            setBtn_->update();
        }
        return 0;
    case WM_DEVICE_STATUS_MSG:
        OnDeviceStatus(static_cast<int>(wParam));
        return 0;
    case WM_DEVICE_TAB_MSG:
        OnDeviceTab(static_cast<int>(wParam), static_cast<int>(lParam));
        return 0;
    default:
        break;
    }
    return 0;
}

void CMainWnd::OnTimer(int id)
{
    // Each timer is killed before it is acted on, so every timer fires once per `SetTimer`;
    // `GameLightEffect` arms `kTimerGameLight` again for 5000 ms on each game message.
    KillTimer(id);
    switch (id) {
    case kTimerFitToMonitor:
        FitToMonitor();
        update();
        StartMusicCapture();
        break;
    case kTimerTrayMenu:
        ShowTrayMenu();
        break;
    case kTimerProfileApply:
        ApplySelectedProfile();
        break;
    case kTimerGameLight:
        // The device the effect was shown on, whichever page is shown now.
        if (CCorvaneUSBDevice* device = gameLightDevice_.data())
            RestoreGameLight(device);
        // Cleared in any case, so a device that has gone away is not restored later.
        gameLightDevice_.clear();
        break;
    default:
        break;
    }
}

void CMainWnd::OnMenuCommand(const MenuCmd& cmd)
{
    // "exit" in any letter case closes the child windows before the window itself; every other
    // name goes to `OnMenuItem`.
    if (cmd.name.compare(QLatin1String("exit"), Qt::CaseInsensitive) == 0) {
        CloseChildWindows();
        Close();
        return;
    }
    OnMenuItem(cmd);
}

} // namespace orvid

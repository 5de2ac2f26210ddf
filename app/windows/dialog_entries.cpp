/*
 * Opens the main window's child windows, one of each kind at a time. Each entry creates its window
 * frameless with the tool style and sets its DPI from the main window. It then places the window
 * and hands it to RunChild. RunChild stores the window in the main window's QPointer member, runs
 * it modal, then clears the member and schedules deletion. A non-null member is how a second call
 * sees that a window is already open and declines.
 */
#include "app/windows/dialog_entries.h"

#include "app/main_wnd.h"
#include "app/windows/about_wnd.h"
#include "app/windows/color_select_wnd.h"
#include "app/windows/set_wnd.h"
#include "devices/device_tables.h"
#include "platform/trace.h"
#include "platform/ui_dpi.h"

#include <QTimer>

namespace orvid {
using namespace platform;

namespace detail {
// Stays empty unless set. RunChild calls it for each child window once the window is shown.
std::function<void(WindowImplBase* window)> g_childWindowShown;
} // namespace detail

namespace {

// The main window's DPI for a child window; one that is not accepted is traced and taken as 96.
int ChildDpi(const CMainWnd& main, const char* trace)
{
    int dpi = main.GetDPI();
    if (!IsAcceptedDpi(dpi)) {
        // Traces the caller's message and uses 96 instead.
        platform::trace(trace);
        dpi = 96;
    }
    return dpi;
}

// Runs a created child window modal while `slot` holds it; the window takes the keyboard once
// shown. Returns its result.
int RunChild(WindowImplBase* wnd, QPointer<WindowImplBase>& slot)
{
    slot = wnd;
    // A zero-delay timer fires only once ShowModal's loop processes events, so activation and the
    // hook both meet a window that is already shown.
    QTimer::singleShot(0, wnd, [wnd] {
        wnd->activateWindow();
        if (detail::g_childWindowShown)
            detail::g_childWindowShown(wnd);
    });
    const int result = wnd->ShowModal();
    // The member is cleared before deletion is scheduled, so a new call can open another window
    // straight away.
    slot = nullptr;
    wnd->deleteLater();
    return result;
}

} // namespace

int ShowSetWnd(CMainWnd& main, bool centred)
{
    if (main.settingsWnd)
        return -1;
    std::vector<FirmwareUpdateRow> rows;
    rows = main.DeviceList().BuildUpdateList();
    auto* wnd = new CSetWnd(main.GetHWND(), main.LanguageIndex(), std::move(rows), nullptr, main.UpdaterSeen());
    wnd->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    // A window that cannot be created is deleted, and the call returns -1, as it does when a
    // window is already open.
    if (!wnd->Create(&main, QStringLiteral("SetWnd"), QRect(0, 0, CSetWnd::kWidth, CSetWnd::kHeight), false)) {
        delete wnd;
        return -1;
    }
    const int dpi = ChildDpi(main, "SET_WND DPI SET ERROR");
    wnd->SetDPI(dpi);
    if (centred) {
        wnd->CenterWindow();
    } else {
        const QRect owner = main.frameGeometry();
        // owner.right() + 1 is the first pixel past the main window. The settings window's right
        // edge sits 85 scaled pixels inside it, and its top sits 60 scaled pixels below the main
        // window's top.
        wnd->move(owner.right() + 1 - wnd->width() - ScaleByDpi(85, dpi), owner.top() + ScaleByDpi(60, dpi));
    }
    return RunChild(wnd, main.settingsWnd);
}

std::optional<QRgb> ShowColorSelectWnd(CMainWnd& main, QRgb colour)
{
    if (main.paletteWnd)
        return std::nullopt;
    auto* wnd = new CColorSelectWnd(colour);
    wnd->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    if (!wnd->Create(&main, QStringLiteral("PalletDialog"),
                     QRect(0, 0, CColorSelectWnd::kWidth, CColorSelectWnd::kHeight), false)) {
        delete wnd;
        return std::nullopt;
    }
    wnd->SetDPI(ChildDpi(main, "PALLET_WND DPI SET ERROR"));
    wnd->HideColourful();
    wnd->CenterWindow();
    // The QPointer becomes null if the window is destroyed, so ResultColour is read only from a
    // live window.
    QPointer<CColorSelectWnd> alive = wnd;
    const int result = RunChild(wnd, main.paletteWnd);
    // Only result 1 (OK) gives a colour. Results 0 and 2 give nothing.
    if (result == 1 && alive)
        return alive->ResultColour();
    return std::nullopt;
}

std::optional<QRgb> PickStageColour(CMainWnd& main, const std::vector<QRgb>& stageColours, int stage)
{
    // A negative stage, or one past the end of the list, opens nothing.
    if (stage < 0 || stage >= static_cast<int>(stageColours.size()))
        return std::nullopt;
    return ShowColorSelectWnd(main, stageColours[size_t(stage)]);
}

int ShowAboutWnd(CMainWnd& main)
{
    if (main.aboutWnd)
        return -1;
    const std::vector<FirmwareUpdateRow> rows = main.DeviceList().BuildUpdateList();
    const QString version =
        kFirmwareProgramRow < rows.size() ? QString::fromStdString(rows[kFirmwareProgramRow].version) : QString();
    auto* wnd = new CAboutWnd(version);
    wnd->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
    if (!wnd->Create(&main, QStringLiteral("  "), QRect(0, 0, CAboutWnd::kWidth, CAboutWnd::kHeight), false)) {
        delete wnd;
        return -1;
    }
    wnd->SetDPI(ChildDpi(main, "ABOUT_WND DPI SET ERROR"));
    wnd->CenterWindow();
    // Focuses the close button, so keyboard input lands there first.
    if (QWidget* close = wnd->FindControl(QStringLiteral("closebtn")))
        close->setFocus();
    return RunChild(wnd, main.aboutWnd);
}

} // namespace orvid

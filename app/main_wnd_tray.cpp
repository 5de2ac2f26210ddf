// CMainWnd: coming to the front, the tray icon and its menu, the child windows.
#include "app/main_wnd.h"

#include "platform/trace.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

namespace orvid {
using namespace platform;

void CMainWnd::BringToFront()
{
    if (stayHidden_) {
        // Started hidden: in the tray; the devices' power status is still read, so that the
        // device API knows the batteries.
        trace(QStringLiteral("BringToFront hidden"));
        return;
    }
    if (ConnectedDeviceCount() > 0) {
        UpdateNoDeviceHint(false);
        const int linkState = QueryFirstKeyboardLinkState();
        if (linkState >= 0 && linkState != 0 && linkState != 1)
            UpdateNoDeviceHint(true);
    } else {
        UpdateNoDeviceHint(true);
    }
    SetPollingPaused(false);
    SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
    trace(QStringLiteral("BringToFront visible=%1").arg(isVisible() && !isMinimized() ? 1 : 0));
    // Raised above the other windows, and once more a moment later, without taking the
    // keep-above state for good.
    raise();
    activateWindow();
    QPointer<CMainWnd> guard(this);
    QTimer::singleShot(10, this, [guard] {
        if (guard && guard->isVisible())
            guard->raise();
    });
}

void CMainWnd::CloseChildWindows()
{
    for (WindowImplBase* child : {settingsWnd.data(), aboutWnd.data(), paletteWnd.data(), musicWnd.data()}) {
        if (child)
            child->SendMessage(WM_CLOSE, 0, 0);
    }
}

void CMainWnd::OnTrayMouse(unsigned mouseMessage)
{
    if (mouseMessage == WM_LBUTTONUP)
        OnTrayLeftButton();
    else if (mouseMessage == WM_RBUTTONUP)
        SetTimer(kTimerTrayMenu, 10);
}

void CMainWnd::OnTrayLeftButton()
{
    UpdateNoDeviceHint(ShownDeviceTabCount() == 0);
    const bool wasShown = isVisible() && !isMinimized();
    CloseChildWindows();
    if (wasShown) {
        hide();
        SetPollingPaused(true);
    } else {
        stayHidden_ = false;
        show();
        FitToMonitor();
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
        raise();
        activateWindow();
        update();
        SetPollingPaused(false);
        NeedUpdate();
    }
    SendMessage(WM_DEVICE_STATUS_MSG, 0, 0);
}

void CMainWnd::ShowTrayMenu()
{
    const QPoint cursor = QCursor::pos();
    // The panel (task bar) is the part of the screen the work area leaves out.
    QRect panel;
    if (QScreen* s = QGuiApplication::screenAt(cursor) ? QGuiApplication::screenAt(cursor)
                                                       : QGuiApplication::primaryScreen()) {
        const QRect full = s->geometry();
        const QRect work = s->availableGeometry();
        if (work.bottom() < full.bottom())
            panel = QRect(QPoint(full.left(), work.bottom() + 1), full.bottomRight());
        else if (work.top() > full.top())
            panel = QRect(full.topLeft(), QPoint(full.right(), work.top() - 1));
        else if (work.left() > full.left())
            panel = QRect(full.topLeft(), QPoint(work.left() - 1, full.bottom()));
        else if (work.right() < full.right())
            panel = QRect(QPoint(work.right() + 1, full.top()), full.bottomRight());
    }
    TrayMenuPlacement place{cursor.x(), cursor.y(), 6};
    if (!panel.isNull())
        place = PlaceTrayMenu(cursor.x(), cursor.y(), panel.left(), panel.top(), panel.right() + 1,
                              panel.bottom() + 1);
    OpenTrayMenuAt(QPoint(place.x, place.y), place.alignment);
}

void CMainWnd::ShowWindowMenu()
{
    if (!menuBtn_)
        return;
    // Below the button, its right edge on the button's.
    OpenTrayMenuAt(menuBtn_->mapToGlobal(QPoint(menuBtn_->width(), menuBtn_->height())),
                   kMenuAlignLeft | kMenuAlignBottom);
}

void CMainWnd::OpenTrayMenuAt(QPoint pt, unsigned alignment)
{
    trayMenu_ = std::make_unique<CMenuWnd>();
    QPointer<CMainWnd> guard(this);
    trayMenu_->Init(QStringLiteral("menu.xml"), pt, alignment, [guard](const MenuCmd& cmd) {
        auto* item = new MenuCmd(cmd); // freed by the message's handler
        if (!guard || !guard->PostMessage(WM_MENUCLICK_MSG, reinterpret_cast<WParam>(item), 0))
            delete item;
    });
}

} // namespace orvid

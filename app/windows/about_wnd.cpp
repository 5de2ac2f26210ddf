/*
 * Shows the program's version after a translated label, rebuilt when the language changes. The
 * close button closes only this window. HandleCustomMessage first passes each message to
 * HandleChildWindowMessage, then handles the language switch itself.
 */
#include "app/windows/about_wnd.h"

#include "app/windows/child_window_messages.h"
#include "platform/ui_language.h"
#include "platform/ui_notify.h"

namespace orvid {
using namespace platform;

CAboutWnd::CAboutWnd(QString version, QWidget* parent) : WindowImplBase(parent), version_(std::move(version)) {}

void CAboutWnd::InitWindow()
{
    ShowVersion();
}

void CAboutWnd::ShowVersion()
{
    // The label's text in the language in use, followed by the version; rebuilt on a switch.
    if (QWidget* label = FindControl(QStringLiteral("software_ver_label")))
        CResourceManager::SetControlText(
            label, CResourceManager::GetInstance().GetText(QStringLiteral("software_rev_text")) + version_);
}

void CAboutWnd::Notify(TNotifyUI& msg)
{
    if (msg.sType == QLatin1String(notify::kClick) &&
        msg.SenderName().compare(QLatin1String("closebtn"), Qt::CaseInsensitive) == 0)
        Close(0);
}

std::intptr_t CAboutWnd::HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t, bool& handled)
{
    handled = false;
    // Window-menu and DPI messages end here; a window-menu command other than close leaves handled
    // false but still returns 0.
    if (HandleChildWindowMessage(*this, msg, wParam, handled))
        return 0;
    switch (msg) {
    case WM_LANGUAGE_CHANGED_MSG:
        handled = true;
        // The label is rebuilt from the new language's text, and update() schedules the repaint.
        ShowVersion();
        update();
        return 0;
    default:
        // Any other message is left with handled false.
        return 0;
    }
}

} // namespace orvid

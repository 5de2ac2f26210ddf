/*
 * Builds the message window from its layout and fills the title and text through the language
 * table. It then applies the DPI, sets the cancel button's visibility and names the buttons for
 * screen readers. The window runs modally and returns its close code. A zero-delay timer fires
 * once the modal loop runs, focusing the confirm button and calling the detail hook.
 */
#include "platform/ui_message_box.h"

#include "platform/trace.h"
#include "platform/ui_dpi.h"
#include "platform/ui_language.h"
#include "platform/ui_window.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTimer>

namespace orvid {
using namespace platform;

namespace detail {
std::function<void(QWidget* window)> g_messageBoxShown;
} // namespace detail

namespace {

class CMsgWnd : public WindowImplBase
{
public:
    QString GetWindowClassName() const override { return QStringLiteral("MsgWnd"); }
    QString GetSkinFile() override { return QStringLiteral("XML_MSG"); }

    void Notify(TNotifyUI& msg) override
    {
        if (msg.sType != QLatin1String("click")) {
            return;
        }
        const QString name = msg.SenderName();
        // Names match without regard to case; a click on any other control leaves the window open.
        if (name.compare(QLatin1String("confirm_btn"), Qt::CaseInsensitive) == 0) {
            Close(1);
        } else if (name.compare(QLatin1String("cancel_btn"), Qt::CaseInsensitive) == 0 ||
                   name.compare(QLatin1String("closebtn"), Qt::CaseInsensitive) == 0) {
            Close(0);
        }
    }

    std::intptr_t HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t, bool& handled) override
    {
        handled = false;
        // The system uses the low four bits of a system command's wParam, so they are masked off
        // before the comparison with SC_CLOSE.
        if (msg == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
            // The window menu's close answers "no" and ends this window only.
            handled = true;
            Close(0);
        } else if (msg == WM_DPICHANGED) {
            handled = true;
            // The new DPI is in the low word of wParam; the window is then resized and redrawn for
            // it.
            SetDPI(static_cast<int>(wParam & 0xFFFF));
            adjustSize();
            NeedUpdate();
        }
        return 0;
    }
};

// A button's accessible name: its text, or its tooltip when its text is a sign.
void NameForAccessibility(QWidget* control)
{
    auto* button = qobject_cast<QAbstractButton*>(control);
    if (button) {
        const QString text = button->text();
        // A text of zero or one character counts as a sign, so a single "✕" takes the tooltip
        // instead.
        const bool sign = text.size() <= 1;
        button->setAccessibleName(sign ? button->toolTip() : text);
    }
}

} // namespace

int ShowMessageBox(QWidget* parent, const QString& title, const QString& text, int dpi, bool withCancel)
{
    auto* wnd = new CMsgWnd;
    // A failed build is traced with the builder's last error and returns 0, the same code as
    // cancel.
    if (!wnd->Create(parent ? parent->window() : nullptr, QStringLiteral("msgwnd"), QRect(), false)) {
        platform::tracef("message window not built: %s\n", CDialogBuilder::LastError().toUtf8().constData());
        delete wnd;
        return 0;
    }
    if (QWidget* label = wnd->FindControl(QStringLiteral("MessageTitle")); label && !title.isEmpty()) {
        CResourceManager::SetControlText(label, title);
    }
    if (QWidget* label = wnd->FindControl(QStringLiteral("MessageText")); label && !text.isEmpty()) {
        CResourceManager::SetControlText(label, text);
        // The label's shown text, after the key has been resolved, becomes its accessible name.
        label->setAccessibleName(qobject_cast<QLabel*>(label)->text());
    }
    if (!IsAcceptedDpi(dpi)) {
        platform::trace("MSG_WND DPI SET ERROR");
        dpi = 96;
    }
    wnd->SetDPI(dpi);
    if (QWidget* cancel = wnd->FindControl(QStringLiteral("cancel_btn"))) {
        cancel->setVisible(withCancel);
    }
    for (const char* name : {"confirm_btn", "cancel_btn", "closebtn"}) {
        NameForAccessibility(wnd->FindControl(QString::fromLatin1(name)));
    }
    wnd->adjustSize();
    wnd->CenterWindow();
    // Once shown: the window takes the keyboard, on its confirm button.
    QTimer::singleShot(0, wnd, [wnd] {
        wnd->activateWindow();
        if (QWidget* confirm = wnd->FindControl(QStringLiteral("confirm_btn"))) {
            confirm->setFocus(Qt::ActiveWindowFocusReason);
        }
        if (detail::g_messageBoxShown) {
            detail::g_messageBoxShown(wnd);
        }
    });
    const int result = wnd->ShowModal();
    platform::tracef("message window closed with %d\n", result);
    // The window is removed once control is back in the event loop rather than deleted here.
    wnd->deleteLater();
    return result;
}

void ShowSaveFailed(QWidget* parent, const QString& path, int dpi, const QString& reason)
{
    platform::tracef("save failed: %s: %s\n", path.toUtf8().constData(), reason.toUtf8().constData());
    // The path replaces the %1 of the looked-up text; when the key has no text, the key itself is
    // shown without the path.
    const QString text =
        CResourceManager::GetInstance().GetText(QStringLiteral("message_text_save_failed")).arg(path);
    ShowMessageBox(parent, QString(), text, dpi, false);
}

} // namespace orvid

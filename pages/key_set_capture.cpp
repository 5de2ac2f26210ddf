// CKeySetControlUI: the capture of a typed key. While "keyset_keyboard_text_edit" has the focus the
// page holds the desktop input hook in its key capture mode: each key press and release of the
// whole desktop comes to OnTypedKey and to no other program. The hook ends by itself (a minute
// without keys, Escape held for two seconds, the display lost); the field then loses the focus and
// says why, and a click into it starts again. The capture also ends when the focus moves on inside
// the window or the page is hidden; the deactivation of the window does not end it, since the
// hook's own keyboard grab deactivates it. Where the hook cannot be installed, the field says why
// and takes the keys typed into the program's own window.
#include "pages/key_set_control.h"

#include "input_audio/hook_session.h"
#include "platform/hook_records.h"
#include "platform/trace.h"
#include "platform/ui_language.h"
#include "platform/x_input_codes.h"

#include <QEvent>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace orvid {
using namespace platform;

namespace {

constexpr const char* kKeyTextField = "keyset_keyboard_text_edit";
constexpr const char* kKeyTextHint = "keyset_keyboard_hint";

} // namespace

CKeySetControlUI::~CKeySetControlUI() = default; // the hook is given back with the capture

void CKeySetControlUI::StartKeyCapture()
{
    if (!m_capture) {
        m_capture = std::make_unique<HookSession>(
            [this](MessageId message, WParam, LParam lParam) {
                if (message != HookKeyMessage(HOOK_SINGLEKEY) || !lParam) {
                    return;
                }
                const auto& key = *reinterpret_cast<const KeyHookRecord*>(lParam);
                OnTypedKey(static_cast<std::uint8_t>(key.scanCode), (key.flags & kKeyFlagExtended) != 0);
            },
            [this](HookEnd end) {
                tracef("按键捕获结束 (%d)", static_cast<int>(end));
                ShowCaptureNote(HookEndTextKey(end));
                if (auto* text = findChild<QLineEdit*>(QString::fromLatin1(kKeyTextField))) {
                    text->clearFocus();
                }
            });
    }
    if (m_capture->Active()) {
        return;
    }
    const HookFailure failure = m_capture->Start(HOOK_SINGLEKEY, true, false);
    tracef("按键捕获开始 (%d)", static_cast<int>(failure));
    ShowCaptureNote(failure == HookFailure::None ? "" : HookFailureTextKey(failure));
}

void CKeySetControlUI::StopKeyCapture()
{
    if (m_capture && m_capture->Active()) {
        trace("按键捕获停止");
        m_capture->Stop();
    }
}

bool CKeySetControlUI::IsCapturingDesktopKeys() const
{
    return m_capture && m_capture->Active();
}

void CKeySetControlUI::ShowCaptureNote(const char* textKey)
{
    auto* text = findChild<QLineEdit*>(QString::fromLatin1(kKeyTextField));
    if (!text) {
        return;
    }
    const QString key = QString::fromLatin1(*textKey ? textKey : kKeyTextHint);
    CResourceManager::SetControlToolTip(text, key);
    text->setPlaceholderText(CResourceManager::GetInstance().GetText(key));
}

void CKeySetControlUI::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) {
        StopKeyCapture();
    }
    QWidget::hideEvent(event);
}

bool CKeySetControlUI::eventFilter(QObject* watched, QEvent* event)
{
    if (watched->objectName() != QLatin1String(kKeyTextField)) {
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        StartKeyCapture();
        break;
    case QEvent::FocusOut: {
        // The hook's keyboard grab takes the X focus from the window, which Qt reports as the
        // window's deactivation: the capture goes on until the focus moves on inside the window.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) {
            StopKeyCapture();
        }
        break;
    }
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        // Only without the desktop hook do keys reach the field; they are taken the same way.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat() && key->nativeScanCode() > 0 && key->nativeScanCode() <= 0xFF) {
            const XKeyScanCode code = xKeyToScanCode(static_cast<std::uint8_t>(key->nativeScanCode()));
            if (code.scanCode != 0) {
                OnTypedKey(code.scanCode, code.extended);
            }
        }
        return true; // every key typed into the field is the key to assign
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace orvid

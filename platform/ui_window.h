// A window of the UI layer: a frameless top-level widget whose content is built from a layout file
// of the skin folder, with a style sheet, a notification bridge, window timers, a DPI and a custom
// message handler. Windows derive from it and override the hooks below.
#pragma once

#include "platform/message_target.h"
#include "platform/ui_builder.h"
#include "platform/ui_notify.h"
#include "platform/window_messages.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <map>

class QEventLoop;
class QTimer;

namespace orvid {

class WindowImplBase : public QWidget, public INotifyUI, public IDialogBuilderCallback
{
    Q_OBJECT
public:
    explicit WindowImplBase(QWidget* parent = nullptr);
    ~WindowImplBase() override;

    // Builds the window: layout (GetSkinFile), style sheet, InitWindow, then posts "windowinit".
    // Returns false when the layout can't be built.
    bool Create(QWidget* parent, const QString& title, QRect geometry, bool visible);

    // --- hooks ---
    virtual QString GetWindowClassName() const = 0;
    virtual QString GetSkinFile() = 0;
    virtual void InitWindow() {}
    void Notify(TNotifyUI& msg) override { (void)msg; }
    // Custom message handler; set `handled` to stop the base's own handling.
    virtual std::intptr_t HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                              bool& handled);
    QWidget* CreateControl(const QString& className, QWidget* parent) override;
    virtual void OnFinalMessage() {}

    // --- messages ---
    // The window's receiver handle for the message facility (posts and sends from any thread).
    platform::WindowHandle GetHWND() const;
    // Handles one message on the UI thread: the custom handler first, then the base.
    std::intptr_t HandleMessage(std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Queued to the UI thread; false when the window no longer takes messages.
    bool PostMessage(std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Handled on the UI thread while the caller waits (at once when called there).
    std::intptr_t SendMessage(std::uint32_t msg, std::uintptr_t wParam = 0, std::intptr_t lParam = 0);
    // Posts the quit message: the message loop ends with `code`.
    static void PostQuitMessage(int code);

    // --- paint manager ---
    QWidget* GetRoot() const { return root_; }
    QWidget* FindControl(const QString& name) const;
    template <typename T> T* FindControl(const QString& name) const
    {
        return qobject_cast<T*>(FindControl(name));
    }
    static QWidget* FindSubControl(QWidget* container, const QString& name);
    NotifyBridge* GetBridge() const { return bridge_; }
    void SendNotify(QWidget* sender, const QString& type, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

    // Window timers: deliver WM_TIMER (wParam = id) to HandleMessage until killed.
    void SetTimer(int id, int elapseMs);
    void KillTimer(int id);
    bool IsTimerArmed(int id) const;

    int GetDPI() const { return dpi_; }
    // Scales the window, its layouts, fonts and style sheet to `dpi` (one of the accepted values).
    bool SetDPI(int dpi);
    static void SetAllDPI(int dpi);

    // Re-applies the shared font table to this window's controls.
    void ApplyFonts();
    void CenterWindow();
    void ShowWindow(bool show = true, bool takeFocus = true);
    // Runs the window modal until Close(result); returns the result.
    int ShowModal();
    void Close(int result = 0);
    void NeedUpdate();
    bool IsDestroyed() const { return destroyed_; }

    // Height of the draggable caption band at DPI 96 (default 40).
    void SetCaptionHeight(int h) { captionHeight_ = h; }

    static QList<WindowImplBase*> AllWindows();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Destroy();
    void ApplyStyleSheet();

    platform::MessageTarget* target_ = nullptr;
    QWidget* root_ = nullptr;
    NotifyBridge* bridge_ = nullptr;
    QString styleSheet_;
    int dpi_ = 96;
    int captionHeight_ = 40;
    int modalResult_ = 0;
    bool destroyed_ = false;
    QPointer<QEventLoop> modalLoop_;
    std::map<int, QTimer*> timers_;
};

} // namespace orvid

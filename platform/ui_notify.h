// Notifications of the UI layer: every user action on a control reaches the window's notification
// handler as a type string, the sender control and two values.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>

namespace orvid {

// The notification types the controls send.
namespace notify {
inline constexpr const char* kClick = "click";
inline constexpr const char* kSelectChanged = "selectchanged";
inline constexpr const char* kItemSelect = "itemselect";
inline constexpr const char* kItemClick = "itemclick";
inline constexpr const char* kItemActivate = "itemactivate";
inline constexpr const char* kValueChanged = "valuechanged";
inline constexpr const char* kMoveValueChanged = "movevaluechanged";
inline constexpr const char* kTextChanged = "textchanged";
inline constexpr const char* kKillFocus = "killfocus";
inline constexpr const char* kSetFocus = "setfocus";
inline constexpr const char* kTimer = "timer";
inline constexpr const char* kWindowInit = "windowinit";
inline constexpr const char* kWindowSize = "windowsize";
inline constexpr const char* kColorChanged = "colorchanged";
inline constexpr const char* kMenu = "menu";
inline constexpr const char* kReturn = "return";
} // namespace notify

// All sixteen types, in one table.
inline constexpr const char* kNotificationTypes[] = {
    notify::kClick,
    notify::kSelectChanged,
    notify::kItemSelect,
    notify::kItemClick,
    notify::kItemActivate,
    notify::kValueChanged,
    notify::kMoveValueChanged,
    notify::kTextChanged,
    notify::kKillFocus,
    notify::kSetFocus,
    notify::kTimer,
    notify::kWindowInit,
    notify::kWindowSize,
    notify::kColorChanged,
    notify::kMenu,
    notify::kReturn,
};

struct TNotifyUI
{
    QString sType;
    QPointer<QWidget> pSender;
    std::intptr_t wParam = 0;
    std::intptr_t lParam = 0;

    QString SenderName() const { return pSender ? pSender->objectName() : QString(); }
};

class INotifyUI
{
public:
    virtual ~INotifyUI() = default;
    virtual void Notify(TNotifyUI& msg) = 0;
};

// Turns the signals and events of the Qt widgets below a root into notifications for one receiver.
// Widgets added to the tree later are attached when they first appear (child-added events).
// Per widget kind:
//   button: "click"; checkable button (option, check box): "selectchanged" (wParam = checked)
//   combo box, list: "itemselect" (wParam = new index, lParam = old index), "itemclick",
//                    "itemactivate" (wParam = row)
//   slider: "movevaluechanged" while dragged, "valuechanged" when released or changed by the
//           keyboard or wheel (wParam = value); a value set by the program sends nothing
//   line edit: "textchanged" (user edits only), "return"
//   any focusable control: "setfocus", "killfocus"; a context-menu request: "menu"
class NotifyBridge : public QObject
{
    Q_OBJECT
public:
    NotifyBridge(INotifyUI* receiver, QObject* parent = nullptr);

    // Connects every widget of the tree (once per widget).
    void Attach(QWidget* root);

    // Delivers a notification at once (a control sending one itself).
    void SendNotify(QWidget* sender, const QString& type, std::intptr_t wParam = 0, std::intptr_t lParam = 0);
    // Delivers a notification later on the UI thread.
    void PostNotify(QWidget* sender, const QString& type, std::intptr_t wParam = 0, std::intptr_t lParam = 0);

    // While muted the bridge sends nothing for this widget (programmatic changes).
    static void SetMuted(QWidget* w, bool muted);
    static bool IsMuted(const QWidget* w);

    // The bridge serving a widget (looked up through its ancestors), or none.
    static NotifyBridge* ForWidget(QWidget* w);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AttachOne(QWidget* w);
    bool Muted(QWidget* w) const;

    INotifyUI* receiver_;
};

} // namespace orvid

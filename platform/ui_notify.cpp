/*
 * Turns Qt signals and events of a widget tree into named notifications for one INotifyUI
 * receiver. Attach walks a tree, marks each widget once, installs the bridge as event filter and
 * connects signals by widget type. The tree's root records its bridge, which ForWidget finds
 * again. Widgets added later are attached from the event loop after their ChildAdded event. A
 * per-widget mute property silences all notifications of that widget.
 */
#include "platform/ui_notify.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QChildEvent>
#include <QComboBox>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>
#include <QVariant>

namespace orvid {
namespace {
// These are dynamic property names: the bridge pointer on a tree's root, the once-only attach
// mark, the mute flag, and the previous index that combos and lists report as the old value.
constexpr const char* kBridgeProperty = "orvid_notify_bridge";
constexpr const char* kAttachedProperty = "orvid_notify_attached";
constexpr const char* kMutedProperty = "orvid_notify_muted";
constexpr const char* kLastIndexProperty = "orvid_last_index";

// Qt's own inner widgets (scroll bars of a list, the view of a combo box) carry no name or a
// "qt_" name; only named controls send notifications.
bool IsControl(const QWidget* w)
{
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QLatin1String("qt_"));
}

// Composite Qt widgets whose children are parts of the one control.
bool IsComposite(const QWidget* w)
{
    return qobject_cast<const QComboBox*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QTextEdit*>(w);
}
} // namespace

NotifyBridge::NotifyBridge(INotifyUI* receiver, QObject* parent) : QObject(parent), receiver_(receiver) {}

void NotifyBridge::Attach(QWidget* root)
{
    if (!root)
        return;
    // Only the top of a tree not already served by a bridge gets the property, so the recursive
    // calls leave inner widgets unmarked.
    if (!root->parentWidget() || !ForWidget(root->parentWidget()))
        root->setProperty(kBridgeProperty, QVariant::fromValue<QObject*>(this));
    AttachOne(root);
    // A composite control's inner widgets are not walked, so they get neither the filter nor
    // notifications.
    if (IsComposite(root))
        return;
    for (QObject* child : root->children()) {
        // Child windows parented into this tree are skipped here and are not attached through it.
        if (auto* w = qobject_cast<QWidget*>(child); w && !w->isWindow())
            Attach(w);
    }
}

void NotifyBridge::AttachOne(QWidget* w)
{
    // The mark stops signals from being connected twice when Attach reaches a widget again, for
    // example through a queued ChildAdded.
    if (w->property(kAttachedProperty).toBool())
        return;
    w->setProperty(kAttachedProperty, true);
    w->installEventFilter(this); // child-added, focus and context-menu events
    // Unnamed widgets still get the filter so that their later children are attached, but they
    // send nothing themselves.
    if (!IsControl(w))
        return;

    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        connect(button, &QAbstractButton::clicked, this, [this, button] {
            if (!Muted(button))
                SendNotify(button, notify::kClick);
        });
        connect(button, &QAbstractButton::toggled, this, [this, button](bool checked) {
            if (!Muted(button))
                SendNotify(button, notify::kSelectChanged, checked ? 1 : 0);
        });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
        // The current index is stored now so the first change can report where it came from. For
        // example, going from 0 to 2 sends kItemSelect with wParam 2 and lParam 0.
        combo->setProperty(kLastIndexProperty, combo->currentIndex());
        // The stored index is updated even while muted, so the next unmuted change still reports
        // the right old value.
        connect(combo, &QComboBox::currentIndexChanged, this, [this, combo](int index) {
            const int old = combo->property(kLastIndexProperty).toInt();
            combo->setProperty(kLastIndexProperty, index);
            if (!Muted(combo))
                SendNotify(combo, notify::kItemSelect, index, old);
        });
        // textActivated comes only from the user's choice, even when the choice is unchanged.
        // currentIndexChanged also fires on changes made in code.
        connect(combo, &QComboBox::textActivated, this, [this, combo] {
            if (!Muted(combo))
                SendNotify(combo, notify::kItemClick, combo->currentIndex());
        });
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
        connect(slider, &QAbstractSlider::sliderMoved, this, [this, slider](int pos) {
            if (!Muted(slider))
                SendNotify(slider, notify::kMoveValueChanged, pos);
        });
        connect(slider, &QAbstractSlider::sliderReleased, this, [this, slider] {
            if (!Muted(slider))
                SendNotify(slider, notify::kValueChanged, slider->value());
        });
        // Keyboard, wheel and page steps: the value is applied after this signal, so the
        // notification follows on the event loop.
        connect(slider, &QAbstractSlider::actionTriggered, this, [this, slider](int action) {
            // Drags are already reported by sliderMoved and sliderReleased, and NoAction changes
            // nothing.
            if (action == QAbstractSlider::SliderMove || action == QAbstractSlider::SliderNoAction ||
                Muted(slider))
                return;
            // The guard drops the notification if the slider is destroyed before the queued call
            // runs.
            QPointer<QAbstractSlider> guard(slider);
            QMetaObject::invokeMethod(
                this,
                [this, guard] {
                    if (guard)
                        SendNotify(guard, notify::kValueChanged, guard->value());
                },
                Qt::QueuedConnection);
        });
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->setProperty(kLastIndexProperty, list->currentRow());
        connect(list, &QListWidget::currentRowChanged, this, [this, list](int row) {
            const int old = list->property(kLastIndexProperty).toInt();
            list->setProperty(kLastIndexProperty, row);
            if (!Muted(list))
                SendNotify(list, notify::kItemSelect, row, old);
        });
    }
    // This is not an else-if, so a QListWidget gets click and activate notifications here as well
    // as its row change.
    if (auto* view = qobject_cast<QAbstractItemView*>(w)) {
        connect(view, &QAbstractItemView::clicked, this, [this, view](const QModelIndex& index) {
            if (!Muted(view))
                SendNotify(view, notify::kItemClick, index.row());
        });
        connect(view, &QAbstractItemView::activated, this, [this, view](const QModelIndex& index) {
            if (!Muted(view))
                SendNotify(view, notify::kItemActivate, index.row());
        });
    }
    if (auto* edit = qobject_cast<QLineEdit*>(w)) {
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            if (!Muted(edit))
                SendNotify(edit, notify::kTextChanged);
        });
        connect(edit, &QLineEdit::returnPressed, this, [this, edit] {
            if (!Muted(edit))
                SendNotify(edit, notify::kReturn);
        });
    }
}

bool NotifyBridge::eventFilter(QObject* watched, QEvent* event)
{
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w)
        return false;
    switch (event->type()) {
    case QEvent::ChildAdded: {
        // The child is not fully built yet: attach it once the event loop comes back.
        auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child());
        // Children added inside a composite are its own parts and are not attached.
        if (child && !IsComposite(w)) {
            QPointer<QWidget> guard(child);
            QMetaObject::invokeMethod(
                this,
                [this, guard] {
                    if (guard && !guard->isWindow())
                        Attach(guard);
                },
                Qt::QueuedConnection);
        }
        break;
    }
    case QEvent::FocusIn:
        if (IsControl(w) && !Muted(w))
            SendNotify(w, notify::kSetFocus);
        break;
    case QEvent::FocusOut:
        if (IsControl(w) && !Muted(w))
            SendNotify(w, notify::kKillFocus);
        break;
    case QEvent::ContextMenu:
        if (IsControl(w) && !Muted(w))
            SendNotify(w, notify::kMenu);
        break;
    default:
        break;
    }
    // The event is never consumed, so the widget still handles it as usual.
    return false;
}

void NotifyBridge::SendNotify(QWidget* sender, const QString& type, std::intptr_t wParam,
                              std::intptr_t lParam)
{
    if (!receiver_)
        return;
    TNotifyUI msg{type, sender, wParam, lParam};
    receiver_->Notify(msg);
}

void NotifyBridge::PostNotify(QWidget* sender, const QString& type, std::intptr_t wParam,
                              std::intptr_t lParam)
{
    // This is queued: the receiver gets the notification after the current event finishes, and
    // only if the sender still exists then.
    QPointer<QWidget> guard(sender);
    QMetaObject::invokeMethod(
        this,
        [this, guard, type, wParam, lParam] {
            if (guard)
                SendNotify(guard, type, wParam, lParam);
        },
        Qt::QueuedConnection);
}

void NotifyBridge::SetMuted(QWidget* w, bool muted)
{
    if (w)
        w->setProperty(kMutedProperty, muted);
}

bool NotifyBridge::IsMuted(const QWidget* w)
{
    return w && w->property(kMutedProperty).toBool();
}

bool NotifyBridge::Muted(QWidget* w) const
{
    return w->property(kMutedProperty).toBool();
}

NotifyBridge* NotifyBridge::ForWidget(QWidget* w)
{
    // Walks up the parents until one carries the bridge property, so any widget inside an attached
    // tree finds its bridge.
    for (; w; w = w->parentWidget()) {
        const QVariant v = w->property(kBridgeProperty);
        if (v.isValid())
            return qobject_cast<NotifyBridge*>(v.value<QObject*>());
    }
    return nullptr;
}

} // namespace orvid

/*
 * Implements the window base: Create builds the content from the skin layout into root_, loads and
 * rewrites the optional style sheet, binds texts and fonts, attaches the notification bridge and
 * installs event filters, then runs InitWindow and posts "windowinit". Messages from the message
 * target, timers and Qt events all pass through HandleMessage, which asks HandleCustomMessage
 * first and acts itself only on unhandled close and system commands. Destroy runs once, from
 * WM_CLOSE or an accepted closeEvent; it sends WM_DESTROY, closes the target, stops timers and
 * ends a running ShowModal loop. A static registry of live windows serves AllWindows and
 * SetAllDPI.
 */
#include "platform/ui_window.h"

#include "platform/file_read.h"
#include "platform/ui_dpi.h"
#include "platform/ui_fonts.h"
#include "platform/ui_keyboard_access.h"
#include "platform/ui_language.h"

#include <QAbstractSlider>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace orvid {
using namespace platform;
namespace {
// Holds each window from its constructor to its destructor, in construction order.
QList<WindowImplBase*>& Registry()
{
    static QList<WindowImplBase*> windows;
    return windows;
}

// Combo boxes and sliders take the wheel only while they have the focus.
bool WheelTakerWithoutFocus(QWidget* w)
{
    // Walks from the widget up to its window, excluding the window; the first combo box or slider
    // met decides, and scroll bars do not count as sliders.
    for (; w && !w->isWindow(); w = w->parentWidget()) {
        const bool taker = qobject_cast<QComboBox*>(w) ||
                           (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w));
        if (taker)
            return !w->hasFocus();
    }
    // No combo box or slider on the way: the wheel is left alone.
    return false;
}
// Pictures named by the style sheet lie in the skin folder, not in the working folder.
QString AbsoluteUrls(const QString& qss)
{
    // Rewrites only relative urls, those whose first character is not "/" or ":". Example:
    // url(btn.png) becomes url(<resource path>/btn.png), while url(:/btn.png) stays as it is.
    static const QRegularExpression url(QStringLiteral("url\\((?![/:])([^)]+)\\)"));
    QString out = qss;
    out.replace(url, QStringLiteral("url(%1/\\1)").arg(CDialogBuilder::GetResourcePath()));
    return out;
}
} // namespace

WindowImplBase::WindowImplBase(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // The window is both the bridge's receiver (Notify) and its parent, so the bridge ends with
    // the window.
    bridge_ = new NotifyBridge(this, this);
    target_ =
        new MessageTarget([this](MessageId m, WParam w, LParam l) { return HandleMessage(m, w, l); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    Registry().append(this);
}

WindowImplBase::~WindowImplBase()
{
    Registry().removeAll(this);
    // Removes the application-wide filter that Create installed.
    qApp->removeEventFilter(this);
}

QList<WindowImplBase*> WindowImplBase::AllWindows()
{
    return Registry();
}

bool WindowImplBase::Create(QWidget* parent, const QString& title, QRect geometry, bool visible)
{
    // Keeps the current flags, so the window stays a frameless top-level window while owned by the
    // parent.
    if (parent)
        setParent(parent, windowFlags());
    setObjectName(GetWindowClassName());
    setWindowTitle(title);
    // The window is the builder's callback, so CreateControl is asked for custom classes; when the
    // build fails, none of the steps below run and InitWindow is never called.
    root_ = CDialogBuilder::Create(GetSkinFile(), this, this);
    if (!root_)
        return false;
    layout()->addWidget(root_);
    // A missing style.qss leaves styleSheet_ empty, and ApplyStyleSheet then does nothing.
    if (QByteArray qss; platform::ReadDataFile(CDialogBuilder::ResolvePath(QStringLiteral("style.qss")), &qss))
        styleSheet_ = AbsoluteUrls(QString::fromUtf8(qss));
    ApplyStyleSheet();
    CResourceManager::GetInstance().BindTexts(root_);
    MakeButtonsKeyboardReachable(root_);
    ApplyFonts();
    bridge_->Attach(root_);
    // The root filter serves the caption drag; the application filter sees wheel events of every
    // widget.
    root_->installEventFilter(this);
    qApp->installEventFilter(this);
    if (!geometry.isEmpty())
        setGeometry(geometry);
    InitWindow();
    // Posted, so "windowinit" arrives after Create has returned and after show().
    bridge_->PostNotify(root_, notify::kWindowInit);
    if (visible)
        show();
    return true;
}

std::intptr_t WindowImplBase::HandleCustomMessage(std::uint32_t, std::uintptr_t, std::intptr_t, bool& handled)
{
    handled = false;
    return 0;
}

QWidget* WindowImplBase::CreateControl(const QString&, QWidget*)
{
    return nullptr;
}

std::intptr_t WindowImplBase::HandleMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    bool handled = false;
    const std::intptr_t result = HandleCustomMessage(msg, wParam, lParam, handled);
    // A handled message skips the base handling below.
    if (handled)
        return result;
    switch (msg) {
    case WM_CLOSE:
        // Not refused by the window: it goes (only this window).
        hide();
        Destroy();
        break;
    case WM_SYSCOMMAND:
        // Masks off the low four bits. Example: wParam 0xF032 gives 0xF030, which is SC_MAXIMIZE.
        switch (wParam & 0xFFF0) {
        case SC_MINIMIZE:
            showMinimized();
            break;
        case SC_MAXIMIZE:
            showMaximized();
            break;
        case SC_RESTORE:
            if (isMinimized() || isMaximized())
                showNormal();
            else
                show();
            break;
        // Goes through close(), so closeEvent still lets the custom handler refuse.
        case SC_CLOSE:
            close();
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
    // An unhandled message returns whatever the custom handler returned (0 from the default
    // handler).
    return result;
}

WindowHandle WindowImplBase::GetHWND() const
{
    return target_->handle();
}

bool WindowImplBase::PostMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    return postMessage(target_->handle(), msg, wParam, lParam);
}

std::intptr_t WindowImplBase::SendMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam)
{
    return sendMessage(target_->handle(), msg, wParam, lParam).result;
}

void WindowImplBase::PostQuitMessage(int code)
{
    // Queued, so the loop ends only after the current event has finished.
    QMetaObject::invokeMethod(
        qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
}

QWidget* WindowImplBase::FindControl(const QString& name) const
{
    if (!root_ || name.isEmpty())
        return nullptr;
    // findChild searches only descendants, so the root's own name is checked first.
    if (root_->objectName() == name)
        return root_;
    return root_->findChild<QWidget*>(name);
}

QWidget* WindowImplBase::FindSubControl(QWidget* container, const QString& name)
{
    return container ? container->findChild<QWidget*>(name) : nullptr;
}

void WindowImplBase::SendNotify(QWidget* sender, const QString& type, std::intptr_t wParam,
                                std::intptr_t lParam)
{
    bridge_->SendNotify(sender, type, wParam, lParam);
}

void WindowImplBase::SetTimer(int id, int elapseMs)
{
    // The first call for an id inserts a null entry and creates the timer; later calls only
    // restart it. A negative period is clamped to 0.
    QTimer*& t = timers_[id];
    if (!t) {
        t = new QTimer(this);
        connect(t, &QTimer::timeout, this, [this, id] {
            // Drops a timeout already queued when Destroy stopped the timers.
            if (!destroyed_)
                HandleMessage(WM_TIMER, static_cast<std::uintptr_t>(id), 0);
        });
    }
    t->start(std::max(0, elapseMs));
}

void WindowImplBase::KillTimer(int id)
{
    auto it = timers_.find(id);
    if (it != timers_.end())
        it->second->stop();
}

bool WindowImplBase::IsTimerArmed(int id) const
{
    auto it = timers_.find(id);
    return it != timers_.end() && it->second->isActive();
}

bool WindowImplBase::SetDPI(int dpi)
{
    // An unaccepted value leaves the window unchanged and returns false.
    if (!IsAcceptedDpi(dpi))
        return false;
    if (dpi == dpi_)
        return true;
    const QSize before = size();
    const int old = dpi_;
    dpi_ = dpi;
    ApplyDpiToTree(root_, dpi_);
    ApplyStyleSheet();
    ApplyFonts();
    // The window's limits follow the scaled layout before it is resized.
    if (root_ && root_->layout())
        root_->layout()->activate();
    layout()->activate();
    // Keeps the window's size in proportion. Example: 800x600 going from 96 to 144 becomes
    // 800*144/96 = 1200 by 600*144/96 = 900.
    resize(before.width() * dpi_ / old, before.height() * dpi_ / old);
    return true;
}

void WindowImplBase::SetAllDPI(int dpi)
{
    for (WindowImplBase* w : Registry())
        w->SetDPI(dpi);
}

void WindowImplBase::ApplyFonts()
{
    CFontTable::Shared().ApplyFonts(root_, dpi_);
}

void WindowImplBase::ApplyStyleSheet()
{
    if (!styleSheet_.isEmpty())
        setStyleSheet(ScaleStyleSheet(styleSheet_, dpi_));
}

void WindowImplBase::CenterWindow()
{
    QRect area;
    // Centres over a visible owner, else over the window's screen, else over the primary screen.
    if (QWidget* owner = parentWidget(); owner && owner->isVisible())
        area = owner->frameGeometry();
    else if (QScreen* s = screen())
        area = s->availableGeometry();
    else if (QScreen* p = QGuiApplication::primaryScreen())
        area = p->availableGeometry();
    // No area found: the window keeps its position.
    if (area.isEmpty())
        return;
    QRect r = frameGeometry();
    r.moveCenter(area.center());
    move(r.topLeft());
}

void WindowImplBase::ShowWindow(bool show, bool takeFocus)
{
    if (!show) {
        hide();
        return;
    }
    QWidget::show();
    if (takeFocus) {
        raise();
        activateWindow();
    }
}

int WindowImplBase::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    modalResult_ = 0;
    show();
    QEventLoop loop;
    modalLoop_ = &loop;
    // A window destroyed before this point would never quit the loop, so the loop is skipped.
    if (!destroyed_)
        loop.exec();
    modalLoop_ = nullptr;
    return modalResult_;
}

void WindowImplBase::Close(int result)
{
    // Stored before close(), so the modal loop that Destroy quits returns it; if the close is
    // refused, the loop keeps running.
    modalResult_ = result;
    close();
}

void WindowImplBase::NeedUpdate()
{
    if (root_) {
        root_->updateGeometry();
        root_->update();
    }
    update();
}

void WindowImplBase::Destroy()
{
    // Runs once; both WM_CLOSE and an accepted closeEvent reach here.
    if (destroyed_)
        return;
    // Sent while destroyed_ is still false and the target still takes messages.
    HandleMessage(WM_DESTROY, 0, 0);
    destroyed_ = true;
    // From here on posts and sends to this window fail; waiting senders return.
    target_->close();
    for (auto& [id, t] : timers_)
        t->stop();
    if (modalLoop_)
        modalLoop_->quit();
    OnFinalMessage();
}

void WindowImplBase::closeEvent(QCloseEvent* event)
{
    bool handled = false;
    // Only the custom handler is asked; handling WM_CLOSE refuses the close and keeps the window.
    HandleCustomMessage(WM_CLOSE, 0, 0, handled);
    if (handled) {
        event->ignore();
        return;
    }
    event->accept();
    Destroy();
}

void WindowImplBase::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::ActivationChange)
        HandleMessage(WM_ACTIVATE, isActiveWindow() ? 1 : 0, 0);
    if (event->type() == QEvent::WindowStateChange) {
        // The maximise and restore buttons swap when the maximised state changes.
        QWidget* maxBtn = FindControl(QStringLiteral("maxbtn"));
        QWidget* restoreBtn = FindControl(QStringLiteral("restorebtn"));
        if (maxBtn && restoreBtn) {
            maxBtn->setVisible(!isMaximized());
            restoreBtn->setVisible(isMaximized());
        }
    }
    QWidget::changeEvent(event);
}

void WindowImplBase::enterEvent(QEnterEvent* event)
{
    HandleMessage(WM_MOUSEHOVER, 0, 0);
    QWidget::enterEvent(event);
}

void WindowImplBase::leaveEvent(QEvent* event)
{
    HandleMessage(WM_MOUSELEAVE, 0, 0);
    QWidget::leaveEvent(event);
}

void WindowImplBase::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Sent at once with the new width in wParam and the new height in lParam, after the base
    // resize handling.
    if (root_)
        bridge_->SendNotify(root_, notify::kWindowSize, width(), height());
}

bool WindowImplBase::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        // The application filter sees every window's widgets, so only widgets inside this window,
        // not the window itself, are taken.
        if (w && w->window() == this && w != this) {
            // Every such wheel is reported with zero parameters before deciding whether to drop
            // it.
            HandleMessage(WM_MOUSEWHEEL, 0, 0);
            if (WheelTakerWithoutFocus(w))
                return true;
        }
        return false;
    }
    if (watched == root_ && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        // The press position is in the root's coordinates; the caption band height follows the
        // DPI.
        const bool inCaption = me->position().y() < ScaleByDpi(captionHeight_, dpi_);
        if (me->button() == Qt::LeftButton && inCaption && !isMaximized() && windowHandle()) {
            windowHandle()->startSystemMove();
            // The press is consumed once the system move starts; maximised windows are not
            // dragged.
            return true;
        }
    }
    return false;
}

} // namespace orvid

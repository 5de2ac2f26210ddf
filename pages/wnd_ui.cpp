/*
 * Keeps a separate window laid over this placeholder. Attach takes the window and watches the
 * top-level window; SyncWindow recomputes the kept window's rectangle in its parent's coordinates
 * and shows or hides it with the placeholder. event() resyncs after the placeholder's own move,
 * resize, show, hide or parent change. The filter resyncs after the top-level window moves or
 * shows, which changes global coordinates without moving this widget in its parent.
 */
#include "pages/wnd_ui.h"

#include <QEvent>

namespace orvid {

CWndUI::CWndUI(QWidget* parent) : QWidget(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

void CWndUI::Attach(QWidget* window)
{
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = window;
    // The filter goes on the top-level window; a placeholder that is itself top-level installs
    // none.
    if (QWidget* top = this->window(); top && top != this)
        top->installEventFilter(this);
    SyncWindow();
}

void CWndUI::SyncWindow()
{
    if (!m_window)
        return;
    const QWidget* top = window();
    QRect target;
    // A child of the top-level window takes this control's position in that window, a child of any
    // other widget is placed through global coordinates, and a parentless window is placed at
    // global coordinates.
    if (m_window->parentWidget() == top && top != this) {
        target = QRect(mapTo(top, QPoint(0, 0)), size());
    } else if (m_window->parentWidget()) {
        target = QRect(m_window->parentWidget()->mapFromGlobal(mapToGlobal(QPoint(0, 0))), size());
    } else {
        target = QRect(mapToGlobal(QPoint(0, 0)), size());
    }
    m_window->setGeometry(target);
    if (isVisible()) {
        // Showing without activation keeps focus where it was when the kept window appears.
        m_window->setAttribute(Qt::WA_ShowWithoutActivating);
        m_window->show();
    } else {
        m_window->hide();
    }
}

bool CWndUI::event(QEvent* event)
{
    const bool result = QWidget::event(event);
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        SyncWindow();
        break;
    default:
        break;
    }
    return result;
}

bool CWndUI::eventFilter(QObject* watched, QEvent* event)
{
    // The top-level window moved: a kept window that is not its child follows on the screen.
    if (watched == window() && (event->type() == QEvent::Move || event->type() == QEvent::Show))
        SyncWindow();
    // The event is passed on, so the top-level window still handles it.
    return QWidget::eventFilter(watched, event);
}

} // namespace orvid

/*
 * Builds a list item from two stretching labels and a delay line edit in a horizontal layout,
 * tracks selection, hover and a changed flag, and turns keyboard and mouse actions into
 * notifications through SendNotify. A press selects (Ctrl toggles), the release sends
 * "itemactivate", a double click sends "itemclick", and Return or Enter both activates and sends
 * "return".
 */
#include "pages/combo_edit_container_element.h"
#include "pages/control_notify.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace orvid {

CComboEditContainerElementUI::CComboEditContainerElementUI(QWidget* parent)
    : QFrame(parent), m_text1(new QLabel(this)), m_text2(new QLabel(this)), m_delay(new QLineEdit(this))
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
    setAttribute(Qt::WA_Hover);
    // StrongFocus lets the frame take focus by click or Tab, which keyPressEvent needs in order to
    // see Return.
    setFocusPolicy(Qt::StrongFocus);
    m_text1->setObjectName(QStringLiteral("text1"));
    m_text2->setObjectName(QStringLiteral("text2"));
    m_delay->setObjectName(QStringLiteral("delay_edit"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 2, 6, 2);
    layout->addWidget(m_text1, 1);
    layout->addWidget(m_text2, 1);
    layout->addWidget(m_delay);
    // Return in the delay edit only sets m_changed, with no notification; the owner reads it
    // through IsChanged and resets it with SetChanged.
    connect(m_delay, &QLineEdit::returnPressed, this, [this] { m_changed = true; });
}

void CComboEditContainerElementUI::Activate()
{
    if (!isEnabled())
        return;
    SendNotify(this, QStringLiteral("itemactivate"), 0, 0);
}

void CComboEditContainerElementUI::SetSelected(bool selected)
{
    // An unchanged selection returns early, so the style is not repolished on every click.
    if (m_selected == selected)
        return;
    m_selected = selected;
    // The dynamic "selected" property lets style sheets match on it; unpolish then polish makes
    // the style read it again, which the property change alone does not.
    setProperty("selected", selected);
    style()->unpolish(this);
    style()->polish(this);
    update();
}

void CComboEditContainerElementUI::keyPressEvent(QKeyEvent* event)
{
    // While enabled, Return and Enter are consumed here and never reach QFrame.
    if (isEnabled() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        Activate();
        update();
        SendNotify(this, QStringLiteral("return"), 0, 0);
        return;
    }
    QFrame::keyPressEvent(event);
}

void CComboEditContainerElementUI::mousePressEvent(QMouseEvent* event)
{
    if (!isEnabled())
        return;
    // Ctrl+click flips the selection and a plain press always selects; nothing here deselects
    // other items.
    if (event->modifiers() & Qt::ControlModifier)
        SetSelected(!m_selected);
    else
        SetSelected(true);
}

void CComboEditContainerElementUI::mouseReleaseEvent(QMouseEvent*)
{
    if (!isEnabled())
        return;
    // A double click arrives as press, release, double click, release, so it sends "itemactivate"
    // twice and "itemclick" once.
    Activate();
    update();
}

void CComboEditContainerElementUI::mouseDoubleClickEvent(QMouseEvent*)
{
    if (isEnabled())
        SendNotify(this, QStringLiteral("itemclick"), 0, 0);
}

void CComboEditContainerElementUI::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    if (!isEnabled())
        return;
    m_hot = true;
    update();
}

void CComboEditContainerElementUI::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    m_hot = false;
    update();
}

void CComboEditContainerElementUI::contextMenuEvent(QContextMenuEvent* event)
{
    // Unlike the cloud share item, this sends "menu" on every right click, even while disabled.
    SendNotify(this, QStringLiteral("menu"), event->pos().x(), event->pos().y());
}

void CComboEditContainerElementUI::timerEvent(QTimerEvent* event)
{
    // Every timer started on this object is reported as "timer" with its id in wParam; none is
    // stopped here.
    SendNotify(this, QStringLiteral("timer"), event->timerId(), 0);
}

} // namespace orvid

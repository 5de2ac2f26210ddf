/*
 * Tracks hover and selection on a frame list item and reports double clicks and right clicks
 * through SendNotify, which emits the item's notify signal and hands the same notification to the
 * window's bridge. Hover is set on entering only while the item is enabled, and painting adds a
 * border only while it is hot and not selected.
 */
#include "pages/cloud_share_list_item.h"
#include "pages/control_notify.h"

#include <QContextMenuEvent>
#include <QPainter>

namespace orvid {

CCloudShareListItemUI::CCloudShareListItemUI(QWidget* parent) : QFrame(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
    setAttribute(Qt::WA_Hover);
}

void CCloudShareListItemUI::Activate()
{
    if (!isEnabled())
        return;
    SendNotify(this, QStringLiteral("itemactivate"), 0, 0);
}

void CCloudShareListItemUI::SetSelected(bool selected)
{
    m_selected = selected;
    update();
}

void CCloudShareListItemUI::enterEvent(QEnterEvent* event)
{
    QFrame::enterEvent(event);
    if (!isEnabled())
        return;
    m_hot = true;
    update();
}

void CCloudShareListItemUI::leaveEvent(QEvent* event)
{
    QFrame::leaveEvent(event);
    // Cleared even while disabled, so an item disabled under the pointer still loses its hover on
    // leaving.
    m_hot = false;
    update();
}

void CCloudShareListItemUI::contextMenuEvent(QContextMenuEvent* event)
{
    // Without the menu property the event goes to QFrame; with it the item sends "menu" with the
    // click position in its own coordinates.
    if (!m_menu) {
        QFrame::contextMenuEvent(event);
        return;
    }
    SendNotify(this, QStringLiteral("menu"), event->pos().x(), event->pos().y());
}

void CCloudShareListItemUI::mouseDoubleClickEvent(QMouseEvent* event)
{
    QFrame::mouseDoubleClickEvent(event);
    Activate();
}

void CCloudShareListItemUI::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    // Selection wins over hover: a selected item shows no hover border even with the pointer over
    // it.
    if (m_selected || !m_hot)
        return;
    QPainter p(this);
    p.setPen(m_hotBorder);
    p.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the right and bottom edges of the 1-pixel pen stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace orvid

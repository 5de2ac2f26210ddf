/*
 * Draws the stored image string over the normal push-button face, and hands pointer entry and exit
 * to NotifyHover together with the m_hot flag.
 */
#include "pages/hand_img_button.h"
#include "pages/control_notify.h"

#include "pages/image_string.h"

#include <QPainter>

namespace orvid {

CHandImgButtonUI::CHandImgButtonUI(QWidget* parent) : QPushButton(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

void CHandImgButtonUI::setHandImage(const QString& v)
{
    m_handImage = v;
    update();
}

void CHandImgButtonUI::paintEvent(QPaintEvent* event)
{
    // Base painting comes first so that the overlay image lands on top of the button face.
    QPushButton::paintEvent(event);
    QPainter p(this);
    DrawImageString(p, rect(), m_handImage);
}

void CHandImgButtonUI::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    NotifyHover(this, m_hot, true);
}

void CHandImgButtonUI::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    NotifyHover(this, m_hot, false);
}

} // namespace orvid

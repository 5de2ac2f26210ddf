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
    QPushButton::paintEvent(event);
    QPainter p(this);
    DrawImageString(p, rect(), m_handImage);
}

void CHandImgButtonUI::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    if (!isEnabled())
        return;
    m_hot = true;
    SendNotify(this, QStringLiteral("msenter"), 0, 0);
    update();
}

void CHandImgButtonUI::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    if (!isEnabled())
        return;
    m_hot = false;
    SendNotify(this, QStringLiteral("msleave"), 0, 0);
    update();
}

} // namespace orvid

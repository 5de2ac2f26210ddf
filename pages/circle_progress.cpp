#include "pages/circle_progress.h"

#include <QPainter>

namespace orvid {

CCircleProgressUI::CCircleProgressUI(QWidget* parent) : QProgressBar(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
    setTextVisible(false);
}

int CCircleProgressUI::SweepDegrees() const
{
    const int span = maximum() - minimum();
    if (span == 0)
        return 0;
    return static_cast<int>(static_cast<float>(value()) / static_cast<float>(span) * 360.0f);
}

void CCircleProgressUI::setBkColor(const QColor& c)
{
    m_bk = c;
    update();
}

void CCircleProgressUI::setForeColor(const QColor& c)
{
    m_fore = c;
    update();
}

void CCircleProgressUI::setInnerColor(const QColor& c)
{
    m_inner = c;
    update();
}

void CCircleProgressUI::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(Qt::NoPen);
    p.setBrush(m_bk);
    p.drawEllipse(r);
    // Angles run clockwise from three o'clock, so 90 degrees is the bottom of the circle; Qt counts
    // counter-clockwise in sixteenths of a degree.
    p.setBrush(m_fore);
    p.drawPie(r, -90 * 16, -SweepDegrees() * 16);
    p.setBrush(m_inner);
    p.drawEllipse(r.adjusted(10, 10, -10, -10));
}

} // namespace orvid

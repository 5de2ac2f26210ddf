/*
 * Draws the stored spectrum values as vertical bars on a filled background, and repaints whenever
 * the values or colours change.
 */
#include "pages/audio_record.h"

#include <QPainter>
#include <algorithm>

namespace orvid {

CAudioRecordUI::CAudioRecordUI(QWidget* parent) : QLabel(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
    // Starts with a ramp: values 0 to 255 equal their index, and the rest are zero.
    for (int i = 0; i < kValueCount; ++i)
        m_values[std::size_t(i)] = i < 256 ? i : 0;
}

void CAudioRecordUI::SetValues(const std::array<qint32, kValueCount>& values)
{
    m_values = values;
    update();
}

void CAudioRecordUI::setBkColor(const QColor& c)
{
    m_bk = c;
    update();
}

void CAudioRecordUI::setBarColor(const QColor& c)
{
    m_bar = c;
    update();
}

void CAudioRecordUI::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), m_bk);
    const int h = height();
    p.setPen(m_bar);
    for (int i = 0; i < kValueCount && 2 * i < width(); ++i) {
        // A value beyond full scale would draw above the control: keep it inside.
        const qint64 v = std::clamp<qint64>(m_values[std::size_t(i)], 0, kFullScale);
        // With h = 100, value 4096 gives top 50 and a line from 50 to 99; value 0 gives top 100,
        // which draws no line.
        const int top = h - int(v * h / kFullScale);
        if (top < h)
            p.drawLine(2 * i, top, 2 * i, h - 1);
    }
}

} // namespace orvid

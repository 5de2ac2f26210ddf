/*
 * Paints named non-negative values either as a pie starting at twelve o'clock and running
 * clockwise, or as rounded bars. Items take colours in turn from six fixed colours. Nothing is
 * drawn when there are no items or the total is zero.
 */
#include "pages/chart_view.h"

#include <QPainter>
#include <array>

namespace orvid {

namespace {

constexpr std::array<QRgb, 6> kSliceColours{0x3EA6FF, 0xFFA63E, 0x4CD97B, 0xE84C6B, 0xA77BFF, 0xF5D547};

} // namespace

CChartViewUI::CChartViewUI(QWidget* parent) : QWidget(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

void CChartViewUI::setViewName(const QString& v)
{
    // Only these two exact strings change the view; any other string keeps the current one.
    if (v == QLatin1String("pie"))
        m_view = 0;
    else if (v == QLatin1String("histpgram"))
        m_view = 1;
}

void CChartViewUI::AddItem(const QString& name, double value)
{
    // Negative values count as zero, so they add nothing to the total and give no slice or bar.
    m_items.push_back({name, value < 0 ? 0 : value});
    update();
}

void CChartViewUI::paintEvent(QPaintEvent*)
{
    if (m_items.empty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    double total = 0;
    double largest = 0;
    for (const Item& item : m_items) {
        total += item.value;
        largest = std::max(largest, item.value);
    }
    if (total <= 0)
        return;
    p.setPen(Qt::NoPen);
    if (m_view == 0) {
        const int side = std::min(width(), height()) - 4;
        const QRect r((width() - side) / 2, (height() - side) / 2, side, side);
        int start = 90 * 16;
        for (std::size_t i = 0; i < m_items.size(); ++i) {
            // Angles are in sixteenths of a degree, and negative spans run clockwise: values 1 and
            // 3 give spans -1440 and -4320. Truncation can leave a small gap at the end.
            const int span = -int(m_items[i].value / total * 360 * 16);
            p.setBrush(QColor::fromRgb(kSliceColours[i % kSliceColours.size()]));
            p.drawPie(r, start, span);
            start += span;
        }
        return;
    }
    const int n = int(m_items.size());
    // Each item gets an equal share of the width; with 200 pixels and 4 items, each slot is 50
    // pixels.
    const double slot = double(width()) / n;
    for (int i = 0; i < n; ++i) {
        // The largest value reaches height() - 4; each bar fills the middle 60% of its slot.
        const int h = int(m_items[std::size_t(i)].value / largest * (height() - 4));
        p.setBrush(QColor::fromRgb(kSliceColours[std::size_t(i) % kSliceColours.size()]));
        p.drawRoundedRect(QRectF(i * slot + slot * 0.2, height() - h, slot * 0.6, h), 2, 2);
    }
}

} // namespace orvid

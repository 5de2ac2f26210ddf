// CCircleProgressUI: a circular progress indicator. A disc in the background colour, a pie in the
// foreground colour that starts at the bottom and sweeps clockwise value / (maximum - minimum) of
// the circle, and an inner disc 10 pixels in from the edge, which leaves a ring.
#pragma once

#include <QColor>
#include <QProgressBar>

namespace orvid {

class CCircleProgressUI : public QProgressBar
{
    Q_OBJECT
    Q_PROPERTY(QColor bkcolor READ bkColor WRITE setBkColor)
    Q_PROPERTY(QColor forecolor READ foreColor WRITE setForeColor)
    Q_PROPERTY(QColor innercolor READ innerColor WRITE setInnerColor)

public:
    static constexpr const char* kClassName = "CircleProgress";

    explicit CCircleProgressUI(QWidget* parent = nullptr);
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    // Whole degrees the foreground pie sweeps.
    int SweepDegrees() const;

    QColor bkColor() const { return m_bk; }
    void setBkColor(const QColor& c);
    QColor foreColor() const { return m_fore; }
    void setForeColor(const QColor& c);
    QColor innerColor() const { return m_inner; }
    void setInnerColor(const QColor& c);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_bk{0x2A, 0x2D, 0x34};
    QColor m_fore{0x3E, 0xA6, 0xFF};
    QColor m_inner{0xFF, 0xFF, 0xFF};
};

} // namespace orvid

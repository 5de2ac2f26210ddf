// CColorPaletteUI, the UI layer's colour palette (layout element "ColorPalette"): a colour field to
// pick a colour from with the mouse or, once it has the focus, the arrow keys. Hue runs from left to
// right; from the top to the middle the colours gain saturation at full value, from the middle to
// the bottom they darken to black. A click or a drag selects the colour under the pointer and sends
// "colorchanged"; a colour set by the program sends nothing. The selected colour is 0xFFRRGGBB.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <cstdint>

namespace orvid {

class CColorPaletteUI : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "ColorPalette";

    explicit CColorPaletteUI(QWidget* parent = nullptr);
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    // The selected colour, 0xFFRRGGBB.
    uint32_t GetSelectColor() const { return m_colour; }
    // Selects a colour (the alpha byte is ignored); no notification.
    void SetSelectColor(uint32_t argb);

    // The colour the field shows at a point of a field of the given size, 0xFFRRGGBB.
    static uint32_t ColourAt(QPoint point, QSize size);

    QSize sizeHint() const override { return {240, 120}; }
    QSize minimumSizeHint() const override { return {60, 40}; }

signals:
    void notify(const QString& type, qint64 wParam, qint64 lParam);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Pick(QPoint point);
    // Where a colour lies in the field (its hue, then saturation or value).
    QPoint PointOf(uint32_t argb) const;

    uint32_t m_colour = 0xFFFF0000;
    QPoint m_marker;
    QImage m_field; // drawn once per size
};

} // namespace orvid

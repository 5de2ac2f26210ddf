// The colour palette control: a field of hues (left to right) and saturations (top to bottom) over a
// bar of brightness. Clicking or dragging picks a colour; with the focus, the arrow keys move the
// mark on the field (Shift + arrows: brightness). Each pick sends "colorchanged" to the window; a
// colour set by the program sends nothing.
#pragma once

#include <QColor>
#include <QWidget>

namespace orvid {

class CColorPaletteUI : public QWidget
{
    Q_OBJECT
public:
    explicit CColorPaletteUI(QWidget* parent = nullptr);

    QRgb GetSelectColor() const;
    void SetSelectColor(QRgb argb);

    QSize sizeHint() const override { return {260, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect FieldRect() const;
    QRect BarRect() const;
    void PickAt(QPoint pos, bool bar);
    void Picked();

    int hue_ = 0, saturation_ = 255, value_ = 255; // 0-359, 0-255, 0-255
    bool draggingBar_ = false;
    QImage field_;
};

} // namespace orvid

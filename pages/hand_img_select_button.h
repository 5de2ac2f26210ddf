// CHandImgSelectButtonUI: shows a window of an image larger than the control; the user pans the
// image by dragging.
#pragma once

#include <QPoint>
#include <QPushButton>
#include <QSize>
#include <QString>

namespace orvid {

// The part of the image shown, with exclusive right and bottom edges, and how a drag moves it.
struct PanSource
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    // The pointer moved by (dx, dy); the source follows the other way, never leaving the image.
    void Drag(int dx, int dy, QSize image);
};

// Cursor shape of a "cursor" attribute name; false when the name is not one of the known names.
bool CursorShapeForName(const QString& name, Qt::CursorShape* shape);

class CHandImgSelectButtonUI : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString handimage READ handImage WRITE setHandImage)
    Q_PROPERTY(QString cursor READ cursorName WRITE setCursorName)

public:
    static constexpr const char* kClassName = "HandImgSelectButton";

    explicit CHandImgSelectButtonUI(QWidget* parent = nullptr);
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    QString handImage() const { return m_image; }
    void setHandImage(const QString& v);
    QString cursorName() const { return m_cursorName; }
    void setCursorName(const QString& v);

    QString DrawnImage() const { return m_drawn; }
    PanSource Source() const { return m_source; }
    QSize ImageSize() const { return m_imageSize; }
    bool IsDragging() const { return m_dragging; }
    bool IsHot() const { return m_hot; }

signals:
    void notify(const QString& type, qint64 wParam, qint64 lParam);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startDrag(QMouseEvent* event);
    void updateDrawnImage();

    QString m_image;
    QString m_drawn;
    QString m_cursorName;
    QSize m_imageSize;
    PanSource m_source;
    bool m_dragging = false;
    bool m_hot = false;
    QPoint m_last;
};

} // namespace orvid

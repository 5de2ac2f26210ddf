// CSelectPanelUI: the panel that holds a device picture's key and light buttons. Dragging over it
// marks the buttons the band touches as rubber-band selected and then sends "click_select_end".
// The panel draws the device body named by its "body" attribute behind its buttons.
#pragma once

#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

class QPainter;

namespace orvid {

class CKeyPictureLayer;

// A rectangle whose right and bottom edges are exclusive: two rectangles that only share an edge
// do not intersect.
struct EdgeRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    static EdgeRect Spanning(QPoint a, QPoint b);
    static EdgeRect Of(const QRect& r) { return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }
    bool Intersects(const EdgeRect& o) const;
    friend bool operator==(const EdgeRect&, const EdgeRect&) = default;
};

class CSelectPanelUI : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString body READ body WRITE setBody)

public:
    static constexpr const char* kClassName = "SelectPanel";

    explicit CSelectPanelUI(QWidget* parent = nullptr);

    QString GetClass() const { return QString::fromLatin1(kClassName); }

    bool IsPressed() const { return m_pressed; }
    bool IsSelecting() const { return m_selecting; }
    EdgeRect SelectionRect() const { return m_selection; }

    // The band's steps, in panel coordinates: run by the panel's own pointer events and by a key
    // button over which a drag began, so that a band can start on a key as well as between keys.
    void PressAt(QPoint pos);
    void MoveTo(QPoint pos);
    void Release();

    // "keyboard", "mouse", "mousepad", "headset" or empty (nothing drawn).
    QString body() const { return m_body; }
    void setBody(const QString& v);
    // The drawn body at the panel's size (kept; empty without a body).
    QPixmap BodyPicture() const;

    // Pairs every key cap with the light drawn under it at the same place (a "glow" below the key
    // in the stacking order), where the body under the key is solid: the key then draws the glow
    // and itself, and a change of the light repaints only the key. Where the body is solid under
    // the whole rectangle of the paired keys, and nothing but buttons lies in it, one layer over
    // them draws them all in one paint (see CKeyPictureLayer); elsewhere each key draws the body
    // under it in one opaque paint of its own. Runs when the panel is shown; returns the number of
    // keys paired.
    int PairKeysWithGlows();
    // The layer that draws the paired keys, while it does (nullptr otherwise).
    CKeyPictureLayer* PictureLayer() const;

    // The band of a rubber-band selection as the panel draws it.
    static void PaintBand(QPainter& p, const QRect& band);

signals:
    void notify(const QString& type, qint64 wParam, qint64 lParam);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    bool m_selecting = false;
    QPoint m_anchor;
    QPoint m_current;
    EdgeRect m_selection;
    QString m_body;
    // The body as drawn for m_bodySize and m_bodyDpr.
    mutable QPixmap m_bodyPicture;
    mutable QSize m_bodySize;
    mutable qreal m_bodyDpr = 0;
    QPointer<CKeyPictureLayer> m_layer;
};

} // namespace orvid

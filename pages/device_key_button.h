// CDeviceKeyButtonUI: a key or a light on a device picture. The button draws itself: a key cap with
// its legend (the button's text), a light area in its light colour at its brightness, and the marks
// that show whether the key carries a function of its own and whether it is selected.
#pragma once

#include "pages/key_light_planes.h"

#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QSize>
#include <QStaticText>
#include <QString>

#include <vector>

namespace orvid {

class CKeyPictureLayer;

class CDeviceKeyButtonUI : public QPushButton
{
    Q_OBJECT
    Q_PROPERTY(QString lightimage READ lightImage WRITE setLightImage)
    Q_PROPERTY(QString keysetimage READ keySetImage WRITE setKeySetImage)
    Q_PROPERTY(QString keyunsetimage READ keyUnsetImage WRITE setKeyUnsetImage)
    Q_PROPERTY(QString gmnametextcolor READ gmNameTextColor WRITE setGmNameTextColor)
    Q_PROPERTY(QString shape READ shape WRITE setShape)

public:
    static constexpr const char* kClassName = "DeviceKeyButton";

    explicit CDeviceKeyButtonUI(QWidget* parent = nullptr);
    ~CDeviceKeyButtonUI() override;

    QString GetClass() const { return QString::fromLatin1(kClassName); }

    // Light colour as the device's frame step hands it over: red in bits 0-7, blue in bits 8-15,
    // green in bits 16-23. Brightness 0-255 scales it. Stores only; the owner repaints the panel.
    void SetLight(quint32 colour, int brightness, bool shown);
    // Repaints the button when its light changed since the last call (the owner's repaint after a
    // round of SetLight); true when it did.
    bool RepaintIfChanged();
    quint32 LightColour() const { return m_lightColour; }
    int LightBrightness() const { return m_lightBrightness; }
    bool LightShown() const { return m_lightShown; }

    // The light drawn under this key cap at the same place (a "glow" below it), or none. While it
    // is set, the key is opaque: it draws the panel's body, the glow and itself, and a change of
    // the glow's light repaints the key alone (see CSelectPanelUI::PairKeysWithGlows).
    void SetGlowUnder(CDeviceKeyButtonUI* glow);
    CDeviceKeyButtonUI* GlowUnder() const { return m_glowUnder; }
    // The key that draws this glow, or none.
    CDeviceKeyButtonUI* CoveringKey() const { return m_coveringKey; }

    // The layer of the panel that draws this button (the button then paints nothing itself and a
    // change of its light repaints its place on the layer), or none.
    void SetPictureLayer(CKeyPictureLayer* layer);
    // Draws the button at the painter's origin over what lies under it (the panel's body); a key
    // with a glow under it draws the glow first. `dpr` is the device pixel ratio painted at.
    void PaintPicture(QPainter& p, qreal dpr);
    // Draws the button with the body under it into a layer's kept picture `frame` (32-bit RGB, at
    // its device pixel ratio) at `at`, unless the frame of that `generation` shows it already as
    // it looks now or `force`; true when it drew. A lit key with its glow is composed from its
    // light planes (see KeyLightPlanes), anything else painted.
    // With `lightsElsewhere`, a lit key composed from its planes is left out of `frame` (which no
    // longer shows it): its planes are brought up to date, it returns false and ComposedElsewhere()
    // tells the layer to compose it with ComposeInto where it paints.
    bool DrawIntoFrame(QImage& frame, QPoint at, quint64 generation, bool force, bool lightsElsewhere = false);
    bool ComposedElsewhere() const { return m_composedElsewhere; }
    // Writes the key of ComposedElsewhere() in its lights into `target` (32-bit, at the pixel ratio
    // of the last frame), its top left pixel at `at`, only inside `clip`.
    void ComposeInto(QImage& target, QPoint at, const QRect& clip) const;

    // 0 shows the mark, anything else hides it; repaints when the value changed.
    void SetKeySetHidden(int hidden);
    void SetKeyUnsetHidden(int hidden);
    int KeySetHidden() const { return m_keySetHidden; }
    int KeyUnsetHidden() const { return m_keyUnsetHidden; }

    void SetRubberSelected(int selected);
    int IsRubberSelected() const { return m_rubberSelected; }

    // The colour the light is drawn in: the light colour scaled by the brightness.
    QColor DrawnLightColour() const;
    // The colour the legend is drawn in (the unlit grey when the light is off).
    QColor LegendColour() const;
    // The same two as 32-bit RGB.
    QRgb DrawnLightRgb() const;
    QRgb LegendRgb() const;

    // Packs red, green and blue into the light-colour layout of SetLight.
    static constexpr quint32 PackLight(int r, int g, int b)
    {
        return quint32(r & 0xFF) | quint32(b & 0xFF) << 8 | quint32(g & 0xFF) << 16;
    }
    static QColor UnpackLight(quint32 colour);

    QString lightImage() const { return m_lightImage; }
    void setLightImage(const QString& v)
    {
        m_lightImage = v;
        repaintPicture();
    }
    QString keySetImage() const { return m_keySetImage; }
    void setKeySetImage(const QString& v) { m_keySetImage = v; }
    QString keyUnsetImage() const { return m_keyUnsetImage; }
    void setKeyUnsetImage(const QString& v) { m_keyUnsetImage = v; }
    QString gmNameTextColor() const { return m_gmNameTextColor; }
    void setGmNameTextColor(const QString& v);
    // How the button is drawn: "key" (key cap, the default), "glow" (the light under a key),
    // "led" (a round light), "zone" (a lit area), "area" (a button area of a mouse or headset).
    QString shape() const { return m_shape; }
    void setShape(const QString& v);

signals:
    void notify(const QString& type, qint64 wParam, qint64 lParam);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // What the button's picture depends on: equal looks draw equal pictures.
    struct Look
    {
        QPoint at;
        QSize size;
        qreal dpr = 0;
        quint32 colour = 0;
        int brightness = 0;
        bool shown = false;
        int keySet = 1;
        int keyUnset = 1;
        int rubber = 0;
        bool checked = false;
        bool down = false;
        bool hover = false;
        bool focus = false;
        // The glow drawn under the key, when it draws one.
        bool glow = false;
        quint32 glowColour = 0;
        int glowBrightness = 0;
        bool glowShown = false;
        QString shape;
        QString text;
        QFont font;
        // Numbers first (a light change shows there); texts that share their data are equal.
        bool operator==(const Look& o) const
        {
            return colour == o.colour && brightness == o.brightness && shown == o.shown &&
                   glowColour == o.glowColour && glowBrightness == o.glowBrightness && glowShown == o.glowShown &&
                   SameApartFromLights(o);
        }
        // Equal but for the lights of the key and its glow.
        bool SameApartFromLights(const Look& o) const
        {
            return at == o.at && size == o.size && dpr == o.dpr && keySet == o.keySet && keyUnset == o.keyUnset &&
                   rubber == o.rubber && checked == o.checked && down == o.down && hover == o.hover &&
                   focus == o.focus && glow == o.glow && SameText(shape, o.shape) && SameText(text, o.text) &&
                   font == o.font;
        }
        // Equal texts; those that share their data are equal without reading them.
        static bool SameText(const QString& a, const QString& b)
        {
            return a.constData() == b.constData() ? a.size() == b.size() : a == b;
        }
    };
    Look CurrentLook() const { return CurrentLook(devicePixelRatioF()); }
    Look CurrentLook(qreal dpr) const;
    // CurrentLook(dpr).SameApartFromLights(look), without making the look (a new light is the
    // common change: it should cost little).
    bool LooksApartFromLights(const Look& look, qreal dpr) const;
    bool focused() const;
    void updateOpaque();
    // The panel's body where the button lies, at the painter's origin.
    void paintBodyUnder(QPainter& p);
    KeyLightPlanes makePlanes(qreal dpr);
    // Repaints the button where it is drawn: on the layer over it, or itself.
    void repaintPicture();
    // Pressed, under the pointer, checked, enabled, focused: what Qt's button changes of the look.
    int pointerState() const;
    void paintKey(QPainter& p, const QRectF& r);
    void paintGlow(QPainter& p, const QRectF& r, bool round);
    void paintArea(QPainter& p, const QRectF& r);
    void paintMarks(QPainter& p, const QRectF& r);
    void paintFocus(QPainter& p, const QRectF& r);

    QString m_lightImage;
    QString m_keySetImage;
    QString m_keyUnsetImage;
    QString m_gmNameTextColor;
    QString m_shape = QStringLiteral("key");
    bool m_keyShape = true; // m_shape is "key"
    bool m_capShape = true; // m_shape is "key" or "area"
    quint32 m_lightColour = 255;
    int m_lightBrightness = 200;
    bool m_lightShown = false;
    // The light as it was at the last RepaintIfChanged.
    quint32 m_shownColour = 255;
    int m_shownBrightness = 200;
    bool m_shownLight = false;
    int m_keySetHidden = 1;
    int m_keyUnsetHidden = 1;
    int m_rubberSelected = 0;
    QPoint m_pressPos;
    bool m_banding = false; // a drag that began here is a rubber band of the panel
    // The button's picture, drawn once per look: a repaint of an unchanged button (a light under
    // it changed) only copies it.
    QPixmap m_picture;
    Look m_pictureLook;
    // The legend laid out: its lines for the text, font and box they were made with, in the font
    // fitted to the box.
    QString m_legendText;
    QFont m_legendBaseFont;
    QSizeF m_legendBox;
    QFont m_legendFont;
    std::vector<QStaticText> m_legendLines;
    qreal m_legendLineHeight = 0;
    // The pair of a key and the glow it draws, each cleared when the other goes (plain pointers:
    // every frame of the lights follows them).
    CDeviceKeyButtonUI* m_glowUnder = nullptr;   // drawn by this key
    CDeviceKeyButtonUI* m_coveringKey = nullptr; // the key that draws this glow
    QPointer<CKeyPictureLayer> m_layer;         // the layer that draws this button
    quint64 m_layerRound = 0;                   // the layer's round this button's place went into
    qreal m_paintDpr = 1;                       // of the paint running
    int m_drawnPointerState = 0;                // pointerState() as the layer last heard of it
    bool m_forceLitGlow = false;                // drawn lit even in black (for the light planes)
    // The light planes of the key and the look (lights aside) they were made for.
    KeyLightPlanes m_planes;
    Look m_planesLook;
    // What the layer's kept picture shows of the button.
    Look m_frameLook;
    quint64 m_frameGeneration = 0;
    bool m_frameComposed = false; // from the planes
    bool m_composedElsewhere = false; // left out of the frame, composed where the layer paints
    bool m_noLegend = false;          // drawn without its legend (for the light planes)
};

} // namespace orvid

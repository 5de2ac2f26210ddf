#include "pages/device_key_button.h"
#include "pages/control_notify.h"

#include "pages/image_string.h"
#include "pages/key_picture_layer.h"
#include "pages/select_panel.h"
#include "pages/skin_colours.h"
#include "platform/ui_keyboard_access.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStaticText>
#include <algorithm>
#include <unordered_map>

namespace orvid {

namespace {

QColor mix(const QColor& a, const QColor& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() * (1 - t) + b.redF() * t),
                            float(a.greenF() * (1 - t) + b.greenF() * t),
                            float(a.blueF() * (1 - t) + b.blueF() * t));
}

// The largest bold font up to maxPixels (and at least 6) in which every line of text fits into size.
QFont fittedFont(QFont f, const QString& text, QSizeF size, int maxPixels)
{
    f.setBold(true);
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (int px = maxPixels; px >= 6; --px) {
        f.setPixelSize(px);
        const QFontMetricsF m(f);
        bool fits = m.height() * lines.size() <= size.height() + 1;
        for (const QString& line : lines)
            fits = fits && m.horizontalAdvance(line) <= size.width();
        if (fits)
            return f;
    }
    return f;
}

// fittedFont, worked out once per font, text and size (the legends are laid out again only when the
// language or the size changes).
QFont cachedFittedFont(const QFont& f, const QString& text, QSizeF size, int maxPixels)
{
    static QHash<QString, QFont> fitted;
    const QString key = f.key() + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(size.width()) +
                        QLatin1Char('x') + QString::number(size.height()) + QLatin1Char('|') +
                        QString::number(maxPixels);
    auto it = fitted.constFind(key);
    if (it != fitted.constEnd())
        return *it;
    if (fitted.size() > 4096)
        fitted.clear();
    const QFont result = fittedFont(f, text, size, maxPixels);
    fitted.insert(key, result);
    return result;
}

// The shape of a lit glow in white: the light's alpha, 150 at the core and full at the edge.
QImage GlowShape(QSize size, qreal dpr, bool round)
{
    QImage shape((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    shape.setDevicePixelRatio(dpr);
    shape.fill(Qt::transparent);
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radius = round ? std::min(r.width(), r.height()) / 2 : 6;
    QRadialGradient g(r.center(), std::max(r.width(), r.height()) * 0.75);
    g.setColorAt(0, QColor(255, 255, 255, 150));
    g.setColorAt(1, QColor(255, 255, 255, 255));
    p.setPen(QPen(QColor(255, 255, 255), 1));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    return shape;
}

QImage TintedGlow(QSize size, qreal dpr, bool round, const QColor& colour)
{
    // Bounded caches: the shapes by size, the tinted glows by size and colour.
    static std::unordered_map<quint64, QImage> shapes;
    static std::unordered_map<quint64, QImage> tinted;
    const quint64 shapeKey = quint64(size.width() & 0xFFF) << 20 | quint64(size.height() & 0xFFF) << 8 |
                             quint64(qRound(dpr * 16) & 0x7F) << 1 | (round ? 1u : 0u);
    const quint64 key = shapeKey << 24 | (colour.rgb() & 0xFFFFFF);
    if (auto it = tinted.find(key); it != tinted.end())
        return it->second;
    auto shape = shapes.find(shapeKey);
    if (shape == shapes.end()) {
        if (shapes.size() > 256)
            shapes.clear();
        shape = shapes.emplace(shapeKey, GlowShape(size, dpr, round)).first;
    }
    QImage glow = shape->second.copy();
    glow.setDevicePixelRatio(dpr);
    QPainter p(&glow);
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(QRectF(QPointF(0, 0), QSizeF(size)), colour);
    p.end();
    if (tinted.size() > 1024)
        tinted.clear();
    tinted.emplace(key, glow);
    return glow;
}

// The top face of a cap whose outline is r.
QRectF CapFace(const QRectF& r)
{
    return r.adjusted(3, 2, -3, -5);
}

// A key cap (without its legend) at a button size: its outline, its gradient and its softer top face.
QImage DrawCap(QSize size, qreal dpr, bool down, bool hover)
{
    QImage cap((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    cap.setDevicePixelRatio(dpr);
    cap.fill(Qt::transparent);
    QPainter p(&cap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(QPointF(0, 0), QSizeF(size)).adjusted(3.5, 3.5, -3.5, -3.5);
    const qreal radius = std::min<qreal>(5.0, std::min(r.width(), r.height()) / 4);
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, down ? skin::kCapBottom : skin::kCapTop);
    g.setColorAt(1, down ? skin::kCapTop : skin::kCapBottom);
    p.setPen(QPen(hover ? skin::kCapBorder.lighter(140) : skin::kCapBorder, 1));
    p.setBrush(g);
    p.drawRoundedRect(r, radius, radius);
    // A softer top face, as on a real cap.
    const QRectF face = CapFace(r);
    if (face.width() > 4 && face.height() > 4) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 10));
        p.drawRoundedRect(face, radius - 1, radius - 1);
    }
    return cap;
}

QImage CapPicture(QSize size, qreal dpr, bool down, bool hover)
{
    static std::unordered_map<quint64, QImage> caps;
    const quint64 key = quint64(size.width() & 0xFFF) << 20 | quint64(size.height() & 0xFFF) << 8 |
                        quint64(qRound(dpr * 16) & 0x3F) << 2 | (down ? 2u : 0u) | (hover ? 1u : 0u);
    if (auto it = caps.find(key); it != caps.end())
        return it->second;
    if (caps.size() > 256)
        caps.clear();
    return caps.emplace(key, DrawCap(size, dpr, down, hover)).first->second;
}

} // namespace

CDeviceKeyButtonUI::CDeviceKeyButtonUI(QWidget* parent) : QPushButton(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
    setFlat(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    connect(this, &QAbstractButton::toggled, this, [this] { repaintPicture(); });
}

CDeviceKeyButtonUI::~CDeviceKeyButtonUI()
{
    if (m_glowUnder && m_glowUnder->m_coveringKey == this)
        m_glowUnder->m_coveringKey = nullptr;
    if (m_coveringKey && m_coveringKey->m_glowUnder == this)
        m_coveringKey->m_glowUnder = nullptr;
}

void CDeviceKeyButtonUI::SetLight(quint32 colour, int brightness, bool shown)
{
    m_lightColour = colour;
    m_lightBrightness = brightness;
    m_lightShown = shown;
}

bool CDeviceKeyButtonUI::RepaintIfChanged()
{
    if (m_shownColour == m_lightColour && m_shownBrightness == m_lightBrightness &&
        m_shownLight == m_lightShown)
        return false;
    m_shownColour = m_lightColour;
    m_shownBrightness = m_lightBrightness;
    m_shownLight = m_lightShown;
    // A glow under an opaque key is drawn by that key: only the key repaints, on the layer that
    // draws it when there is one.
    (m_coveringKey ? m_coveringKey : this)->repaintPicture();
    return true;
}

void CDeviceKeyButtonUI::repaintPicture()
{
    // The layer lies over the button: the button's own update would change nothing on screen.
    // Once per round of the layer: a key is told of its own light and of its glow's.
    if (CKeyPictureLayer* layer = m_layer.data()) {
        if (m_layerRound != layer->Round()) {
            m_layerRound = layer->Round();
            layer->UpdateButton(this);
        }
    } else {
        update();
    }
}

int CDeviceKeyButtonUI::pointerState() const
{
    return (isDown() ? 1 : 0) | (underMouse() ? 2 : 0) | (isChecked() ? 4 : 0) | (isEnabled() ? 8 : 0) |
           (focused() ? 16 : 0);
}

bool CDeviceKeyButtonUI::event(QEvent* event)
{
    const bool result = QPushButton::event(event);
    if (!m_layer)
        return result;
    switch (event->type()) {
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::EnabledChange:
        // What the pointer and the keyboard did to the button, when it changed how it looks.
        if (pointerState() != m_drawnPointerState) {
            m_drawnPointerState = pointerState();
            repaintPicture();
        }
        break;
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::LanguageChange:
        repaintPicture();
        break;
    default:
        break;
    }
    return result;
}

void CDeviceKeyButtonUI::SetPictureLayer(CKeyPictureLayer* layer)
{
    if (m_layer == layer)
        return;
    m_layer = layer;
    m_layerRound = 0;
    m_drawnPointerState = pointerState();
    updateOpaque();
    update();
}

void CDeviceKeyButtonUI::updateOpaque()
{
    // A key that draws the body and its glow itself covers its whole rectangle.
    setAttribute(Qt::WA_OpaquePaintEvent, m_glowUnder && !m_layer);
}

void CDeviceKeyButtonUI::SetGlowUnder(CDeviceKeyButtonUI* glow)
{
    if (m_glowUnder == glow)
        return;
    if (m_glowUnder && m_glowUnder->m_coveringKey == this)
        m_glowUnder->m_coveringKey = nullptr;
    m_glowUnder = glow;
    if (glow)
        glow->m_coveringKey = this;
    updateOpaque();
    update();
}

void CDeviceKeyButtonUI::SetKeySetHidden(int hidden)
{
    if (m_keySetHidden == hidden)
        return;
    m_keySetHidden = hidden;
    repaintPicture();
}

void CDeviceKeyButtonUI::SetKeyUnsetHidden(int hidden)
{
    if (m_keyUnsetHidden == hidden)
        return;
    m_keyUnsetHidden = hidden;
    repaintPicture();
}

void CDeviceKeyButtonUI::SetRubberSelected(int selected)
{
    if (m_rubberSelected == selected)
        return;
    m_rubberSelected = selected;
    repaintPicture();
}

QColor CDeviceKeyButtonUI::UnpackLight(quint32 colour)
{
    return QColor(int(colour & 0xFF), int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF));
}

QColor CDeviceKeyButtonUI::DrawnLightColour() const
{
    return QColor(DrawnLightRgb());
}

QRgb CDeviceKeyButtonUI::DrawnLightRgb() const
{
    if (!m_lightShown)
        return qRgb(0, 0, 0);
    const int b = std::clamp(m_lightBrightness, 0, 255);
    const quint32 c = m_lightColour;
    return qRgb(int(c & 0xFF) * b / 255, int(c >> 16 & 0xFF) * b / 255, int(c >> 8 & 0xFF) * b / 255);
}

QColor CDeviceKeyButtonUI::LegendColour() const
{
    return QColor(LegendRgb());
}

QRgb CDeviceKeyButtonUI::LegendRgb() const
{
    if (!m_lightShown)
        return skin::kLegendUnlit.rgb();
    // The last light worked out is kept: an effect that lights every key alike asks for the same
    // one key after key.
    struct Kept
    {
        quint32 colour = 0;
        int brightness = -1;
        QRgb legend = 0;
    };
    thread_local Kept kept;
    if (kept.colour != m_lightColour || kept.brightness != m_lightBrightness) {
        const double t = std::clamp(m_lightBrightness, 0, 255) / 255.0;
        kept = {m_lightColour, m_lightBrightness, mix(skin::kLegendUnlit, UnpackLight(m_lightColour), t).rgb()};
    }
    return kept.legend;
}

void CDeviceKeyButtonUI::setGmNameTextColor(const QString& v)
{
    // Accepted for the layouts' sake; it changes nothing.
    m_gmNameTextColor = v;
}

void CDeviceKeyButtonUI::setShape(const QString& v)
{
    m_shape = v.isEmpty() ? QStringLiteral("key") : v.toLower();
    m_keyShape = m_shape == QLatin1String("key");
    m_capShape = m_keyShape || m_shape == QLatin1String("area");
    // A glow lies under its key cap: the cap is the place's stop for Tab and its name.
    setProperty(kNoTabStop, m_shape == QLatin1String("glow"));
    repaintPicture();
}

void CDeviceKeyButtonUI::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (isEnabled() && rect().contains(event->position().toPoint())) {
        setDown(true);
        SendNotify(this, QStringLiteral("dbclick"), 0, 0);
        update();
        return;
    }
    QPushButton::mouseDoubleClickEvent(event);
}

void CDeviceKeyButtonUI::mousePressEvent(QMouseEvent* event)
{
    m_pressPos = event->position().toPoint();
    m_banding = false;
    QPushButton::mousePressEvent(event);
}

void CDeviceKeyButtonUI::mouseMoveEvent(QMouseEvent* event)
{
    auto* panel = qobject_cast<CSelectPanelUI*>(parentWidget());
    const QPoint pos = event->position().toPoint();
    if (!m_banding && panel && (event->buttons() & Qt::LeftButton) &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance()) {
        // The pointer left the press point: a band, not a click.
        m_banding = true;
        setDown(false);
        panel->PressAt(mapToParent(m_pressPos));
    }
    if (m_banding) {
        panel->MoveTo(mapToParent(pos));
        return;
    }
    QPushButton::mouseMoveEvent(event);
}

void CDeviceKeyButtonUI::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_banding) {
        m_banding = false;
        if (auto* panel = qobject_cast<CSelectPanelUI*>(parentWidget())) {
            panel->MoveTo(mapToParent(event->position().toPoint()));
            panel->Release();
        }
        return;
    }
    QPushButton::mouseReleaseEvent(event);
}

CDeviceKeyButtonUI::Look CDeviceKeyButtonUI::CurrentLook(qreal dpr) const
{
    // What PaintPicture reads. A glow shows neither the text nor the pointer.
    const bool cap = m_capShape;
    Look look;
    look.at = pos();
    look.size = size();
    look.dpr = dpr;
    look.shape = m_shape;
    look.colour = m_lightColour;
    look.brightness = m_lightBrightness;
    look.shown = m_lightShown;
    look.keySet = m_keySetHidden;
    look.keyUnset = m_keyUnsetHidden;
    look.rubber = m_rubberSelected;
    look.checked = isChecked();
    look.focus = focused();
    if (cap) {
        look.down = isDown();
        look.hover = underMouse();
        look.text = text();
        look.font = font();
    }
    if (const CDeviceKeyButtonUI* glow = m_glowUnder) {
        look.glow = true;
        look.glowColour = glow->m_lightColour;
        look.glowBrightness = glow->m_lightBrightness;
        look.glowShown = glow->m_lightShown;
    }
    return look;
}

bool CDeviceKeyButtonUI::LooksApartFromLights(const Look& look, qreal dpr) const
{
    // The same fields as CurrentLook and Look::SameApartFromLights.
    const QRect g = geometry();
    if (g.topLeft() != look.at || g.size() != look.size || dpr != look.dpr || m_keySetHidden != look.keySet ||
        m_keyUnsetHidden != look.keyUnset || m_rubberSelected != look.rubber || isChecked() != look.checked ||
        focused() != look.focus || (m_glowUnder != nullptr) != look.glow || !Look::SameText(m_shape, look.shape))
        return false;
    if (!m_capShape)
        return true; // neither look holds the text or the pointer
    return isDown() == look.down && underMouse() == look.hover && Look::SameText(text(), look.text) &&
           font() == look.font;
}

bool CDeviceKeyButtonUI::focused() const
{
    // hasFocus() without its look-ups: the buttons have no focus proxy and are never shown through
    // a graphics proxy.
    return QApplication::focusWidget() == this;
}

void CDeviceKeyButtonUI::paintEvent(QPaintEvent*)
{
    if (m_layer && m_layer->isVisible())
        return; // the layer over the button draws it
    const Look look = CurrentLook();
    if (m_picture.isNull() || !(look == m_pictureLook)) {
        const QSize pixels = (QSizeF(look.size) * look.dpr).toSize();
        if (m_picture.size() != pixels)
            m_picture = QPixmap(pixels);
        m_picture.setDevicePixelRatio(look.dpr);
        m_picture.fill(Qt::transparent);
        QPainter pp(&m_picture);
        if (m_glowUnder)
            paintBodyUnder(pp); // opaque: what lies under the key first
        PaintPicture(pp, look.dpr);
        pp.end();
        m_pictureLook = look;
    }
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void CDeviceKeyButtonUI::paintBodyUnder(QPainter& p)
{
    if (auto* panel = qobject_cast<CSelectPanelUI*>(parentWidget())) {
        const QPixmap body = panel->BodyPicture();
        const qreal dpr = body.devicePixelRatio();
        const QRect g = geometry();
        p.drawPixmap(QRectF(rect()), body, QRectF(g.x() * dpr, g.y() * dpr, g.width() * dpr, g.height() * dpr));
    }
}

KeyLightPlanes CDeviceKeyButtonUI::makePlanes(qreal dpr)
{
    CDeviceKeyButtonUI* glow = m_glowUnder;
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    const auto draw = [&](int legendBrightness, quint32 glowColour) {
        m_lightColour = 0;
        m_lightBrightness = legendBrightness;
        m_lightShown = true;
        glow->m_lightColour = glowColour;
        glow->m_lightBrightness = 255;
        glow->m_lightShown = true;
        QImage picture(pixels, QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(dpr);
        picture.fill(Qt::black);
        QPainter p(&picture);
        paintBodyUnder(p);
        PaintPicture(p, dpr);
        p.end();
        return picture;
    };
    const quint32 colour = m_lightColour, glowColour = glow->m_lightColour;
    const int brightness = m_lightBrightness, glowBrightness = glow->m_lightBrightness;
    const bool shown = m_lightShown, glowShown = glow->m_lightShown;
    glow->m_forceLitGlow = true;
    const QImage base = draw(0, 0);            // black light at no brightness: legend unlit
    const QImage legendBlack = draw(255, 0);   // black light at full brightness: legend black
    const QImage glowWhite = draw(0, 0xFFFFFF);
    m_noLegend = true;
    const QImage blank = draw(0, 0);
    m_noLegend = false;
    glow->m_forceLitGlow = false;
    m_lightColour = colour;
    m_lightBrightness = brightness;
    m_lightShown = shown;
    glow->m_lightColour = glowColour;
    glow->m_lightBrightness = glowBrightness;
    glow->m_lightShown = glowShown;
    return MakeKeyLightPlanes(base, legendBlack, glowWhite, blank, skin::kLegendUnlit);
}

bool CDeviceKeyButtonUI::DrawIntoFrame(QImage& frame, QPoint at, quint64 generation, bool force,
                                       bool lightsElsewhere)
{
    const qreal dpr = frame.devicePixelRatio();
    CDeviceKeyButtonUI* glow = m_glowUnder;
    const QRgb glowLit = glow ? glow->DrawnLightRgb() : qRgb(0, 0, 0);
    const bool composed = glow && m_keyShape && m_lightImage.isEmpty() &&
                          glow->m_lightImage.isEmpty() && glow->m_lightShown && glowLit != qRgb(0, 0, 0);
    if (composed && lightsElsewhere && m_composedElsewhere && m_planes.IsValid() &&
        LooksApartFromLights(m_planesLook, dpr))
        return false; // composed where the layer paints, from the planes it has
    Look look = CurrentLook(dpr);
    if (!force && generation == m_frameGeneration && look == m_frameLook)
        return false;
    if (composed) {
        // The planes depend on the look but not on the lights.
        bool whole = force || generation != m_frameGeneration || !m_frameComposed;
        if (!m_planes.IsValid() || !look.SameApartFromLights(m_planesLook)) {
            m_planes = makePlanes(dpr);
            m_planesLook = look;
            whole = true;
        }
        if (lightsElsewhere) {
            // Composed where the layer paints; the frame no longer shows the key.
            m_frameGeneration = 0;
            m_frameComposed = false;
            m_composedElsewhere = true;
            return false;
        }
        // The frame shows the key from the same planes: only the pixels a light moves change.
        ComposeKeyLight(m_planes, LegendRgb(), skin::kLegendUnlit.rgb(), glowLit, frame,
                        (QPointF(at) * dpr).toPoint(), whole);
    } else {
        QPainter p(&frame);
        p.translate(at);
        p.setClipRect(rect());
        paintBodyUnder(p);
        PaintPicture(p, dpr);
    }
    m_frameLook = std::move(look);
    m_frameGeneration = generation;
    m_frameComposed = composed;
    m_composedElsewhere = false;
    return true;
}

void CDeviceKeyButtonUI::ComposeInto(QImage& target, QPoint at, const QRect& clip) const
{
    if (!m_composedElsewhere || !m_glowUnder)
        return;
    ComposeKeyLight(m_planes, LegendRgb(), skin::kLegendUnlit.rgb(), m_glowUnder->DrawnLightRgb(), target, at,
                    true, clip);
}

void CDeviceKeyButtonUI::PaintPicture(QPainter& p, qreal dpr)
{
    m_paintDpr = dpr;
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setRenderHint(QPainter::Antialiasing);
    if (CDeviceKeyButtonUI* glow = m_glowUnder) {
        glow->m_paintDpr = dpr;
        glow->paintGlow(p, r, false);
    }
    if (m_shape == QLatin1String("glow"))
        paintGlow(p, r, false);
    else if (m_shape == QLatin1String("led"))
        paintGlow(p, r, true);
    else if (m_shape == QLatin1String("zone"))
        paintGlow(p, r, false);
    else if (m_shape == QLatin1String("area"))
        paintArea(p, r);
    else
        paintKey(p, r);

    // The light image of the layout, when it has one, over the drawn light.
    if (m_lightShown && !m_lightImage.isEmpty()) {
        p.setOpacity(std::clamp(m_lightBrightness, 0, 255) / 255.0);
        DrawImageString(p, rect(), m_lightImage);
        p.setOpacity(1.0);
    }
    paintMarks(p, r);
}

void CDeviceKeyButtonUI::paintKey(QPainter& p, const QRectF& outer)
{
    const QRectF r = outer.adjusted(3, 3, -3, -3);
    const bool down = isDown() || isChecked();
    // The cap is the same for every key of a size: drawn once, then copied.
    p.drawImage(QPointF(0, 0), CapPicture(size(), m_paintDpr, down, underMouse()));
    if (text().isEmpty() || m_noLegend)
        return;
    // The legend's lines are laid out once per text, font and size; a new light only recolours them.
    const QRectF face = CapFace(r);
    const QString legend = text();
    const QSizeF fitBox(r.width() - 4, face.height());
    if (m_legendText != legend || m_legendBox != fitBox || m_legendBaseFont != font()) {
        m_legendText = legend;
        m_legendBox = fitBox;
        m_legendBaseFont = font();
        m_legendFont = cachedFittedFont(m_legendBaseFont, legend, fitBox, 11);
        m_legendLines.clear();
        for (const QString& line : legend.split(QLatin1Char('\n'))) {
            QStaticText s(line);
            s.setTextFormat(Qt::PlainText);
            s.prepare(QTransform(), m_legendFont);
            m_legendLines.push_back(s);
        }
        m_legendLineHeight = QFontMetricsF(m_legendFont).height();
    }
    p.setFont(m_legendFont);
    p.setPen(LegendColour());
    const QRectF box = face.adjusted(-2, 0, 2, 0);
    qreal y = box.center().y() - m_legendLineHeight * qreal(m_legendLines.size()) / 2;
    for (const QStaticText& line : m_legendLines) {
        p.drawStaticText(QPointF(box.center().x() - line.size().width() / 2, y), line);
        y += m_legendLineHeight;
    }
}

void CDeviceKeyButtonUI::paintGlow(QPainter& p, const QRectF& r, bool round)
{
    const QColor lit = DrawnLightColour();
    const qreal radius = round ? std::min(r.width(), r.height()) / 2 : 6;
    if (!m_forceLitGlow && (!m_lightShown || (lit.red() == 0 && lit.green() == 0 && lit.blue() == 0))) {
        p.setPen(QPen(QColor(0x24, 0x27, 0x2D), 1));
        p.setBrush(skin::kDark);
        p.drawRoundedRect(r, radius, radius);
        return;
    }
    // A lit glow is the glow's shape in its light colour, lighter at the edge than at the core.
    // The lights change colour many times a second and the lights of one effect share colours:
    // the shape is drawn once per size and only tinted per colour.
    p.drawImage(QPointF(0, 0), TintedGlow(size(), m_paintDpr, round, lit));
}

void CDeviceKeyButtonUI::paintArea(QPainter& p, const QRectF& outer)
{
    const QRectF r = outer.adjusted(2, 2, -2, -2);
    const bool active = underMouse() || isDown() || isChecked();
    p.setPen(QPen(active ? skin::kCapBorder.lighter(160) : skin::kCapBorder, 1));
    p.setBrush(QColor(255, 255, 255, active ? 26 : 12));
    p.drawRoundedRect(r, 10, 10);
    if (!text().isEmpty()) {
        p.setFont(cachedFittedFont(font(), text(), r.size() - QSizeF(4, 4), 12));
        p.setPen(LegendColour());
        p.drawText(r, Qt::AlignCenter, text());
    }
}

void CDeviceKeyButtonUI::paintMarks(QPainter& p, const QRectF& r)
{
    const bool cap = m_shape == QLatin1String("key") || m_shape == QLatin1String("area");
    const QRectF body = cap ? r.adjusted(3, 3, -3, -3) : r;
    if (m_keyUnsetHidden == 0) {
        if (!DrawImageString(p, rect(), m_keyUnsetImage)) {
            p.setPen(QPen(skin::kLegendUnlit, 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(QPointF(body.right() - 5, body.top() + 5), 2.5, 2.5);
        }
    }
    if (m_keySetHidden == 0) {
        if (!DrawImageString(p, rect(), m_keySetImage)) {
            QPainterPath corner;
            corner.moveTo(body.right() - 9, body.top() + 1);
            corner.lineTo(body.right() - 1, body.top() + 1);
            corner.lineTo(body.right() - 1, body.top() + 9);
            corner.closeSubpath();
            p.setPen(Qt::NoPen);
            p.setBrush(skin::kAccentWarm);
            p.drawPath(corner);
        }
    }
    if (m_rubberSelected || (cap && isChecked())) {
        QPen pen(skin::kAccent, m_rubberSelected ? 1.6 : 2.0);
        if (m_rubberSelected && !isChecked())
            pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.setBrush(m_rubberSelected ? QColor(0x3E, 0xA6, 0xFF, 40) : QColor(Qt::transparent));
        p.drawRoundedRect(body.adjusted(-1, -1, 1, 1), 6, 6);
    }
    if (focused())
        paintFocus(p, r);
}

void CDeviceKeyButtonUI::paintFocus(QPainter& p, const QRectF& r)
{
    // A ring along the button's edge, outside the cap and its selection ring: the focus colour
    // with a light line inside it, so that it shows on a light of any colour.
    const bool round = m_shape == QLatin1String("led");
    const qreal corner = m_shape == QLatin1String("area") ? 10 : 6;
    const auto ring = [&](const QRectF& at, const QColor& colour, qreal width) {
        const qreal radius = round ? std::min(at.width(), at.height()) / 2 : corner;
        p.setPen(QPen(colour, width));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(at, radius, radius);
    };
    ring(r.adjusted(0.5, 0.5, -0.5, -0.5), skin::kFocus, 2.0);
    ring(r.adjusted(2, 2, -2, -2), skin::kFocusInner, 1.0);
}

} // namespace orvid

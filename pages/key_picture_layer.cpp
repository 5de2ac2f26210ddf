#include "pages/key_picture_layer.h"

#include "pages/device_key_button.h"
#include "pages/select_panel.h"
#include "pages/skin_colours.h"

#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace orvid {

CKeyPictureLayer::CKeyPictureLayer(CSelectPanelUI* panel) : QWidget(panel), m_panel(panel)
{
    setObjectName(QStringLiteral("key_picture_layer"));
    // The buttons under it take the pointer; the layer paints every pixel of its rectangle.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void CKeyPictureLayer::Cover(const QRect& area, std::vector<CDeviceKeyButtonUI*> buttons)
{
    for (CDeviceKeyButtonUI* button : m_buttons)
        if (button)
            disconnect(button, &QObject::destroyed, this, nullptr);
    m_buttons = std::move(buttons);
    ++m_round; // the buttons give their places afresh
    for (CDeviceKeyButtonUI*& button : m_buttons)
        connect(button, &QObject::destroyed, this, [this, gone = button] {
            std::replace(m_buttons.begin(), m_buttons.end(), gone, static_cast<CDeviceKeyButtonUI*>(nullptr));
        });
    m_drawn.assign(m_buttons.size(), false);
    m_frame = QImage(); // the buttons or the place changed: drawn afresh
    m_overlapping = false;
    for (size_t i = 0; i < m_buttons.size() && !m_overlapping; ++i)
        for (size_t j = i + 1; j < m_buttons.size() && !m_overlapping; ++j)
            m_overlapping = m_buttons[i]->geometry().intersects(m_buttons[j]->geometry());
    if (m_buttons.empty() || area.isEmpty()) {
        hide();
        return;
    }
    setGeometry(area);
    raise();
    show();
    update();
}

void CKeyPictureLayer::UpdateButton(const CDeviceKeyButtonUI* button)
{
    if (m_pending.empty())
        QMetaObject::invokeMethod(this, &CKeyPictureLayer::updatePending, Qt::QueuedConnection);
    m_pending.push_back(button->geometry().translated(-pos()));
}

void CKeyPictureLayer::updatePending()
{
    // A few places are repainted each. Many (a moving effect changes most lights at once) are
    // repainted as one region, worked out again only when the places differ from the last round's:
    // an effect changes the same lights frame after frame. The region holds the places and nothing
    // between them, so the body between the keys is not written again.
    constexpr size_t kFewPlaces = 12;
    ++m_round;
    if (m_pending.size() <= kFewPlaces) {
        for (const QRect& r : m_pending)
            update(r);
        m_pending.clear();
        return;
    }
    if (m_pending == m_lastRound) {
        m_pending.clear();
        update(m_lastRegion);
        return;
    }
    m_lastRound = m_pending;
    std::sort(m_pending.begin(), m_pending.end(), [](const QRect& a, const QRect& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() != b.left() ? a.left() < b.left()
                                                                               : a.bottom() < b.bottom();
    });
    m_pending.erase(std::unique(m_pending.begin(), m_pending.end()), m_pending.end());
    if (m_pending != m_lastPlaces) {
        QRegion places;
        for (const QRect& r : m_pending)
            places += r;
        m_lastRegion = places;
        m_lastPlaces.swap(m_pending);
    }
    m_pending.clear();
    update(m_lastRegion);
}

namespace {

// The rectangles of a region (which must outlive this), which lie in bands down the region (a
// band's rectangles share their top and bottom, left to right), and those of them that meet a
// rectangle.
class BandedRects
{
public:
    explicit BandedRects(const QRegion& region) : m_begin(region.begin()), m_end(region.end()) {}
    template <typename Visit>
    void forEachMeeting(const QRect& r, Visit visit) const
    {
        const QRect* it = std::partition_point(m_begin, m_end, [&](const QRect& band) { return band.bottom() < r.top(); });
        for (; it != m_end && it->top() <= r.bottom(); ++it) {
            if (it->intersects(r))
                visit(*it & r);
        }
    }
    bool meets(const QRect& r) const
    {
        bool met = false;
        forEachMeeting(r, [&](const QRect&) { met = true; });
        return met;
    }

private:
    const QRect* m_begin;
    const QRect* m_end;
};

// What a paint may write pixels into directly: the image under the painter, when it is a raster
// image of 32-bit pixels that holds the layer's pixels one to one (scaled by the layer's pixel
// ratio, moved by whole pixels). `clip` is where the paint may write, in the image's pixels.
struct DirectTarget
{
    QImage* image = nullptr;
    QPoint origin; // the layer's top left pixel in the image
    QRegion clip;
};

// The target when `device` is such an image and the layer's top left pixel lies at `origin` there.
DirectTarget DirectTargetIn(QPaintDevice* device, QPointF origin, qreal dpr, const QRegion& region,
                            const QSize& layerPixels)
{
    if (!device || device->devType() != QInternal::Image)
        return {};
    auto* image = static_cast<QImage*>(device);
    if (!image->isDetached())
        return {}; // written through a painter only
    const QImage::Format format = image->format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return {};
    const QPoint at = origin.toPoint();
    if (QPointF(at) != origin)
        return {};
    QRegion clip;
    if (dpr == 1) {
        clip = region.translated(at);
    } else if (dpr == std::round(dpr)) {
        clip = QTransform::fromScale(dpr, dpr).map(region).translated(at);
    } else {
        for (const QRect& r : region)
            clip += QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr).toAlignedRect().translated(at);
    }
    clip &= QRect(at, layerPixels) & image->rect();
    return {image, at, clip};
}

// The target under a painter: its engine's raster image, at the painter's scale.
DirectTarget DirectTargetOf(QPainter& p, qreal dpr, const QRegion& region, const QSize& layerPixels)
{
    QPaintEngine* engine = p.paintEngine();
    if (!engine || engine->type() != QPaintEngine::Raster)
        return {};
    const QTransform t = p.deviceTransform();
    if (t.type() > QTransform::TxScale || t.m11() != dpr || t.m22() != dpr)
        return {};
    DirectTarget target = DirectTargetIn(engine->paintDevice(), QPointF(t.dx(), t.dy()), dpr, region, layerPixels);
    // The engine's own clip of the paint (what lies over the layer is left out of it).
    if (const QRegion system = engine->systemClip(); target.image && !system.isEmpty())
        target.clip &= system;
    return target;
}

// Where a button at `at` in the layer lies in the target, in its pixels.
QRect PlaceInTarget(const QRect& at, qreal dpr, QPoint targetOrigin)
{
    return QRect(targetOrigin + (QPointF(at.topLeft()) * dpr).toPoint(), (QSizeF(at.size()) * dpr).toSize());
}

} // namespace

void CKeyPictureLayer::paintEvent(QPaintEvent* event)
{
    const qreal dpr = devicePixelRatioF();
    const QPoint origin = pos(); // the layer's place in the panel
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (m_frame.size() != pixels || m_frame.devicePixelRatio() != dpr) {
        // The body under the whole layer (solid there, see CSelectPanelUI::PairKeysWithGlows).
        m_frame = QImage(pixels, QImage::Format_RGB32);
        m_frame.setDevicePixelRatio(dpr);
        m_frame.fill(skin::kDark);
        const QPixmap body = m_panel->BodyPicture();
        if (!body.isNull()) {
            QPainter bp(&m_frame);
            const qreal bodyDpr = body.devicePixelRatio();
            bp.drawPixmap(QRectF(rect()), body,
                          QRectF(origin.x() * bodyDpr, origin.y() * bodyDpr, width() * bodyDpr, height() * bodyDpr));
        }
        ++m_frameGeneration;
        m_drawn.assign(m_buttons.size(), false);
    }

    const QRegion& region = event->region();
    // Where the buttons do not overlap, the lit keys' lights are written straight into what is
    // painted on, after the frame is copied there: the kept frame then only changes when a key's
    // look apart from its lights does, and each pixel of a frame of the lights is written once.
    // What the window paints on is found without a painter when the paint is not shared with one
    // (the event's region is then all it may write); otherwise through the painter.
    std::optional<QPainter> painter;
    DirectTarget target;
    if (!m_overlapping) {
        QPoint offset;
        QPaintDevice* device = sharedPainter() ? nullptr : redirected(&offset);
        if (device && device->devType() == QInternal::Image &&
            static_cast<QImage*>(device)->devicePixelRatio() == dpr)
            target = DirectTargetIn(device, QPointF(-offset) * dpr, dpr, region, pixels);
        if (!target.image) {
            painter.emplace(this);
            target = DirectTargetOf(*painter, dpr, region, pixels);
        }
    }
    const bool direct = target.image != nullptr;
    const auto paint = [&]() -> QPainter& {
        if (!painter)
            painter.emplace(this);
        return *painter;
    };

    // The buttons in the repainted part, in their stacking order, brought up to date in the frame.
    // One drawn again covers what lay over it: those are drawn again too.
    const BandedRects regionRects(region);
    const QRect bounds = event->rect();
    std::vector<QRect>& redrawn = m_redrawn;
    std::vector<const CDeviceKeyButtonUI*>& lit = m_lit;
    std::vector<QRect>& litPlaces = m_litPlaces;
    redrawn.clear();
    lit.clear();
    litPlaces.clear();
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CDeviceKeyButtonUI* button = m_buttons[i];
        const QRect at = button ? button->geometry().translated(-origin) : QRect();
        if (!button || button->isHidden()) {
            if (m_drawn[i] && button) {
                // Gone from the picture: the body where it was.
                QPainter bp(&m_frame);
                const QPixmap body = m_panel->BodyPicture();
                const qreal bodyDpr = body.devicePixelRatio();
                const QRect g = button->geometry();
                bp.drawPixmap(QRectF(at), body,
                              QRectF(g.x() * bodyDpr, g.y() * bodyDpr, g.width() * bodyDpr, g.height() * bodyDpr));
                redrawn.push_back(at);
            }
            m_drawn[i] = false;
            continue;
        }
        if (!at.intersects(bounds) || !regionRects.meets(at))
            continue;
        const bool covered = m_overlapping && std::any_of(redrawn.begin(), redrawn.end(),
                                                          [&](const QRect& r) { return r.intersects(at); });
        if (button->DrawIntoFrame(m_frame, at.topLeft(), m_frameGeneration, covered || !m_drawn[i], direct))
            redrawn.push_back(at);
        m_drawn[i] = true;
        if (direct && button->ComposedElsewhere()) {
            lit.push_back(button);
            litPlaces.push_back(PlaceInTarget(at, dpr, target.origin));
        }
    }

    if (direct) {
        // The frame where no key is composed (the body between the keys, the other buttons), then
        // the composed keys.
        if (litPlaces != m_composed || target.clip != m_composedClip) {
            m_composed = litPlaces;
            m_composedClip = target.clip;
            QRegion places;
            for (const QRect& place : litPlaces)
                places += place;
            m_copied = target.clip - places;
        }
        const QRegion& copied = m_copied;
        uchar* const to = target.image->bits();
        const qsizetype toRow = target.image->bytesPerLine();
        const uchar* const from = m_frame.constBits();
        const qsizetype fromRow = m_frame.bytesPerLine();
        for (const QRect& d : copied) {
            const QPoint s = d.topLeft() - target.origin;
            for (int y = 0; y < d.height(); ++y)
                std::memcpy(to + qsizetype(d.top() + y) * toRow + qsizetype(d.left()) * 4,
                            from + qsizetype(s.y() + y) * fromRow + qsizetype(s.x()) * 4, size_t(d.width()) * 4);
        }
        const BandedRects clip(target.clip);
        for (size_t i = 0; i < lit.size(); ++i) {
            const QRect& place = litPlaces[i];
            clip.forEachMeeting(place, [&](const QRect& part) { lit[i]->ComposeInto(*target.image, place.topLeft(), part); });
        }
    } else {
        QPainter& p = paint();
        for (const QRect& r : region) {
            p.drawImage(QRectF(r), m_frame,
                        QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
        }
    }

    // The band being dragged over the picture, as the panel draws it outside the layer.
    if (m_panel->IsSelecting()) {
        const EdgeRect s = m_panel->SelectionRect();
        const QRect band = QRect(QPoint(s.left, s.top), QPoint(s.right - 1, s.bottom - 1)).translated(-origin);
        CSelectPanelUI::PaintBand(paint(), band);
    }
}

} // namespace orvid

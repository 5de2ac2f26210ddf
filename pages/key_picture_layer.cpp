#include "pages/key_picture_layer.h"

#include "pages/device_key_button.h"
#include "pages/select_panel.h"
#include "pages/skin_colours.h"

#include <QPaintEvent>
#include <QPainter>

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
    m_buttons.assign(buttons.begin(), buttons.end());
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
    // A few places are repainted each; many (a moving effect changes most lights at once) as the
    // rectangle round them, which costs less than the region of their many rectangles.
    constexpr size_t kFewPlaces = 12;
    if (m_pending.size() <= kFewPlaces) {
        for (const QRect& r : m_pending)
            update(r);
    } else {
        QRect all;
        for (const QRect& r : m_pending)
            all |= r;
        update(all);
    }
    m_pending.clear();
}

void CKeyPictureLayer::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    const QPoint origin = pos(); // the layer's place in the panel
    const QRegion& region = event->region();

    // The device body where the layer repaints (solid there, see CSelectPanelUI::PairKeysWithGlows).
    const QPixmap body = m_panel->BodyPicture();
    if (!body.isNull()) {
        const qreal dpr = body.devicePixelRatio();
        for (const QRect& r : region) {
            const QRect at = r.translated(origin);
            p.drawPixmap(QRectF(r), body, QRectF(at.x() * dpr, at.y() * dpr, at.width() * dpr, at.height() * dpr));
        }
    } else {
        p.fillRect(rect(), skin::kDark);
    }

    // The buttons in their stacking order, each at its place.
    const QRect bounds = event->rect();
    for (const QPointer<CDeviceKeyButtonUI>& button : m_buttons) {
        if (!button || button->isHidden())
            continue;
        const QRect at = button->geometry().translated(-origin);
        if (!at.intersects(bounds) || !region.intersects(at))
            continue;
        p.translate(at.topLeft());
        button->PaintPicture(p, dpr);
        p.translate(-at.topLeft());
    }

    // The band being dragged over the picture, as the panel draws it outside the layer.
    if (m_panel->IsSelecting()) {
        const EdgeRect s = m_panel->SelectionRect();
        const QRect band = QRect(QPoint(s.left, s.top), QPoint(s.right - 1, s.bottom - 1)).translated(-origin);
        CSelectPanelUI::PaintBand(p, band);
    }
}

} // namespace orvid

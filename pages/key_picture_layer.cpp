#include "pages/key_picture_layer.h"

#include "pages/device_key_button.h"
#include "pages/select_panel.h"
#include "pages/skin_colours.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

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
    m_drawn.assign(m_buttons.size(), false);
    m_frame = QImage(); // the buttons or the place changed: drawn afresh
    m_overlapping = false;
    for (size_t i = 0; i < buttons.size() && !m_overlapping; ++i)
        for (size_t j = i + 1; j < buttons.size() && !m_overlapping; ++j)
            m_overlapping = buttons[i]->geometry().intersects(buttons[j]->geometry());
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

    // The buttons in the repainted part, in their stacking order, brought up to date in the frame.
    // One drawn again covers what lay over it: those are drawn again too.
    const QRegion& region = event->region();
    const QRect bounds = event->rect();
    std::vector<QRect> redrawn;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        CDeviceKeyButtonUI* button = m_buttons[i].data();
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
        if (!at.intersects(bounds) || !region.intersects(at))
            continue;
        const bool covered = m_overlapping && std::any_of(redrawn.begin(), redrawn.end(),
                                                          [&](const QRect& r) { return r.intersects(at); });
        if (button->DrawIntoFrame(m_frame, at.topLeft(), m_frameGeneration, covered || !m_drawn[i]))
            redrawn.push_back(at);
        m_drawn[i] = true;
    }

    QPainter p(this);
    for (const QRect& r : region) {
        p.drawImage(QRectF(r), m_frame,
                    QRectF(r.x() * dpr, r.y() * dpr, r.width() * dpr, r.height() * dpr));
    }

    // The band being dragged over the picture, as the panel draws it outside the layer.
    if (m_panel->IsSelecting()) {
        const EdgeRect s = m_panel->SelectionRect();
        const QRect band = QRect(QPoint(s.left, s.top), QPoint(s.right - 1, s.bottom - 1)).translated(-origin);
        CSelectPanelUI::PaintBand(p, band);
    }
}

} // namespace orvid

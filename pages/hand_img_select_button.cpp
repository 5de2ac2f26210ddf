/*
 * Shows a window of an image that may be larger than the button and lets the user pan it by
 * dragging. setHandImage loads the image once to learn its size, and updateDrawnImage picks either
 * the whole image or a window of the button's size at the top-left corner. A press or double-click
 * starts a drag, and each move shifts PanSource through dragAxis and rebuilds m_drawn, which
 * paintEvent draws over the button. The cursor property maps a name to a Qt shape through a fixed
 * table.
 */
#include "pages/hand_img_select_button.h"
#include "pages/control_notify.h"

#include "pages/image_string.h"

#include <QMouseEvent>
#include <QPainter>
#include <array>

namespace orvid {

namespace {

struct CursorName
{
    const char* name;
    Qt::CursorShape shape;
};

// The attribute's names and the pointer shapes they stand for.
constexpr std::array<CursorName, 14> kCursorNames{{
    {"arrow", Qt::ArrowCursor},
    {"ibeam", Qt::IBeamCursor},
    {"wait", Qt::WaitCursor},
    {"cross", Qt::CrossCursor},
    {"uparrow", Qt::UpArrowCursor},
    {"size", Qt::SizeAllCursor},
    {"icon", Qt::ArrowCursor},
    {"sizenwse", Qt::SizeFDiagCursor},
    {"sizenesw", Qt::SizeBDiagCursor},
    {"sizewe", Qt::SizeHorCursor},
    {"sizens", Qt::SizeVerCursor},
    {"sizeall", Qt::SizeAllCursor},
    {"no", Qt::ForbiddenCursor},
    {"hand", Qt::PointingHandCursor},
}};

// Moves the pair of edges [lo, hi) of an axis of length `extent` for a pointer move of d.
void dragAxis(int d, int extent, int& lo, int& hi)
{
    // On an axis of extent 200 with lo 0 and hi 100, d = -30 gives step 30 and edges 30 and 130;
    // with hi already 190 the step is cut to 10. The window's size never changes.
    if (d < 0) {
        // Pointer moved towards lower coordinates: show more of the far side, up to the image's end.
        const int step = std::min(-d, extent - hi);
        if (step > 0) {
            lo += step;
            hi += step;
        }
    } else if (lo > 0) {
        // A move towards higher coordinates pulls the window back by at most lo, so lo stops at 0:
        // lo 10 with d 25 moves by 10.
        const int step = d < lo ? d : lo;
        lo -= step;
        hi -= step;
    }
}

} // namespace

void PanSource::Drag(int dx, int dy, QSize image)
{
    dragAxis(dx, image.width(), left, right);
    dragAxis(dy, image.height(), top, bottom);
}

bool CursorShapeForName(const QString& name, Qt::CursorShape* shape)
{
    // Case-insensitive. "icon" gives the arrow, and "size" and "sizeall" both give the
    // all-directions cursor.
    for (const CursorName& c : kCursorNames) {
        if (name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0) {
            *shape = c.shape;
            return true;
        }
    }
    return false;
}

CHandImgSelectButtonUI::CHandImgSelectButtonUI(QWidget* parent) : QPushButton(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

void CHandImgSelectButtonUI::setCursorName(const QString& v)
{
    m_cursorName = v;
    Qt::CursorShape shape;
    // An unknown name is still stored and returned by cursorName, but the cursor stays as it was.
    if (CursorShapeForName(v, &shape))
        setCursor(shape);
}

void CHandImgSelectButtonUI::setHandImage(const QString& v)
{
    m_image = v;
    const QPixmap pixmap = LoadImage(ParseImageString(v).file);
    // If the image fails to load, the previous size and drawn string stay in place and there is no
    // repaint.
    if (pixmap.isNull())
        return;
    m_imageSize = pixmap.size();
    updateDrawnImage();
    update();
}

void CHandImgSelectButtonUI::updateDrawnImage()
{
    if (m_imageSize.isEmpty())
        return;
    // Example: a 120 x 100 button over a 300 x 100 image is narrower, so the source resets to
    // 0,0,120,100 and any panning is lost.
    if (width() < m_imageSize.width() || height() < m_imageSize.height()) {
        m_source = {0, 0, width(), height()};
        m_drawn = QStringLiteral("file='%1' source='0,0,%2,%3'").arg(m_image).arg(width()).arg(height());
    } else {
        m_drawn = m_image;
    }
}

void CHandImgSelectButtonUI::resizeEvent(QResizeEvent* event)
{
    QPushButton::resizeEvent(event);
    updateDrawnImage();
}

void CHandImgSelectButtonUI::paintEvent(QPaintEvent* event)
{
    QPushButton::paintEvent(event);
    QPainter p(this);
    DrawImageString(p, rect(), m_drawn);
}

void CHandImgSelectButtonUI::startDrag(QMouseEvent* event)
{
    m_dragging = true;
    const QPoint pos = event->position().toPoint();
    // Every press sets m_dragging, but the button only goes down, and the anchor m_last only
    // moves, for a press inside an enabled button.
    if (rect().contains(pos) && isEnabled()) {
        setDown(true);
        m_last = pos;
    }
    update();
}

void CHandImgSelectButtonUI::mousePressEvent(QMouseEvent* event)
{
    startDrag(event);
}

void CHandImgSelectButtonUI::mouseDoubleClickEvent(QMouseEvent* event)
{
    startDrag(event);
}

void CHandImgSelectButtonUI::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    const QPoint pos = event->position().toPoint();
    // The delta is taken from the previous move point, and the source moves the opposite way
    // within the image.
    m_source.Drag(pos.x() - m_last.x(), pos.y() - m_last.y(), m_imageSize);
    m_last = pos;
    m_drawn = QStringLiteral("file='%1' source='%2,%3,%4,%5'")
                  .arg(m_image)
                  .arg(m_source.left)
                  .arg(m_source.top)
                  .arg(m_source.right)
                  .arg(m_source.bottom);
    setDown(rect().contains(pos));
    update();
}

void CHandImgSelectButtonUI::mouseReleaseEvent(QMouseEvent*)
{
    if (isDown()) {
        setDown(false);
        update();
    }
    m_dragging = false;
}

void CHandImgSelectButtonUI::enterEvent(QEnterEvent* event)
{
    QPushButton::enterEvent(event);
    NotifyHover(this, m_hot, true);
}

void CHandImgSelectButtonUI::leaveEvent(QEvent* event)
{
    QPushButton::leaveEvent(event);
    NotifyHover(this, m_hot, false);
}

} // namespace orvid

/*
 * Makes X11 windows of the screen's default visual use the screen's default colour map. An
 * application-wide event filter watches surface creation, exposure and top-level widget showing,
 * and CheckOnce remembers each window's native id in a dynamic property so the X queries run once
 * per native window. UseScreenColormap reads the window's attributes and geometry, finds its
 * screen by root window, and changes the colour map only when visual and depth equal the root's
 * and the map differs from the default.
 */
#include "platform/x_screen_colormap.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <cstdlib>

namespace orvid::platform {
namespace {

xcb_connection_t* XConnection()
{
    // Null without an application or off X11, which makes UseScreenColormap return false.
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The screen whose root is `root`.
const xcb_screen_t* ScreenOf(xcb_connection_t* c, xcb_window_t root)
{
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it))
        if (it.data->root == root)
            return it.data;
    return nullptr;
}

// The window's colour map is checked once per native window: when the surface is made, when the
// widget is shown, and at the first exposure (the X11 platform may make a new native window while
// showing one, without telling of a new surface).
void CheckOnce(QWindow* window)
{
    static const char* const kDone = "orvidScreenColormapChecked";
    // With no platform window there is no id yet; the property stays unset so a later event tries
    // again.
    if (!window->handle())
        return;
    const QVariant id = QVariant::fromValue(window->winId());
    // A new native window has a new id, so a recreated window is checked again.
    if (window->property(kDone) == id)
        return;
    // Marked before the call, so a window left unchanged is not queried again on every exposure.
    window->setProperty(kDone, id);
    UseScreenColormap(window->winId());
}

class ColormapFilter : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::PlatformSurface:
            if (watched->isWindowType() && static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() ==
                                               QPlatformSurfaceEvent::SurfaceCreated)
                CheckOnce(static_cast<QWindow*>(watched));
            break;
        case QEvent::Expose:
            if (watched->isWindowType())
                CheckOnce(static_cast<QWindow*>(watched));
            break;
        case QEvent::Show:
            if (watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
                static_cast<QWidget*>(watched)->windowHandle())
                CheckOnce(static_cast<QWidget*>(watched)->windowHandle());
            break;
        default:
            break;
        }
        // Events are only observed, never consumed.
        return false;
    }
};

} // namespace

bool UseScreenColormap(QWidget* window)
{
    return window && window->windowHandle() && UseScreenColormap(window->internalWinId());
}

bool UseScreenColormap(WId window)
{
    xcb_connection_t* c = XConnection();
    if (!c || !window)
        return false;
    const auto id = static_cast<xcb_window_t>(window);
    xcb_get_window_attributes_reply_t* attrs =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    xcb_get_geometry_reply_t* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
    bool changed = false;
    // Either reply is null when its request failed, for example when the window no longer exists;
    // then nothing changes.
    if (attrs && geometry) {
        const xcb_screen_t* screen = ScreenOf(c, geometry->root);
        // A window of another visual or depth keeps the colour map it has, since the default map
        // only fits the root visual.
        if (screen && attrs->visual == screen->root_visual && geometry->depth == screen->root_depth &&
            attrs->colormap != screen->default_colormap) {
            const std::uint32_t colormap = screen->default_colormap;
            xcb_change_window_attributes(c, id, XCB_CW_COLORMAP, &colormap);
            xcb_flush(c);
            changed = true;
        }
    }
    std::free(attrs);
    std::free(geometry);
    return changed;
}

void UseScreenColormapForWindows(QApplication& app)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return;
    app.installEventFilter(new ColormapFilter(&app));
}

} // namespace orvid::platform

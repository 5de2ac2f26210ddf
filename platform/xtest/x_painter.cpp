/*
 * Draws a solid rectangle on an X screen over its own connection: the constructor creates a 1x1
 * override-redirect window on the first screen's root, and Show moves, resizes, raises and
 * recolours it, mapping it the first time. Each call ends with a round trip, so the result is on
 * the server when it returns.
 */
#include "platform/xtest/x_painter.h"

#include <xcb/xcb.h>

#include <cstdlib>

namespace orvid::xtest {

struct XPainter::Impl
{
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    bool mapped = false;

    void sync() { std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)); }
};

XPainter::XPainter(const std::string& display) : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    d.c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(d.c))
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(d.c)).data;
    d.window = xcb_generate_id(d.c);
    // Values follow the bit order of the mask, background pixel before override-redirect;
    // override-redirect keeps a window manager from placing or decorating the window.
    const std::uint32_t values[] = {0, 1}; // background pixel, override-redirect
    xcb_create_window(d.c, XCB_COPY_FROM_PARENT, d.window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    d.sync();
}

XPainter::~XPainter()
{
    if (impl_->c)
        xcb_disconnect(impl_->c);
}

bool XPainter::ok() const
{
    return impl_->c && !xcb_connection_has_error(impl_->c);
}

void XPainter::Show(std::uint32_t rgb, int x, int y, int w, int h)
{
    Impl& d = *impl_;
    const std::uint32_t place[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y),
                                   static_cast<std::uint32_t>(w), static_cast<std::uint32_t>(h),
                                   XCB_STACK_MODE_ABOVE};
    xcb_configure_window(d.c, d.window,
                         XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                             XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                         place);
    xcb_change_window_attributes(d.c, d.window, XCB_CW_BACK_PIXEL, &rgb);
    if (d.mapped) {
        // Changing the background does not repaint a mapped window; clearing the whole area (zero
        // width and height) repaints it with the new colour.
        xcb_clear_area(d.c, 0, d.window, 0, 0, 0, 0);
    } else {
        xcb_map_window(d.c, d.window);
        d.mapped = true;
    }
    d.sync();
}

void XPainter::Hide()
{
    Impl& d = *impl_;
    xcb_unmap_window(d.c, d.window);
    d.mapped = false;
    d.sync();
}

} // namespace orvid::xtest

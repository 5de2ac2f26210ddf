/*
 * Sends synthetic key, button and pointer-motion events to an X server over its own xcb connection
 * using the XTest extension, flushing after each so the request leaves at once; sync waits for the
 * server to catch up.
 */
#include "platform/xtest/x_injector.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>

namespace orvid::xtest {

struct XInjector::Impl
{
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
};

XInjector::XInjector(const std::string& display) : impl_(std::make_unique<Impl>())
{
    impl_->c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(impl_->c))
        return;
    // Pointer motion is given in coordinates of the first screen's root window.
    impl_->root = xcb_setup_roots_iterator(xcb_get_setup(impl_->c)).data->root;
}

XInjector::~XInjector()
{
    if (impl_->c)
        xcb_disconnect(impl_->c);
}

bool XInjector::ok() const
{
    return impl_->c && !xcb_connection_has_error(impl_->c);
}

void XInjector::key(std::uint8_t xKeyCode, bool press, std::uint32_t delayMs)
{
    xcb_test_fake_input(impl_->c, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, xKeyCode, delayMs, XCB_NONE, 0, 0,
                        0);
    xcb_flush(impl_->c);
}

void XInjector::button(std::uint8_t button, bool press, std::uint32_t delayMs)
{
    xcb_test_fake_input(impl_->c, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button, delayMs, XCB_NONE, 0,
                        0, 0);
    xcb_flush(impl_->c);
}

void XInjector::motion(int x, int y)
{
    xcb_test_fake_input(impl_->c, XCB_MOTION_NOTIFY, 0, 0, impl_->root, static_cast<std::int16_t>(x),
                        static_cast<std::int16_t>(y), 0);
    xcb_flush(impl_->c);
}

void XInjector::sync()
{
    // A round trip: the focus reply comes only after the server has handled all earlier requests;
    // the reply itself is discarded.
    std::free(xcb_get_input_focus_reply(impl_->c, xcb_get_input_focus(impl_->c), nullptr));
}

} // namespace orvid::xtest

/*
 * Acts as a bare X client that records the key and button events it receives. The constructor
 * creates a 400x300 override-redirect window, maps it, waits for its MapNotify and gives it the
 * input focus. Events pile up in one list that is never cleared, so waitForEvents and
 * pendingEvents both return everything received so far and counts are cumulative.
 */
#include "platform/xtest/x_plain_client.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <cstdlib>

namespace orvid::xtest {

struct XPlainClient::Impl
{
    xcb_connection_t* c = nullptr;
    xcb_window_t root = 0;
    xcb_window_t window = 0;
    std::vector<ClientEvent> events;

    void take(xcb_generic_event_t* e)
    {
        // Clearing the top bit folds events sent by another client into their plain types.
        const std::uint8_t type = e->response_type & 0x7F;
        ClientEvent out;
        // The time it was taken from the connection, not the server's event time.
        out.received = std::chrono::steady_clock::now();
        switch (type) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
            out.key = true;
            out.press = type == XCB_KEY_PRESS;
            out.code = reinterpret_cast<xcb_key_press_event_t*>(e)->detail;
            events.push_back(out);
            break;
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            out.key = false;
            out.press = type == XCB_BUTTON_PRESS;
            out.code = reinterpret_cast<xcb_button_press_event_t*>(e)->detail;
            events.push_back(out);
            break;
        // Map, configure and any other events are dropped, but still freed.
        default:
            break;
        }
        std::free(e);
    }

    void drain()
    {
        // Non-blocking: takes only what has already arrived.
        while (xcb_generic_event_t* e = xcb_poll_for_event(c))
            take(e);
    }
};

XPlainClient::XPlainClient(const std::string& display) : impl_(std::make_unique<Impl>())
{
    Impl& d = *impl_;
    d.c = xcb_connect(display.c_str(), nullptr);
    if (xcb_connection_has_error(d.c))
        return;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(d.c)).data;
    d.root = screen->root;
    d.window = xcb_generate_id(d.c);
    const std::uint32_t values[] = {1, // override-redirect: no window manager involved
                                    XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE |
                                        XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE |
                                        XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(d.c, XCB_COPY_FROM_PARENT, d.window, d.root, 0, 0, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_OVERRIDE_REDIRECT | XCB_CW_EVENT_MASK, values);
    xcb_map_window(d.c, d.window);
    xcb_flush(d.c);
    // Wait until mapped, then take the focus.
    while (xcb_generic_event_t* e = xcb_wait_for_event(d.c)) {
        const bool mapped = (e->response_type & 0x7F) == XCB_MAP_NOTIFY;
        std::free(e);
        if (mapped)
            break;
    }
    // The focus can only go to a viewable window, hence the wait for MapNotify first.
    xcb_set_input_focus(d.c, XCB_INPUT_FOCUS_POINTER_ROOT, d.window, XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(d.c, xcb_get_input_focus(d.c), nullptr));
}

XPlainClient::~XPlainClient()
{
    if (impl_->c)
        xcb_disconnect(impl_->c);
}

bool XPlainClient::ok() const
{
    return impl_->c && !xcb_connection_has_error(impl_->c);
}

std::vector<ClientEvent> XPlainClient::waitForEvents(std::size_t count, std::chrono::milliseconds timeout)
{
    Impl& d = *impl_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Draining before polling picks up events already queued inside xcb, which the socket poll
    // would not report.
    d.drain();
    while (d.events.size() < count) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // The remaining time is truncated to whole milliseconds, so under one millisecond left
        // counts as timed out.
        if (left.count() <= 0)
            break;
        pollfd p{xcb_get_file_descriptor(d.c), POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        d.drain();
        if (xcb_connection_has_error(d.c))
            break;
    }
    // May hold fewer than count after a timeout, poll failure or connection error, or more than
    // count.
    return d.events;
}

std::vector<ClientEvent> XPlainClient::pendingEvents()
{
    // A round trip makes sure that whatever the server had for us has arrived.
    std::free(xcb_get_input_focus_reply(impl_->c, xcb_get_input_focus(impl_->c), nullptr));
    impl_->drain();
    return impl_->events;
}

std::uint16_t XPlainClient::modifierState()
{
    xcb_query_pointer_reply_t* r =
        xcb_query_pointer_reply(impl_->c, xcb_query_pointer(impl_->c, impl_->root), nullptr);
    const std::uint16_t mask = r ? r->mask : 0;
    std::free(r);
    // The low byte keeps the modifier bits and drops the pointer-button bits.
    return mask & 0xFF;
}

std::uint8_t XPlainClient::keyCodeOf(std::uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(impl_->c);
    const std::uint8_t first = setup->min_keycode;
    // Example: key codes 8 to 255 give count 248.
    const std::uint8_t count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
    xcb_get_keyboard_mapping_reply_t* r =
        xcb_get_keyboard_mapping_reply(impl_->c, xcb_get_keyboard_mapping(impl_->c, first, count), nullptr);
    std::uint8_t found = 0;
    if (r) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        const int perCode = r->keysyms_per_keycode;
        for (int i = 0; i < count && !found; ++i) {
            // Only the first keysym of each key code is compared; 0, never a valid key code, means
            // not found.
            if (perCode > 0 && syms[i * perCode] == keysym)
                found = static_cast<std::uint8_t>(first + i);
        }
        std::free(r);
    }
    return found;
}

bool XPlainClient::grabKeyboard()
{
    xcb_grab_keyboard_reply_t* r =
        xcb_grab_keyboard_reply(impl_->c,
                                xcb_grab_keyboard(impl_->c, 0, impl_->window, XCB_CURRENT_TIME,
                                                  XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC),
                                nullptr);
    // A null reply (failed request) or any other status counts as not grabbed.
    const bool ok = r && r->status == XCB_GRAB_STATUS_SUCCESS;
    std::free(r);
    return ok;
}

} // namespace orvid::xtest

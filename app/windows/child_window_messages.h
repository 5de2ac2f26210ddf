#pragma once
// What every child window does alike with the window messages: the window menu's close ends that
// window only (never the program), and a DPI change re-lays it out.
#include <cstdint>

#include "platform/ui_window.h"
#include "platform/window_messages.h"

namespace orvid {

// True when the message was one of these and has been handled.
inline bool HandleChildWindowMessage(WindowImplBase& wnd, std::uint32_t msg, std::uintptr_t wParam,
                                     bool& handled)
{
    using namespace platform;
    if (msg == WM_SYSCOMMAND) {
        if ((wParam & 0xFFF0) == SC_CLOSE) {
            handled = true;
            wnd.Close(0);
        }
        return true;
    }
    if (msg == WM_DPICHANGED) {
        handled = true;
        wnd.SetDPI(static_cast<int>(wParam & 0xFFFF));
        wnd.NeedUpdate();
        return true;
    }
    return false;
}

} // namespace orvid

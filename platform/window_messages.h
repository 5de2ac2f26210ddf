#pragma once
// The window messages of the program with their fixed numbers, and the message-parameter types.
// The numbers are those the desktop platform uses for its own messages and the program's fixed
// private numbers; registered messages (named, numbered at run time) are in registered_messages.h.

#include <cstdint>

namespace orvid::platform {

using MessageId = std::uint32_t;
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// System messages the windows act on.
inline constexpr MessageId WM_DESTROY = 0x0002;
inline constexpr MessageId WM_ACTIVATE = 0x0006;
inline constexpr MessageId WM_CLOSE = 0x0010;
inline constexpr MessageId WM_QUIT = 0x0012;
inline constexpr MessageId WM_COPYDATA = 0x004A;
inline constexpr MessageId WM_DISPLAYCHANGE = 0x007E;
inline constexpr MessageId WM_KEYDOWN = 0x0100;
inline constexpr MessageId WM_KEYUP = 0x0101;
inline constexpr MessageId WM_SYSKEYDOWN = 0x0104;
inline constexpr MessageId WM_SYSKEYUP = 0x0105;
inline constexpr MessageId WM_SYSCOMMAND = 0x0112;
inline constexpr MessageId WM_TIMER = 0x0113;
inline constexpr MessageId WM_MOUSEMOVE = 0x0200;
inline constexpr MessageId WM_LBUTTONDOWN = 0x0201;
inline constexpr MessageId WM_LBUTTONUP = 0x0202;
inline constexpr MessageId WM_RBUTTONDOWN = 0x0204;
inline constexpr MessageId WM_RBUTTONUP = 0x0205;
inline constexpr MessageId WM_MBUTTONDOWN = 0x0207;
inline constexpr MessageId WM_MBUTTONUP = 0x0208;
inline constexpr MessageId WM_MOUSEWHEEL = 0x020A;
inline constexpr MessageId WM_XBUTTONDOWN = 0x020B;
inline constexpr MessageId WM_XBUTTONUP = 0x020C;
inline constexpr MessageId WM_POWERBROADCAST = 0x0218;
inline constexpr MessageId WM_MOUSEHOVER = 0x02A1;
inline constexpr MessageId WM_MOUSELEAVE = 0x02A3;
inline constexpr MessageId WM_DPICHANGED = 0x02E0;
inline constexpr MessageId WM_USER = 0x0400;

// WM_SYSCOMMAND commands (wParam).
inline constexpr WParam SC_MINIMIZE = 0xF020;
inline constexpr WParam SC_MAXIMIZE = 0xF030;
inline constexpr WParam SC_CLOSE = 0xF060;
inline constexpr WParam SC_RESTORE = 0xF120;

// WM_POWERBROADCAST events (wParam).
inline constexpr WParam PBT_APMSUSPEND = 4;
inline constexpr WParam PBT_APMRESUMEAUTOMATIC = 18;

// The program's fixed message numbers.
inline constexpr MessageId WM_TRAYICON_MSG = 1025;  ///< the tray icon's callback; lParam = mouse message
inline constexpr MessageId WM_TEXT_HOOK_MSG = 1054; ///< wParam 1 install / 0 remove the key-text hook
/// The desktop input hook ended by itself; wParam = why (`HookEnd` of input_audio/device_hook.h).
inline constexpr MessageId WM_HOOK_ENDED_MSG = 1060;
inline constexpr MessageId WM_AUDIO_CAPTURE_STATE_MSG = 1124;
inline constexpr MessageId WM_AUDIO_CAPTURE_FORMAT_MSG = 1125;
inline constexpr MessageId WM_AUDIO_CAPTURE_DATA_MSG = 1126;
inline constexpr MessageId WM_MENUCLICK_MSG = 1145; ///< the popup menu's result; wParam = chosen item
inline constexpr MessageId WM_SHOW_PROGRESS_MSG = 3072;
inline constexpr MessageId WM_LANGUAGE_CHANGED_MSG = 3089;
inline constexpr MessageId WM_DEVICE_ARRIVED_MSG = 3090;
inline constexpr MessageId WM_DEVICE_REMOVED_MSG = 3091;
inline constexpr MessageId WM_OPEN_SETTINGS_MSG = 3093;
inline constexpr MessageId WM_CLEAR_UPDATE_MARK_MSG = 3094;
inline constexpr MessageId WM_DEVICE_STATUS_MSG = 3330;
inline constexpr MessageId WM_DEVICE_TAB_MSG = 3331;
// From a device's job queue to its tab: the reads of a load ran (wParam 1 linked, 0 the receiver's
// device did not answer the link query); the link watch's query ran (wParam 1 linked); the link
// switched to the receiver has been queried and read (wParam 1 when the tab should load).
inline constexpr MessageId WM_DEVICE_LOAD_READ_MSG = 3332;
inline constexpr MessageId WM_DEVICE_LINK_CHECKED_MSG = 3333;
inline constexpr MessageId WM_DEVICE_RECEIVER_READY_MSG = 3334;

/// The payload of WM_COPYDATA, passed by pointer in lParam of a send (valid while the send runs).
struct CopyDataStruct
{
    std::uintptr_t dwData = 0; ///< data kind
    std::uint32_t cbData = 0;  ///< byte count
    const void* lpData = nullptr;
};

/// WM_COPYDATA data kinds.
inline constexpr std::uintptr_t COPYDATA_SPECTRUM = 1;
inline constexpr std::uintptr_t COPYDATA_SCREEN_COLOURS = 2;
inline constexpr std::uintptr_t COPYDATA_CAPTURE_STOP = 3;
inline constexpr std::uintptr_t COPYDATA_CAPTURE_START = 4;
inline constexpr std::uintptr_t COPYDATA_WORKTOOL = 5;

} // namespace orvid::platform

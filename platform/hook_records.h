#pragma once
// What a desktop input hook message carries in lParam: the key record and the mouse record, laid
// out as the receivers of the hook messages read them (field offsets are part of the message).

#include <cstddef>
#include <cstdint>

namespace orvid::platform {

/// Key record of the keyboard hook messages; wParam is WM_KEYDOWN / WM_SYSKEYDOWN for a press,
/// WM_KEYUP / WM_SYSKEYUP for a release. Valid only while the message is handled.
struct KeyHookRecord
{
    std::uint32_t vkCode = 0;   ///< virtual-key code, 0 for keys without one
    std::uint32_t scanCode = 0; ///< scan code of the scan-code table, 0 for keys without one
    std::uint32_t flags = 0;    ///< kKeyFlagExtended, kKeyFlagUp
    std::uint32_t time = 0;     ///< the program's millisecond tick at which the key moved
    std::uintptr_t extraInfo = 0;
};
inline constexpr std::uint32_t kKeyFlagExtended = 0x01;
inline constexpr std::uint32_t kKeyFlagUp = 0x80;

/// Mouse record of the mouse hook messages; wParam is the button message (WM_LBUTTONDOWN ...
/// WM_XBUTTONUP). Valid only while the message is handled.
struct MouseHookRecord
{
    std::int32_t x = 0; ///< cursor position on the desktop
    std::int32_t y = 0;
    std::uint32_t window = 0;
    std::uint32_t hitTest = 0;
    std::uint32_t extraInfo = 0;
    std::uint32_t mouseData = 0; ///< high 16 bits: the extra button, 1 (back) or 2 (forward)
    std::uint32_t time = 0;      ///< the program's millisecond tick of the event
};
static_assert(offsetof(MouseHookRecord, x) == 0 && offsetof(MouseHookRecord, y) == 4);
static_assert(offsetof(MouseHookRecord, window) == 8 && offsetof(MouseHookRecord, hitTest) == 12);
static_assert(offsetof(MouseHookRecord, extraInfo) == 16 && offsetof(MouseHookRecord, mouseData) == 20);

inline constexpr std::uint32_t kExtraButtonBack = 1;
inline constexpr std::uint32_t kExtraButtonForward = 2;

// Virtual-key codes of the three lock keys, which the hook never keeps from other programs.
inline constexpr std::uint32_t kVkCapsLock = 0x14;
inline constexpr std::uint32_t kVkNumLock = 0x90;
inline constexpr std::uint32_t kVkScrollLock = 0x91;

} // namespace orvid::platform

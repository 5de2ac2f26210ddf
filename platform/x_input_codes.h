#pragma once
// What an X key code or pointer button means to the hook's receivers.
//
// Key codes: the server's key code is the kernel's input key code plus 8 (the key code set every
// current X server uses, Xvfb included). Each maps to the scan code and extended flag of the
// scan-code table and to its virtual-key code. Most kernel codes of the main block equal their scan
// codes; the table lists every key, including the irregular ones: right Shift and Num Lock carry
// the extended flag, Pause shares 0x45 with Num Lock without it, Print Screen is 0x37 extended
// beside the keypad's 0x37, and the keypad's Enter and "/" are the extended forms of Enter and "/".
// Buttons: 1 left, 2 middle, 3 right, 8 back and 9 forward (the two side buttons); 4-7 are the
// wheel, which the hook does not report.

#include <cstdint>
#include <optional>

namespace orvid::platform {

struct XKeyScanCode
{
    std::uint8_t scanCode = 0; ///< 0: the key has no scan code in the table
    bool extended = false;
    std::uint16_t vkCode = 0;
};

/// The scan code, extended flag and virtual-key code of an X key code.
XKeyScanCode xKeyToScanCode(std::uint8_t xKeyCode);
/// The X key code of a scan code and extended flag (the inverse of the table), if any.
std::optional<std::uint8_t> scanCodeToXKey(std::uint8_t scanCode, bool extended);
/// True for Caps Lock, Num Lock and Scroll Lock.
bool isLockKey(std::uint8_t xKeyCode);

/// X key code of Escape, the key of the hold-to-stop chord.
inline constexpr std::uint8_t kXKeyEscape = 9;

struct XButtonMessage
{
    std::uint32_t message = 0;   ///< WM_LBUTTONDOWN ... WM_XBUTTONUP
    std::uint32_t mouseData = 0; ///< high word: the extra button (1 back, 2 forward)
};
/// The button message of an X pointer button press or release; none for the wheel and others.
std::optional<XButtonMessage> xButtonToMessage(std::uint8_t button, bool press);

} // namespace orvid::platform

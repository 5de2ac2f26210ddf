// The scan codes the hook reports for the keys of the server's own keymap: each key is found by
// its key symbol on the running X server, so the table is checked against the key codes the server
// really uses, irregular keys included.
#include "platform/hook_records.h"
#include "platform/window_messages.h"
#include "platform/x_input_codes.h"
#include "tests/hook/hook_fixture.h"

namespace orvid::test {
using namespace platform;

namespace {

struct KeyCase
{
    const char* name;
    std::uint32_t keysym;
    std::uint8_t scanCode;
    bool extended;
    std::uint16_t vk;
};

// Several pairs share one scan code and differ only in the extended flag, which checks both
// directions of the irregular keys.
const KeyCase kKeyCases[] = {
    {"a", 0x61, 0x1E, false, 0x41},
    {"1", 0x31, 0x02, false, 0x31},
    {"Escape", 0xFF1B, 0x01, false, 0x1B},
    {"Return", 0xFF0D, 0x1C, false, 0x0D},
    {"keypad Enter", 0xFF8D, 0x1C, true, 0x0D},
    {"slash", 0x2F, 0x35, false, 0xBF},
    {"keypad divide", 0xFFAF, 0x35, true, 0x6F},
    {"keypad multiply", 0xFFAA, 0x37, false, 0x6A},
    {"Print Screen", 0xFF61, 0x37, true, 0x2C},
    {"Num Lock", 0xFF7F, 0x45, true, 0x90},
    {"Pause", 0xFF13, 0x45, false, 0x13},
    {"left Shift", 0xFFE1, 0x2A, false, 0xA0},
    {"right Shift", 0xFFE2, 0x36, true, 0xA1},
    {"right Control", 0xFFE4, 0x1D, true, 0xA3},
    {"right Alt", 0xFFEA, 0x38, true, 0xA5},
    {"left Win", 0xFFEB, 0x5B, true, 0x5B},
    {"Menu", 0xFF67, 0x5D, true, 0x5D},
    {"Home", 0xFF50, 0x47, true, 0x24},
    {"keypad 7", 0xFF95, 0x47, false, 0x67},
    {"Delete", 0xFFFF, 0x53, true, 0x2E},
    {"keypad decimal", 0xFF9F, 0x53, false, 0x6E},
    {"keypad minus", 0xFFAD, 0x4A, false, 0x6D},
    {"Caps Lock", 0xFFE5, 0x3A, false, 0x14},
    {"Scroll Lock", 0xFF14, 0x46, false, 0x91},
    {"F11", 0xFFC8, 0x57, false, 0x7A},
    {"space", 0x20, 0x39, false, 0x20},
};

} // namespace

TEST_F(HookTest, ServerKeysMapToTheScanCodeTable)
{
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.name);
        // The key code comes from the running server's keymap. 0 means the server lacks the key.
        const std::uint8_t keyCode = client_->keyCodeOf(c.keysym);
        ASSERT_NE(keyCode, 0) << "the server has no such key";
        const XKeyScanCode code = xKeyToScanCode(keyCode);
        EXPECT_EQ(code.scanCode, c.scanCode);
        EXPECT_EQ(code.extended, c.extended);
        EXPECT_EQ(code.vkCode, c.vk);
        // The reverse mapping must give back the server's own key code.
        EXPECT_EQ(scanCodeToXKey(c.scanCode, c.extended), keyCode);
    }
}

TEST(XInputCodes, LockKeysAndButtons)
{
    for (std::uint32_t vk : {kVkCapsLock, kVkNumLock, kVkScrollLock}) {
        int found = 0;
        // Scans all 256 key codes. Exactly one must carry each lock key's vk, and isLockKey must
        // hold for it.
        for (int k = 0; k < 256; ++k) {
            if (xKeyToScanCode(static_cast<std::uint8_t>(k)).vkCode == vk) {
                EXPECT_TRUE(isLockKey(static_cast<std::uint8_t>(k)));
                ++found;
            }
        }
        EXPECT_EQ(found, 1) << "vk " << vk;
    }
    EXPECT_FALSE(isLockKey(kXKeyEscape));

    struct ButtonCase
    {
        std::uint8_t button;
        MessageId down, up;
        std::uint32_t extra;
    };
    const ButtonCase buttons[] = {{1, WM_LBUTTONDOWN, WM_LBUTTONUP, 0},
                                  {2, WM_MBUTTONDOWN, WM_MBUTTONUP, 0},
                                  {3, WM_RBUTTONDOWN, WM_RBUTTONUP, 0},
                                  {8, WM_XBUTTONDOWN, WM_XBUTTONUP, kExtraButtonBack},
                                  {9, WM_XBUTTONDOWN, WM_XBUTTONUP, kExtraButtonForward}};
    for (const ButtonCase& b : buttons) {
        SCOPED_TRACE(int(b.button));
        // Asserted before the dereferences below, since a missing message would be an empty
        // optional.
        ASSERT_TRUE(xButtonToMessage(b.button, true));
        EXPECT_EQ(xButtonToMessage(b.button, true)->message, b.down);
        EXPECT_EQ(xButtonToMessage(b.button, false)->message, b.up);
        EXPECT_EQ(xButtonToMessage(b.button, true)->mouseData >> 16, b.extra);
    }
    // Wheel buttons 4 to 7 and button 10 must produce no message.
    for (std::uint8_t wheel : {4, 5, 6, 7, 10})
        EXPECT_FALSE(xButtonToMessage(wheel, true)) << int(wheel);
}

} // namespace orvid::test

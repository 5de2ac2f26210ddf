// The desktop input hook on a real X server with injected input: which messages each mode sends,
// the scan codes and times they carry, and that keys go nowhere else while the hook is installed.
#include "input_audio/hook_session.h"
#include "platform/registered_messages.h"
#include "platform/x_input_codes.h"
#include "tests/hook/hook_fixture.h"
#include "tests/platform/event_loop.h"

#include <chrono>
#include <cstdlib>

namespace orvid::test {
using namespace platform;

namespace {

constexpr std::uint8_t kScanA = 0x1E, kScanB = 0x30, kScanC = 0x2E;

// Client events include mouse events, so this counts only the entries flagged as keys.
std::size_t keyEvents(const std::vector<xtest::ClientEvent>& events)
{
    std::size_t n = 0;
    for (const auto& e : events)
        n += e.key ? 1 : 0;
    return n;
}

} // namespace

TEST_F(HookTest, EachModeSendsItsMessages)
{
    struct ModeCase
    {
        int mode;
        const char* keyMessage;
        const char* mouseMessage; // nullptr: mouse buttons are not reported
    };
    // Only the macro modes report mouse buttons, so their cases expect 4 messages and the others
    // expect 2.
    const ModeCase cases[] = {
        {HOOK_SINGLEKEY, "WM_HOOK_KEY_SINGLEKEY_MSG", nullptr},
        {HOOK_HITKEY, "WM_HOOK_KEY_HITKEY_MSG", nullptr},
        {HOOK_KBMACRO, "WM_HOOK_KEY_KBMACRO_MSG", "WM_HOOK_KEY_MSMACRO_MSG"},
        {HOOK_KBMACROPREVIOUS, "WM_HOOK_KEY_KBMACROPREVIOUS_MSG", "WM_HOOK_KEY_MSMACROPREVIOUS_MSG"},
        {HOOK_KBMACROLATER, "WM_HOOK_KEY_KBMACROLATER_MSG", "WM_HOOK_KEY_MSMACROLATER_MSG"},
        {HOOK_KBMACROSINGLE, "WM_HOOK_KEY_KBMACROSINGLE_MSG", "WM_HOOK_KEY_MSMACROSINGLE_MSG"},
        {HOOK_MOU_SINGLEKEY, "WM_HOOK_MOU_SINGLEKEY_MSG", nullptr},
    };
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.mode);
        HookTarget target;
        ASSERT_TRUE(hook_.Install(c.mode, target.handle(), true, true));
        // The button goes in before the key, so for a mode that reports the mouse its two messages
        // come first and the key messages start at index 2.
        inject_->button(1, true);
        inject_->button(1, false);
        inject_->key(xKey(kScanA), true);
        inject_->key(xKey(kScanA), false);
        const std::size_t expected = c.mouseMessage ? 4 : 2;
        ASSERT_TRUE(target.waitFor(expected));
        // The exact count also shows that the mouse was not reported in the modes without a mouse
        // message.
        ASSERT_EQ(target.messages.size(), expected);
        std::size_t at = 0;
        if (c.mouseMessage) {
            EXPECT_EQ(target.messages[0].message, registerMessage(c.mouseMessage));
            EXPECT_EQ(target.messages[0].wParam, WM_LBUTTONDOWN);
            EXPECT_EQ(target.messages[1].wParam, WM_LBUTTONUP);
            at = 2;
        }
        EXPECT_EQ(target.messages[at].message, registerMessage(c.keyMessage));
        EXPECT_EQ(target.messages[at].wParam, WM_KEYDOWN);
        EXPECT_EQ(target.messages[at].key.scanCode, kScanA);
        // A plain press carries no flags, while the release below carries only kKeyFlagUp.
        EXPECT_EQ(target.messages[at].key.flags, 0u);
        EXPECT_EQ(target.messages[at + 1].message, registerMessage(c.keyMessage));
        EXPECT_EQ(target.messages[at + 1].wParam, WM_KEYUP);
        EXPECT_EQ(target.messages[at + 1].key.flags, kKeyFlagUp);
        // Removing in every round lets the next mode install fresh. Afterwards nothing is
        // installed, so one more Remove returns false.
        EXPECT_TRUE(hook_.Remove());
    }
    EXPECT_FALSE(hook_.Remove()) << "nothing left to remove";
}

TEST_F(HookTest, KeysArriveInOrderWithScanCodesAndPauses)
{
    struct Step
    {
        std::uint8_t scanCode;
        bool extended;
        std::uint32_t pauseBefore; // ms the server waits before the press
        bool alt = false;          // Alt keys move as system keys
    };
    // The irregular keys of the scan-code table among ordinary ones; Num Lock twice so that the
    // server's lock state is as before.
    const Step steps[] = {{0x1E, false, 0},   {0x36, true, 120}, {0x45, true, 0},  {0x45, true, 0},
                          {0x45, false, 250}, {0x37, true, 0},   {0x37, false, 0}, {0x1C, true, 60},
                          {0x1C, false, 0},   {0x47, false, 0},  {0x47, true, 0},  {0x38, true, 0, true}};
    HookTarget target;
    ASSERT_TRUE(hook_.Install(HOOK_KBMACRO, target.handle(), true, true));
    const auto injected = std::chrono::steady_clock::now();
    for (const Step& s : steps) {
        // The pause comes before the press. Each release follows its press at once, so every gap
        // checked below lies between a release and the next press.
        inject_->key(xKey(s.scanCode, s.extended), true, s.pauseBefore);
        inject_->key(xKey(s.scanCode, s.extended), false);
    }
    ASSERT_TRUE(target.waitFor(2 * std::size(steps)));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - injected);
    ASSERT_EQ(target.messages.size(), 2 * std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        const HookMessage& down = target.messages[2 * i];
        const HookMessage& up = target.messages[2 * i + 1];
        // Only the step marked alt expects the system-key messages.
        EXPECT_EQ(down.wParam, steps[i].alt ? WM_SYSKEYDOWN : WM_KEYDOWN);
        EXPECT_EQ(up.wParam, steps[i].alt ? WM_SYSKEYUP : WM_KEYUP);
        for (const HookMessage* m : {&down, &up}) {
            EXPECT_EQ(m->key.scanCode, steps[i].scanCode);
            EXPECT_EQ((m->key.flags & kKeyFlagExtended) != 0, steps[i].extended);
        }
        if (i > 0) {
            // The pause between the previous release and this press, from the event times: the
            // server waits at least the asked time (its clock counts whole milliseconds).
            const std::uint32_t pause = down.key.time - target.messages[2 * i - 1].key.time;
            EXPECT_GE(pause + 1, steps[i].pauseBefore);
        }
    }
    // However late a loaded machine delivers them, the pauses fit in the time the keys took.
    const std::uint32_t span = target.messages.back().key.time - target.messages.front().key.time;
    EXPECT_LE(span, std::uint32_t(elapsed.count()));
}

TEST_F(HookTest, MouseButtonsCarryTheirButtonAndPosition)
{
    // The pointer is placed and synced before the hook is installed, so every button event carries
    // 200,150.
    inject_->motion(200, 150);
    inject_->sync();
    HookTarget target;
    ASSERT_TRUE(hook_.Install(HOOK_KBMACRO, target.handle(), true, true));
    struct ButtonCase
    {
        std::uint8_t button;
        MessageId down, up;
        std::uint32_t extra;
    };
    const ButtonCase buttons[] = {{1, WM_LBUTTONDOWN, WM_LBUTTONUP, 0},
                                  {3, WM_RBUTTONDOWN, WM_RBUTTONUP, 0},
                                  {2, WM_MBUTTONDOWN, WM_MBUTTONUP, 0},
                                  {4, 0, 0, 0}, // the wheel is not reported
                                  {8, WM_XBUTTONDOWN, WM_XBUTTONUP, kExtraButtonBack},
                                  {9, WM_XBUTTONDOWN, WM_XBUTTONUP, kExtraButtonForward}};
    for (const ButtonCase& b : buttons) {
        inject_->button(b.button, true);
        inject_->button(b.button, false);
    }
    // Five reported buttons with two messages each give 10. After a sync, no 11th arrives within
    // 200 ms, which shows the wheel button added nothing.
    ASSERT_TRUE(target.waitFor(10));
    inject_->sync();
    ASSERT_FALSE(target.waitFor(11, std::chrono::milliseconds(200)));
    std::size_t at = 0;
    for (const ButtonCase& b : buttons) {
        // An entry with a zero down message is the wheel, which has no messages to match.
        if (!b.down)
            continue;
        SCOPED_TRACE(int(b.button));
        for (MessageId expected : {b.down, b.up}) {
            const HookMessage& m = target.messages[at++];
            EXPECT_EQ(m.message, HookMouseMessage(HOOK_KBMACRO));
            EXPECT_EQ(m.wParam, expected);
            // The high 16 bits of mouseData hold the extra-button value, which is 0 for the three
            // plain buttons.
            EXPECT_EQ(m.mouse.mouseData >> 16, b.extra);
            EXPECT_EQ(m.mouse.x, 200);
            EXPECT_EQ(m.mouse.y, 150);
        }
    }
}

TEST_F(HookTest, OtherProgramsGetNoKeysWhileInstalledButLocksToggle)
{
    HookTarget target;
    ASSERT_TRUE(hook_.Install(HOOK_KBMACRO, target.handle(), true, true));
    const std::uint16_t before = client_->modifierState();
    // Puts the pointer over the plain client's window, so any key that leaked would be delivered
    // there.
    inject_->motion(50, 50);                                         // over the other program's window
    for (std::uint8_t scan : {kScanA, kScanB, std::uint8_t{0x3A}}) { // a, b, Caps Lock
        inject_->key(xKey(scan), true);
        inject_->key(xKey(scan), false);
    }
    inject_->button(1, true);
    inject_->button(1, false);
    // Three keys with a press and release each, plus one button press and release, give 8.
    ASSERT_TRUE(target.waitFor(8));
    const auto during = client_->pendingEvents();
    EXPECT_EQ(keyEvents(during), 0u) << "a key reached the other program";
    EXPECT_EQ(during.size(), 2u) << "the mouse stays with the desktop";
    // 0x02 is the X Lock modifier bit. Caps Lock must still toggle, although its key events
    // reached no program.
    EXPECT_NE(client_->modifierState() & 0x02, before & 0x02) << "Caps Lock did not toggle";

    ASSERT_TRUE(hook_.Remove());
    // After removal, a second Caps Lock tap restores the lock state, and C shows that keys reach
    // the client again.
    inject_->key(xKey(0x3A), true); // Caps Lock back as it was
    inject_->key(xKey(0x3A), false);
    inject_->key(xKey(kScanC), true);
    inject_->key(xKey(kScanC), false);
    // Waits for the 2 button events already seen plus 4 new key events. Exactly 4 key events means
    // none from the hooked period arrived late.
    const auto after = client_->waitForEvents(during.size() + 4, std::chrono::seconds(5));
    ASSERT_EQ(keyEvents(after), 4u);
    EXPECT_EQ(after.back().code, xKey(kScanC));
    EXPECT_EQ(target.messages.size(), 8u) << "a removed hook sent more";
}

TEST_F(HookTest, InstallFailuresSayWhy)
{
    // A second server started with RECORD disabled, for the case where recording is unavailable.
    xtest::XvfbServer noRecord;
    ASSERT_TRUE(noRecord.start({"-extension", "RECORD"}));
    struct FailureCase
    {
        const char* name;
        std::function<void()> arrange;
        HookFailure failure;
    };
    const FailureCase cases[] = {
        {"no X server", [] { ::unsetenv("DISPLAY"); }, HookFailure::NoDisplay},
        {"no recording", [&] { ::setenv("DISPLAY", noRecord.display().c_str(), 1); },
         HookFailure::NoRecordExtension},
        {"keyboard held by another program", [&] { ASSERT_TRUE(client_->grabKeyboard()); },
         HookFailure::KeyboardGrabbed},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        ::setenv("DISPLAY", server_->display().c_str(), 1);
        c.arrange();
        HookTarget target;
        EXPECT_FALSE(hook_.Install(HOOK_KBMACRO, target.handle(), true, true));
        EXPECT_EQ(CDeviceHook::LastFailure(), c.failure);
        EXPECT_FALSE(CDeviceHook::IsInstalled());
        EXPECT_STRNE(HookFailureTextKey(c.failure), "");
    }
    // The program that holds the keyboard still gets its keys.
    inject_->key(xKey(kScanA), true);
    inject_->key(xKey(kScanA), false);
    EXPECT_EQ(keyEvents(client_->waitForEvents(2, std::chrono::seconds(5))), 2u);
}

} // namespace orvid::test

namespace orvid::test {

TEST_F(HookTest, ASessionThatLostTheHookLeavesTheNewOneAlone)
{
    int firstGot = 0, secondGot = 0;
    HookSession first([&](MessageId, WParam, LParam) { ++firstGot; }, {});
    HookSession second([&](MessageId, WParam, LParam) { ++secondGot; }, {});
    ASSERT_EQ(first.Start(HOOK_SINGLEKEY, true, false), HookFailure::None);
    // The second Start takes the single hook over, which leaves the first session inactive.
    ASSERT_EQ(second.Start(HOOK_SINGLEKEY, true, false), HookFailure::None);
    EXPECT_FALSE(first.Active());
    first.Stop(); // must not remove the second session's hook
    EXPECT_TRUE(second.Active());
    inject_->key(xKey(0x1E), true);
    inject_->key(xKey(0x1E), false);
    // A press and a release reach only the session that holds the hook.
    ASSERT_TRUE(runUntil([&] { return secondGot == 2; }));
    EXPECT_EQ(firstGot, 0);
    second.Stop();
    // Once the owner stops, no hook remains.
    EXPECT_FALSE(CDeviceHook::IsInstalled());
}

} // namespace orvid::test

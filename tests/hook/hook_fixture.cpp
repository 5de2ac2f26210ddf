/*
 * Keeps one Xvfb server for the whole suite. Each test points DISPLAY at it, sets long hook
 * limits, and makes a fresh injector and plain client. TearDown removes any hook still installed.
 * HookTarget records every message sent to its window, copying the key or mouse record behind
 * lParam during dispatch. waitFor runs the event loop until enough messages have arrived.
 */
#include "tests/hook/hook_fixture.h"

#include "platform/x_input_codes.h"
#include "tests/platform/event_loop.h"

#include <cstdlib>

namespace orvid::test {
using namespace platform;

std::unique_ptr<xtest::XvfbServer> HookTest::server_;

HookTarget::HookTarget()
{
    target_ = std::make_unique<MessageTarget>([this](MessageId message, WParam w, LParam l) -> LResult {
        HookMessage m;
        m.message = message;
        m.wParam = w;
        // Only the four macro modes have mouse messages. Any other message with a record is read
        // as a key record.
        const bool mouse =
            message == HookMouseMessage(HOOK_KBMACRO) || message == HookMouseMessage(HOOK_KBMACROPREVIOUS) ||
            message == HookMouseMessage(HOOK_KBMACROLATER) || message == HookMouseMessage(HOOK_KBMACROSINGLE);
        // The end notice carries no record, and a null lParam is never dereferenced.
        if (message != WM_HOOK_ENDED_MSG && l) {
            if (mouse)
                m.mouse = *reinterpret_cast<const MouseHookRecord*>(l);
            else
                m.key = *reinterpret_cast<const KeyHookRecord*>(l);
        }
        messages.push_back(m);
        return 0;
    });
}

bool HookTarget::waitFor(std::size_t count, std::chrono::milliseconds timeout)
{
    return runUntil([&] { return messages.size() >= count; }, timeout);
}

std::uint8_t xKey(std::uint8_t scanCode, bool extended)
{
    const auto key = scanCodeToXKey(scanCode, extended);
    EXPECT_TRUE(key.has_value()) << "scan code " << int(scanCode);
    // After a failed expectation it yields key code 0, so the test goes on and reports.
    return key.value_or(0);
}

void HookTest::SetUpTestSuite()
{
    server_ = std::make_unique<xtest::XvfbServer>();
    ASSERT_TRUE(server_->start()) << "Xvfb did not start";
}

void HookTest::TearDownTestSuite()
{
    server_.reset();
}

void HookTest::SetUp()
{
    ASSERT_TRUE(server_ && !server_->display().empty());
    ::setenv("DISPLAY", server_->display().c_str(), 1);
    // Limits of 60 s idle and a 2 s Escape hold keep the self-ending rules out of ordinary tests.
    CDeviceHook::SetLimits(std::chrono::seconds(60), std::chrono::seconds(2));
    inject_ = std::make_unique<xtest::XInjector>(server_->display());
    client_ = std::make_unique<xtest::XPlainClient>(server_->display());
    ASSERT_TRUE(inject_->ok() && client_->ok());
}

void HookTest::TearDown()
{
    // Its result is ignored, because most tests leave nothing installed.
    hook_.Remove();
    client_.reset();
    inject_.reset();
}

} // namespace orvid::test

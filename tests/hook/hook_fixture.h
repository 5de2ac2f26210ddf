#pragma once
// A private X server for the hook tests, a window target that notes the hook messages it gets, and
// a second program (the plain client) that should or should not get the keys.

#include "input_audio/device_hook.h"
#include "platform/hook_records.h"
#include "platform/message_target.h"
#include "platform/xtest/x_injector.h"
#include "platform/xtest/x_plain_client.h"
#include "platform/xtest/xvfb_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <vector>

namespace orvid::test {

struct HookMessage
{
    platform::MessageId message = 0;
    platform::WParam wParam = 0;
    platform::KeyHookRecord key;     // for key messages
    platform::MouseHookRecord mouse; // for mouse messages
};

// Notes every message it is sent, reading the record behind lParam while the message is handled.
class HookTarget
{
public:
    HookTarget();
    platform::WindowHandle handle() const { return target_->handle(); }
    std::vector<HookMessage> messages;
    /// Runs the event loop until `count` messages arrived or `timeout` passed.
    bool waitFor(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

private:
    std::unique_ptr<platform::MessageTarget> target_;
};

/// The X key code of a scan code and extended flag (the test fails when there is none).
std::uint8_t xKey(std::uint8_t scanCode, bool extended = false);

class HookTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    static std::unique_ptr<xtest::XvfbServer> server_;
    std::unique_ptr<xtest::XInjector> inject_;
    std::unique_ptr<xtest::XPlainClient> client_;
    CDeviceHook hook_;
};

} // namespace orvid::test

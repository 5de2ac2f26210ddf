// A keyboard's repeat delay and rate reach the desktop's key repeat: on an X server (a private Xvfb)
// the server's auto-repeat takes them; in a Wayland session, or without a display, nothing is set
// and the page says that the desktop's own settings decide.
#include "platform/desktop_key_repeat.h"
#include "platform/xtest/xvfb_server.h"
#include "tests/devices/keyboard_fixture.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <cstdlib>

namespace orvid::test {
namespace {

using platform::KeyRepeat;

class KeyRepeatTest : public KeyboardOnDevsim
{
protected:
    static void SetUpTestSuite()
    {
        server_ = new xtest::XvfbServer;
        ASSERT_TRUE(server_->start());
    }
    static void TearDownTestSuite()
    {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server_);
        ::setenv("DISPLAY", server_->display().c_str(), 1);
        ::unsetenv("WAYLAND_DISPLAY");
        ::unsetenv("XDG_SESSION_TYPE");
        KeyboardOnDevsim::SetUp();
        Load();
        hint_ = new QLabel(keyboard.get());
        hint_->setObjectName(QStringLiteral("repeat_desktop_hint"));
    }
    void TearDown() override
    {
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
    }
    static xtest::XvfbServer* server_;
    QLabel* hint_ = nullptr;
};

xtest::XvfbServer* KeyRepeatTest::server_ = nullptr;

TEST_F(KeyRepeatTest, TheXServerTakesTheKeyboardsDelayAndRate)
{
    struct Case
    {
        int delay, rate;
        KeyRepeat expected; // delay, interval in ms
    };
    // The four delays; the rate from 2.5 to 30 repeats a second.
    const Case cases[] = {{0, 100, {250, 33}}, {3, 0, {1000, 400}}, {2, 50, {750, 62}}, {1, 20, {500, 125}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " rate " << c.rate);
        keyboard->SetRepeatDelay(c.delay);
        keyboard->SetRepeatRate(c.rate);
        const std::optional<KeyRepeat> x = platform::ReadDesktopKeyRepeat();
        ASSERT_TRUE(x.has_value());
        EXPECT_EQ(x->delayMs, c.expected.delayMs);
        EXPECT_EQ(x->intervalMs, c.expected.intervalMs);
    }
    hint_->setVisible(true);
    keyboard->ShowDesktopRepeatHint();
    EXPECT_TRUE(hint_->isHidden()) << "the page says nothing where the program sets the repeat";
}

TEST_F(KeyRepeatTest, WaylandAndNoDisplayLeaveItToTheDesktop)
{
    keyboard->SetRepeatDelay(1);
    keyboard->SetRepeatRate(20);
    ASSERT_EQ(platform::ReadDesktopKeyRepeat(), (KeyRepeat{500, 125}));

    ::setenv("WAYLAND_DISPLAY", "wayland-0", 1); // the X display serves only X programs there
    EXPECT_FALSE(platform::DesktopKeyRepeatSettable());
    keyboard->SetRepeatDelay(3);
    EXPECT_FALSE(keyboard->ApplyRepeatToDesktop());
    keyboard->ShowDesktopRepeatHint();
    EXPECT_FALSE(hint_->isHidden());
    ::unsetenv("WAYLAND_DISPLAY");
    EXPECT_EQ(platform::ReadDesktopKeyRepeat(), (KeyRepeat{500, 125})) << "the X server was left alone";
    EXPECT_EQ(keyboard->GetOptions().repeatDelay, 3) << "the profile keeps the choice";

    ::unsetenv("DISPLAY");
    EXPECT_FALSE(platform::DesktopKeyRepeatSettable());
    keyboard->ShowDesktopRepeatHint();
    EXPECT_FALSE(hint_->isHidden());
}

} // namespace
} // namespace orvid::test

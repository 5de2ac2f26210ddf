// The key page's typed-key capture: while its key field has the focus, keys typed anywhere on the
// desktop (injected into a real X server with XTest) become the key to assign; the capture ends
// when the focus moves on and when Escape is held; without an X display the field says why and
// takes the keys typed into the program's own window.
#include "input_audio/device_hook.h"
#include "pages/key_set_control.h"
#include "platform/ui_builder.h"
#include "platform/ui_language.h"
#include "platform/x_input_codes.h"
#include "platform/xtest/x_injector.h"
#include "platform/xtest/xvfb_server.h"
#include "tests/controls/test_loader.h"
#include "tests/platform/event_loop.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace orvid::test {
namespace {

class KeyPageCallback : public IDialogBuilderCallback
{
public:
    QWidget* CreateControl(const QString& className, QWidget* parent) override
    {
        // Only the "KeySetControl" class name, in any letter case, gets a CKeySetControlUI; any
        // other name returns null.
        if (className.compare(QLatin1String("KeySetControl"), Qt::CaseInsensitive) == 0)
            return new CKeySetControlUI(parent);
        return nullptr;
    }
};

// Turns a scan code, with the extended flag for keys such as right Alt, into an X key code; a code
// with no mapping gives 0.
std::uint8_t XKey(std::uint8_t scan, bool extended = false)
{
    return platform::scanCodeToXKey(scan, extended).value_or(0);
}

class KeyCaptureTest : public ::testing::Test
{
protected:
    // One X server is started for the whole suite and shared by every test; TearDownTestSuite
    // deletes it.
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
        // DISPLAY must point at the suite's server before the page is built, so the capture and
        // the injector both reach the same display.
        ASSERT_TRUE(server_);
        ::setenv("DISPLAY", server_->display().c_str(), 1);
        // Sets the hook limits for these tests: 60 s and 300 ms; TearDown puts the second back to
        // 2 s.
        CDeviceHook::SetLimits(std::chrono::seconds(60), std::chrono::milliseconds(300));
        EnsureApplication();
        CDialogBuilder::SetResourcePath(SkinFolder() + QLatin1Char('/'));
        ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(QStringLiteral("lan_en.xml")));
        page_.reset(qobject_cast<CKeySetControlUI*>(CDialogBuilder::Create(
            QStringLiteral("XML/CustomControlXML/KeySetControl.ui"), &callback_, nullptr)));
        ASSERT_TRUE(page_) << CDialogBuilder::LastError().toStdString();
        page_->Bind();
        // The first hook records the packed value of each key the page applies, so the tests can
        // compare plain numbers.
        page_->SetDeviceHooks(
            {[this](const KeyListEntry& e) { applied_.push_back(e.current.Packed()); }, {}});
        const KeyAssignmentBytes f3{3, 0x20, 0x00, 0x3C};
        page_->ShowKey({f3, f3});
        // Switches the page to the keyboard function, so the keyboard key field is the one in use.
        KeyPageState keyboard = page_->PageState();
        keyboard.function = kKeyFunctionKeyboard;
        page_->ShowPageState(keyboard);
        page_->resize(700, 300);
        page_->show();
        // Shows and activates the window and runs pending events, so the field can take the focus
        // before the tests look it up.
        page_->activateWindow();
        QApplication::processEvents();
        field_ = page_->findChild<QLineEdit*>(QStringLiteral("keyset_keyboard_text_edit"));
        ASSERT_TRUE(field_);
        // The injector opens its own connection to the same display and sends keys as if typed on
        // the desktop.
        inject_ = std::make_unique<xtest::XInjector>(server_->display());
        ASSERT_TRUE(inject_->ok());
    }
    void TearDown() override
    {
        page_.reset();
        CDeviceHook::SetLimits(std::chrono::seconds(60), std::chrono::seconds(2));
    }

    // Gives focus as a click would, then runs events so the page can start or stop its capture
    // before the test checks.
    void Focus(QWidget* w)
    {
        w->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
    }
    void Tap(std::uint8_t xKey)
    {
        inject_->key(xKey, true);
        inject_->key(xKey, false);
    }

    static xtest::XvfbServer* server_;
    KeyPageCallback callback_;
    std::unique_ptr<CKeySetControlUI> page_;
    QLineEdit* field_ = nullptr;
    std::unique_ptr<xtest::XInjector> inject_;
    std::vector<std::uint32_t> applied_;
};

xtest::XvfbServer* KeyCaptureTest::server_ = nullptr;

TEST_F(KeyCaptureTest, KeysOfTheDesktopGoToTheFocusedFieldUntilTheFocusMovesOn)
{
    Focus(field_);
    ASSERT_TRUE(page_->IsCapturingDesktopKeys());
    EXPECT_TRUE(CDeviceHook::IsInstalled());
    EXPECT_EQ(CDeviceHook::Mode(), HOOK_SINGLEKEY);

    // Right Alt is the extended form of scan code 0x38.
    Tap(XKey(0x38, true)); // right Alt, then A
    Tap(XKey(0x1E));
    // 0x200400 was right Alt alone; 0x200404 is right Alt with A; the low byte 0x04 comes from A.
    ASSERT_TRUE(runUntil([&] { return !applied_.empty() && applied_.back() == 0x200404u; }));
    EXPECT_EQ(field_->text(), QStringLiteral("A"));
    // Press and release each come as a typed key; the right Alt alone came first.
    EXPECT_EQ(applied_.front(), 0x200400u);

    // Moving the focus to the function combo box ends the capture and removes the hook.
    Focus(page_->findChild<QComboBox*>(QStringLiteral("keyset_function_combo")));
    EXPECT_FALSE(page_->IsCapturingDesktopKeys());
    EXPECT_FALSE(CDeviceHook::IsInstalled()) << "the keyboard is given back";
    const std::size_t before = applied_.size();
    Tap(XKey(0x30)); // B: no longer the key field's
    // The condition is never true, so this only runs the event loop for 300 ms, giving a stray key
    // time to arrive.
    runUntil([] { return false; }, std::chrono::milliseconds(300));
    EXPECT_EQ(applied_.size(), before);
    EXPECT_EQ(field_->text(), QStringLiteral("A"));
}

TEST_F(KeyCaptureTest, EscapeHeldEndsTheCaptureAndTheFieldSaysSo)
{
    Focus(field_);
    ASSERT_TRUE(page_->IsCapturingDesktopKeys());
    inject_->key(XKey(0x01), true);
    // The third argument holds Escape down for 600 ms before the release.
    inject_->key(XKey(0x01), false, 600);
    ASSERT_TRUE(runUntil([&] { return !page_->IsCapturingDesktopKeys(); }));
    EXPECT_FALSE(CDeviceHook::IsInstalled());
    EXPECT_FALSE(field_->hasFocus());
    // The tooltip holds the language text for HookEnd::EscapeHeld.
    EXPECT_EQ(field_->toolTip(), CResourceManager::GetInstance().GetText(
                                     QString::fromLatin1(HookEndTextKey(HookEnd::EscapeHeld))));
    EXPECT_TRUE(applied_.empty()) << "the Escape that ends the capture is not a typed key";
    // A click into the field captures again.
    Focus(page_->findChild<QComboBox*>(QStringLiteral("keyset_function_combo")));
    Focus(field_);
    EXPECT_TRUE(page_->IsCapturingDesktopKeys());
}

TEST_F(KeyCaptureTest, WithoutADisplayTheFieldSaysWhyAndTakesTheWindowsKeys)
{
    ::unsetenv("DISPLAY");
    // With DISPLAY unset the capture cannot start, so the field shows the NoDisplay text as both
    // tooltip and placeholder.
    Focus(field_);
    EXPECT_FALSE(page_->IsCapturingDesktopKeys());
    const QString why = CResourceManager::GetInstance().GetText(
        QString::fromLatin1(HookFailureTextKey(HookFailure::NoDisplay)));
    EXPECT_EQ(field_->toolTip(), why);
    EXPECT_EQ(field_->placeholderText(), why);
    // X key code 38 (kernel key 30 + 8) is A, as the window system reports it with the key.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 38, 0, 0, QStringLiteral("a"));
    // The key is taken from the event's native code 38, giving 0x200004: the same low byte as A
    // with no right Alt.
    QApplication::sendEvent(field_, &press);
    ASSERT_FALSE(applied_.empty());
    EXPECT_EQ(applied_.back(), 0x200004u);
    EXPECT_EQ(field_->text(), QStringLiteral("A")) << "the key's name, not the typed letter";
}

} // namespace
} // namespace orvid::test

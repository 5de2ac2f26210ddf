// The program's message window, as the user sees it: its texts in the language in use, its
// buttons and what pressing them returns; and the message of a save that failed.
#include "platform/ui_builder.h"
#include "platform/ui_language.h"
#include "platform/ui_message_box.h"
#include "platform/ui_window.h"
#include "tests/shell/qt_app.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QLabel>

using namespace orvid;

namespace {

// What the user saw in a message window, read while it waits.
struct Seen
{
    // Each case expects exactly 1, so a second message window, or none at all, shows up as a
    // different count.
    int windows = 0;
    // closeName holds the accessible name of the control named closebtn, not its text.
    QString title, text, confirm, cancel, closeName;
    bool cancelShown = false;
    int dpi = 0;
};

// SetUp loads the skin's resource index. A test then installs a hook with AnswerWith before it
// shows a window. TearDown removes the hook, so no later window is answered by it.
class MessageBox : public ::testing::Test
{
protected:
    void SetUp() override
    {
        test::EnsureApp();
        const QString skin = QDir(qEnvironmentVariable("ORVID_SOURCE_DIR")).filePath(QStringLiteral("skin"));
        CDialogBuilder::SetResourcePath(skin);
        // An ASSERT in SetUp stops the test before its body runs when the index cannot be loaded.
        ASSERT_TRUE(CDialogBuilder::LoadResource(QStringLiteral("res.xml")));
    }
    // Clears the global hook. A later message window is then not handed to a lambda that captures
    // this fixture after the fixture is gone.
    void TearDown() override { detail::g_messageBoxShown = nullptr; }

    // Answers the next message windows by pressing `button`, remembering what they showed.
    void AnswerWith(const char* button)
    {
        // The hook runs while the window is shown and waiting. Clicking a button inside it ends
        // the wait and gives ShowMessageBox its result. The lambda holds `this` and the caller's
        // `button` pointer, so both must outlive the window; the tests pass string literals.
        detail::g_messageBoxShown = [this, button](QWidget* window) {
            // The hook receives a plain QWidget, and the cast relies on the message window being a
            // WindowImplBase.
            auto* wnd = static_cast<WindowImplBase*>(window);
            ++seen.windows;
            seen.title = wnd->FindControl<QLabel>(QStringLiteral("MessageTitle"))->text();
            seen.text = wnd->FindControl<QLabel>(QStringLiteral("MessageText"))->text();
            auto* confirm = wnd->FindControl<QAbstractButton>(QStringLiteral("confirm_btn"));
            auto* cancel = wnd->FindControl<QAbstractButton>(QStringLiteral("cancel_btn"));
            seen.confirm = confirm->text();
            seen.cancel = cancel->text();
            // Read while the window is shown, so this tells whether the cancel button was hidden
            // for a one-button message.
            seen.cancelShown = cancel->isVisible();
            seen.closeName = wnd->FindControl(QStringLiteral("closebtn"))->accessibleName();
            seen.dpi = wnd->GetDPI();
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->focusWidget(), confirm); // Enter or Space confirms
            // The button names are ASCII, so fromLatin1 suffices. This click is what returns
            // control to ShowMessageBox.
            wnd->FindControl<QAbstractButton>(QString::fromLatin1(button))->click();
        };
    }

    Seen seen;
};

TEST_F(MessageBox, ShowsItsTextsInTheLanguageInUseAndReturnsTheButton)
{
    // An empty title shows the program's name, while a non-empty title is a key looked up in the
    // loaded language file. For example, skinbtn_tip shows as 皮肤 under lan_cn.xml. Pressing
    // confirm_btn returns 1, and cancel_btn and closebtn both return 0.
    struct Case
    {
        const char* language;
        const char* title;
        bool withCancel;
        int dpi;
        const char* button;
        int result;
        const char* titleShown;
        const char* confirm;
        const char* cancel;
        const char* close;
        const char* text; // of the key "no_device_title_text"
    };
    // clang-format off
    const Case cases[] = {
        {"lan_cn.xml", "",          false, 96,  "confirm_btn", 1, "Orvid Sync", "确定", "取消",   "关闭",  "未检测到设备"},
        {"lan_cn.xml", "skinbtn_tip", true, 144, "cancel_btn", 0, "皮肤",        "确定", "取消",   "关闭",  "未检测到设备"},
        {"lan_en.xml", "",          true,  100, "confirm_btn", 1, "Orvid Sync", "OK",   "Cancel", "Close", "No device found"},
        {"lan_en.xml", "",          false, 96,  "closebtn",    0, "Orvid Sync", "OK",   "Cancel", "Close", "No device found"},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language) + " " + c.button);
        // The language is loaded anew for each case, so no case depends on the one before it. A
        // failed load stops the loop.
        ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(QString::fromLatin1(c.language)));
        // Reset so the counts and texts belong to this case only.
        seen = Seen();
        AnswerWith(c.button);
        const int result = ShowMessageBox(nullptr, QString::fromUtf8(c.title),
                                          QStringLiteral("no_device_title_text"), c.dpi, c.withCancel);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(seen.windows, 1);
        EXPECT_EQ(seen.title, QString::fromUtf8(c.titleShown));
        EXPECT_EQ(seen.text, QString::fromUtf8(c.text));
        EXPECT_EQ(seen.confirm, QString::fromUtf8(c.confirm));
        EXPECT_EQ(seen.cancelShown, c.withCancel);
        // The cancel button's text is checked only when the button is shown.
        if (c.withCancel) {
            EXPECT_EQ(seen.cancel, QString::fromUtf8(c.cancel));
        }
        EXPECT_EQ(seen.closeName, QString::fromUtf8(c.close));
        // The third case asks for 100 and so expects the window to report 96.
        EXPECT_EQ(seen.dpi, c.dpi == 100 ? 96 : c.dpi); // 100 is no accepted DPI
    }
}

// ShowSaveFailed builds its text from the loaded language with the path inserted. The test checks
// that the path appears whole, that the language's words appear, and that no placeholder is left
// over.
TEST_F(MessageBox, FailedSaveNamesTheFileInTheLanguageInUse)
{
    // The path has spaces, non-ASCII characters and a mixed-case extension, and all of them must
    // appear unchanged in the text.
    const QString path = QStringLiteral("/home/user/.local/share/Orvid Sync/keyboard/配置 1.Json");
    for (const auto& [language, words] :
         {std::pair{"lan_cn.xml", "无法保存"}, std::pair{"lan_en.xml", "could not be saved"}}) {
        SCOPED_TRACE(language);
        ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(QString::fromLatin1(language)));
        seen = Seen();
        AnswerWith("confirm_btn");
        // The return value is not checked; only what the window showed is.
        ShowSaveFailed(nullptr, path, 96, QStringLiteral("No space left on device"));
        EXPECT_EQ(seen.windows, 1);
        EXPECT_TRUE(seen.text.contains(path)) << seen.text.toStdString();
        EXPECT_TRUE(seen.text.contains(QString::fromUtf8(words))) << seen.text.toStdString();
        // A leftover %1 would mean the path was never substituted into the translated text.
        EXPECT_FALSE(seen.text.contains(QLatin1String("%1")));
        // A failed save shows only the confirm button.
        EXPECT_FALSE(seen.cancelShown);
    }
}

} // namespace

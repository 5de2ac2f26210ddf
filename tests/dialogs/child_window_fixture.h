// A main window built as the program builds it, for tests of its child windows: the child windows
// run modal, so a test hands the code to run while one is shown to RunWhenShown before opening it.
#pragma once

#include "app/main_wnd.h"
#include "app/windows/dialog_entries.h"
#include "platform/settings_store.h"
#include "platform/ui_language.h"
#include "platform/window_messages.h"
#include "tests/shell/program_setup.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QSettings>

#include <memory>

namespace orvid::test {

class ChildWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetUpProgram();
        QSettings(QLatin1String(platform::kSettingsOrganisation), QLatin1String(platform::kSettingsApplication))
            .remove(QLatin1String(platform::kLanguageKey));
        wnd = std::make_unique<CMainWnd>();
        ASSERT_TRUE(wnd->Create(nullptr, QStringLiteral("Orvid Sync"), QRect(0, 0, 800, 572), false))
            << CDialogBuilder::LastError().toStdString();
        ASSERT_TRUE(WaitFor([&] { return wnd->isVisible(); }));
    }
    void TearDown() override
    {
        detail::g_childWindowShown = nullptr;
        if (wnd && !wnd->IsDestroyed())
            wnd->Close();
        wnd.reset();
        // The main window's end asks the program to end; the test program goes on with the next
        // test, whose modal windows would otherwise not wait.
        QCoreApplication::removePostedEvents(qApp, QEvent::MetaCall);
    }

    static void LoadLanguage(const char* file)
    {
        ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(QString::fromLatin1(file)));
        CResourceManager::GetInstance().ReloadText();
    }
    // `body` runs once with the next child window shown; a window it leaves open is closed after.
    void RunWhenShown(std::function<void(WindowImplBase*)> body)
    {
        detail::g_childWindowShown = [body = std::move(body)](WindowImplBase* child) {
            const auto run = body; // the hook is cleared before it runs: once only
            detail::g_childWindowShown = nullptr;
            run(child);
            if (!child->IsDestroyed())
                child->HandleMessage(platform::WM_CLOSE);
            if (!child->IsDestroyed()) {
                // A window that refuses to close would hold the test for ever.
                ADD_FAILURE() << "the child window stayed open";
                QCoreApplication::exit(1);
            }
        };
    }
    // Clicks a button of the main window as the user does.
    void Click(const char* name)
    {
        auto* button = wnd->FindControl<QAbstractButton>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        button->click();
    }

    std::unique_ptr<CMainWnd> wnd;
};

} // namespace orvid::test

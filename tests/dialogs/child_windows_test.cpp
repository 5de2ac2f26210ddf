// The main window's child windows: the skin popup and main.ini, the about window, closing each of
// them (only that window goes), and their use from the keyboard alone.
#include "app/windows/about_wnd.h"
#include "app/windows/color_select_wnd.h"
#include "app/windows/set_wnd.h"
#include "app/windows/skin_frame.h"
#include "platform/ui_message_box.h"
#include "profiles/data_folders.h"
#include "profiles/profile_ini.h"
#include "tests/dialogs/child_window_fixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <set>

using namespace orvid;
using namespace orvid::test;

namespace {

QByteArray MainIni()
{
    // Empty when main.ini is missing or cannot be opened. The tests compare the exact bytes,
    // including the CRLF line ends.
    QFile f(UserDataFolder() + QStringLiteral("main.ini"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True when the program was asked to end while `ms` passed.
bool QuitWasPosted(int ms = 100)
{
    QEventLoop loop;
    // The timer leaves the loop with 7. Any other return means something else ended the loop
    // within ms.
    QTimer::singleShot(ms, &loop, [&loop] { loop.exit(7); });
    return loop.exec() != 7;
}

class ChildWindows : public ChildWindowTest
{
protected:
    CSkinFrame* OpenSkin()
    {
        // Returns the first visible, not destroyed CSkinFrame among the top-level widgets, or
        // nullptr if the click opened none.
        Click("skinbtn");
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* frame = qobject_cast<CSkinFrame*>(w); frame && frame->isVisible() && !frame->IsDestroyed())
                return frame;
        }
        return nullptr;
    }
    QWidget* Root() const { return wnd->FindControl(QStringLiteral("root")); }
};

TEST_F(ChildWindows, SkinChoicesReachTheMainWindowAndMainIni)
{
    QFile::remove(UserDataFolder() + QStringLiteral("main.ini"));
    CSkinFrame* skin = OpenSkin();
    ASSERT_TRUE(skin);
    // Right edges of the popup and its button line up, the popup below the button.
    QWidget* button = wnd->FindControl(QStringLiteral("skinbtn"));
    const QPoint corner = button->mapToGlobal(QPoint(button->width(), button->height()));
    // QRect::topRight is at x + width - 1 while corner is one past the button's right edge, so
    // subtracting 1 makes the two right edges line up.
    EXPECT_EQ(skin->geometry().topRight(), corner - QPoint(1, 0));

    // Reset restores the default picture with no colour and writes FLAGS=0 to main.ini.
    skin->FindControl<QAbstractButton>(QStringLiteral("skin_reset"))->click();
    EXPECT_EQ(Root()->property("bkimage").toString(), QLatin1String("common/background.png"));
    EXPECT_EQ(Root()->property("bkcolor").toString(), QLatin1String("#00000000"));
    EXPECT_EQ(MainIni(), QByteArray("[SKINIMAGE]\r\nFLAGS=0\r\nIMAGE=common/background.png\r\n"));

    // A colour: the background, without picture; main.ini unchanged.
    skin->FindControl<QAbstractButton>(QStringLiteral("skin_color"))->click();
    auto* colour = skin->FindControl<QAbstractButton>(QStringLiteral("skin_color_btn"));
    colour->click();
    // A colour replaces the picture, so bkimage becomes empty.
    EXPECT_EQ(Root()->property("bkcolor").toString(), colour->property("bkcolor").toString());
    EXPECT_EQ(Root()->property("bkimage").toString(), QString());
    EXPECT_EQ(MainIni(), QByteArray("[SKINIMAGE]\r\nFLAGS=0\r\nIMAGE=common/background.png\r\n"));

    // A picture of the list: kept in main.ini.
    skin->FindControl<QAbstractButton>(QStringLiteral("skin_image_btn"))->click();
    EXPECT_EQ(Root()->property("bkimage").toString(), QLatin1String("common/skin/bg1.png"));
    EXPECT_EQ(MainIni(), QByteArray("[SKINIMAGE]\r\nFLAGS=1\r\nIMAGE=common/skin/bg1.png\r\n"));

    // An own picture: shown, not kept; a cancelled dialog changes nothing.
    for (const QString& picked : {QString(), QStringLiteral("/home/u/Bilder/mein bild.png")}) {
        // g_pickSkinImage stands in for the file dialog's answer. An empty string is a cancelled
        // dialog.
        detail::g_pickSkinImage = [picked] { return picked; };
        CSkinFrame* again = OpenSkin();
        ASSERT_TRUE(again);
        again->FindControl<QAbstractButton>(QStringLiteral("skin_Custom"))->click();
        // Choosing an own picture closes the popup whether or not one was picked.
        EXPECT_TRUE(again->IsDestroyed());
        EXPECT_EQ(Root()->property("bkimage").toString(),
                  picked.isEmpty() ? QStringLiteral("common/skin/bg1.png") : picked);
    }
    detail::g_pickSkinImage = nullptr;
    // After both rounds, main.ini still holds the picture chosen from the list.
    EXPECT_EQ(MainIni(), QByteArray("[SKINIMAGE]\r\nFLAGS=1\r\nIMAGE=common/skin/bg1.png\r\n"));
}

TEST(ProfileIni, OneValueChangesTheRestIsKept)
{
    const QString path = QDir::temp().filePath(QStringLiteral("orvid-profile-ini-test.ini"));
    const struct
    {
        const char* before;
        const char* after;
    } cases[] = {
        {"", "[SKINIMAGE]\r\nIMAGE=a b.png\r\n"},
        {"[Other]\nX=1\n", "[Other]\r\nX=1\r\n[SKINIMAGE]\r\nIMAGE=a b.png\r\n"},
        {"[skinimage]\r\nflags=1\r\nimage=old.png\r\n\r\n[Other]\r\nX=1\r\n",
         "[skinimage]\r\nflags=1\r\nIMAGE=a b.png\r\n\r\n[Other]\r\nX=1\r\n"},
        {"[SKINIMAGE]\r\nFLAGS=0\r\n\r\n[Other]\r\n", "[SKINIMAGE]\r\nFLAGS=0\r\nIMAGE=a b.png\r\n\r\n[Other]\r\n"},
    };
    // Other lines are kept as written, apart from LF ends becoming CRLF. Section and key match
    // without regard to case, and a replaced key takes the given spelling (image=old.png becomes
    // IMAGE=). A new key is added at the end of its section, before any blank line.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.before);
        f.close();
        ASSERT_TRUE(WriteProfileString(path, QStringLiteral("SKINIMAGE"), QStringLiteral("IMAGE"),
                                       QStringLiteral("a b.png")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), QByteArray(c.after));
        f.close();
        // Reading matches section and key without regard to case as well.
        EXPECT_EQ(ReadProfileString(path, QStringLiteral("SkinImage"), QStringLiteral("image")), QLatin1String("a b.png"));
    }
    // A line break in a value cannot add a line.
    ASSERT_TRUE(WriteProfileString(path, QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("x\r\n[Evil]")));
    // CR and LF each become a space, so "x\r\n[Evil]" reads back as "x  [Evil]".
    EXPECT_EQ(ReadProfileString(path, QStringLiteral("S"), QStringLiteral("K")), QLatin1String("x  [Evil]"));
    QFile::remove(path);
}

TEST_F(ChildWindows, AboutShowsTheVersionInTheLanguageInUse)
{
    // Language 1 gives the English label here, and 0 the Chinese one.
    wnd->ApplyLanguage(1);
    RunWhenShown([&](WindowImplBase* w) {
        auto* label = w->FindControl<QLabel>(QStringLiteral("software_ver_label"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QLatin1String("Version: V") + platform::installedVersion());
        wnd->ApplyLanguage(0); // the main window tells it of the switch
        EXPECT_EQ(label->text(), QStringLiteral("版本：V") + platform::installedVersion());
        w->FindControl<QAbstractButton>(QStringLiteral("closebtn"))->click();
    });
    // The close button ends the modal window with 0 and clears aboutWnd.
    EXPECT_EQ(ShowAboutWnd(*wnd), 0);
    EXPECT_FALSE(wnd->aboutWnd);
}

// Each child window, closed by its close button or by the window menu's close: it goes, the main
// window stays and the program is not asked to end.
TEST_F(ChildWindows, ClosingAChildWindowClosesOnlyThatWindow)
{
    const std::function<void(CMainWnd&)> openers[] = {
        [](CMainWnd& m) { ShowSetWnd(m, false); },
        [](CMainWnd& m) { ShowAboutWnd(m); },
        [](CMainWnd& m) { ShowColorSelectWnd(m, 0xFF0099FF); },
    };
    for (const auto& open : openers) {
        for (bool menu : {false, true}) {
            SCOPED_TRACE(menu ? "window menu" : "close button");
            QString shown;
            QPointer<WindowImplBase> child;
            // The hook runs while the modal child window is shown; open() returns only after the
            // window is gone.
            RunWhenShown([&](WindowImplBase* w) {
                child = w;
                shown = w->GetWindowClassName();
                if (menu)
                    w->SendMessage(platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0);
                else
                    w->FindControl<QAbstractButton>(QStringLiteral("closebtn"))->click();
                EXPECT_TRUE(w->IsDestroyed()) << shown.toStdString();
            });
            open(*wnd);
            EXPECT_FALSE(shown.isEmpty());
            // QuitWasPosted runs an event loop for 100 ms, which would catch a quit posted when
            // the child window closed.
            EXPECT_FALSE(QuitWasPosted()) << shown.toStdString();
            EXPECT_FALSE(wnd->IsDestroyed());
            EXPECT_TRUE(wnd->isVisible());
            EXPECT_FALSE(wnd->settingsWnd || wnd->aboutWnd || wnd->paletteWnd);
        }
    }
}

// Walks the focus chain with Tab from the focused control: every control reached, once around.
std::vector<QWidget*> TabChain(QWidget* window)
{
    // The walk stops when focus returns to the first widget, after 200 steps, or when nothing has
    // focus. After a full round, focus ends where it started.
    std::vector<QWidget*> chain;
    QWidget* first = QApplication::focusWidget();
    for (int i = 0; i < 200 && QApplication::focusWidget(); ++i) {
        QWidget* now = QApplication::focusWidget();
        if (i > 0 && now == first)
            break;
        chain.push_back(now);
        QTest::keyClick(now, Qt::Key_Tab);
    }
    (void)window;
    return chain;
}

// Every shown button of the window is in the chain and has a name a screen reader can say.
void ExpectButtonsReachableAndNamed(WindowImplBase* w, const std::vector<QWidget*>& chain)
{
    const std::set<QWidget*> reached(chain.begin(), chain.end());
    int buttons = 0;
    // Only buttons that are visible within the window and enabled are counted.
    for (QAbstractButton* b : w->GetRoot()->findChildren<QAbstractButton*>()) {
        if (!b->isVisibleTo(w) || !b->isEnabled())
            continue;
        ++buttons;
        EXPECT_TRUE(reached.count(b)) << b->objectName().toStdString() << " not reached with Tab";
        EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
        // Texts of one character or less are exempt; longer texts must equal the accessible name.
        if (b->text().size() > 1)
            EXPECT_EQ(b->accessibleName(), b->text()) << b->objectName().toStdString();
    }
    EXPECT_GT(buttons, 0);
}

TEST_F(ChildWindows, SettingsWindowIsUsedWithTheKeyboardAlone)
{
    LoadLanguage("lan_cn.xml");
    RunWhenShown([&](WindowImplBase* w) {
        // The window may show before it takes focus, so the test waits for focus inside it.
        ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == w; }));
        const std::vector<QWidget*> chain = TabChain(w);
        ExpectButtonsReachableAndNamed(w, chain);
        EXPECT_EQ(w->FindControl(QStringLiteral("closebtn"))->accessibleName(), QStringLiteral("关闭设置"));
        // The language list is reached too; Space on the close button closes the window.
        EXPECT_TRUE(std::count(chain.begin(), chain.end(), w->FindControl(QStringLiteral("Language_combox_info"))));
        QWidget* close = w->FindControl(QStringLiteral("closebtn"));
        // After TabChain's full round, Tab is pressed until the close button has focus.
        while (QApplication::focusWidget() != close)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(close, Qt::Key_Space);
        EXPECT_TRUE(w->IsDestroyed());
    });
    EXPECT_EQ(ShowSetWnd(*wnd, true), 0);
}

TEST_F(ChildWindows, MessageWindowIsUsedWithTheKeyboardAlone)
{
    LoadLanguage("lan_en.xml");
    // Tab to the button, Space or Enter presses it.
    const struct
    {
        const char* button;
        Qt::Key key;
        int result;
    } cases[] = {{"confirm_btn", Qt::Key_Return, 1}, {"cancel_btn", Qt::Key_Space, 0}, {"closebtn", Qt::Key_Space, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        detail::g_messageBoxShown = [&](QWidget* window) {
            auto* w = static_cast<WindowImplBase*>(window);
            // Whatever fails below, the window goes (with a result no button gives).
            const std::unique_ptr<WindowImplBase, void (*)(WindowImplBase*)> closer(w, [](WindowImplBase* m) {
                if (!m->IsDestroyed())
                    m->Close(9);
            });
            ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() && QApplication::focusWidget()->window() == w; }));
            // The confirm button has the focus when the window opens.
            EXPECT_EQ(QApplication::focusWidget(), w->FindControl(QStringLiteral("confirm_btn")));
            const std::vector<QWidget*> chain = TabChain(w);
            ExpectButtonsReachableAndNamed(w, chain);
            QWidget* target = w->FindControl(QString::fromLatin1(c.button));
            for (int i = 0; i < 10 && QApplication::focusWidget() != target; ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            ASSERT_EQ(QApplication::focusWidget(), target);
            QTest::keyClick(target, c.key);
        };
        // Return on confirm gives 1; Space on cancel or on the close button gives 0.
        EXPECT_EQ(ShowMessageBox(wnd.get(), QString(), QStringLiteral("message_text_22"), 96, true), c.result);
    }
    detail::g_messageBoxShown = nullptr;
}

TEST_F(ChildWindows, MainWindowButtonsAreReachedWithTabAndNamed)
{
    wnd->ApplyLanguage(1);
    wnd->activateWindow();
    // The chain starts at the skin button, the first button of the main window.
    QWidget* first = wnd->FindControl(QStringLiteral("skinbtn"));
    first->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(WaitFor([&] { return QApplication::focusWidget() == first; }));
    const std::vector<QWidget*> chain = TabChain(wnd.get());
    ExpectButtonsReachableAndNamed(wnd.get(), chain);
    EXPECT_EQ(first->accessibleName(), QLatin1String("Skin"));
    // Space on the settings button opens the settings window.
    bool opened = false;
    // The hook only records which window opened; RunWhenShown closes it afterwards.
    RunWhenShown([&](WindowImplBase* w) { opened = w->GetWindowClassName() == QLatin1String("SetWnd"); });
    QWidget* set = wnd->FindControl(QStringLiteral("setbtn"));
    set->setFocus(Qt::TabFocusReason);
    QTest::keyClick(set, Qt::Key_Space);
    EXPECT_TRUE(opened);
    // Restores language 0 for the tests that follow.
    wnd->ApplyLanguage(0);
}

} // namespace

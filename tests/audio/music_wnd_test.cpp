// The music style window: what it shows, what the user changes, and how it ends.
#include "app/windows/music_wnd.h"
#include "platform/ui_language.h"
#include "platform/window_messages.h"
#include "tests/shell/program_setup.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLineEdit>
#include <QSlider>
#include <QTest>
#include <QTimer>

using namespace orvid;

namespace {

MusicStyleRecord SampleRecord()
{
    MusicStyleRecord r;
    r.selectedGroup = 1;
    r.names = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")};
    r.colours = {{{9, 0, 0}, {1, 2, 3}, {0, 0, 9}, {4, 5, 6}}};
    return r;
}

struct OpenWindow
{
    MusicWnd wnd;
    explicit OpenWindow(const MusicStyleRecord& record = SampleRecord(), const char* language = "lan_cn.xml")
        : wnd(record)
    {
        test::SetUpProgram();
        EXPECT_TRUE(CResourceManager::GetInstance().LoadLanguage(QString::fromLatin1(language)));
        wnd.setAttribute(Qt::WA_DontShowOnScreen);
        EXPECT_TRUE(wnd.Create(nullptr, QStringLiteral("  "),
                               QRect(0, 0, MusicWnd::kWidth, MusicWnd::kHeight), true));
        test::WaitFor([&] { return Tab(record.selectedGroup + 1)->isChecked(); }, 2000);
    }
    QAbstractButton* Tab(int n)
    {
        return wnd.FindControl<QAbstractButton>(QStringLiteral("audio_select_tab%1").arg(n));
    }
    QSlider* Slider(char c)
    {
        return wnd.FindControl<QSlider>(QStringLiteral("audio_%1_slider").arg(QLatin1Char(c)));
    }
    QLineEdit* Name(int n) { return wnd.FindControl<QLineEdit>(QStringLiteral("audio_edit_name%1").arg(n)); }
    std::array<int, 3> Sliders()
    {
        return {Slider('r')->value(), Slider('g')->value(), Slider('b')->value()};
    }
};

} // namespace

TEST(MusicWnd, ShowsTheRecordAndEditsTheSelectedGroup)
{
    OpenWindow w;
    ASSERT_TRUE(w.Tab(2));
    EXPECT_TRUE(w.Tab(2)->isChecked());
    EXPECT_EQ(w.Slider('r')->maximum(), 9);
    EXPECT_EQ(w.Slider('g')->minimum(), 0);
    EXPECT_EQ(w.Sliders(), (std::array<int, 3>{1, 2, 3}));
    EXPECT_EQ(w.Name(4)->text(), QStringLiteral("D"));

    // Another group: the sliders show its colour; a slider moved by the user changes that group.
    QTest::mouseClick(w.Tab(4), Qt::LeftButton);
    EXPECT_EQ(w.wnd.Record().selectedGroup, 3);
    EXPECT_EQ(w.Sliders(), (std::array<int, 3>{4, 5, 6}));
    // The notifications the controls send when the user moves a slider or leaves a field.
    w.Slider('g')->setValue(6);
    w.wnd.SendNotify(w.Slider('g'), QStringLiteral("valuechanged"), 6);
    EXPECT_EQ(w.wnd.Record().colours[3], (std::array<std::uint8_t, 3>{4, 6, 6}));
    EXPECT_EQ(w.wnd.Record().colours[1], (std::array<std::uint8_t, 3>{1, 2, 3}));

    // A name left empty becomes the group's default name, in the field and in the record.
    w.Name(3)->clear();
    w.wnd.SendNotify(w.Name(3), QStringLiteral("killfocus"));
    EXPECT_EQ(w.Name(3)->text(), QStringLiteral("第三组"));
    EXPECT_EQ(w.wnd.Record().names[2], QStringLiteral("第三组"));
    w.Name(1)->setText(QStringLiteral("低音"));
    w.wnd.SendNotify(w.Name(1), QStringLiteral("killfocus"));
    EXPECT_EQ(w.wnd.Record().names[0], QStringLiteral("低音"));
    w.wnd.Close(0);
}

TEST(MusicWnd, DefaultGroupNamesShowInTheLanguageInUseAndStayStoredAsTheyWere)
{
    // Groups 1 and 3 keep their default names; 2 and 4 were named by the user (4 with the default
    // name of another group, which stays as typed).
    MusicStyleRecord stored = SampleRecord();
    stored.selectedGroup = 0;
    stored.names = {DefaultGroupName(0), QStringLiteral("Bass"), DefaultGroupName(2), DefaultGroupName(0)};
    struct Case
    {
        const char* language;
        std::array<const char*, 4> shown;
        const char* emptied; // group 2 left empty
    };
    const Case cases[] = {
        {"lan_en.xml", {"Group 1", "Bass", "Group 3", "第一组"}, "Group 2"},
        {"lan_cn.xml", {"第一组", "Bass", "第三组", "第一组"}, "第二组"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        OpenWindow w(stored, c.language);
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(w.Name(n)->text().toStdString(), c.shown[size_t(n - 1)]) << "group " << n;
        // Fields left as they were change nothing: the stored names go back to the file unchanged.
        for (int n = 1; n <= 4; ++n)
            w.wnd.SendNotify(w.Name(n), QStringLiteral("killfocus"));
        EXPECT_EQ(w.wnd.Record(), stored);
        // A field left empty shows the default name of the language and stores the default name.
        w.Name(2)->clear();
        w.wnd.SendNotify(w.Name(2), QStringLiteral("killfocus"));
        EXPECT_EQ(w.Name(2)->text().toStdString(), c.emptied);
        EXPECT_EQ(w.wnd.Record().names[1], DefaultGroupName(1));
        w.wnd.Close(0);
    }

    // The language switched while the window is open: the default names follow, typed ones stay.
    OpenWindow w(stored, "lan_cn.xml");
    w.Name(3)->setText(QStringLiteral("Drums")); // being typed, not yet left
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(QStringLiteral("lan_en.xml")));
    w.wnd.SendMessage(platform::WM_LANGUAGE_CHANGED_MSG, 0, 0);
    EXPECT_EQ(w.Name(1)->text().toStdString(), "Group 1");
    EXPECT_EQ(w.Name(2)->text().toStdString(), "Bass");
    EXPECT_EQ(w.Name(3)->text().toStdString(), "Drums");
    EXPECT_EQ(w.Name(4)->text().toStdString(), "第一组");
    w.wnd.Close(0);
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(QStringLiteral("lan_cn.xml")));
}

TEST(MusicWnd, OkEndsWithOneAndTheCloseButtonWithZero)
{
    for (auto [button, result] : {std::pair{"okbtn", 1}, std::pair{"closebtn", 0}}) {
        OpenWindow w;
        QWidget* other = new QWidget;
        other->show();
        auto* b = w.wnd.FindControl<QAbstractButton>(QString::fromLatin1(button));
        ASSERT_TRUE(b) << button;
        QTimer::singleShot(50, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
        EXPECT_EQ(w.wnd.ShowModal(), result) << button;
        EXPECT_FALSE(w.wnd.isVisible());
        // Closing the window leaves every other window as it was.
        EXPECT_TRUE(other->isVisible());
        delete other;
    }
}

TEST(MusicWnd, TheWindowMenusCloseEndsOnlyThisWindow)
{
    OpenWindow w;
    QTimer::singleShot(50, &w.wnd,
                       [&] { w.wnd.SendMessage(platform::WM_SYSCOMMAND, platform::SC_CLOSE, 0); });
    EXPECT_EQ(w.wnd.ShowModal(), 0);
    // The program's loop goes on: a queued call still runs.
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    EXPECT_TRUE(test::WaitFor([&] { return ran; }, 1000));
}

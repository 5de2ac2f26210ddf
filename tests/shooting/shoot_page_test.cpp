// The shooting page built from its layout on a temporary mouse folder and shipped folder: bullet
// choice, what an edit stores and shows, the direction options, reset, import and the write to the
// mouse as the user is told of them.
#include "macros/gun_file.h"
#include "pages/shoot_control.h"
#include "pages/shoot_recoil_picture.h"
#include "platform/ui_language.h"
#include "profiles/json_file_helper.h"
#include "tests/controls/test_loader.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QUiLoader>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace orvid::test {
namespace {

// Builds a CShootControlUI for the layout's ShootControl class, so the loaded root is the page
// itself; every other class goes to QUiLoader.
class PageLoader : public QUiLoader
{
public:
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        if (className != QLatin1String("ShootControl"))
            return QUiLoader::createWidget(className, parent, name);
        auto* page = new CShootControlUI(parent);
        page->setObjectName(name);
        return page;
    }
};

// Returns "<missing>" when the file cannot be opened, so a test can compare contents before and
// after a step and also detect that no file was written.
std::string ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string("<missing>");
}

class ShootPageTest : public ::testing::Test
{
protected:
    // The English language is loaded before BindTexts, so the page's texts are English. The host
    // is set before SetShootFolders.
    void SetUp() override
    {
        EnsureApplication();
        CResourceManager::GetInstance().LoadLanguage(QDir(SkinFolder()).filePath(QStringLiteral("lan_en.xml")));
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath(QStringLiteral("mouse"));
        QDir(dir.path()).mkpath(QStringLiteral("shipped"));
        QFile f(QDir(SkinFolder()).filePath(QStringLiteral("XML/CustomControlXML/ShootControl.ui")));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        PageLoader loader;
        root.reset(loader.load(&f));
        ASSERT_TRUE(root);
        CResourceManager::GetInstance().BindTexts(root.get());
        page = qobject_cast<CShootControlUI*>(root.get());
        ASSERT_TRUE(page);
        ShootPageHost host;
        // Records each message key and returns answer, so a test decides how the user replies.
        host.message = [this](const QString& key, bool) {
            messages << key;
            return answer;
        };
        // Counts each send and reports sendOutcome at once, within the same call.
        host.sendToMouse = [this](std::function<void(ShootSendOutcome)> told) {
            ++sends;
            told(sendOutcome);
        };
        page->SetHost(host);
        page->SetShootFolders(User(), Shipped());
    }

    // Ends with a slash so UserFile can append the gun's file name directly.
    QString User() const { return dir.path() + QStringLiteral("/mouse/"); }
    QString Shipped() const { return dir.path() + QStringLiteral("/shipped/"); }
    QString UserFile(int gun) const { return User() + GunFileName(gun); }
    template <typename T> T* Control(const char* name) const
    {
        return root->findChild<T*>(QLatin1String(name));
    }
    // Chooses gun 0 and bullet 0. Tests that need no chosen bullet skip this.
    void Bind()
    {
        page->InitShootPage();
        page->SelectGun(0);
        page->SelectBullet(0);
    }
    void Type(const char* x, const char* y, const char* pause)
    {
        Control<QLineEdit>("bullet_x_eidt")->setText(QLatin1String(x));
        Control<QLineEdit>("bullet_y_eidt")->setText(QLatin1String(y));
        Control<QLineEdit>("bullet_delay_eidt")->setText(QLatin1String(pause));
    }
    QStringList Shown() const
    {
        return {Control<QLineEdit>("bullet_x_eidt")->text(), Control<QLineEdit>("bullet_y_eidt")->text(),
                Control<QLineEdit>("bullet_delay_eidt")->text()};
    }

    QTemporaryDir dir;
    std::unique_ptr<QWidget> root;
    CShootControlUI* page = nullptr;
    QStringList messages;
    bool answer = true;
    int sends = 0;
    ShootSendOutcome sendOutcome = ShootSendOutcome::Written;
};

// Shown numbers are one-based. SelectBullet(30) is clamped to 29 and shown as "30", Next at the
// last bullet stays, and -1 is clamped to 0. Each time, exactly the chosen option is checked.
TEST_F(ShootPageTest, BulletChoiceStaysWithinTheThirty)
{
    Bind();
    struct Step
    {
        std::function<void()> act;
        int bullet;
        const char* shown;
    };
    const Step steps[] = {
        {[&] { page->SelectBullet(30); }, 29, "30"}, {[&] { page->NextBullet(); }, 29, "30"},
        {[&] { page->PreviousBullet(); }, 28, "29"}, {[&] { page->SelectBullet(-1); }, 0, "1"},
        {[&] { page->PreviousBullet(); }, 0, "1"},   {[&] { page->SelectBullet(12); }, 12, "13"},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(page->CurrentBullet(), s.bullet);
        EXPECT_EQ(Control<QLabel>("bullet_select_index")->text(), QLatin1String(s.shown));
        for (int b = 0; b < kBulletCount; ++b) {
            auto* option = root->findChild<QAbstractButton*>(QStringLiteral("bullet_op_%1").arg(b));
            ASSERT_TRUE(option);
            EXPECT_EQ(option->isChecked(), b == s.bullet) << b;
        }
    }
    // Gun 7 is clamped to 3, and only that gun's option is checked.
    page->SelectGun(7);
    EXPECT_EQ(page->CurrentGun(), 3);
    EXPECT_TRUE(Control<QAbstractButton>("shoot_gun_op_3")->isChecked());
    EXPECT_FALSE(Control<QAbstractButton>("shoot_gun_op_0")->isChecked());
}

TEST_F(ShootPageTest, EditsStoreBoundedValuesAndShowWhatWasStored)
{
    Bind();
    page->SelectBullet(2);
    // With the y option checked the bullet is stored with up true; the x option stays unchecked,
    // so left is false.
    Control<QAbstractButton>("bullet_y_check")->setChecked(true);
    struct Case
    {
        const char *x, *y, *pause;
        QStringList shown;
    };
    // Stored values are clamped: x −5 → 0, y 300 → 255, pause −1 → 0, and an overlong pause →
    // 65535. "12abc" reads as 12 and an empty field as 0.
    const Case cases[] = {
        {"3", "7", "45", {"3", "7", "45"}},
        {"-5", "300", "-1", {"0", "255", "0"}},
        {"12abc", "", "99999999999999", {"12", "0", "65535"}},
    };
    for (const Case& c : cases) {
        Type(c.x, c.y, c.pause);
        page->SaveBullet();
        EXPECT_EQ(Shown(), c.shown) << c.x << " " << c.y << " " << c.pause;
        // The values are read back from the saved gun, so the edits show exactly what was stored.
        const std::optional<Bullet> stored = BulletAt(page->Guns().Load(0), 2);
        ASSERT_TRUE(stored);
        EXPECT_EQ(QStringList({QString::number(stored->x), QString::number(stored->y),
                               QString::number(stored->pause)}),
                  c.shown);
        EXPECT_FALSE(stored->left);
        EXPECT_TRUE(stored->up);
    }
    // A bullet never saved shows zeros; no bullet chosen shows nothing.
    page->SelectBullet(5);
    EXPECT_EQ(Shown(), QStringList({"0", "0", "0"}));
}

// Bullet 0 moves by (3,7). Bullet 2, with both direction options checked, moves by (−2,−4), so the
// path goes (3,7) → (1,3).
TEST_F(ShootPageTest, PictureFollowsThePathOfTheSetBullets)
{
    Bind();
    Type("3", "7", "45");
    page->SaveBullet();
    page->SelectBullet(2);
    Control<QAbstractButton>("bullet_x_check")->setChecked(true);
    Control<QAbstractButton>("bullet_y_check")->setChecked(true);
    Type("2", "4", "45");
    page->SaveBullet();
    // Bullet 1 was never set: it does not move the pointer.
    EXPECT_EQ(RecoilPath(page->Guns().Load(0)), (std::vector<QPointF>{{3, 7}, {1, 3}}));
    const QLabel* picture = Control<QLabel>("shoot_picture_0");
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->pixmap().isNull());
}

// With no bullet chosen, ShowBullet clears the edits and SaveBullet writes no file.
TEST_F(ShootPageTest, NothingShownBeforeABulletIsChosen)
{
    page->InitShootPage();
    Type("1", "2", "3");
    page->ShowBullet();
    EXPECT_EQ(Shown(), QStringList({"", "", ""}));
    page->SaveBullet();
    EXPECT_EQ(ReadAll(UserFile(0)), "<missing>");
}

// Checking x and calling ShowXDirection only changes the option's text; the file changes only when
// SaveBullet runs.
TEST_F(ShootPageTest, DirectionOptionChangesOnlyItsTextUntilAnEditIsLeft)
{
    Bind();
    Type("4", "4", "40");
    page->SaveBullet();
    const std::string before = ReadAll(UserFile(0));
    auto* x = Control<QAbstractButton>("bullet_x_check");
    EXPECT_EQ(x->text(), QStringLiteral("Move right"));
    x->setChecked(true);
    page->ShowXDirection();
    EXPECT_EQ(x->text(), QStringLiteral("Move left"));
    EXPECT_EQ(ReadAll(UserFile(0)), before);
    page->SaveBullet();
    EXPECT_NE(ReadAll(UserFile(0)), before);
    EXPECT_TRUE(BulletAt(page->Guns().Load(0), 0)->left);
}

TEST_F(ShootPageTest, ResetAsksFirstAndImportChecksTheFile)
{
    GunEvents shipped;
    // The shipped copy of gun 1 gives bullet 0 the values 11/22/33, and Bind seeds the user's file
    // from it.
    PutBullet(&shipped, 0, Bullet{11, 22, 33, true, true});
    ASSERT_TRUE(JsonFileHelper().WriteJsonFile(Shipped() + GunFileName(1), GunDocument(shipped)));
    Bind(); // gun 1 seeded from the shipped copy
    page->SelectGun(1);
    page->SelectBullet(0);
    EXPECT_EQ(Shown(), QStringList({"11", "22", "33"}));
    Type("1", "1", "1");
    page->SaveBullet();

    answer = false; // the user says no
    page->ResetGun(1);
    EXPECT_EQ(messages.takeLast(), QStringLiteral("shoot_message_reset_ask"));
    EXPECT_EQ(Shown(), QStringList({"1", "1", "1"}));
    answer = true;
    // When the user says yes, the reset restores the shipped values over the saved 1/1/1.
    page->ResetGun(1);
    EXPECT_EQ(Shown(), QStringList({"11", "22", "33"}));

    const QString bad = dir.filePath(QStringLiteral("bad.shoot"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // An event with button 999 is rejected with the bad-event message, and the user's file is left
    // unchanged.
    f.write("{\"Events\": [{\"Action\": \"up\", \"Button\": 999, \"Delay\": 0, \"Type\": 4}]}");
    f.close();
    const std::string before = ReadAll(UserFile(1));
    page->ImportGun(bad);
    EXPECT_EQ(messages.takeLast(), QStringLiteral("shoot_message_bad_event"));
    EXPECT_EQ(ReadAll(UserFile(1)), before);
}

TEST_F(ShootPageTest, TheWriteToTheMouseIsTold)
{
    Bind();
    const struct
    {
        ShootSendOutcome outcome;
        const char* key;
    } cases[] = {{ShootSendOutcome::Written, "shoot_message_sent"},
                 {ShootSendOutcome::TooLarge, "shoot_message_too_large_for_mouse"},
                 {ShootSendOutcome::Failed, "shoot_message_send_failed"}};
    // Each outcome reported by the host maps to its own message key, and each call sends once,
    // three sends in all.
    for (const auto& c : cases) {
        sendOutcome = c.outcome;
        page->SendToMouse();
        ASSERT_FALSE(messages.isEmpty());
        EXPECT_EQ(messages.takeLast(), QLatin1String(c.key));
    }
    EXPECT_EQ(sends, 3);
}

} // namespace
} // namespace orvid::test

// The profile control on a device page, driven through the main window's dispatch with the
// simulator's keyboard: the buttons ask and tell through the message window, change the files of
// the keyboard's data folder, and a selection reaches the device after the apply timer.
#include "app/file_pickers.h"
#include "app/main_wnd.h"
#include "app/profile_binding.h"
#include "app/text_fill.h"
#include "devices/corvane_usb_device.h"
#include "pages/device_profile_ui.h"
#include "platform/ui_language.h"
#include "platform/ui_message_box.h"
#include "platform/ui_window.h"
#include "profiles/data_folders.h"
#include "tests/shell/program_window.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>


using namespace orvid;
using orvid::test::WaitFor;

namespace {

class ProfilePageTest : public orvid::test::ProgramWindowTest
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StartProgram());
        // Every test starts as on a first start: no profiles of an earlier test.
        QDir(DeviceDataFolder(QStringLiteral("keyboard"))).removeRecursively();
        // The message window is answered as the user would: confirm, or cancel when asked and
        // `answer` is 0; what it showed is kept.
        detail::g_messageBoxShown = [this](QWidget* window) {
            auto* wnd = static_cast<WindowImplBase*>(window);
            told.push_back(wnd->FindControl<QLabel>(QStringLiteral("MessageText"))->text());
            auto* cancel = wnd->FindControl<QAbstractButton>(QStringLiteral("cancel_btn"));
            const bool asked = cancel && cancel->isVisible();
            wnd->FindControl<QAbstractButton>(
                   QString::fromLatin1(asked && answer == 0 ? "cancel_btn" : "confirm_btn"))
                ->click();
        };
        detail::g_filePicker = [this](FileKind, bool) { return picked; };
        ASSERT_NO_FATAL_FAILURE(Plug({"keyboard"}));
        ASSERT_NO_FATAL_FAILURE(OpenWindow(QSize(1000, 640)));
        ASSERT_TRUE(WaitFor([&] { return Keyboard() && wnd->DeviceList().CurrentDevice() == Keyboard(); }));
        page = qobject_cast<CDeviceProfileUI*>(Keyboard()->GetProfileControl());
        ASSERT_TRUE(page);
        folder = Keyboard()->GetUserDataFolder();
    }
    void TearDown() override
    {
        detail::g_messageBoxShown = nullptr;
        detail::g_filePicker = nullptr;
        ProgramWindowTest::TearDown();
    }
    CCorvaneUSBDevice* Keyboard() { return First(DeviceClass::Keyboard); }
    void Click(const char* name)
    {
        auto* button = Keyboard()->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_TRUE(button) << name;
        button->click();
    }
    QComboBox* List() { return page->findChild<QComboBox*>(QStringLiteral("device_profile_combo")); }
    QStringList Shown()
    {
        QStringList names;
        for (int i = 0; i < List()->count(); ++i)
            names << List()->itemText(i);
        return names;
    }
    Json::Value ListFile() { return JsonFileHelper().ReadJsonFile(folder + "ProfileList.ini"); }
    std::string StoredId(int i) { return ListFile()["profilelist"][i]["profileUUID"].asString(); }
    // The device takes the stored selection once the apply timer has run.
    bool DeviceOn(const std::string& id)
    {
        return WaitFor([&] { return Keyboard()->GetProfileFileName().toStdString() == id; }, 2000);
    }
    QString Text(const char* key)
    {
        return CResourceManager::GetInstance().GetText(QString::fromLatin1(key));
    }

    CDeviceProfileUI* page = nullptr;
    QString folder;
    std::vector<QString> told;
    int answer = 1;
    QString picked;
};

} // namespace

TEST_F(ProfilePageTest, FirstSightShowsProfile1AndTheDeviceUsesIt)
{
    EXPECT_EQ(Shown(), QStringList{"profile1"});
    EXPECT_EQ(List()->currentIndex(), 0);
    EXPECT_EQ(page->GetNameEditText(), QStringLiteral("profile1"));
    EXPECT_EQ(Keyboard()->GetProfileFileName().toStdString(), StoredId(0));
    EXPECT_TRUE(QFile::exists(Keyboard()->GetProfilePath()));
    // The menu opens over the page and closes again.
    EXPECT_FALSE(page->IsFunctionPanelVisible());
    Click("profile_fun_spread_btn");
    EXPECT_TRUE(page->IsFunctionPanelVisible());
    Click("profile_fun_spread_btn");
    EXPECT_FALSE(page->IsFunctionPanelVisible());
}

TEST_F(ProfilePageTest, AddCopyRenameDeleteThroughTheButtons)
{
    // Cancelled: nothing changes.
    answer = 0;
    Click("device_add_btn");
    EXPECT_EQ(told, std::vector<QString>{Text("message_text_27")});
    EXPECT_EQ(Shown(), QStringList{"profile1"});

    // Confirmed: the new profile is the one shown, stored and, after the timer, on the device.
    answer = 1;
    Click("device_add_btn");
    EXPECT_EQ(Shown(), (QStringList{"profile1", "profile2"}));
    EXPECT_EQ(List()->currentIndex(), 1);
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 1);
    EXPECT_TRUE(DeviceOn(StoredId(1)));

    Click("device_copy_btn");
    EXPECT_EQ(Shown(), (QStringList{"profile1", "profile2", "profile2 copy"}));
    EXPECT_EQ(List()->currentIndex(), 1);

    // Rename: taken, blank, empty and a good name.
    struct Case
    {
        const char* name;
        const char* told; // language key, or null for none
        const char* shown;
    };
    const Case cases[] = {
        {"PROFILE1", "message_text_5", "profile2"},
        {"   ", "message_text_5_2", "profile2"},
        {"", "message_text_5_1", "profile2"},
        {"Racing", nullptr, "Racing"},
    };
    for (const Case& c : cases) {
        told.clear();
        page->findChild<QLineEdit*>(QStringLiteral("device_profile_name_edit"))
            ->setText(QString::fromUtf8(c.name));
        Click("device_profile_edit_save_btn");
        EXPECT_EQ(told, c.told ? std::vector<QString>{Text(c.told)} : std::vector<QString>{}) << c.name;
        EXPECT_EQ(List()->itemText(1).toStdString(), c.shown) << c.name;
        EXPECT_EQ(page->GetNameEditText().toStdString(), c.shown) << c.name;
        EXPECT_EQ(ListFile()["profilelist"][1]["profilename"].asString(), c.shown) << c.name;
    }

    // Deleting the selected profile moves the device to the new current entry, never to the
    // removed file.
    const QString removed = Keyboard()->GetProfilePath();
    Click("device_sub_btn");
    EXPECT_EQ(Shown(), (QStringList{"profile1", "profile2 copy"}));
    EXPECT_EQ(List()->currentIndex(), 0);
    EXPECT_FALSE(QFile::exists(removed));
    EXPECT_TRUE(DeviceOn(StoredId(0)));
    EXPECT_TRUE(QFile::exists(Keyboard()->GetProfilePath()));
}

TEST_F(ProfilePageTest, ChoosingAProfileReachesTheDeviceAfterTheTimer)
{
    Click("device_add_btn");
    ASSERT_TRUE(DeviceOn(StoredId(1)));
    List()->setCurrentIndex(0);
    // Not at once: the apply flow waits for the timer.
    EXPECT_EQ(Keyboard()->GetProfileFileName().toStdString(), StoredId(1));
    EXPECT_TRUE(DeviceOn(StoredId(0)));
    EXPECT_EQ(ListFile()["profileselect"].asInt(), 0);
}

// A page tab marked by the program or clicked by the user leaves exactly that tab marked; the tab
// its group unchecks reports too, and must not send the window marking tabs back and forth.
TEST_F(ProfilePageTest, PageTabsEndWithTheChosenTabMarked)
{
    const char* const tabs[] = {"key_Op_tab", "macro_Op_tab", "deng_Op_tab", "system_Op_tab"};
    auto marked = [&] {
        QStringList names;
        for (auto* tab : Keyboard()->findChildren<QAbstractButton*>())
            if (tab->objectName().endsWith(QLatin1String("_Op_tab")) && tab->isChecked())
                names << tab->objectName();
        return names;
    };
    for (bool byClick : {false, true}) {
        for (const char* name : tabs) {
            auto* tab = Keyboard()->findChild<QAbstractButton*>(QString::fromLatin1(name));
            ASSERT_TRUE(tab) << name;
            if (byClick)
                tab->click();
            else
                tab->setChecked(true);
            EXPECT_EQ(marked(), QStringList{QString::fromLatin1(name)}) << name << " by click " << byClick;
        }
    }
    // Marked again by the profile control itself, while the user's last choice is shown.
    page->SelectPageTab(2);
    EXPECT_EQ(marked(), QStringList{"key_Op_tab"});
}

// The part of `w` its parents leave on screen: a layout that gives a widget less than its size
// shows it cut.
static QSize ShownSize(const QWidget* w)
{
    QRect r = w->rect();
    for (const QWidget* c = w; c->parentWidget() && !c->isWindow(); c = c->parentWidget()) {
        r.translate(c->pos());
        r &= c->parentWidget()->rect();
    }
    return r.size();
}

// The window's size leaves the picture its whole body and the page below its buttons, on every tab
// and in each language (the wrapped texts of the macro editor differ in height between them).
TEST_F(ProfilePageTest, EveryTabShowsTheWholePictureAndUncutButtons)
{
    auto* pages = Keyboard()->findChild<QStackedWidget*>(QStringLiteral("device_function_switch"));
    auto* keyPages = Keyboard()->findChild<QStackedWidget*>(QStringLiteral("device_key_function_switch"));
    auto* picture = Keyboard()->findChild<QWidget*>(QStringLiteral("device_key_light"));
    ASSERT_TRUE(pages && keyPages && picture);
    struct Tab {
        const char* name;
        int page, keyPage;
    };
    const Tab tabs[] = {{"lighting", 0, 0}, {"keys", 0, 1}, {"macros", 1, 0}, {"settings", 3, 0}};
    const int language = wnd->LanguageIndex();
    for (int lang : {0, 1}) {
        wnd->ApplyLanguage(lang);
        for (const Tab& tab : tabs) {
            keyPages->setCurrentIndex(tab.keyPage);
            pages->setCurrentIndex(tab.page);
            for (int i = 0; i < 3; ++i)
                QCoreApplication::processEvents();
            EXPECT_EQ(ShownSize(picture), picture->size()) << tab.name << " language " << lang;
            QWidget* shown = tab.page == 0 ? keyPages->currentWidget() : pages->currentWidget();
            for (auto* b : shown->findChildren<QAbstractButton*>()) {
                if (b->isVisible()) {
                    EXPECT_EQ(ShownSize(b), b->size())
                        << tab.name << " language " << lang << " " << b->objectName().toStdString();
                }
            }
        }
    }
    wnd->ApplyLanguage(language < 0 ? 0 : language);
}

TEST_F(ProfilePageTest, ExportAsksBeforeOverwritingAndImportTakesTheFileBack)
{
    const QString out = QDir(qEnvironmentVariable("ORVID_TEST_ROOT")).filePath("saved");
    picked = out;
    Click("device_export_btn");
    const QString file = out + ".json"; // the extension is added
    ASSERT_TRUE(QFile::exists(file));
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(JsonFileHelper().ReadJsonFile(file),
              JsonFileHelper().ReadJsonFile(Keyboard()->GetProfilePath()));

    // The same name again: asked; cancelled leaves the file alone.
    QFile::resize(file, 3);
    answer = 0;
    Click("device_export_btn");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(file)));
    EXPECT_EQ(QFileInfo(file).size(), 3);
    answer = 1;
    Click("device_export_btn");
    EXPECT_NE(QFileInfo(file).size(), 3);

    // Import with an upper-case extension: named after the file.
    told.clear();
    const QString upper = out + "_Game.JSON";
    ASSERT_TRUE(QFile::copy(file, upper));
    picked = upper;
    Click("device_import_btn");
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(Shown(), (QStringList{"profile1", "saved_Game"}));
    EXPECT_EQ(JsonFileHelper().ReadJsonFile(folder + QString::fromStdString(StoredId(1)) + ".Json")["Device"],
              JsonFileHelper().ReadJsonFile(file)["Device"]);

    // A file that is no profile is refused with its name.
    const QString bad = out + "_bad.json";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[1,2,3]");
    f.close();
    picked = bad;
    Click("device_import_btn");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains(QDir::toNativeSeparators(bad)));
    EXPECT_EQ(Shown().size(), 2);

    // A save that cannot be written is told with the file's name.
    told.clear();
    picked = file + "/inside.json";
    Click("device_export_btn");
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], Text("message_text_save_failed").arg(QDir::toNativeSeparators(picked)));
}

TEST(ProfileTexts, TranslationsAreFilledNeverUsedAsFormats)
{
    struct Case
    {
        const char* text;
        long long number;
        const char* expected;
    };
    const Case cases[] = {
        {"Error %d.", 3, "Error 3."},
        {"%s%s%n%d %d", -2, "%s%s%n-2 %d"},
        {"no number", 7, "no number"},
        {"%", 1, "%"},
        {"", 5, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FillNumber(QString::fromUtf8(c.text), c.number).toStdString(), c.expected) << c.text;
    EXPECT_EQ(FillText(QStringLiteral("%1 and %1"), QStringLiteral("%1x")).toStdString(), "%1x and %1");
}

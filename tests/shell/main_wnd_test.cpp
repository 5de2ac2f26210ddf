// The main window frame driven in process: layout, start-up, messages, language, DPI, tray, close.
#include "app/control_factory.h"
#include "app/main_wnd.h"
#include "platform/registered_messages.h"
#include "platform/settings_store.h"
#include "platform/ui_builder.h"
#include "platform/ui_fonts.h"
#include "platform/ui_language.h"
#include "platform/ui_message_box.h"
#include "platform/worker_slots.h"
#include "profiles/data_folders.h"
#include "tests/shell/program_setup.h"
#include "tests/shell/qt_app.h"
#include "tests/shell/visible_texts.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

using namespace orvid;
using namespace orvid::platform;
using orvid::test::EnsureApp;
using orvid::test::SetUpProgram;
using orvid::test::WaitFor;

namespace {

// Gives the key the control's text was set from rather than the text shown, so a check holds
// whichever language is in use.
QString TextKey(CMainWnd& w, const char* name)
{
    return CResourceManager::ControlTextKey(w.FindControl(QLatin1String(name)));
}

// A child window of the main window, as the settings and about windows are.
class ChildWnd : public WindowImplBase
{
public:
    QString GetWindowClassName() const override { return QStringLiteral("ChildWnd"); }
    // Uses the main window's skin, so the child has its own copies of controls such as closebtn.
    QString GetSkinFile() override { return QStringLiteral("XML_MAIN"); }
};

// A device page, its tab or its power display, built as the device list builds them: with the
// window's control-creation callback.
std::unique_ptr<QWidget> BuildWithWindow(CMainWnd& wnd, const char* layout)
{
    // The window is passed as the control-creation callback, so custom classes named in the layout
    // are made as the device list makes them.
    std::unique_ptr<QWidget> root(CDialogBuilder::Create(QLatin1String(layout), &wnd));
    // EXPECT rather than ASSERT: a failed layout is reported with the builder's last error and a
    // null pointer comes back, so callers must check it.
    EXPECT_TRUE(root) << layout << ": " << CDialogBuilder::LastError().toStdString();
    return root;
}

// Four device pages, then the option tab and the power display; the language test labels its
// traces by index into this list.
const char* const kDeviceLayouts[] = {
    "XML/DeviceXml/keyboarddevice.ui",      "XML/DeviceXml/mousedevice.ui",
    "XML/DeviceXml/mousepaddevice.ui",      "XML/DeviceXml/vo6533device.ui",
    "XML/CustomControlXML/DeviceOption.ui", "XML/CustomControlXML/MpDevicePower.ui"};

// What a control shows: its text (or title, or an edit's hint) and its tooltip, with the keys
// they were set from.
struct Shown
{
    QWidget* control;
    // The text key for a shown text, the tooltip key for a tooltip.
    QString key;
    QString text;
};

// Covers the root and every descendant, since findChildren searches recursively by default; the
// root is prepended so its own text is checked too.
std::vector<Shown> ShownTexts(QWidget* root)
{
    std::vector<Shown> out;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        QString text;
        // The first class that matches decides which text counts; a control of none of these kinds
        // contributes only its tooltip.
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        else if (auto* box = qobject_cast<QGroupBox*>(w))
            text = box->title();
        else if (auto* edit = qobject_cast<QLineEdit*>(w))
            text = edit->placeholderText();
        // Empty strings are skipped, so a control with neither text nor tooltip adds nothing and
        // one with both adds two entries.
        if (!text.isEmpty())
            out.push_back({w, CResourceManager::ControlTextKey(w), text});
        if (!w->toolTip().isEmpty())
            out.push_back({w, CResourceManager::ControlToolTipKey(w), w->toolTip()});
    }
    return out;
}

} // namespace

class MainWnd : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The stored language is removed after SetUpProgram so each test starts at language index
        // 0, whatever an earlier test saved.
        SetUpProgram();
        QSettings(QLatin1String(kSettingsOrganisation), QLatin1String(kSettingsApplication))
            .remove(QLatin1String(kLanguageKey));
        wnd = std::make_unique<CMainWnd>();
        // If the window cannot be made from its layout, the builder's last error is printed.
        ASSERT_TRUE(wnd->Create(nullptr, QStringLiteral("Orvid Sync"), QRect(0, 0, 800, 572), false))
            << CDialogBuilder::LastError().toStdString();
        // Hidden at first; the first scan pass brings it forward, timer 1011 fits it.
        ASSERT_TRUE(WaitFor([&] { return wnd->isVisible() && !wnd->IsTimerArmed(kTimerFitToMonitor); }));
    }
    // Some tests end the window themselves through the exit command, so Close is called only while
    // it is still alive; reset then deletes it.
    void TearDown() override
    {
        if (wnd && !wnd->IsDestroyed())
            wnd->Close();
        wnd.reset();
    }
    std::unique_ptr<CMainWnd> wnd;
};

TEST_F(MainWnd, LayoutHoldsEveryControlTheWindowLooksUp)
{
    // Every name here is one the window looks up; a missing one fails with its name.
    for (const char* name : {"root",
                             "closebtn",
                             "maxbtn",
                             "restorebtn",
                             "minbtn",
                             "skinbtn",
                             "gamemodebtn",
                             "cloudbtn",
                             "smarteyesbtn",
                             "setbtn",
                             "device_select_layout",
                             "device_select_prev",
                             "device_select_next",
                             "device_switch",
                             "device_power_switch",
                             "No_device_Link",
                             "nodevice_ok_btn",
                             "control_light_status",
                             "setting_progress",
                             "str_test",
                             "text_test"})
        EXPECT_TRUE(wnd->FindControl(QLatin1String(name))) << name;
    EXPECT_TRUE(qobject_cast<QStackedWidget*>(wnd->FindControl(QStringLiteral("device_switch"))));
    EXPECT_TRUE(qobject_cast<QStackedWidget*>(wnd->FindControl(QStringLiteral("device_power_switch"))));
    // The restore button and the progress bar start hidden; WM_SHOW_PROGRESS_MSG shows the bar, as
    // the sleep test checks.
    EXPECT_FALSE(wnd->FindControl(QStringLiteral("restorebtn"))->isVisible());
    EXPECT_FALSE(wnd->FindControl(QStringLiteral("setting_progress"))->isVisible());
}

TEST_F(MainWnd, StartUpShowsTheNoDeviceHintAtTheBaseSize)
{
    EXPECT_TRUE(wnd->FindControl(QStringLiteral("No_device_Link"))->isVisible());
    EXPECT_EQ(wnd->GetDPI(), 96); // the offscreen screen is small
    EXPECT_EQ(wnd->size(), QSize(kMainWidth, kMainHeight));
    // Once start-up is done, both the scan and the light-sync workers run, and the lights are
    // under control, with flag 1.
    EXPECT_TRUE(wnd->Workers().hasThread(CMainWnd::kScanSlot));
    EXPECT_TRUE(wnd->Workers().hasThread(CMainWnd::kLightSyncSlot));
    EXPECT_EQ(wnd->LightControlFlag(), 1);
    EXPECT_EQ(TextKey(*wnd, "control_light_status"), QStringLiteral("控制灯光"));
}

TEST_F(MainWnd, LanguageSwitchRebuildsFontsAndIsStored)
{
    // Nothing stored: the first entry, with the font table built.
    EXPECT_EQ(wnd->LanguageIndex(), 0);
    // The table holds 14 fonts yet has an entry for 50, so entries are looked up by id, not by
    // position.
    EXPECT_EQ(CFontTable::Shared().Count(), 14);
    ASSERT_TRUE(CFontTable::Shared().Entry(50));
    EXPECT_EQ(CFontTable::Shared().Entry(50)->face, QStringLiteral("Verdana Unicode MS"));
    EXPECT_TRUE(CFontTable::Shared().Entry(50)->bold);
    // value_or(0) makes a missing stored id fail the check instead of passing it.
    EXPECT_EQ(readLanguageId().value_or(0), 2052u);
    auto* status = qobject_cast<QAbstractButton*>(wnd->FindControl(QStringLiteral("control_light_status")));
    EXPECT_EQ(status->text(), QStringLiteral("控制灯光"));

    // The message's wParam is the language index: it switches the texts, stores the id, and
    // ReadLanguageIndex reads the choice back.
    wnd->SendMessage(WM_LANGUAGE_CHANGED_MSG, 1, 0);
    EXPECT_EQ(wnd->LanguageIndex(), 1);
    EXPECT_EQ(readLanguageId().value_or(0), 1033u);
    EXPECT_EQ(wnd->ReadLanguageIndex(), 1);
    EXPECT_EQ(status->text(), QStringLiteral("Lights: controlled"));
    auto* hint = qobject_cast<QLabel*>(wnd->FindControl(QStringLiteral("no_device_title")));
    ASSERT_TRUE(hint);
    EXPECT_EQ(hint->text(), QStringLiteral("No device found"));

    // The same index again changes nothing; an index past the list keeps the texts.
    wnd->SendMessage(WM_LANGUAGE_CHANGED_MSG, 1, 0);
    // Index 7 is past the language list, and the texts stay as index 1 left them.
    wnd->SendMessage(WM_LANGUAGE_CHANGED_MSG, 7, 0);
    EXPECT_EQ(hint->text(), QStringLiteral("No device found"));
    // ApplyLanguage switches without a message; back at index 0 the hint shows its Chinese text
    // again.
    wnd->ApplyLanguage(0);
    EXPECT_EQ(hint->text(), QStringLiteral("未检测到设备"));
}

// A language the user picked that cannot be stored is told to the user, naming the settings file;
// the switch itself still happens. A language applied by the program itself is not told.
TEST_F(MainWnd, LanguageThatCannotBeStoredIsToldToTheUser)
{
    // The window of an earlier test ended the application's loop on closing, which keeps every
    // later modal loop from running: let them run again.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    // exec returns as soon as the queued exit runs, leaving the loop able to run the modal message
    // box below.
    QCoreApplication::exec();

    const QString file = settingsFileName();
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file belongs: nothing can be written there
    QStringList shown;
    // Runs whenever a message box is shown: it records the box's text and clicks confirm, so the
    // modal box returns with no user.
    orvid::detail::g_messageBoxShown = [&shown](QWidget* window) {
        auto* wnd = static_cast<WindowImplBase*>(window);
        shown << wnd->FindControl<QLabel>(QStringLiteral("MessageText"))->text();
        wnd->FindControl<QAbstractButton>(QStringLiteral("confirm_btn"))->click();
    };
    wnd->SendMessage(WM_LANGUAGE_CHANGED_MSG, 1, 0);
    EXPECT_EQ(wnd->LanguageIndex(), 1);
    // The user's switch brings exactly one box, naming the settings file and saying the language
    // could not be saved.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(file)) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QLatin1String("could not be saved"))) << shown[0].toStdString();

    // A language the program applies itself shows no box, even though the file is still
    // unwritable.
    wnd->ApplyLanguage(0);
    EXPECT_EQ(shown.size(), 1);
    orvid::detail::g_messageBoxShown = nullptr;
    // With the folder gone, the settings file can be written again, so the next switch stores the
    // id for index 1 quietly.
    ASSERT_TRUE(QDir(file).removeRecursively());

    wnd->SendMessage(WM_LANGUAGE_CHANGED_MSG, 1, 0); // stored again: nothing to tell
    EXPECT_EQ(shown.size(), 1);
    EXPECT_EQ(readLanguageId().value_or(0), 1033u);
}

// Music styles the user confirmed that cannot be stored are told, naming the file.
TEST_F(MainWnd, MusicStylesThatCannotBeStoredAreToldToTheUser)
{
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); }); // as above: modal loops run again
    QCoreApplication::exec();

    // The styles file's path is blocked by a folder, as in the language test, so confirming the
    // styles cannot write it.
    const QString file = wnd->AudioStyles().Path();
    QFile::remove(file);
    ASSERT_TRUE(QDir().mkpath(file)); // a folder where the file belongs
    QStringList shown;
    orvid::detail::g_messageBoxShown = [&shown](QWidget* window) {
        auto* box = static_cast<WindowImplBase*>(window);
        shown << box->FindControl<QLabel>(QStringLiteral("MessageText"))->text();
        box->FindControl<QAbstractButton>(QStringLiteral("confirm_btn"))->click();
    };
    bool confirmed = false;
    // Queued before OpenMusicWindow, this runs inside the music window's modal loop and clicks its
    // OK button; confirmed shows the window was open when it ran.
    QTimer::singleShot(0, wnd.get(), [&] {
        if (wnd->musicWnd) {
            confirmed = true;
            wnd->musicWnd->FindControl<QAbstractButton>(QStringLiteral("okbtn"))->click();
        }
    });
    wnd->OpenMusicWindow();
    // The hook is reset and the folder removed before the ASSERTs, so a failed check leaves
    // neither behind for later tests.
    orvid::detail::g_messageBoxShown = nullptr;
    ASSERT_TRUE(QDir(file).removeRecursively());
    ASSERT_TRUE(confirmed);
    ASSERT_EQ(shown.size(), 1);
    EXPECT_TRUE(shown[0].contains(file)) << shown[0].toStdString();
}

TEST_F(MainWnd, LightControlFromOtherProgramsAndTheButton)
{
    // The light-control message is registered at run time, so its id comes from appMessages rather
    // than a constant.
    const AppMessages& ids = appMessages();
    struct Case
    {
        WParam w;
        LParam l;
        int flag;
        const char* text;
    };
    // The cases run in order on one window, each starting from the flag the previous one left: any
    // wParam other than 1 changes nothing, even with lParam 1, and only wParam 1 with lParam 1
    // brings control back.
    const Case cases[] = {
        {0, 0, 1, "控制灯光"},   // wParam must be 1
        {1, 0, 0, "不控制灯光"}, //
        {1, 5, 0, "不控制灯光"}, // not a flag: kept, applied again
        {2, 1, 0, "不控制灯光"}, //
        {1, 1, 1, "控制灯光"},   //
    };
    for (const Case& c : cases) {
        wnd->SendMessage(ids.lightControlIn, c.w, c.l);
        EXPECT_EQ(wnd->LightControlFlag(), c.flag) << c.w << "," << c.l;
        // The status button's text key follows the flag.
        EXPECT_EQ(TextKey(*wnd, "control_light_status"), QString::fromUtf8(c.text));
    }
    auto* status = qobject_cast<QAbstractButton*>(wnd->FindControl(QStringLiteral("control_light_status")));
    // Each click toggles the flag, from 1 to 0 and back, and the text key follows.
    status->click();
    EXPECT_EQ(wnd->LightControlFlag(), 0);
    EXPECT_EQ(TextKey(*wnd, "control_light_status"), QStringLiteral("不控制灯光"));
    status->click();
    EXPECT_EQ(wnd->LightControlFlag(), 1);
}

TEST_F(MainWnd, WhileAsleepOnlyTheMessagesAboveTheAwakeRowAct)
{
    QWidget* progress = wnd->FindControl(QStringLiteral("setting_progress"));
    // Suspend sets awake to 0; the progress message is then ignored, while the registered light
    // message still acts.
    wnd->SendMessage(WM_POWERBROADCAST, PBT_APMSUSPEND, 0);
    EXPECT_EQ(MainGlobals().awake, 0);
    wnd->SendMessage(WM_SHOW_PROGRESS_MSG, 0, 0);
    EXPECT_FALSE(progress->isVisible());
    wnd->SendMessage(appMessages().lightControlIn, 1, 0); // above the row: still acts
    EXPECT_EQ(wnd->LightControlFlag(), 0);
    // Resume sets awake back to 1, and the same progress message now shows the bar.
    wnd->SendMessage(WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0);
    EXPECT_EQ(MainGlobals().awake, 1);
    wnd->SendMessage(WM_SHOW_PROGRESS_MSG, 0, 0);
    EXPECT_TRUE(progress->isVisible());
}

TEST_F(MainWnd, TrayClickTogglesAndClosesChildWindowsFirst)
{
    auto child = std::make_unique<ChildWnd>();
    ASSERT_TRUE(child->Create(wnd.get(), QStringLiteral("child"), QRect(0, 0, 300, 200), true));
    // Set as the settings window so that the tray click finds it and closes it first.
    wnd->settingsWnd = child.get();
    // lParam carries the mouse event; a left-button release hides the shown window and destroys
    // its open child.
    wnd->SendMessage(WM_TRAYICON_MSG, 0, WM_LBUTTONUP);
    EXPECT_FALSE(wnd->isVisible());
    EXPECT_TRUE(child->IsDestroyed());
    // A second release brings the window back, not minimised.
    wnd->SendMessage(WM_TRAYICON_MSG, 0, WM_LBUTTONUP);
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_FALSE(wnd->isMinimized());
}

TEST_F(MainWnd, ClosingAChildWindowClosesOnlyThatWindow)
{
    auto child = std::make_unique<ChildWnd>();
    ASSERT_TRUE(child->Create(wnd.get(), QStringLiteral("child"), QRect(0, 0, 300, 200), true));
    child->FindControl<QAbstractButton>(QStringLiteral("closebtn")); // its own buttons
    // A close command sent to the child ends only the child; the main window stays shown with its
    // scan worker running.
    child->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
    EXPECT_TRUE(child->IsDestroyed());
    EXPECT_FALSE(wnd->IsDestroyed());
    EXPECT_TRUE(wnd->isVisible());
    EXPECT_TRUE(wnd->Workers().hasThread(CMainWnd::kScanSlot));
}

TEST_F(MainWnd, CloseButtonLeavesTheProgramRunningAndExitEndsIt)
{
    // The close button only hides the window, or minimises it where the desktop has no tray, as
    // the hide-button test checks.
    qobject_cast<QAbstractButton*>(wnd->FindControl(QStringLiteral("closebtn")))->click();
    EXPECT_TRUE(!wnd->isVisible() || wnd->isMinimized());
    EXPECT_FALSE(wnd->IsDestroyed());

    // The exit command arrives as a MenuCmd pointer in wParam; it destroys the window and leaves
    // every worker slot without a thread.
    wnd->SendMessage(WM_MENUCLICK_MSG, reinterpret_cast<WParam>(new MenuCmd{QStringLiteral("exit"), {}, {}}),
                     0);
    EXPECT_TRUE(wnd->IsDestroyed());
    for (int slot = 0; slot < WorkerSlots::kSlotCount; ++slot)
        EXPECT_FALSE(wnd->Workers().hasThread(slot)) << slot;
    // The window takes no more messages.
    EXPECT_FALSE(wnd->PostMessage(WM_SHOW_PROGRESS_MSG, 0, 0));
}

TEST_F(MainWnd, DpiScalesTheWindowAndComesBack)
{
    // 144 is 1.5 times 96, so the 1000 by 640 base becomes 1500 by 960 and the 48-pixel title bar
    // becomes 72.
    ASSERT_TRUE(wnd->SetDPI(144));
    EXPECT_EQ(wnd->size(), QSize(1500, 960));
    EXPECT_EQ(wnd->FindControl(QStringLiteral("title_bar"))->maximumHeight(), 72);
    // SetDPI refuses 100 and returns false.
    EXPECT_FALSE(wnd->SetDPI(100));
    // Going back to 96 gives exactly the base size and title height again.
    ASSERT_TRUE(wnd->SetDPI(96));
    EXPECT_EQ(wnd->size(), QSize(1000, 640));
    EXPECT_EQ(wnd->FindControl(QStringLiteral("title_bar"))->maximumHeight(), 48);
}

TEST_F(MainWnd, DevicePagesBuildTheirFeaturePagesThroughTheWindow)
{
    struct FeaturePage
    {
        const char* name;  // the page's control on the device page
        const char* cls;   // its class
        const char* child; // a control the page looks up
    };
    // Each feature page is given by its item's name on the device page, its class, and a control
    // it must find; surround is only a plain QWidget placeholder.
    const FeaturePage profile{"DeviceProfileItem", "orvid::CDeviceProfileUI", "device_profile_combo"};
    const FeaturePage light{"LightControlItem", "orvid::CLightControlUI", "light_combo_modeSelect"};
    const FeaturePage keys{"KeySetControlItem", "orvid::CKeySetControlUI", "keyset_function_combo"};
    const FeaturePage macros{"MacroControlItem", "orvid::CMacroControlUI", "macro_name_list"};
    const FeaturePage shoot{"ShootControlItem", "orvid::CShootControlUI", "bullet_x_eidt"};
    const FeaturePage voice{"Voice6533ControlItem", "orvid::CVoice6533ControlUI", "6533_MicIn_slider"};
    const FeaturePage magic{"MagicControlItem", "orvid::CMagicControlUI", "magic_enable_option"};
    const FeaturePage surround{"VirtualSetControlItem", "QWidget", "page_placeholder_caption"};
    struct Case
    {
        const char* layout;
        const char* cls;
        std::vector<FeaturePage> pages;
    };
    // Keyboard and mouse share profile, light, keys and macros, and the mouse adds shooting; the
    // pad has only profile and light, and the VO6533 page has voice, magic and surround.
    const Case cases[] = {
        {"XML/DeviceXml/keyboarddevice.ui", "orvid::CCorvaneKeyboardDevice", {profile, light, keys, macros}},
        {"XML/DeviceXml/mousedevice.ui", "orvid::CCorvaneMouseDevice", {profile, light, keys, macros, shoot}},
        {"XML/DeviceXml/mousepaddevice.ui", "orvid::CCorvaneMousePadDevice", {profile, light}},
        {"XML/DeviceXml/vo6533device.ui",
         "orvid::CCorvaneVO6533Device",
         {profile, light, voice, magic, surround}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        auto page = BuildWithWindow(*wnd, c.layout);
        ASSERT_TRUE(page);
        // The class name shows the window's callback made the custom class rather than a plain
        // widget.
        EXPECT_STREQ(page->metaObject()->className(), c.cls);
        for (const FeaturePage& p : c.pages) {
            auto* item = page->findChild<QWidget*>(QLatin1String(p.name));
            ASSERT_TRUE(item) << p.name;
            EXPECT_STREQ(item->metaObject()->className(), p.cls) << p.name;
            // Finding the child shows the feature page was filled from its own layout.
            EXPECT_TRUE(item->findChild<QWidget*>(QLatin1String(p.child))) << p.name << " has no " << p.child;
        }
    }
}

TEST_F(MainWnd, DevicePagesShowTheTextsOfTheLanguageInUse)
{
    // All pages are built before either language is applied, so the check covers texts updated on
    // pages that already exist.
    std::vector<std::unique_ptr<QWidget>> roots;
    for (const char* layout : kDeviceLayouts)
        roots.push_back(BuildWithWindow(*wnd, layout));
    const auto& texts = CResourceManager::GetInstance();
    // For each language, every shown text must equal that language's text for its key, so a raw
    // key, or a text left over from the other language, fails.
    for (int language : {0, 1}) { // Chinese, English
        wnd->ApplyLanguage(language);
        for (size_t i = 0; i < roots.size(); ++i) {
            ASSERT_TRUE(roots[i]);
            SCOPED_TRACE(std::string(kDeviceLayouts[i]) + (language == 0 ? " in Chinese" : " in English"));
            for (const Shown& s : ShownTexts(roots[i].get())) {
                const std::string where =
                    s.control->objectName().toStdString() + " shows \"" + s.text.toStdString() + "\"";
                // Texts that NeedsNoKey accepts are skipped.
                if (test::NeedsNoKey(s.text))
                    continue;
                // Shown from a key of the language in use, never the key itself.
                EXPECT_TRUE(texts.HasText(s.key)) << where;
                EXPECT_EQ(s.text, texts.GetText(s.key)) << where;
                // Foreign words in Chinese texts are reported, except under legend keys.
                if (language == 0 && !test::IsLegendKey(s.key)) {
                    EXPECT_EQ(test::ForeignWordsInChinese(s.text).join(QLatin1Char(' ')).toStdString(), "")
                        << where;
                }
            }
        }
    }
    // The page tabs as a user reads them.
    auto tab = [&](const char* name) {
        // roots[1] is the mouse page, built from mousedevice.ui.
        return roots[1]->findChild<QAbstractButton*>(QLatin1String(name))->text();
    };
    // The loop ended in English, so the tab reads its English text; switching back to index 0 must
    // relabel it.
    EXPECT_EQ(tab("key_Op_tab").toStdString(), "Buttons");
    wnd->ApplyLanguage(0);
    EXPECT_EQ(tab("key_Op_tab").toStdString(), "按键");
    EXPECT_EQ(tab("deng_Op_tab").toStdString(), "灯光");
}

TEST_F(MainWnd, HideButtonsMinimiseWhenTheDesktopHasNoTray)
{
    for (const char* button : {"closebtn", "nodevice_ok_btn"}) {
        SCOPED_TRACE(button);
        // BringToFront undoes the hide or minimise left by the previous button.
        wnd->BringToFront();
        ASSERT_TRUE(wnd->isVisible() && !wnd->isMinimized());
        qobject_cast<QAbstractButton*>(wnd->FindControl(QLatin1String(button)))->click();
        // Where the desktop offers a tray, the window hides; otherwise it is only minimised.
        if (CTrayIcon::IsAvailable()) {
            EXPECT_FALSE(wnd->isVisible());
        } else {
            // Still in the task bar, from where the user brings it back.
            EXPECT_TRUE(wnd->isVisible());
            EXPECT_TRUE(wnd->isMinimized());
        }
        EXPECT_FALSE(wnd->IsDestroyed());
    }
}

// Closing only hides or minimises: without a tray the window's own menu is the way to About and
// Exit. With a tray the menu button is not shown (the tray's menu has the same items).
TEST_F(MainWnd, WithoutATrayTheWindowMenuOffersAboutAndExit)
{
    auto* button = qobject_cast<QAbstractButton*>(wnd->FindControl(QStringLiteral("menubtn")));
    ASSERT_TRUE(button);
    // With a tray the button stays hidden and nothing more is checked.
    if (CTrayIcon::IsAvailable()) {
        EXPECT_FALSE(button->isVisible());
        return;
    }
    ASSERT_TRUE(button->isVisible());
    // The menu button must carry an accessible name.
    EXPECT_FALSE(button->accessibleName().isEmpty());
    button->click();
    // OpenMenu gives the menu the click opened; WaitFor then lets it show.
    ASSERT_TRUE(wnd->OpenMenu() && wnd->OpenMenu()->Menu());
    QMenu* menu = wnd->OpenMenu()->Menu();
    ASSERT_TRUE(WaitFor([&] { return menu->isVisible(); }));
    QStringList names;
    // Separators are left out, and the item names must come in this order.
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            names << action->objectName();
    EXPECT_EQ(names.join(QLatin1Char(' ')).toStdString(), "setwnd_menu about_menu exit");
    // The menu opens under the button, inside the window.
    EXPECT_TRUE(wnd->frameGeometry().contains(menu->geometry().topRight() - QPoint(1, 0)));

    // Triggering exit ends the window once the event loop has run.
    menu->findChild<QAction*>(QStringLiteral("exit"))->trigger();
    EXPECT_TRUE(WaitFor([&] { return wnd->IsDestroyed(); }));
}

TEST(MainWndRules, MonitorDpi)
{
    struct Case
    {
        int w, h, dpi;
    };
    // The cases set the threshold: 144 only when the width is above 1500 and the height above 960,
    // the base 1000 by 640 scaled by 1.5; 1600x960 and 1500x1000 each miss it on one side.
    for (const Case c : {Case{1920, 1080, 144}, Case{1500, 1000, 96}, Case{1600, 960, 96},
                         Case{1501, 961, 144}, Case{1366, 768, 96}, Case{3840, 2160, 144}})
        EXPECT_EQ(ChooseMonitorDpi(c.w, c.h), c.dpi) << c.w << "x" << c.h;
}

TEST(MainWndRules, WorkToolBlock)
{
    const WorkToolDeviceRow rows[] = {{0x1234, 0x5678, 1}, {0xABCD, 0x0001, 9}};
    const auto block = BuildWorkToolBlock(rows);
    // Reads the i-th 32-bit word of the block, least significant byte first.
    auto value = [&block](int i) {
        return std::uint32_t(block[4 * i]) | std::uint32_t(block[4 * i + 1]) << 8 |
               std::uint32_t(block[4 * i + 2]) << 16 | std::uint32_t(block[4 * i + 3]) << 24;
    };
    // Five header words, of which the fifth is the row count, 2, followed by each row's three
    // values in order.
    const std::uint32_t expected[] = {2, 3, 0, 2, 2, 0x1234, 0x5678, 1, 0xABCD, 1, 9};
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(value(i), expected[i]) << i;
    // Every word after the rows is zero, up to word 255.
    for (int i = 11; i < 256; ++i)
        ASSERT_EQ(value(i), 0u) << i;

    // More rows than the block holds: the count tells how many are in, nothing runs past the end.
    std::vector<WorkToolDeviceRow> many(100, WorkToolDeviceRow{1, 2, 3});
    const auto full = BuildWorkToolBlock(many);
    // Byte 16 is the low byte of the count word. Five header words plus three words per row fit 83
    // rows into 256 words (5 + 249 = 254); an 84th row would need 257.
    EXPECT_EQ(full[16], 83);
}

TEST(MainWndRules, GameLightRecord)
{
    struct Case
    {
        std::uint8_t mode0;
        WParam w;
        LParam m;
        bool changed;
        std::uint8_t byte0, byte13;
    };
    const Case cases[] = {
        {5, 0, 9, true, 9, 5},    // the mode in use is kept in byte 13
        {0, 0, 9, true, 9, 0},    // any mode in use is kept, to come back to it
        {23, 0, 9, true, 9, 23},  //
        {5, 1, 9, true, 9, 0xEE}, // w 1 and 2 set the mode only
        {5, 2, 3, true, 3, 0xEE}, //
        {5, 3, 9, false, 5, 0xEE} // other w leave the record
    };
    for (const Case& c : cases) {
        std::array<std::uint8_t, 20> rec{};
        rec[0] = c.mode0;
        // Byte 13 starts as 0xEE so each case shows whether it was written.
        rec[13] = 0xEE;
        EXPECT_EQ(ApplyGameLightToRecord(rec, c.w, c.m), c.changed);
        EXPECT_EQ(rec[0], c.byte0);
        EXPECT_EQ(rec[13], c.byte13);
    }
    std::array<std::uint8_t, 20> rec{};
    rec[13] = 7;
    // Restore copies byte 13 back into byte 0, here 7.
    EXPECT_TRUE(RestoreGameLightRecord(rec));
    EXPECT_EQ(rec[0], 7);
    std::array<std::uint8_t, 13> shortRec{};
    // A record of 13 bytes has no byte 13 and is refused.
    EXPECT_FALSE(ApplyGameLightToRecord(shortRec, 0, 1));
}

TEST(MainWndRules, TrayMenuPlacement)
{
    struct Case
    {
        int l, t, r, b;
        int x, y;
        unsigned align;
    };
    // The cursor is at 700, 500 in every case, and each rectangle is a panel on one edge. The menu
    // opens 20 above a bottom panel's top of 1040, one below a top panel's bottom of 40, one right
    // of a left panel's 60, and one left of a right panel's 1860.
    const Case cases[] = {
        {0, 1040, 1920, 1080, 700, 1020, 24}, // panel at the bottom: above it
        {0, 0, 1920, 40, 700, 41, 12},        // at the top
        {0, 0, 60, 1080, 61, 500, 18},        // at the left
        {1860, 0, 1920, 1080, 1859, 500, 24}, // at the right
    };
    for (const Case& c : cases) {
        // Arguments are the cursor's x and y, then the panel's left, top, right and bottom.
        const TrayMenuPlacement p = PlaceTrayMenu(700, 500, c.l, c.t, c.r, c.b);
        EXPECT_EQ(p.x, c.x);
        EXPECT_EQ(p.y, c.y);
        EXPECT_EQ(p.alignment, c.align);
    }
}

TEST(ControlFactory, TablesCreateTheirClasses)
{
    SetUpProgram();
    const char* registered[] = {"CCircleProgressUI",
                                "CChartViewUI",
                                "CWndUI",
                                "CSelectPanelUI",
                                "CDeviceKeyButtonUI",
                                "CCloudShareListItemUI",
                                "CUpdateInfoListItemUI",
                                "CDeviceOptionUI",
                                "CMpDevicePowerUI",
                                "CComboEditContainerElementUI",
                                "CHandImgButtonUI",
                                "CHandImgSelectButtonUI",
                                "CRedioMacroButtonUI",
                                "CAudioRecordUI",
                                "CLightControlUI",
                                "CMacroControlUI",
                                "CKeySetControlUI",
                                "CDeviceProfileUI",
                                "CShootControlUI",
                                "CMagicControlUI",
                                "CVoice6533ControlUI",
                                "CCorvaneUSBDevice",
                                "CCorvaneMousePadDevice",
                                "CCorvaneVO6533Device"};
    // All 24 registered classes in the list above are created by their bare names and carry the
    // orvid:: class name.
    EXPECT_EQ(RegisteredControlCount(), 24);
    for (const char* name : registered) {
        std::unique_ptr<QWidget> w(
            CControlFactory::GetInstance().CreateControl(QLatin1String(name), nullptr));
        ASSERT_TRUE(w) << name;
        EXPECT_EQ(QString::fromLatin1(w->metaObject()->className()),
                  QStringLiteral("orvid::") + QLatin1String(name));
    }

    // There are 26 main-window elements; each is created by its name in upper case, so the lookup
    // ignores case, and with the given parent.
    EXPECT_EQ(MainWindowElementCount(), 26);
    for (int i = 0; i < MainWindowElementCount(); ++i) {
        const QString element = MainWindowElementName(i);
        QWidget parent;
        QWidget* w = CreateMainWindowControl(element.toUpper(), &parent); // any case
        ASSERT_TRUE(w) << element.toStdString();
        EXPECT_EQ(w->parentWidget(), &parent);
        // A page built from its file holds its controls; an empty box means the file did not build.
        if (!MainWindowElementLayout(element).isEmpty()) {
            EXPECT_FALSE(w->findChildren<QWidget*>().isEmpty()) << element.toStdString();
        }
        // An element with no layout file is made as a custom orvid class.
        if (MainWindowElementLayout(element).isEmpty()) {
            EXPECT_TRUE(
                QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1String("orvid::C")));
        }
    }
    // A name that is no main-window element gives null, even when it names a real Qt class.
    EXPECT_EQ(CreateMainWindowControl(QStringLiteral("QPushButton"), nullptr), nullptr);
    // lightsetcontrolui is built from the light control layout.
    EXPECT_EQ(MainWindowElementLayout(QStringLiteral("lightsetcontrolui")),
              QStringLiteral("XML/CustomControlXML/LightControl.ui"));
}

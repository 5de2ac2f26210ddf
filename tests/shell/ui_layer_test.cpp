// The UI layer on Qt Widgets: layouts, notifications, language texts, fonts, DPI, timers, menus.
#include "platform/ui_builder.h"
#include "platform/ui_dpi.h"
#include "platform/ui_fonts.h"
#include "platform/ui_language.h"
#include "platform/ui_menu.h"
#include "platform/ui_notify.h"
#include "platform/ui_timers.h"
#include "tests/shell/qt_app.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <set>
#include <thread>
#include <vector>

using namespace orvid;
using orvid::test::EnsureApp;
using orvid::test::WaitFor;

namespace {

// Collects every notification that reaches it as type, sender name and both parameters, in arrival
// order, so a test can count and inspect them once the action is done.
struct Recorder : INotifyUI
{
    struct Entry
    {
        QString type;
        QString sender;
        std::intptr_t w;
        std::intptr_t l;
    };
    std::vector<Entry> log;
    void Notify(TNotifyUI& msg) override
    {
        log.push_back({msg.sType, msg.SenderName(), msg.wParam, msg.lParam});
    }
    // Counts the entries that match both the type and the sender; each comparison adds 1 or 0, so
    // duplicates are all counted.
    int Count(const QString& type, const QString& sender) const
    {
        int n = 0;
        for (const auto& e : log)
            n += e.type == type && e.sender == sender;
        return n;
    }
    // Scans from the back, so it returns the newest entry of that type, or nullptr if none. The
    // pointer points into log, and a later push_back may reallocate it, so callers read through it
    // straight away.
    const Entry* Last(const QString& type) const
    {
        for (auto it = log.rbegin(); it != log.rend(); ++it)
            if (it->type == type)
                return &*it;
        return nullptr;
    }
};

// Creates a T owned by parent, gives it the object name that the notifications report as their
// sender, and adds it to the layout. The parent must already have a layout, which each test sets
// with new QVBoxLayout before calling this.
template <typename T> T* Named(QWidget* parent, const char* name)
{
    auto* w = new T(parent);
    w->setObjectName(QLatin1String(name));
    parent->layout()->addWidget(w);
    return w;
}

// Creates any missing parent folders first, so nested paths such as XML/test.ui can be written. A
// failed ASSERT here returns only from this helper, not from the test.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Records each class name the builder offers it. It builds a widget, marked with a made_by
// property, only for MyPanel and returns nullptr for every other name, so the builder falls back
// to its next source.
class Callback : public IDialogBuilderCallback
{
public:
    QStringList asked;
    QWidget* CreateControl(const QString& className, QWidget* parent) override
    {
        asked << className;
        // The comparison ignores case because the layout spells the class "mypanel".
        if (className.compare(QLatin1String("MyPanel"), Qt::CaseInsensitive) == 0) {
            auto* w = new QWidget(parent);
            w->setProperty("made_by", "callback");
            return w;
        }
        return nullptr;
    }
};

} // namespace

// SetUp calls EnsureApp before every test, so each test's widgets are created after the
// application object exists.
class UiLayer : public ::testing::Test
{
protected:
    void SetUp() override { EnsureApp(); }
};

// The layout names three classes, each resolved by a different source. "registeredthing" is
// written in lower case yet still matches the registration "RegisteredThing", so the factory
// lookup ignores case.
TEST_F(UiLayer, LayoutBuilderAsksFactoryThenCallbackThenQt)
{
    QTemporaryDir dir;
    // Both res.xml and the XML/test.ui it names are resolved under this temporary folder.
    CDialogBuilder::SetResourcePath(dir.path());
    CControlFactory::GetInstance().RegistControl(
        QStringLiteral("RegisteredThing"), [](QWidget* p) { return new QLabel(QStringLiteral("reg"), p); });
    WriteFile(dir.filePath(QStringLiteral("XML/test.ui")), R"(<?xml version="1.0"?>
<ui version="4.0"><widget class="QWidget" name="root"><layout class="QVBoxLayout" name="l">
<item><widget class="mypanel" name="panel_1"/></item>
<item><widget class="registeredthing" name="reg_1"/></item>
<item><widget class="QPushButton" name="plain_btn"><property name="text"><string>x</string></property></widget></item>
</layout></widget></ui>)");
    // The layout path uses a backslash separator, and the successful Create below shows that it
    // still finds the file written with a forward slash.
    WriteFile(dir.filePath(QStringLiteral("res.xml")),
              R"(<Res><layout id="XML_TEST" path="XML\test.ui"/></Res>)");
    ASSERT_TRUE(CDialogBuilder::LoadResource(QStringLiteral("res.xml")));

    Callback cb;
    // The unique_ptr deletes the whole built tree at the end of the test.
    std::unique_ptr<QWidget> root(CDialogBuilder::Create(QStringLiteral("XML_TEST"), &cb));
    ASSERT_TRUE(root) << CDialogBuilder::LastError().toStdString();
    auto* panel = root->findChild<QWidget*>(QStringLiteral("panel_1"));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->property("made_by").toString(), QStringLiteral("callback"));
    // The callback's widget is placed directly under the root, not wrapped in another widget.
    EXPECT_EQ(panel->parentWidget(), root.get());
    auto* reg = root->findChild<QLabel*>(QStringLiteral("reg_1"));
    ASSERT_TRUE(reg);
    EXPECT_EQ(reg->text(), QStringLiteral("reg"));
    EXPECT_TRUE(root->findChild<QPushButton*>(QStringLiteral("plain_btn")));
    // The registered class is never offered to the callback.
    EXPECT_FALSE(cb.asked.contains(QStringLiteral("registeredthing")));

    // An id that res.xml does not list gives nullptr.
    EXPECT_EQ(CDialogBuilder::Create(QStringLiteral("XML/missing.ui")), nullptr);
    // Both calls clear process-wide state, so later tests start with no resources and no
    // registered class.
    CDialogBuilder::ReleaseResource();
    CControlFactory::GetInstance().Clear();
}

TEST_F(UiLayer, BridgeDeliversTheUserActionsOfEachControlKind)
{
    Recorder rec;
    QWidget root;
    root.setObjectName(QStringLiteral("root"));
    new QVBoxLayout(&root);
    auto* button = Named<QPushButton>(&root, "btn");
    auto* check = Named<QCheckBox>(&root, "chk");
    auto* combo = Named<QComboBox>(&root, "combo");
    combo->addItems({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    auto* list = Named<QListWidget>(&root, "list");
    list->addItems({QStringLiteral("x"), QStringLiteral("y")});
    auto* slider = Named<QSlider>(&root, "slider");
    slider->setRange(0, 100);
    auto* edit = Named<QLineEdit>(&root, "edit");
    // The bridge is attached after all the children exist, and it reports to rec.
    NotifyBridge bridge(&rec);
    bridge.Attach(&root);
    root.show();

    button->click();
    EXPECT_EQ(rec.Count(QStringLiteral("click"), QStringLiteral("btn")), 1);

    // The checkbox starts unchecked, so one click reports w = 1, the new checked state.
    check->click();
    ASSERT_TRUE(rec.Last(QStringLiteral("selectchanged")));
    EXPECT_EQ(rec.Last(QStringLiteral("selectchanged"))->w, 1);

    // Index 2 is reported as w = 2 with l = 0.
    combo->setCurrentIndex(2);
    ASSERT_TRUE(rec.Last(QStringLiteral("itemselect")));
    EXPECT_EQ(rec.Last(QStringLiteral("itemselect"))->w, 2);
    EXPECT_EQ(rec.Last(QStringLiteral("itemselect"))->l, 0);
    // Selecting without notification.
    NotifyBridge::SetMuted(combo, true);
    combo->setCurrentIndex(1);
    NotifyBridge::SetMuted(combo, false);
    // Only the selection of index 2 is counted; the muted change to index 1 sent nothing.
    EXPECT_EQ(rec.Count(QStringLiteral("itemselect"), QStringLiteral("combo")), 1);

    // Unlike the slider below, a row set by the program is still reported as itemselect.
    list->setCurrentRow(1);
    EXPECT_EQ(rec.Count(QStringLiteral("itemselect"), QStringLiteral("list")), 1);
    // A real mouse press on the viewport at the centre of row 0 produces itemclick.
    const QRect r = list->visualItemRect(list->item(0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(rec.Count(QStringLiteral("itemclick"), QStringLiteral("list")), 1);
    // activated is emitted directly instead of simulating a double-click.
    emit list->activated(list->model()->index(0, 0));
    EXPECT_EQ(rec.Count(QStringLiteral("itemactivate"), QStringLiteral("list")), 1);

    // A value set by the program sends nothing; dragging sends movevaluechanged, release and
    // keyboard steps valuechanged.
    slider->setValue(10);
    EXPECT_EQ(rec.Count(QStringLiteral("valuechanged"), QStringLiteral("slider")), 0);
    // Holding the slider down and moving its position stands in for a drag, so it gives
    // movevaluechanged; releasing it then gives valuechanged.
    slider->setSliderDown(true);
    slider->setSliderPosition(30);
    EXPECT_EQ(rec.Count(QStringLiteral("movevaluechanged"), QStringLiteral("slider")), 1);
    slider->setSliderDown(false);
    EXPECT_EQ(rec.Count(QStringLiteral("valuechanged"), QStringLiteral("slider")), 1);
    // One single step from 30 gives 31. The test waits rather than checking at once, so a
    // notification delivered after the call returns is accepted.
    slider->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    ASSERT_TRUE(
        WaitFor([&] { return rec.Count(QStringLiteral("valuechanged"), QStringLiteral("slider")) == 2; }));
    EXPECT_EQ(rec.Last(QStringLiteral("valuechanged"))->w, 31);

    edit->setFocus();
    // Two typed characters give two textchanged and Return gives one return. The setText below
    // adds no textchanged.
    QTest::keyClicks(edit, QStringLiteral("ab"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(rec.Count(QStringLiteral("textchanged"), QStringLiteral("edit")), 2);
    EXPECT_EQ(rec.Count(QStringLiteral("return"), QStringLiteral("edit")), 1);
    edit->setText(QStringLiteral("set by program"));
    EXPECT_EQ(rec.Count(QStringLiteral("textchanged"), QStringLiteral("edit")), 2);

    // A mouse-reason context menu event is sent straight to the button, and it is reported as
    // "menu" from btn.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(1, 1), button->mapToGlobal(QPoint(1, 1)));
    QApplication::sendEvent(button, &menuEvent);
    EXPECT_EQ(rec.Count(QStringLiteral("menu"), QStringLiteral("btn")), 1);

    // SendNotify passes a custom type and both parameters through unchanged.
    bridge.SendNotify(button, QStringLiteral("colorchanged"), 7, 8);
    EXPECT_EQ(rec.Last(QStringLiteral("colorchanged"))->l, 8);
}

TEST_F(UiLayer, BridgeReportsFocusAndAttachesControlsAddedLater)
{
    Recorder rec;
    QWidget root;
    new QVBoxLayout(&root);
    auto* a = Named<QLineEdit>(&root, "first_edit");
    NotifyBridge bridge(&rec);
    bridge.Attach(&root);
    root.show();
    // The root is made the active window so that setFocus actually moves focus and produces focus
    // events.
    QApplication::setActiveWindow(&root);

    // This button is added after Attach. The bridge is expected to pick it up later by itself, so
    // the test waits for both ForWidget and the attached property before clicking.
    auto* late = Named<QPushButton>(&root, "late_btn");
    ASSERT_TRUE(WaitFor([&] {
        return NotifyBridge::ForWidget(late) == &bridge && late->property("orvid_notify_attached").toBool();
    }));
    late->click();
    EXPECT_EQ(rec.Count(QStringLiteral("click"), QStringLiteral("late_btn")), 1);

    // Focusing the edit reports setfocus; moving focus to the late button then reports killfocus
    // from the edit.
    a->setFocus();
    ASSERT_TRUE(
        WaitFor([&] { return rec.Count(QStringLiteral("setfocus"), QStringLiteral("first_edit")) == 1; }));
    late->setFocus();
    ASSERT_TRUE(
        WaitFor([&] { return rec.Count(QStringLiteral("killfocus"), QStringLiteral("first_edit")) == 1; }));
}

TEST_F(UiLayer, ControlTimersFireOnTheUiThreadUntilKilled)
{
    // Implements ITimerControl, so a timer calls OnControlTimer instead of sending a notification.
    // It records each id and whether the call ran on the widget's own thread.
    struct TimerLabel : QLabel, ITimerControl
    {
        std::vector<std::pair<int, bool>> fired;
        void OnControlTimer(int id) override { fired.push_back({id, QThread::currentThread() == thread()}); }
    };
    TimerLabel tab;
    // Armed from a worker thread, as the device event threads do.
    std::thread worker([&] { CControlTimers::SetTimer(&tab, 1001, 5); });
    // The join makes sure the timer is armed before the wait starts.
    worker.join();
    // Two or more firings show that the timer repeats.
    ASSERT_TRUE(WaitFor([&] { return tab.fired.size() >= 2; }));
    EXPECT_EQ(tab.fired[0].first, 1001);
    EXPECT_TRUE(tab.fired[0].second);
    // After the kill the test waits 30 ms, six periods of 5 ms, and the count must not grow.
    CControlTimers::KillTimer(&tab, 1001);
    const std::size_t n = tab.fired.size();
    QTest::qWait(30);
    EXPECT_EQ(tab.fired.size(), n);
    EXPECT_FALSE(CControlTimers::IsTimerArmed(&tab, 1001));

    // A plain control sends the "timer" notification instead.
    Recorder rec;
    QWidget root;
    new QVBoxLayout(&root);
    auto* label = Named<QLabel>(&root, "plain_label");
    NotifyBridge bridge(&rec);
    bridge.Attach(&root);
    // A plain QLabel has no OnControlTimer, so timer 7 with a 1 ms period reaches rec as "timer"
    // with w = 7.
    CControlTimers::SetTimer(label, 7, 1);
    ASSERT_TRUE(
        WaitFor([&] { return rec.Count(QStringLiteral("timer"), QStringLiteral("plain_label")) > 0; }));
    EXPECT_EQ(rec.Last(QStringLiteral("timer"))->w, 7);
    // Stops the label's timers before the local bridge and root go out of scope.
    CControlTimers::KillAllTimers(label);
}

TEST_F(UiLayer, LanguageKeysFollowTheLanguageInUse)
{
    QHash<QString, QString> table;
    QString name;
    // The duplicate id keeps its last text ("Fine"), &amp; decodes to &, and the unknown Other
    // element is skipped.
    ASSERT_TRUE(ParseLanguageFile(R"(<Language name="English"><Text id="ok_text">OK</Text>
        <Text id="tip">Tip &amp; more</Text><Other/><Text id="ok_text">Fine</Text></Language>)",
                                  table, &name));
    EXPECT_EQ(name, QStringLiteral("English"));
    EXPECT_EQ(table.value(QStringLiteral("ok_text")), QStringLiteral("Fine"));
    EXPECT_EQ(table.value(QStringLiteral("tip")), QStringLiteral("Tip & more"));
    // Each input fails: empty, unclosed Text, wrong root element, bytes that do not parse.
    for (const char* bad : {"", "<Language><Text id='a'>x</Language>", "<Other/>", "\xff\xfe<"}) {
        QHash<QString, QString> t{{QStringLiteral("keep"), QStringLiteral("x")}};
        EXPECT_FALSE(ParseLanguageFile(QByteArray(bad), t)) << bad;
    }

    auto& res = CResourceManager::GetInstance();
    QTemporaryDir dir;
    CDialogBuilder::SetResourcePath(dir.path());
    // Built from a QString and converted with toUtf8, so the file holds the Chinese text as UTF-8.
    WriteFile(dir.filePath(QStringLiteral("cn.xml")),
              QStringLiteral("<Language><Text id=\"ok_text\">确定</Text></Language>").toUtf8());
    WriteFile(dir.filePath(QStringLiteral("en.xml")), "<Language><Text id=\"ok_text\">OK</Text></Language>");
    WriteFile(dir.filePath(QStringLiteral("broken.xml")), "<Language><Text id=");
    ASSERT_TRUE(res.LoadLanguage(QStringLiteral("cn.xml")));

    QWidget root;
    auto* button = new QPushButton(QStringLiteral("ok_text"), &root);
    auto* literal = new QLabel(QStringLiteral("no key here"), &root);
    // BindTexts replaces a text that is a known key with its translation and leaves other texts as
    // they are.
    res.BindTexts(&root);
    EXPECT_EQ(button->text(), QStringLiteral("确定"));
    EXPECT_EQ(literal->text(), QStringLiteral("no key here"));

    ASSERT_TRUE(res.LoadLanguage(QStringLiteral("en.xml")));
    // After switching language, ReloadText re-applies the keys bound earlier.
    res.ReloadText(&root);
    EXPECT_EQ(button->text(), QStringLiteral("OK"));
    // A broken file leaves the texts in use.
    EXPECT_FALSE(res.LoadLanguage(QStringLiteral("broken.xml")));
    // A missing file also fails, and the English text loaded before stays in use.
    EXPECT_FALSE(res.LoadLanguage(QStringLiteral("missing.xml")));
    EXPECT_EQ(res.GetText(QStringLiteral("ok_text")), QStringLiteral("OK"));
    // Sets a control's text by key, here turning the literal label into "OK".
    CResourceManager::SetControlText(literal, QStringLiteral("ok_text"));
    EXPECT_EQ(literal->text(), QStringLiteral("OK"));
    // Clears the shared manager so the next test starts fresh.
    res.Release();
}

TEST_F(UiLayer, FontTableScalesWithDpiAndFallsBackToTheDefault)
{
    CFontTable& fonts = CFontTable::Shared();
    // The shared table is emptied first so no font from an earlier test remains.
    fonts.RemoveAll();
    fonts.AddFont(0, QStringLiteral("DejaVu Sans"), 15, false, false, false);
    // The default of 14 set after id 0 decides the size of unknown and plain: 14 × 144 / 96 = 21,
    // not id 0's 15 × 1.5 = 22.5.
    fonts.SetDefaultFont(QStringLiteral("DejaVu Sans"), 14, false, false, false);
    fonts.AddFont(50, QStringLiteral("DejaVu Sans"), 18, true, false, false);
    QWidget root;
    auto* bold = new QLabel(&root);
    bold->setProperty("fontId", 50);
    auto* unknown = new QLabel(&root);
    unknown->setProperty("fontId", 99);
    auto* plain = new QLabel(&root);
    // 144 DPI is 1.5 times 96, so id 50 gives 18 × 1.5 = 27. Id 99 and the label with no fontId
    // both fall back to the default.
    fonts.ApplyFonts(&root, 144);
    EXPECT_EQ(bold->font().pixelSize(), 27);
    EXPECT_TRUE(bold->font().bold());
    EXPECT_EQ(unknown->font().pixelSize(), 21);
    EXPECT_EQ(plain->font().pixelSize(), 21);
    fonts.RemoveAll();

    PrivateFont missing;
    // Loading a font file that does not exist fails.
    EXPECT_FALSE(missing.Load(QStringLiteral("/nonexistent"), QStringLiteral("Font/none.ttf")));
}

TEST_F(UiLayer, DpiScalingComesBackToTheLayoutValues)
{
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(10, 20, 30, 40);
    layout->setSpacing(8);
    auto* fixed = new QWidget(&root);
    fixed->setFixedSize(100, 50);
    layout->addWidget(fixed);
    // Created without a parent and then parented with no layout and no size limits, so there is
    // nothing to scale and its maximum stays QWIDGETSIZE_MAX.
    auto* free = new QWidget;
    free->setParent(&root, Qt::Widget);
    // At 144 DPI the fixed 100×50 becomes 150×75, margins 10/20/30/40 become 15/30/45/60, and
    // spacing goes from 8 to 12.
    ApplyDpiToTree(&root, 144);
    EXPECT_EQ(fixed->minimumSize(), QSize(150, 75));
    EXPECT_EQ(fixed->maximumSize(), QSize(150, 75));
    EXPECT_EQ(layout->contentsMargins(), QMargins(15, 30, 45, 60));
    EXPECT_EQ(layout->spacing(), 12);
    // 120 and then 96 return exactly to the layout values, so each call scales from the stored
    // originals instead of compounding the previous result.
    ApplyDpiToTree(&root, 120);
    ApplyDpiToTree(&root, 96);
    EXPECT_EQ(fixed->minimumSize(), QSize(100, 50));
    EXPECT_EQ(layout->contentsMargins(), QMargins(10, 20, 30, 40));
    EXPECT_EQ(free->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));

    // Every px value is multiplied by 1.5: 4 → 6 and 10 → 15, while 1 → 1.5 comes out as 2. Values
    // in em are left unchanged.
    EXPECT_EQ(ScaleStyleSheet(QStringLiteral("a { border: 1px; padding: 4px 10px; width: 3em }"), 144),
              QStringLiteral("a { border: 2px; padding: 6px 15px; width: 3em }"));
    for (int dpi : {48, 72, 96, 120, 144, 168, 192})
        EXPECT_TRUE(IsAcceptedDpi(dpi));
    for (int dpi : {0, 97, 100, 240})
        EXPECT_FALSE(IsAcceptedDpi(dpi));
}

TEST_F(UiLayer, MenuFileAndAlignment)
{
    std::vector<MenuItemSpec> items;
    // The Separator becomes an item with an empty name, so three items are produced.
    ASSERT_TRUE(ParseMenuFile(R"(<Menu><MenuElement name="a" text="a_text" userdata="u"/><Separator/>
        <MenuElement name="exit" text="exit_text"/></Menu>)",
                              items));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].userData, QStringLiteral("u"));
    EXPECT_TRUE(items[1].name.isEmpty());
    EXPECT_EQ(items[2].name, QStringLiteral("exit"));
    // A root other than Menu and a truncated file both fail.
    EXPECT_FALSE(ParseMenuFile("<NotMenu/>", items));
    EXPECT_FALSE(ParseMenuFile("<Menu><MenuElement", items));

    const QSize size(100, 60);
    // With the point at (500,400) and a 100×60 menu, Left|Top places the menu to the left of and
    // above the point (400,340). Right|Bottom puts its corner at the point itself. Left|Bottom
    // gives (400,400).
    EXPECT_EQ(MenuTopLeft({500, 400}, size, kMenuAlignLeft | kMenuAlignTop), QPoint(400, 340));
    EXPECT_EQ(MenuTopLeft({500, 400}, size, kMenuAlignRight | kMenuAlignBottom), QPoint(500, 400));
    EXPECT_EQ(MenuTopLeft({500, 400}, size, kMenuAlignLeft | kMenuAlignBottom), QPoint(400, 400));
}

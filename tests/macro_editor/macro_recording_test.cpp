// Recording into the macro editor from a real X server: keys and buttons injected with XTest
// become the expected actions with the pauses of each recording mode.
#include "tests/macro_editor/macro_editor_fixture.h"

#include "input_audio/device_hook.h"
#include "platform/x_input_codes.h"
#include "platform/xtest/x_injector.h"
#include "platform/xtest/xvfb_server.h"
#include "tests/platform/event_loop.h"

#include <QAbstractButton>
#include <QLineEdit>

#include <chrono>
#include <cstdlib>

namespace orvid::test {

namespace {

std::uint8_t XKey(std::uint8_t scan, bool extended = false)
{
    return platform::scanCodeToXKey(scan, extended).value_or(0);
}

template <typename T> T* Child(QWidget* root, const char* name)
{
    return root->findChild<T*>(QString::fromLatin1(name));
}

class MacroRecordingTest : public MacroEditorTest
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
        CDeviceHook::SetLimits(std::chrono::seconds(60), std::chrono::seconds(2));
        MacroEditorTest::SetUp();
        inject_ = std::make_unique<xtest::XInjector>(server_->display());
        ASSERT_TRUE(inject_->ok());
    }
    void TearDown() override { editor_->StopRecording(); }

    void Tap(std::uint8_t xKey, std::uint32_t pauseBefore = 0)
    {
        inject_->key(xKey, true, pauseBefore);
        inject_->key(xKey, false);
    }
    bool WaitForActions(std::size_t n)
    {
        return runUntil([&] { return editor_->ListedEvents().size() >= n; });
    }

    static xtest::XvfbServer* server_;
    std::unique_ptr<xtest::XInjector> inject_;
};

xtest::XvfbServer* MacroRecordingTest::server_ = nullptr;

} // namespace

TEST_F(MacroRecordingTest, EachRecordingModeGivesItsPauses)
{
    struct ModeCase
    {
        const char* name;
        const char* option; // checked before recording, nullptr for real pauses
        std::vector<int> pauses; // real pauses: the least each can be
        bool real;
    };
    const ModeCase cases[] = {
        {"real pauses", nullptr, {120, 200, 0, 0}, true},
        {"fixed pause", "macro_check_time", {70, 70, 70, 70}, false},
        {"no pauses", "macro_check_notime", {0, 0, 0, 10}, false},
    };
    MakeFolder({{QStringLiteral("Rec"), {}}});
    Child<QLineEdit>(root_.get(), "macro_fixed_time_edit")->setText(QStringLiteral("70"));
    for (const ModeCase& c : cases) {
        SCOPED_TRACE(c.name);
        editor_->SelectMacro(0);
        editor_->MoveAction(QStringLiteral("macro_btn_deleteall"));
        for (const char* option : {"macro_check_time", "macro_check_notime"})
            Child<QAbstractButton>(root_.get(), option)
                ->setChecked(c.option && std::string(c.option) == option);
        editor_->Notify(QStringLiteral("click"), Child<QWidget>(root_.get(), "macro_btn_starredio"));
        ASSERT_TRUE(editor_->IsRecording()) << editor_->HintText().toStdString();
        EXPECT_TRUE(Child<QWidget>(root_.get(), "macro_btn_stopredio")->isEnabled()) << "no way to stop";
        EXPECT_EQ(editor_->HintText(),
                  CResourceManager::GetInstance().GetText(QStringLiteral("macro_record_hint_text")));
        // a, then b: a's press waits 120 ms for its release, which waits 200 ms for b.
        const auto injected = std::chrono::steady_clock::now();
        inject_->key(XKey(0x1E), true);
        inject_->key(XKey(0x1E), false, 120);
        inject_->key(XKey(0x30), true, 200);
        inject_->key(XKey(0x30), false);
        ASSERT_TRUE(WaitForActions(4));
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
            std::chrono::steady_clock::now() - injected);
        editor_->Notify(QStringLiteral("click"), Child<QWidget>(root_.get(), "macro_btn_stopredio"));
        EXPECT_FALSE(editor_->IsRecording());
        const std::vector<MacroEvent> saved = Saved(0);
        ASSERT_EQ(saved.size(), 4u);
        const std::vector<MacroEvent> actions = {Ev("down", 0x04, 10, 0), Ev("up", 0x04, 10, 0),
                                                 Ev("down", 0x05, 10, 0), Ev("up", 0x05, 10, 0)};
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(saved[i].action, actions[i].action);
            EXPECT_EQ(saved[i].button, actions[i].button);
            EXPECT_EQ(saved[i].type, actions[i].type);
            if (c.real)
                EXPECT_GE(saved[i].delay + 1, c.pauses[i]); // the server's clock counts whole ms
            else
                EXPECT_EQ(saved[i].delay, c.pauses[i]);
        }
        if (c.real) {
            // A loaded machine may deliver the keys late, but never more pause than time passed.
            EXPECT_LE(saved[0].delay + saved[1].delay + saved[2].delay, elapsed.count());
        }
        // The real recording serves the screenshots (scripts/screenshots) when asked for.
        if (const char* keep = std::getenv("ORVID_KEEP_RECORDED_MACRO"); keep && !c.option) {
            QDir().mkpath(QString::fromLocal8Bit(keep));
            for (const QString& f : QDir(dir_.path()).entryList(QDir::Files))
                QFile::copy(dir_.filePath(f), QDir(QString::fromLocal8Bit(keep)).filePath(f));
        }
    }
}

TEST_F(MacroRecordingTest, KeysAndButtonsBecomeTheirActions)
{
    MakeFolder({{QStringLiteral("Rec"), {}}});
    editor_->SelectMacro(0);
    Child<QAbstractButton>(root_.get(), "macro_check_notime")->setChecked(true);
    ASSERT_TRUE(editor_->StartRecording(3, HOOK_KBMACRO));
    struct KeyCase
    {
        std::uint8_t scan;
        bool extended;
        int type;
        int button;
    };
    const KeyCase keys[] = {
        {0x2A, false, 9, 0x02},  // left Shift
        {0x36, true, 9, 0x20},   // right Shift
        {0x38, true, 9, 0x40},   // right Alt
        {0x1C, true, 10, 0x58},  // keypad Enter
        {0x37, true, 10, 0x46},  // Print Screen
        {0x37, false, 10, 0x55}, // keypad *
        {0x45, false, 10, 0x48}, // Pause
        {0x45, true, 10, 0x53},  // Num Lock
        {0x45, true, 10, 0x53},  // Num Lock again, as it was
        {0x47, false, 10, 0x5F}, // keypad 7
        {0x47, true, 10, 0x4A},  // Home
    };
    for (const KeyCase& k : keys)
        Tap(XKey(k.scan, k.extended));
    // A held key repeats its press; one press is recorded.
    inject_->key(XKey(0x1E), true);
    inject_->key(XKey(0x1E), true);
    inject_->key(XKey(0x1E), false);
    // Mouse: right click, then the side buttons; a left click on the stop button is not recorded.
    auto* stop = Child<QWidget>(root_.get(), "macro_btn_stopredio");
    const QPoint onStop = stop->mapToGlobal(stop->rect().center());
    inject_->motion(onStop.x(), onStop.y());
    inject_->button(1, true);
    inject_->button(1, false);
    for (std::uint8_t b : {3, 8, 9}) {
        inject_->button(b, true);
        inject_->button(b, false);
    }
    const std::size_t expected = 2 * std::size(keys) + 2 + 6;
    ASSERT_TRUE(WaitForActions(expected)) << editor_->ListedEvents().size();
    const std::vector<MacroEvent> got = editor_->ListedEvents();
    ASSERT_EQ(got.size(), expected);
    // What was recorded, without the pauses (this mode has none worth checking).
    std::vector<MacroEvent> expect;
    for (const KeyCase& k : keys) {
        expect.push_back(Ev("down", k.button, k.type, 0));
        expect.push_back(Ev("up", k.button, k.type, 0));
    }
    expect.push_back(Ev("down", 0x04, 10, 0));
    expect.push_back(Ev("up", 0x04, 10, 0));
    for (int mask : {0x02, 0x08, 0x10}) {
        expect.push_back(Ev("down", mask, 1, 0));
        expect.push_back(Ev("up", mask, 1, 0));
    }
    std::vector<MacroEvent> withoutPauses = got;
    for (MacroEvent& e : withoutPauses)
        e.delay = 0;
    EXPECT_EQ(withoutPauses, expect);
}

// The action menu records into the list at the selected action: before it, after it, or in its
// place (the key of the selected action changes, its press or release stays).
TEST_F(MacroRecordingTest, TheMenuRecordsBeforeAfterOrInPlaceOfTheSelectedAction)
{
    struct MenuCase
    {
        const char* item;
        std::vector<MacroEvent> listed; // after a tap of B with A's press selected in "A down, A up"
    };
    const MenuCase cases[] = {
        {"redio_previous_ignore_time",
         {Ev("down", 0x05, 10, 0), Ev("up", 0x05, 10, 0), Ev("down", 0x04, 10, 0), Ev("up", 0x04, 10, 0)}},
        {"redio_later_ignore_time",
         {Ev("down", 0x04, 10, 0), Ev("down", 0x05, 10, 0), Ev("up", 0x05, 10, 0), Ev("up", 0x04, 10, 0)}},
        {"macro_action_edit", {Ev("down", 0x05, 10, 0), Ev("up", 0x04, 10, 0)}},
    };
    const std::vector<MacroEvent> tapOfA = {Ev("down", 0x04, 10, 0), Ev("up", 0x04, 10, 0)};
    MakeFolder({{QStringLiteral("R0"), tapOfA}, {QStringLiteral("R1"), tapOfA}, {QStringLiteral("R2"), tapOfA}});
    int macro = 0;
    for (const MenuCase& c : cases) {
        SCOPED_TRACE(c.item);
        editor_->SelectMacro(macro);
        editor_->SelectAction(0);
        editor_->OnMenuItem(QString::fromLatin1(c.item));
        ASSERT_TRUE(editor_->IsRecording());
        Tap(XKey(0x30));
        auto listed = [&] {
            std::vector<MacroEvent> events = editor_->ListedEvents();
            for (MacroEvent& e : events)
                e.delay = 0;
            return events;
        };
        runUntil([&] { return listed() == c.listed; });
        editor_->StopRecording();
        EXPECT_EQ(listed(), c.listed);
        std::vector<MacroEvent> saved = Saved(macro++);
        for (MacroEvent& e : saved)
            e.delay = 0;
        EXPECT_EQ(saved, c.listed);
    }
}

TEST_F(MacroRecordingTest, RecordingEndsByItselfAndIsSaved)
{
    CDeviceHook::SetLimits(std::chrono::milliseconds(600), std::chrono::seconds(2));
    MakeFolder({{QStringLiteral("Rec"), {}}});
    editor_->SelectMacro(0);
    ASSERT_TRUE(editor_->StartRecording(1, HOOK_KBMACRO));
    Tap(XKey(0x1E));
    ASSERT_TRUE(runUntil([&] { return !editor_->IsRecording(); }, std::chrono::seconds(5)));
    EXPECT_EQ(editor_->HintText(), CResourceManager::GetInstance().GetText(QStringLiteral("hook_end_idle")));
    EXPECT_EQ(Saved(0).size(), 2u);
    EXPECT_TRUE(Child<QWidget>(root_.get(), "macro_btn_starredio")->isVisible());
}

// The editor's page is hidden (its device tab went away, another page was chosen): the recording
// ends there, is saved, and the keyboard and the device selection are given back.
TEST_F(MacroRecordingTest, HidingThePageEndsTheRecording)
{
    MakeFolder({{QStringLiteral("Rec"), {}}});
    std::vector<bool> locks;
    MacroEditorHost host;
    host.message = [this](const QString& key, bool) {
        messages_ << key;
        return true;
    };
    host.lockDeviceSelection = [&locks](bool locked) { locks.push_back(locked); };
    editor_->SetHost(host);
    editor_->SelectMacro(0);
    ASSERT_TRUE(editor_->StartRecording(3, HOOK_KBMACRO));
    Tap(XKey(0x1E));
    ASSERT_TRUE(WaitForActions(2));
    root_->hide();
    EXPECT_FALSE(editor_->IsRecording());
    EXPECT_FALSE(CDeviceHook::IsInstalled());
    EXPECT_EQ(locks, (std::vector<bool>{true, false}));
    ASSERT_EQ(Saved(0).size(), 2u);
    EXPECT_EQ(Saved(0)[0].button, 0x04);
}

TEST_F(MacroRecordingTest, TheActionLimitIsKeptAtSave)
{
    std::vector<MacroEvent> full(kMaxMacroEvents, Ev("down", 0x04, 10, 20));
    MakeFolder({{QStringLiteral("Full"), full}});
    editor_->SelectMacro(0);
    ASSERT_TRUE(editor_->StartRecording(3, HOOK_KBMACRO));
    Tap(XKey(0x30));
    ASSERT_TRUE(runUntil([&] { return editor_->PauseTexts().size() > kMaxMacroEvents; }));
    EXPECT_EQ(editor_->ListedEvents().size(), std::size_t(kMaxMacroEvents))
        << "the extra row is a placeholder";
    editor_->StopRecording();
    EXPECT_TRUE(messages_.contains(QStringLiteral("message_text_17")));
    EXPECT_EQ(Saved(0), full);
}

} // namespace orvid::test

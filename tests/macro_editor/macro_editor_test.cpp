// The macro editor's lists on a macro folder fixture: what is shown, moving and deleting actions,
// inserting mouse actions and moves, typed pauses, cancel, and the record button's state.
#include "tests/macro_editor/macro_editor_fixture.h"

#include "input_audio/device_hook.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QListWidget>

#include <cstdlib>

namespace orvid::test {

namespace {

// a down, a up, left press, left release, each with its own pause.
std::vector<MacroEvent> FourActions()
{
    // The four pauses all differ, so each action can be told apart by its pause after a move.
    return {Ev("down", 0x04, 10, 100), Ev("up", 0x04, 10, 200), Ev("down", 0x01, 1, 300),
            Ev("up", 0x01, 1, 400)};
}

template <typename T> T* Child(QWidget* root, const char* name)
{
    return root->findChild<T*>(QString::fromLatin1(name));
}

} // namespace

TEST_F(MacroEditorTest, ShowsTheMacrosAndTheActionsOfTheSelectedOne)
{
    MakeFolder({{QStringLiteral("Combo"), FourActions()}, {QStringLiteral("Empty"), {}}});
    auto* names = Child<QListWidget>(root_.get(), "macro_name_list");
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(names->item(1)->text(), QStringLiteral("Empty"));
    // Button 0x04 with type 10 is shown as A; 0x01 with type 1 is the left button.
    editor_->SelectMacro(0);
    EXPECT_EQ(editor_->ActionNames(),
              (QStringList{QStringLiteral("A Press"), QStringLiteral("A Release"),
                           QStringLiteral("Left button Press"), QStringLiteral("Left button Release")}));
    EXPECT_EQ(editor_->PauseTexts(), (QStringList{"100", "200", "300", "400"}));
    EXPECT_EQ(Child<QLineEdit>(root_.get(), "macro_edit_macroname")->text(), QStringLiteral("Combo"));
    EXPECT_TRUE(Child<QWidget>(root_.get(), "macro_action_layout")->isEnabled());
    editor_->SelectMacro(1);
    EXPECT_TRUE(editor_->ActionNames().isEmpty());
}

TEST_F(MacroEditorTest, MovingAndDeletingActionsKeepsTheirPauses)
{
    MakeFolder({{QStringLiteral("Combo"), FourActions()}});
    struct MoveCase
    {
        int selected;
        const char* button;
        std::vector<int> order; // of the four actions after the move and a save
    };
    // A selection of -1 means nothing is selected, so delete changes nothing. Up on the first
    // action and down on the last also leave the order as it was.
    const MoveCase cases[] = {
        {1, "macro_btn_up", {1, 0, 2, 3}},
        {0, "macro_btn_up", {0, 1, 2, 3}},
        {3, "macro_btn_down", {0, 1, 2, 3}},
        {1, "macro_btn_down", {0, 2, 1, 3}},
        {0, "macro_btn_downbottom", {1, 2, 3, 0}},
        {3, "macro_btn_uptop", {3, 0, 1, 2}},
        {2, "macro_btn_delete", {0, 1, 3}},
        {-1, "macro_btn_delete", {0, 1, 2, 3}},
        {2, "macro_btn_deleteall", {}},
    };
    const std::vector<MacroEvent> original = FourActions();
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " on " + std::to_string(c.selected));
        // Each case first puts the original four actions back on disk, then reselects and reshows
        // the macro, so no case builds on the one before.
        editor_->Store().SaveEvents(0, QStringLiteral("Combo"), original);
        editor_->SelectMacro(0);
        editor_->ShowSelectedMacro();
        editor_->SelectAction(c.selected);
        editor_->Notify(QStringLiteral("click"), Child<QWidget>(root_.get(), c.button));
        // Save writes the listed actions, so Saved reads back the result of the click.
        editor_->Save();
        std::vector<MacroEvent> expected;
        for (int i : c.order)
            expected.push_back(original[static_cast<std::size_t>(i)]);
        EXPECT_EQ(Saved(0), expected);
    }
}

TEST_F(MacroEditorTest, CancelBringsBackTheSavedActions)
{
    MakeFolder({{QStringLiteral("Combo"), FourActions()}});
    editor_->SelectMacro(0);
    editor_->SelectAction(0);
    // Calling MoveAction with the delete button's name removes the selected action from the list,
    // but only in memory.
    editor_->MoveAction(QStringLiteral("macro_btn_delete"));
    ASSERT_EQ(editor_->ListedEvents().size(), 3u);
    // Cancel reloads the macro, bringing back all four actions.
    editor_->Notify(QStringLiteral("click"), Child<QWidget>(root_.get(), "macro_btn_cancel"));
    EXPECT_EQ(editor_->ListedEvents(), FourActions());
}

TEST_F(MacroEditorTest, MouseActionsAndMovesAreInsertedAfterTheSelection)
{
    MakeFolder({{QStringLiteral("Empty"), {}}});
    editor_->SelectMacro(0);
    editor_->OnMenuItem(QStringLiteral("left_click"));
    // The press lands first and the release after it, with the fixed pause; saved at once.
    EXPECT_EQ(Saved(0), (std::vector<MacroEvent>{Ev("down", 0x01, 1, 50), Ev("up", 0x01, 1, 50)}));
    Child<QLineEdit>(root_.get(), "mouse_x_left_edit")->setText(QStringLiteral("300")); // low 8 bits: 44
    Child<QLineEdit>(root_.get(), "mouse_y_down_edit")->setText(QStringLiteral("7"));
    editor_->SelectAction(0);
    // Each insert lands after the one before it: the move left goes in at 1, the move down at 2
    // and back_down at 3, ahead of the release.
    editor_->Notify(QStringLiteral("click"), Child<QWidget>(root_.get(), "macro_inset_moveleftkey_btn"));
    editor_->Notify(QStringLiteral("click"), Child<QWidget>(root_.get(), "macro_inset_movedownkey_btn"));
    editor_->OnMenuItem(QStringLiteral("back_down"));
    EXPECT_EQ(Saved(0),
              (std::vector<MacroEvent>{Ev("down", 0x01, 1, 50), Ev("down", 44, 4, 50), Ev("up", 7, 5, 50),
                                       Ev("down", 0x08, 1, 50), Ev("up", 0x01, 1, 50)}));
    // The name shows the stored 44, not the 300 typed.
    EXPECT_EQ(editor_->ActionNames().at(1), QStringLiteral("Move left 44"));
}

TEST_F(MacroEditorTest, TypedPausesStayWithinWhatTheDeviceStores)
{
    MakeFolder({{QStringLiteral("Combo"), FourActions()}});
    editor_->SelectMacro(0);
    // 70000 is cut to 65535, the largest 16-bit pause; 3 and an empty field are raised to 10; 1234
    // stays.
    const struct
    {
        const char* typed;
        const char* shown;
        int saved;
    } cases[] = {{"70000", "65535", 65535}, {"3", "10", 10}, {"", "10", 10}, {"1234", "1234", 1234}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto edits = Child<QWidget>(root_.get(), "macro_action_list")
                         ->findChildren<QLineEdit*>(QStringLiteral("macro_delay"));
        ASSERT_FALSE(edits.isEmpty());
        QLineEdit* first = nullptr;
        for (QLineEdit* e : edits) {
            // The first action's pause field is found by its text; this works because every pause
            // in the macro differs.
            if (e->text() == editor_->PauseTexts().at(0))
                first = e;
        }
        ASSERT_TRUE(first);
        first->setText(QString::fromLatin1(c.typed));
        // Emitting editingFinished runs the same handling as leaving the field: it clamps the
        // pause, shows it and saves it.
        emit first->editingFinished();
        EXPECT_EQ(editor_->PauseTexts().at(0), QString::fromLatin1(c.shown));
        EXPECT_EQ(Saved(0).at(0).delay, c.saved);
    }
}

TEST_F(MacroEditorTest, RecordButtonNeedsAMacroAndADisplay)
{
    ::unsetenv("DISPLAY");
    // DISPLAY was unset just before, so the editor finds no X display.
    MakeFolder({{QStringLiteral("Combo"), FourActions()}});
    auto* record = Child<QAbstractButton>(root_.get(), "macro_btn_starredio");
    // With no macro selected, the record button is disabled.
    editor_->SelectMacro(-1);
    editor_->ShowSelectedMacro();
    EXPECT_FALSE(record->isEnabled());
    editor_->SelectMacro(0);
    EXPECT_FALSE(record->isEnabled()) << "no X display, yet the record button is enabled";
    EXPECT_EQ(record->toolTip(),
              CResourceManager::GetInstance().GetText(QStringLiteral("hook_failure_no_display")));
    EXPECT_EQ(editor_->HintText(), record->toolTip());
    EXPECT_FALSE(editor_->StartRecording(1, HOOK_KBMACRO));
    // Everything else still works.
    editor_->SelectAction(3);
    // Moving and saving still work without a display: action 3 goes to the top.
    editor_->MoveAction(QStringLiteral("macro_btn_uptop"));
    editor_->Save();
    EXPECT_EQ(Saved(0).at(0), FourActions()[3]);
}

TEST_F(MacroEditorTest, CreateRenameDeleteImportExport)
{
    MakeFolder({{QStringLiteral("Combo"), FourActions()}});
    editor_->AddMacro();
    auto* names = Child<QListWidget>(root_.get(), "macro_name_list");
    ASSERT_EQ(names->count(), 2);
    EXPECT_EQ(editor_->SelectedMacro(), 1);
    auto* name = Child<QLineEdit>(root_.get(), "macro_edit_macroname");
    // "combo" differs from "Combo" only in letter case, yet it is refused with message_text_5, and
    // the field goes back to the listed name.
    name->setText(QStringLiteral("combo"));
    editor_->RenameMacro();
    EXPECT_EQ(messages_.last(), QStringLiteral("message_text_5")) << "a name in use must be refused";
    EXPECT_EQ(name->text(), names->item(1)->text());
    name->setText(QStringLiteral("Second"));
    editor_->RenameMacro();
    EXPECT_EQ(names->item(1)->text(), QStringLiteral("Second"));

    editor_->SelectMacro(0);
    const QString exported = dir_.filePath(QStringLiteral("out/combo.mac"));
    QDir().mkpath(dir_.filePath(QStringLiteral("out")));
    pickedFile_ = exported;
    // The macro is exported to pickedFile_ and then imported from that same file. It comes back as
    // a third entry named combo_1, with the same four actions.
    editor_->ExportMacro();
    editor_->ImportMacro();
    ASSERT_EQ(names->count(), 3);
    EXPECT_EQ(names->item(2)->text(), QStringLiteral("combo_1"));
    EXPECT_EQ(editor_->ListedEvents(), FourActions());

    // The message callback now declines, so the delete is not carried out.
    answer_ = false; // declined: nothing deleted
    editor_->DeleteMacro();
    EXPECT_EQ(names->count(), 3);
    answer_ = true;
    editor_->DeleteMacro();
    EXPECT_EQ(names->count(), 2);
    EXPECT_EQ(editor_->SelectedMacro(), 0);
}

} // namespace orvid::test

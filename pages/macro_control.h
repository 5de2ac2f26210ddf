// CMacroControlUI: the macro editor of a keyboard or mouse page. A list of the device type's
// macros, the actions of the selected one with their pauses, and a recorder that takes actions
// from the real keyboard and mouse through the desktop input hook.
//
// The editor finds its controls by name in its layout (skin/XML/CustomControlXML/MacroControl.ui)
// and handles their clicks itself; `Notify` serves the same names for a dispatcher that routes
// notifications by sender name. What it needs of the device and window around it (the device
// type's macro folder, message boxes, file pickers, the device selection lock, the key page's
// macro list, the profiles' key assignments) comes through `MacroEditorHost`, handed over by the
// device whose page holds the editor and by the window; each part has a usable default.
//
// Recording modes: 1 real pauses, 2 the fixed pause, 3 no pauses. Each recorded action's pause is
// the time to the next recorded action; the newest keeps a placeholder pause until the next one
// comes. A recording ends with the stop button, and by itself (see input_audio/device_hook.h).
#pragma once

#include "input_audio/hook_session.h"
#include "macros/macro_event.h"
#include "macros/macro_store.h"
#include "platform/hook_records.h"
#include "platform/window_messages.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QAbstractButton;

namespace orvid {

struct MacroEditorHost
{
    /// The device type's macro folder, handed over by the device whose page holds the editor: its
    /// macros are shown.
    QString folder;
    /// Shows the message of a language key; with cancel, true when the user confirmed.
    std::function<bool(const QString& key, bool withCancel)> message;
    /// A file to import from (save false) or export to (save true); "" when cancelled.
    std::function<QString(bool save)> pickFile;
    /// While recording the device tabs and the profile page are locked.
    std::function<void(bool locked)> lockDeviceSelection;
    /// The macro list changed (created, renamed, deleted, imported): the key page's list and the
    /// device's macros follow.
    std::function<void()> macrosChanged;
    /// The actions of a macro changed (saved, reordered, being recorded): the key page's write
    /// button is enabled so that the macro can be sent.
    std::function<void()> macroEdited;
    /// Whether a key of the active profile plays macro `number`.
    std::function<bool(int number)> activeProfileUsesMacro;
    /// Applies the deletion of macro `number` to the key assignments of every profile.
    std::function<void(int number)> removeMacroFromProfiles;
};

class CMacroControlUI : public QWidget
{
    Q_OBJECT
public:
    explicit CMacroControlUI(QWidget* parent = nullptr);
    ~CMacroControlUI() override;

    /// Takes the parts of `host` that are set; the others stay as they were.
    void SetHost(MacroEditorHost host);
    /// On a narrow page (the mouse's) the recorder's two columns stand one above the other, so
    /// that the editor fits the page's width without scrolling sideways.
    void UseNarrowLayout(bool narrow);

    // --- entry points ---
    /// The device's macro folder: the names are read and shown.
    void SetFolder(const QString& folder,
                   const QString& indexFileName = QString::fromLatin1(kMacroIndexFileName));
    void LoadNames();
    /// The notifications of the editor's controls, by sender name; true when handled.
    bool Notify(const QString& type, QWidget* sender);
    void ShowSelectedMacro();
    void AddMacro();
    void RenameMacro();
    void DeleteMacro();
    void ImportMacro(const QString& path = {});
    void ExportMacro(const QString& path = {});
    void Save();
    /// Starts recording in `recordingMode` (1, 2, 3) with `hookMode` (4, 8, 16, 32).
    bool StartRecording(int recordingMode, int hookMode);
    void StopRecording();
    bool IsRecording() const { return recording_; }
    void MoveAction(
        const QString& button); ///< "macro_btn_up", "_down", "_uptop", "_downbottom", "_delete", "_deleteall"
    void OnMenuItem(const QString& item);   ///< the action menu's items
    void InsertMove(const QString& button); ///< "macro_inset_moveleftkey_btn" ...
    void OpenActionMenu(const QPoint& globalPos);

    /// A hook message (as the desktop input hook sends it).
    void OnHookMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam);

    // --- state, for the key page and tests ---
    int SelectedMacro() const;
    void SelectMacro(int number);
    int RecordingMode() const { return recordingMode_; }
    int FixedPause() const { return fixedPause_; }
    CMacroStore& Store() { return store_; }
    /// The actions in the list (placeholder rows end it) and the pause texts of every row.
    std::vector<MacroEvent> ListedEvents() const;
    QStringList PauseTexts() const;
    QStringList ActionNames() const;
    int SelectedAction() const;
    void SelectAction(int row);
    /// The text of the hint under the record button (why recording is not possible or ended).
    QString HintText() const;

    /// The editor is laid out for the height the device page leaves it; its wrapped recording hint
    /// only shares out that height. Were the hint's height for the width passed up, the device page
    /// would take the editor's full height as a minimum and squeeze the device picture to make room.
    bool hasHeightForWidth() const override { return false; }

protected:
    void showEvent(QShowEvent* event) override;
    /// A recording ends (and is saved) when the editor's page is hidden: its device tab went away
    /// or another page was chosen. Minimising the window does not end it.
    void hideEvent(QHideEvent* event) override;

private:
    void BindControls();
    QWidget* Find(const char* name) const;
    void SetEnabledByName(const char* name, bool enabled);
    void LockEditor(bool locked);
    void UpdateRecordButton();
    void SetHint(const QString& key);

    // rows
    int RowCount() const;
    std::optional<MacroEvent> RowEvent(int row) const;
    void InsertRow(int position, const std::optional<MacroEvent>& event, const QString& pauseText);
    void SetRowEvent(int row, const MacroEvent& event);
    void SetRowPause(int row, const QString& text);
    QLineEdit* RowPauseEdit(int row) const;
    void ScrollToSelectionSoon();

    // recorder
    void OnKeyHook(platform::MessageId message, platform::WParam wParam, const platform::KeyHookRecord& key);
    void OnMouseHook(platform::MessageId message, platform::WParam wParam,
                     const platform::MouseHookRecord& mouse);
    void AddRecorded(platform::MessageId variant, const MacroEvent& event, std::uint32_t eventTime);
    std::uint16_t TakeInterval(std::uint32_t eventTime);
    void InsertMouseAction(int row, bool alsoRelease);
    /// Inserts `event` with the fixed pause after the selected action (at the top of an empty
    /// list) and selects it; false when the list is full (a placeholder row says so).
    bool InsertAfterSelection(MacroEvent event);
    void ReadFixedPause();

    MacroEditorHost host_;
    CMacroStore store_;
    std::unique_ptr<HookSession> hook_;
    bool bound_ = false;
    bool recording_ = false;
    bool narrowKept_ = false;
    int wideMinimumWidth_ = 0;
    int wideNamesWidth_ = 0;
    int recordingMode_ = 1;
    int fixedPause_ = 50;
    std::uint32_t lastEventTime_ = 0;

    QListWidget* names_ = nullptr;
    QListWidget* actions_ = nullptr;
    QLineEdit* nameEdit_ = nullptr;
    QAbstractButton* startButton_ = nullptr;
    QAbstractButton* stopButton_ = nullptr;
    QLabel* hint_ = nullptr;
    QString hintKey_;
};

} // namespace orvid

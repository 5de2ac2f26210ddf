/*
 * Drives the macro editor: a list of macro names kept by store_, and for the selected macro a list
 * of action rows. Each row's item data holds its event as JSON, and its row widget holds name and
 * state labels and a pause field. Controls are bound lazily by BindControls, and clicks reach the
 * editing methods through Notify. Recording runs through a HookSession: its messages are sorted by
 * kRecorderMessages, repeats are filtered out, and AddRecorded places each event and writes the
 * measured interval as the pause of the row before it. The host callbacks give message boxes, file
 * choice, locking and change notices.
 */
#include "pages/macro_control.h"

#include "macros/key_tables.h"
#include "platform/registered_messages.h"
#include "platform/tick_count.h"
#include "platform/trace.h"
#include "platform/ui_language.h"
#include "platform/ui_message_box.h"

#include <json/reader.h>

#include <QAbstractButton>
#include <QBoxLayout>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <map>

namespace orvid {
using namespace platform;

namespace {

// Height of every name row and action row.
constexpr int kRowHeight = 30;
// The smallest pause that a typed pause field or the fixed pause is raised to.
constexpr int kMinTypedPause = 10;
// Both pause fields accept at most six digits.
constexpr int kPauseEditChars = 6;
constexpr int kPauseEditWidth = 80;
constexpr int kScrollDelayMs = 50; // the page timer that brings the selected row into view

// Looks a language key up in the resource manager's texts.
QString Text(const char* key)
{
    return CResourceManager::GetInstance().GetText(QString::fromLatin1(key));
}

// The hook messages of the recorder and what each does.
enum class Variant
{
    // Append adds at the end of the list. Before and After add around the selected action. Replace
    // changes the selected action's button and type in place.
    Append,
    Before,
    After,
    Replace
};

struct RecorderMessage
{
    const char* name;
    bool mouse;
    Variant variant;
};

// `mouse` picks the mouse or the keyboard handler, and `variant` decides where the action goes.
// Messages that are not in this table are ignored.
constexpr RecorderMessage kRecorderMessages[] = {
    {"WM_HOOK_KEY_KBMACRO_MSG", false, Variant::Append},
    {"WM_HOOK_KEY_KBMACROPREVIOUS_MSG", false, Variant::Before},
    {"WM_HOOK_KEY_KBMACROLATER_MSG", false, Variant::After},
    {"WM_HOOK_KEY_KBMACROSINGLE_MSG", false, Variant::Replace},
    {"WM_HOOK_KEY_MSMACRO_MSG", true, Variant::Append},
    {"WM_HOOK_KEY_MSMACROPREVIOUS_MSG", true, Variant::Before},
    {"WM_HOOK_KEY_MSMACROLATER_MSG", true, Variant::After},
    {"WM_HOOK_KEY_MSMACROSINGLE_MSG", true, Variant::Replace},
};

// Registers and compares every name on each call. Returns the matching entry, or nullptr.
const RecorderMessage* FindRecorderMessage(MessageId message)
{
    for (const RecorderMessage& m : kRecorderMessages) {
        if (registerMessage(m.name) == message)
            return &m;
    }
    return nullptr;
}

// Each handler's repeat memory, shared by every editor for the whole run: the last key pressed
// (scan code and extended flag) and the last mouse message.
struct KeyMemory
{
    std::uint32_t scanCode = 0;
    bool extended = false;
};
// A function-local static, so the map is built on first use. It is keyed by hook message, so each
// recorder message has its own memory.
std::map<MessageId, KeyMemory>& KeyMemories()
{
    static std::map<MessageId, KeyMemory> m;
    return m;
}
// The last wParam of each message, so that the same mouse message twice in a row is recorded once.
std::map<MessageId, WParam>& MouseMemories()
{
    static std::map<MessageId, WParam> m;
    return m;
}

// The action menu: item name -> language key of its text.
struct MenuItem
{
    const char* name;
    const char* textKey;
};
// The entry with null names becomes a separator in OpenActionMenu.
constexpr MenuItem kActionMenu[] = {
    {"redio_previous_record_time", "macro_menu_previous_record_time"},
    {"redio_previous_constant_time", "macro_menu_previous_constant_time"},
    {"redio_previous_ignore_time", "macro_menu_previous_ignore_time"},
    {"redio_later_record_time", "macro_menu_later_record_time"},
    {"redio_later_constant_time", "macro_menu_later_constant_time"},
    {"redio_later_ignore_time", "macro_menu_later_ignore_time"},
    {"macro_action_edit", "macro_menu_action_edit"},
    {nullptr, nullptr},
    {"left_down", "macro_menu_left_down"},
    {"left_up", "macro_menu_left_up"},
    {"left_click", "macro_menu_left_click"},
    {"middle_down", "macro_menu_middle_down"},
    {"middle_up", "macro_menu_middle_up"},
    {"middle_click", "macro_menu_middle_click"},
    {"right_down", "macro_menu_right_down"},
    {"right_up", "macro_menu_right_up"},
    {"right_click", "macro_menu_right_click"},
    {"forward_down", "macro_menu_forward_down"},
    {"forward_up", "macro_menu_forward_up"},
    {"forward_click", "macro_menu_forward_click"},
    {"back_down", "macro_menu_back_down"},
    {"back_up", "macro_menu_back_up"},
    {"back_click", "macro_menu_back_click"},
};

// The menu's recording items: recording mode (1 real pauses, 2 fixed pause, 3 none; 0: real or
// fixed as the fixed-pause option says) and where the recorded actions go.
struct MenuRecording
{
    const char* name;
    int recordingMode;
    int hookMode;
};
// Recording mode 0 is resolved in OnMenuItem from "macro_check_time". The hook mode is passed to
// the hook session as it stands.
constexpr MenuRecording kMenuRecordings[] = {
    {"redio_previous_record_time", 0, HOOK_KBMACROPREVIOUS},
    {"redio_previous_constant_time", 2, HOOK_KBMACROPREVIOUS},
    {"redio_previous_ignore_time", 3, HOOK_KBMACROPREVIOUS},
    {"redio_later_record_time", 0, HOOK_KBMACROLATER},
    {"redio_later_constant_time", 2, HOOK_KBMACROLATER},
    {"redio_later_ignore_time", 3, HOOK_KBMACROLATER},
    {"macro_action_edit", 3, HOOK_KBMACROSINGLE},
};

// Mouse buttons of the menu: name prefix -> MouseActionTable row of the press (the release is
// the next row).
struct MenuButton
{
    const char* prefix;
    int pressRow;
};
// The press is pressRow and the release pressRow + 1; for example, "right_" has press row 2 and
// release row 3.
constexpr MenuButton kMenuButtons[] = {
    {"left_", 0}, {"right_", 2}, {"middle_", 4}, {"forward_", 6}, {"back_", 8}};

// The move buttons: edit with the distance and the MouseActionTable row of the move.
struct MoveButton
{
    const char* button;
    const char* edit;
    int row;
};
// InsertMove replaces the row's button byte with the distance typed into `edit`.
constexpr MoveButton kMoveButtons[] = {
    {"macro_inset_moveleftkey_btn", "mouse_x_left_edit", 10},
    {"macro_inset_moverightkey_btn", "mouse_x_right_edit", 11},
    {"macro_inset_moveupkey_btn", "mouse_y_up_edit", 12},
    {"macro_inset_movedownkey_btn", "mouse_y_down_edit", 13},
};

// The low seven bits of eventCode give the type, and bit 7 chooses "down" (set) or "up". For
// example, 0x81 gives type 1 "down". `row` is used as the table index as given.
MacroEvent EventOfMouseRow(int row)
{
    const MouseActionRow& r = kMouseActionTable[static_cast<std::size_t>(row)];
    MacroEvent e;
    e.button = r.buttonMask;
    e.type = r.eventCode & 0x7F;
    e.action = (r.eventCode & 0x80) ? "down" : "up";
    return e;
}

bool IsMouseKind(const MacroEvent& e)
{
    return e.type == kMacroTypeMouseButton || e.type == kMacroTypeMoveHorizontal ||
           e.type == kMacroTypeMoveVertical;
}

bool IsMove(const MacroEvent& e)
{
    return e.type == kMacroTypeMoveHorizontal || e.type == kMacroTypeMoveVertical;
}

// The text that InsertRow and SetRowEvent store as the item's data, and that EventFromJson reads
// back.
QString EventJson(const MacroEvent& e)
{
    return QString::fromStdString(e.ToJson().toStyledString());
}

// Empty text, unparsable JSON or a MacroEventFromJson error give nullopt. Placeholder rows carry
// no data, so they read as nullopt and end the loops over the rows.
std::optional<MacroEvent> EventFromJson(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::string utf8 = text.toStdString();
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    if (!reader->parse(utf8.data(), utf8.data() + utf8.size(), &value, &errors))
        return std::nullopt;
    MacroEvent e;
    if (MacroEventFromJson(value, &e) != MacroFileError::None)
        return std::nullopt;
    return e;
}

} // namespace

CMacroControlUI::CMacroControlUI(QWidget* parent) : QWidget(parent)
{
    // The default host callbacks, which SetHost may replace. A message counts as confirmed only
    // when the box returns 1.
    host_.message = [this](const QString& key, bool withCancel) {
        return ShowMessageBox(window(), QString(), key, 96, withCancel) == 1;
    };
    host_.pickFile = [this](bool save) {
        const QString filter = QStringLiteral("Macro Files(*.mac) (*.mac)");
        return save ? QFileDialog::getSaveFileName(this, QString(), QString(), filter)
                    : QFileDialog::getOpenFileName(this, QString(), QString(), filter);
    };
    // The first callback passes every hook message to OnHookMessage. The second reports how the
    // hook ended.
    hook_ = std::make_unique<HookSession>([this](MessageId m, WParam w, LParam l) { OnHookMessage(m, w, l); },
                                          [this](HookEnd end) {
                                              // Set both before and after StopRecording, because
                                              // StopRecording clears the hint. The second call
                                              // puts the end text back.
                                              SetHint(QString::fromLatin1(HookEndTextKey(end)));
                                              if (recording_)
                                                  StopRecording();
                                              SetHint(QString::fromLatin1(HookEndTextKey(end)));
                                          });
}

CMacroControlUI::~CMacroControlUI() = default;

// Switches the recorder panel between side by side and stacked. The wide widths are captured only
// on the first call, so every later wide call restores them.
void CMacroControlUI::UseNarrowLayout(bool narrow)
{
    // The narrowest the macro list's column may become there: its list still shows a name beside
    // its buttons.
    constexpr int kNarrowNameColumn = 160;
    auto* panel = findChild<QWidget*>(QStringLiteral("macro_tab_macrodelay_edit"));
    auto* names = findChild<QWidget*>(QStringLiteral("macro_name_tab"));
    auto* box = panel ? qobject_cast<QBoxLayout*>(panel->layout()) : nullptr;
    if (!box || !names)
        return;
    if (!narrowKept_) {
        wideMinimumWidth_ = panel->minimumWidth();
        wideNamesWidth_ = names->minimumWidth();
        narrowKept_ = true;
    }
    box->setDirection(narrow ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
    // The recorder is then as wide as its wider column.
    panel->setMinimumWidth(narrow ? 0 : wideMinimumWidth_);
    // The narrow name column never exceeds the wide one. A wide width of 200 gives 160, and a wide
    // width of 120 stays 120.
    names->setMinimumWidth(narrow ? std::min(kNarrowNameColumn, wideNamesWidth_) : wideNamesWidth_);
    panel->updateGeometry();
    names->updateGeometry();
}

void CMacroControlUI::SetHost(MacroEditorHost host)
{
    // The names are read when the editor is first shown (and at once when it already was).
    if (!host.folder.isEmpty() && host.folder != store_.Folder()) {
        // Once bound, SetFolder reloads the names at once. Before that, only the store learns the
        // folder, and BindControls loads the names when it binds.
        if (bound_)
            SetFolder(host.folder);
        else
            store_.SetFolder(host.folder, QString::fromLatin1(kMacroIndexFileName));
    }
    // Only the callbacks the host sets replace the current ones. An empty folder, or the folder
    // already in use, leaves the store as it is.
    if (host.message)
        host_.message = std::move(host.message);
    if (host.pickFile)
        host_.pickFile = std::move(host.pickFile);
    if (host.lockDeviceSelection)
        host_.lockDeviceSelection = std::move(host.lockDeviceSelection);
    if (host.macrosChanged)
        host_.macrosChanged = std::move(host.macrosChanged);
    if (host.macroEdited)
        host_.macroEdited = std::move(host.macroEdited);
    if (host.activeProfileUsesMacro)
        host_.activeProfileUsesMacro = std::move(host.activeProfileUsesMacro);
    if (host.removeMacroFromProfiles)
        host_.removeMacroFromProfiles = std::move(host.removeMacroFromProfiles);
}

void CMacroControlUI::showEvent(QShowEvent* event)
{
    // Binding at show time is the point where the controls built from the layout exist.
    BindControls();
    QWidget::showEvent(event);
}

void CMacroControlUI::hideEvent(QHideEvent* event)
{
    // Only a hide done by the program stops recording. A spontaneous hide, which comes from the
    // window system (such as minimising), keeps it running.
    if (!event->spontaneous() && recording_)
        StopRecording();
    QWidget::hideEvent(event);
}

QWidget* CMacroControlUI::Find(const char* name) const
{
    // Searches all children by object name on every call; null when there is none.
    return findChild<QWidget*>(QString::fromLatin1(name));
}

void CMacroControlUI::SetEnabledByName(const char* name, bool enabled)
{
    if (QWidget* w = Find(name))
        w->setEnabled(enabled);
}

// Looks the controls up once the layout is there and connects their signals.
void CMacroControlUI::BindControls()
{
    // bound_ stays false until both lists are found, so a call made before the layout exists tries
    // again later.
    if (bound_)
        return;
    names_ = qobject_cast<QListWidget*>(Find("macro_name_list"));
    actions_ = qobject_cast<QListWidget*>(Find("macro_action_list"));
    nameEdit_ = qobject_cast<QLineEdit*>(Find("macro_edit_macroname"));
    startButton_ = qobject_cast<QAbstractButton*>(Find("macro_btn_starredio"));
    stopButton_ = qobject_cast<QAbstractButton*>(Find("macro_btn_stopredio"));
    hint_ = qobject_cast<QLabel*>(Find("macro_record_hint"));
    if (!names_ || !actions_)
        return; // not built from its layout yet
    bound_ = true;

    // Accessible names are language keys in the layout.
    const CResourceManager& texts = CResourceManager::GetInstance();
    // The editor itself is included. Any accessible name that is a known language key is replaced
    // by its text; other names stay.
    QList<QWidget*> all = findChildren<QWidget*>();
    all.prepend(this);
    for (QWidget* w : all) {
        if (texts.HasText(w->accessibleName()))
            w->setAccessibleName(texts.GetText(w->accessibleName()));
    }
    if (!host_.lockDeviceSelection) {
        // While recording, the device tabs and the profile page of the window are locked.
        host_.lockDeviceSelection = [this](bool locked) {
            QWidget* top = window();
            for (const char* name : {"device_select_layout", "DeviceProfileItem"}) {
                if (QWidget* w = top->findChild<QWidget*>(QString::fromLatin1(name)))
                    w->setEnabled(!locked);
            }
        };
    }

    connect(names_, &QListWidget::currentRowChanged, this, [this] {
        // While recording, a row change does not reload the actions, so the rows being recorded
        // are not replaced.
        if (!recording_)
            ShowSelectedMacro();
    });
    connect(actions_, &QListWidget::itemActivated, this, [this] { OpenActionMenu(QCursor::pos()); });
    actions_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(actions_, &QListWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { OpenActionMenu(actions_->viewport()->mapToGlobal(p)); });
    // Every "macro_" button reports its clicks through Notify, the same entry that the window's
    // dispatch uses.
    for (QAbstractButton* b : findChildren<QAbstractButton*>()) {
        const QString name = b->objectName();
        if (!name.startsWith(QLatin1String("macro_")))
            continue;
        connect(b, &QAbstractButton::clicked, this, [this, b] { Notify(QStringLiteral("click"), b); });
    }
    // Only one of the two pause choices of the record button at a time.
    auto* fixed = qobject_cast<QAbstractButton*>(Find("macro_check_time"));
    auto* none = qobject_cast<QAbstractButton*>(Find("macro_check_notime"));
    if (fixed && none) {
        // Checking one pause option unchecks the other. Both may still be unchecked at once, which
        // means real pauses.
        connect(fixed, &QAbstractButton::toggled, none, [none](bool on) {
            if (on)
                none->setChecked(false);
        });
        connect(none, &QAbstractButton::toggled, fixed, [fixed](bool on) {
            if (on)
                fixed->setChecked(false);
        });
    }
    // At most six digits. An empty field gets the current fixed pause.
    if (auto* edit = qobject_cast<QLineEdit*>(Find("macro_fixed_time_edit"))) {
        edit->setValidator(new QIntValidator(0, 999999, edit));
        edit->setMaxLength(kPauseEditChars);
        if (edit->text().isEmpty())
            edit->setText(QString::number(fixedPause_));
    }
    for (const MoveButton& m : kMoveButtons) {
        if (auto* edit = qobject_cast<QLineEdit*>(Find(m.edit)))
            edit->setValidator(new QIntValidator(0, 999, edit));
    }
    // Hidden until LockEditor shows it for a recording.
    if (stopButton_)
        stopButton_->setVisible(false);
    // Loads the names when a folder was given before binding.
    if (!store_.Folder().isEmpty())
        LoadNames();
    UpdateRecordButton();
}

bool CMacroControlUI::Notify(const QString& type, QWidget* sender)
{
    // Binds first, so a dispatch before the first show still finds the controls. Returns true only
    // when a handler ran.
    BindControls();
    if (!sender)
        return false;
    const QString name = sender->objectName();
    if (type == QLatin1String("itemselect") && name == QLatin1String("macro_name_list")) {
        ShowSelectedMacro();
        return true;
    }
    // A pause field losing focus saves the whole macro.
    if (type == QLatin1String("killfocus") && name == QLatin1String("macro_delay")) {
        Save();
        return true;
    }
    if (type != QLatin1String("click"))
        return false;
    const std::string n = name.toStdString();
    if (n == "macro_btn_name_add")
        AddMacro();
    else if (n == "macro_btn_name_sub")
        DeleteMacro();
    else if (n == "macro_btn_name_edit")
        RenameMacro();
    else if (n == "macro_btn_save")
        Save();
    else if (n == "macro_btn_cancel")
        ShowSelectedMacro();
    else if (n == "macro_btn_import")
        ImportMacro();
    else if (n == "macro_btn_export")
        ExportMacro();
    else if (n == "macro_btn_starredio") {
        const auto* fixed = qobject_cast<QAbstractButton*>(Find("macro_check_time"));
        const auto* none = qobject_cast<QAbstractButton*>(Find("macro_check_notime"));
        // Fixed pause checked gives mode 2, otherwise "no pause" checked gives 3, otherwise 1
        // (real pauses). The recording is appended at the end.
        const int mode = fixed && fixed->isChecked() ? 2 : none && none->isChecked() ? 3 : 1;
        StartRecording(mode, HOOK_KBMACRO);
    } else if (n == "macro_btn_stopredio")
        StopRecording();
    else if (n.rfind("macro_btn_", 0) == 0 &&
             (n == "macro_btn_up" || n == "macro_btn_down" || n == "macro_btn_uptop" ||
              n == "macro_btn_downbottom" || n == "macro_btn_delete" || n == "macro_btn_deleteall"))
        MoveAction(name);
    else if (n.rfind("macro_inset_", 0) == 0)
        InsertMove(name);
    else
        return false;
    return true;
}

// --- names ---

void CMacroControlUI::SetFolder(const QString& folder, const QString& indexFileName)
{
    // The names are reloaded at once, even before binding; LoadNames binds first.
    store_.SetFolder(folder, indexFileName);
    LoadNames();
}

void CMacroControlUI::LoadNames()
{
    BindControls();
    if (!names_)
        return;
    // The selected row number is kept and clamped to the last row. For example, row 5 with three
    // names left selects row 2, and an empty list gives -1. Signals are blocked so the actions are
    // shown once, at the end.
    const int keep = names_->currentRow();
    names_->blockSignals(true);
    names_->clear();
    for (const MacroInfo& m : store_.List()) {
        auto* item = new QListWidgetItem(m.name, names_);
        item->setData(Qt::UserRole, QString::fromStdString(m.guid));
        item->setSizeHint(QSize(0, kRowHeight));
    }
    names_->setCurrentRow(std::min(keep, names_->count() - 1));
    names_->blockSignals(false);
    ShowSelectedMacro();
}

int CMacroControlUI::SelectedMacro() const
{
    return names_ ? names_->currentRow() : -1;
}

void CMacroControlUI::SelectMacro(int number)
{
    BindControls();
    // Shows the macro through currentRowChanged, unless a recording is running.
    if (names_)
        names_->setCurrentRow(number); // shows it through currentRowChanged
}

void CMacroControlUI::ShowSelectedMacro()
{
    BindControls();
    if (!actions_)
        return;
    const int selected = SelectedMacro();
    // A macro counts as present only when a row is selected and its item carries a guid. Otherwise
    // the action controls are disabled and the name edit gets a single space.
    const bool has = selected >= 0 && !names_->item(selected)->data(Qt::UserRole).toString().isEmpty();
    for (const char* name : {"macro_action_layout", "mouse_move_layout", "macro_btn_export",
                             "macro_btn_name_sub", "macro_btn_name_edit"})
        SetEnabledByName(name, has);
    actions_->clear();
    if (!has) {
        if (nameEdit_)
            nameEdit_->setText(QStringLiteral(" "));
        UpdateRecordButton();
        return;
    }
    const std::vector<MacroEvent> events = store_.LoadEventsAt(selected);
    for (const MacroEvent& e : events)
        InsertRow(RowCount(), e, QString::number(std::min<unsigned>(e.delay, kMaxMacroDelay)));
    if (nameEdit_)
        nameEdit_->setText(names_->item(selected)->text());
    UpdateRecordButton();
}

void CMacroControlUI::AddMacro()
{
    // Asks first. The store's message is shown even when it succeeds, and the new macro is
    // selected by the number the store returns.
    if (!host_.message(QStringLiteral("message_text_28"), true))
        return;
    const MacroStoreResult r = store_.Create();
    if (!r.messageKey.isEmpty())
        host_.message(r.messageKey, false);
    if (!r.ok)
        return;
    LoadNames();
    SelectMacro(r.number);
    if (host_.macrosChanged)
        host_.macrosChanged();
}

void CMacroControlUI::RenameMacro()
{
    const int selected = SelectedMacro();
    if (selected < 0 || !nameEdit_)
        return;
    const MacroStoreResult r = store_.Rename(selected, nameEdit_->text());
    if (!r.ok) {
        if (!r.messageKey.isEmpty())
            host_.message(r.messageKey, false);
        // On failure, the edit shows the name the store returns.
        nameEdit_->setText(r.name);
        return;
    }
    names_->item(selected)->setText(r.name);
    nameEdit_->setText(r.name);
    if (host_.macrosChanged)
        host_.macrosChanged();
}

void CMacroControlUI::DeleteMacro()
{
    const int d = SelectedMacro();
    if (d < 0)
        return;
    // Asks once more when the active profile uses the macro. The profiles lose the macro before
    // the store deletes it.
    if (!host_.message(QStringLiteral("message_text_4"), true))
        return;
    if (host_.activeProfileUsesMacro && host_.activeProfileUsesMacro(d) &&
        !host_.message(QStringLiteral("message_text_2"), true))
        return;
    if (host_.removeMacroFromProfiles)
        host_.removeMacroFromProfiles(d);
    store_.Delete(d);
    // Blocked so that removing the item and reselecting do not reload the actions twice. The
    // selection goes to the first name.
    names_->blockSignals(true);
    delete names_->takeItem(d);
    names_->setCurrentRow(names_->count() > 0 ? 0 : -1);
    names_->blockSignals(false);
    ShowSelectedMacro();
    if (host_.macrosChanged)
        host_.macrosChanged();
}

void CMacroControlUI::ImportMacro(const QString& path)
{
    // An empty path opens a file dialog. A cancelled dialog returns empty text and nothing is
    // imported.
    const QString source = path.isEmpty() ? host_.pickFile(false) : path;
    if (source.isEmpty())
        return;
    const MacroStoreResult r = store_.Import(source);
    if (!r.messageKey.isEmpty())
        host_.message(r.messageKey, false);
    if (!r.ok)
        return;
    LoadNames();
    SelectMacro(r.number);
    if (host_.macrosChanged)
        host_.macrosChanged();
}

void CMacroControlUI::ExportMacro(const QString& path)
{
    const int selected = SelectedMacro();
    if (selected < 0)
        return;
    const QString target = path.isEmpty() ? host_.pickFile(true) : path;
    if (target.isEmpty())
        return;
    const MacroStoreResult r = store_.Export(selected, target);
    if (!r.messageKey.isEmpty())
        host_.message(r.messageKey, false);
}

// --- rows ---

int CMacroControlUI::RowCount() const
{
    return actions_ ? actions_->count() : 0;
}

std::optional<MacroEvent> CMacroControlUI::RowEvent(int row) const
{
    // nullopt for a row out of range, or for a row whose data does not parse, such as the
    // full-list placeholder.
    if (row < 0 || row >= RowCount())
        return std::nullopt;
    return EventFromJson(actions_->item(row)->data(Qt::UserRole).toString());
}

QLineEdit* CMacroControlUI::RowPauseEdit(int row) const
{
    if (row < 0 || row >= RowCount())
        return nullptr;
    QWidget* w = actions_->itemWidget(actions_->item(row));
    return w ? w->findChild<QLineEdit*>(QStringLiteral("macro_delay")) : nullptr;
}

// With an event, the row gets two labels and a pause field. With nullopt it gets an empty widget:
// the placeholder added when the list is full. The item is inserted before SetRowEvent, which
// looks it up by position.
void CMacroControlUI::InsertRow(int position, const std::optional<MacroEvent>& event,
                                const QString& pauseText)
{
    auto* item = new QListWidgetItem;
    item->setSizeHint(QSize(0, kRowHeight));
    actions_->insertItem(position, item);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("macro_action"));
    row->setAccessibleName(Text("macro_action_accessible"));
    if (event) {
        auto* box = new QHBoxLayout(row);
        box->setContentsMargins(3, 0, 3, 0);
        box->setSpacing(6);
        auto* name = new QLabel(row);
        name->setObjectName(QStringLiteral("macro_action_name"));
        auto* state = new QLabel(row);
        state->setObjectName(QStringLiteral("macro_action_state"));
        auto* pause = new QLineEdit(row);
        pause->setObjectName(QStringLiteral("macro_delay"));
        pause->setAccessibleName(Text("macro_delay_accessible"));
        pause->setMaxLength(kPauseEditChars);
        pause->setFixedHeight(25);
        pause->setFixedWidth(kPauseEditWidth); // under the pause column's heading
        pause->setValidator(new QIntValidator(0, 999999, pause));
        pause->setText(pauseText);
        // The typed pause is clamped between 10 and kMaxMacroDelay, so 5 becomes 10 and empty or
        // invalid text becomes 10. The macro is then saved through Notify "killfocus".
        connect(pause, &QLineEdit::editingFinished, this, [this, pause] {
            // A typed pause is kept within what the device stores.
            bool ok = false;
            const int value = pause->text().toInt(&ok);
            const int clamped = std::clamp(ok ? value : kMinTypedPause, kMinTypedPause, int(kMaxMacroDelay));
            if (pause->text() != QString::number(clamped))
                pause->setText(QString::number(clamped));
            Notify(QStringLiteral("killfocus"), pause);
        });
        box->addWidget(name, 1);
        box->addWidget(state, 1);
        box->addWidget(pause);
        actions_->setItemWidget(item, row);
        SetRowEvent(position, *event);
    } else {
        actions_->setItemWidget(item, row);
    }
}

// Stores the event as JSON in the item, then updates the labels when the row has a widget with
// both of them.
void CMacroControlUI::SetRowEvent(int row, const MacroEvent& event)
{
    QListWidgetItem* item = actions_->item(row);
    item->setData(Qt::UserRole, EventJson(event));
    QWidget* w = actions_->itemWidget(item);
    if (!w)
        return;
    auto* name = w->findChild<QLabel*>(QStringLiteral("macro_action_name"));
    auto* state = w->findChild<QLabel*>(QStringLiteral("macro_action_state"));
    if (!name || !state)
        return;
    name->setText(MacroEventName(event));
    name->setProperty("macroStyle",
                      IsMouseKind(event) ? "macro_label_mouse_style" : "macro_label_keyboard_style");
    // Events of type 2 or 3 show an empty state label.
    const bool unnamed = event.type == 2 || event.type == 3;
    // A move shows its distance, which is held in `button`.
    if (IsMove(event)) {
        state->setText(QString::number(event.button));
        state->setProperty("macroStyle", "macro_label_text_style");
    } else if (unnamed) {
        state->clear();
        state->setProperty("macroStyle", "macro_label_text_style");
    } else {
        // By key, so that a change of language reaches the row.
        CResourceManager::SetControlText(
            state, QString::fromLatin1(event.IsDown() ? "macro_action_down" : "macro_action_up"));
        state->setProperty("macroStyle", event.IsDown() ? "macro_label_down_style" : "macro_label_up_style");
    }
    // The labels are polished again so that the style rules chosen by "macroStyle" follow the new
    // value.
    for (QLabel* l : {name, state}) {
        l->style()->unpolish(l);
        l->style()->polish(l);
    }
}

void CMacroControlUI::SetRowPause(int row, const QString& text)
{
    if (QLineEdit* edit = RowPauseEdit(row))
        edit->setText(text);
}

int CMacroControlUI::SelectedAction() const
{
    return actions_ ? actions_->currentRow() : -1;
}

void CMacroControlUI::SelectAction(int row)
{
    BindControls();
    if (actions_)
        actions_->setCurrentRow(row);
}

std::vector<MacroEvent> CMacroControlUI::ListedEvents() const
{
    std::vector<MacroEvent> out;
    for (int i = 0; i < RowCount(); ++i) {
        auto e = RowEvent(i);
        // Stops at the first row without an event, so rows after a placeholder are not listed.
        if (!e)
            break;
        out.push_back(*e);
    }
    return out;
}

QStringList CMacroControlUI::PauseTexts() const
{
    QStringList out;
    for (int i = 0; i < RowCount(); ++i) {
        QLineEdit* e = RowPauseEdit(i);
        out << (e ? e->text() : QString());
    }
    return out;
}

QStringList CMacroControlUI::ActionNames() const
{
    QStringList out;
    for (int i = 0; i < RowCount(); ++i) {
        QWidget* w = actions_->itemWidget(actions_->item(i));
        auto* name = w ? w->findChild<QLabel*>(QStringLiteral("macro_action_name")) : nullptr;
        auto* state = w ? w->findChild<QLabel*>(QStringLiteral("macro_action_state")) : nullptr;
        out << (name ? name->text() + QLatin1Char(' ') + state->text() : QString());
    }
    return out;
}

void CMacroControlUI::ScrollToSelectionSoon()
{
    // Runs 50 ms later on the page's timer. If the list has no current item by then, nothing
    // scrolls.
    QTimer::singleShot(kScrollDelayMs, this, [this] {
        if (actions_ && actions_->currentItem())
            actions_->scrollToItem(actions_->currentItem());
    });
}

// --- save ---

void CMacroControlUI::Save()
{
    const int selected = SelectedMacro();
    // Saving needs a selected macro whose item carries a guid.
    if (selected < 0 || names_->item(selected)->data(Qt::UserRole).toString().isEmpty())
        return;
    if (RowCount() > kMaxMacroEvents) {
        while (RowCount() > kMaxMacroEvents)
            delete actions_->takeItem(kMaxMacroEvents);
        host_.message(QStringLiteral("message_text_17"), false);
    }
    std::vector<MacroEvent> events;
    for (int i = 0; i < RowCount(); ++i) {
        QLineEdit* edit = RowPauseEdit(i);
        auto event = RowEvent(i);
        // Stops at the first row without an event, such as a placeholder.
        if (!event)
            break;
        QString text = edit ? edit->text() : QStringLiteral("0");
        // An empty pause is saved as 0 and shown as 0.
        if (text.isEmpty()) {
            text = QStringLiteral("0");
            edit->setText(text);
        }
        // What the device stores: 16 bits.
        const qlonglong value = std::clamp<qlonglong>(text.toLongLong(), 0, kMaxMacroDelay);
        event->delay = static_cast<std::uint16_t>(value);
        // The row's JSON is rewritten with the saved pause, so that RowEvent agrees with what the
        // store has.
        SetRowEvent(i, *event);
        events.push_back(*event);
    }
    // Saved under the text in the name list, not the name edit's text.
    const MacroStoreResult r = store_.SaveEvents(selected, names_->item(selected)->text(), events);
    if (!r.messageKey.isEmpty())
        host_.message(r.messageKey, false);
    if (r.ok && host_.macroEdited)
        host_.macroEdited();
}

// --- moving and deleting actions ---

void CMacroControlUI::MoveAction(const QString& button)
{
    BindControls();
    // Ignored while recording. "Delete all" works even when no action is selected.
    if (!actions_ || recording_)
        return;
    const int s = SelectedAction();
    const int last = RowCount() - 1;
    const std::string b = button.toStdString();
    if (b == "macro_btn_deleteall") {
        actions_->clear();
    } else if (s < 0) {
        return;
    } else if (b == "macro_btn_delete") {
        delete actions_->takeItem(s);
    } else {
        // Where each move button takes the selected action; -1: it stays (already at that end).
        const std::pair<const char*, int> targets[] = {{"macro_btn_uptop", s > 0 ? 0 : -1},
                                                       {"macro_btn_downbottom", s < last ? last : -1},
                                                       {"macro_btn_up", s > 0 ? s - 1 : -1},
                                                       {"macro_btn_down", s < last ? s + 1 : -1}};
        for (const auto& [name, to] : targets) {
            if (b != name || to < 0)
                continue;
            // The row is rebuilt: its event and pause text are read, its item is deleted, and a
            // new row is inserted at the target index of the shortened list.
            const auto event = RowEvent(s);
            const QString pause = RowPauseEdit(s) ? RowPauseEdit(s)->text() : QString();
            delete actions_->takeItem(s);
            InsertRow(to, event, pause);
            actions_->setCurrentRow(to);
        }
    }
    if (host_.lockDeviceSelection)
        host_.lockDeviceSelection(false);
    // Sends a change notice only. Moves and deletions are saved later, by Save.
    if (host_.macroEdited)
        host_.macroEdited();
}

// --- inserting mouse actions and moves ---

bool CMacroControlUI::InsertAfterSelection(MacroEvent event)
{
    // When the list is full, a placeholder is added at the end and false is returned, so
    // InsertMove does not save.
    if (RowCount() >= kMaxMacroEvents) {
        InsertRow(RowCount(), std::nullopt, QString()); // the placeholder that says the list is full
        return false;
    }
    // No selection counts as row 0. With 3 rows and row 1 selected, the new row goes to 2 and is
    // selected. An empty list puts it at 0.
    const int s = std::max(SelectedAction(), 0);
    actions_->setCurrentRow(-1);
    const int at = RowCount() == 0 ? 0 : s + 1;
    // The new action carries the fixed pause, as its field shows.
    event.delay = static_cast<std::uint16_t>(fixedPause_);
    InsertRow(at, event, QString::number(fixedPause_));
    // With a single row, s + 1 would be past the end, so that row stays unselected.
    if (RowCount() > 1)
        actions_->setCurrentRow(s + 1);
    ScrollToSelectionSoon();
    return true;
}

void CMacroControlUI::InsertMouseAction(int row, bool alsoRelease)
{
    // For a click, the release goes after the press, because the press is then the selected row.
    // Saves even when an insertion failed.
    InsertAfterSelection(EventOfMouseRow(row));
    if (alsoRelease)
        InsertAfterSelection(EventOfMouseRow(row + 1));
    Save();
}

void CMacroControlUI::InsertMove(const QString& button)
{
    BindControls();
    if (!actions_ || SelectedMacro() < 0)
        return;
    for (const MoveButton& m : kMoveButtons) {
        if (button != QLatin1String(m.button))
            continue;
        const auto* edit = qobject_cast<QLineEdit*>(Find(m.edit));
        MacroEvent e = EventOfMouseRow(m.row);
        // The distance is masked to a byte, so 300 becomes 44. The edit's validator allows 0-999.
        e.button = static_cast<std::uint8_t>(edit ? edit->text().toInt() & 0xFF : 0);
        if (InsertAfterSelection(e))
            Save();
        return;
    }
}

void CMacroControlUI::OpenActionMenu(const QPoint& globalPos)
{
    // No menu while recording or without a selected macro. exec blocks until a choice, and returns
    // null when nothing was chosen.
    if (recording_ || SelectedMacro() < 0)
        return;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("macro_action_menu"));
    for (const MenuItem& item : kActionMenu) {
        if (!item.name) {
            menu.addSeparator();
            continue;
        }
        QAction* a = menu.addAction(Text(item.textKey));
        a->setObjectName(QString::fromLatin1(item.name));
    }
    if (QAction* chosen = menu.exec(globalPos))
        OnMenuItem(chosen->objectName());
}

void CMacroControlUI::OnMenuItem(const QString& item)
{
    BindControls();
    const std::string n = item.toStdString();
    const auto* fixed = qobject_cast<QAbstractButton*>(Find("macro_check_time"));
    // Menu recordings with mode 0 take 2 when the fixed-pause option is checked, otherwise 1.
    const int realOrFixed = fixed && fixed->isChecked() ? 2 : 1;
    for (const MenuRecording& r : kMenuRecordings) {
        if (n == r.name) {
            StartRecording(r.recordingMode ? r.recordingMode : realOrFixed, r.hookMode);
            return;
        }
    }
    // Mouse items are matched by prefix and then by suffix. For example, "middle_click" gives
    // press row 4, then release row 5.
    for (const MenuButton& b : kMenuButtons) {
        if (n.rfind(b.prefix, 0) != 0)
            continue;
        const std::string what = n.substr(std::string(b.prefix).size());
        if (what == "down")
            InsertMouseAction(b.pressRow, false);
        else if (what == "up")
            InsertMouseAction(b.pressRow + 1, false);
        else if (what == "click")
            InsertMouseAction(b.pressRow, true);
        return;
    }
}

// --- recording ---

void CMacroControlUI::SetHint(const QString& key)
{
    // The key is kept, so HintText gives the text in the current language. The label is set by
    // key, so a language change reaches it.
    hintKey_ = key;
    if (hint_) {
        CResourceManager::SetControlText(hint_, key);
        CResourceManager::SetControlToolTip(hint_, key); // the whole text where the panel is short
    }
}

QString CMacroControlUI::HintText() const
{
    return hintKey_.isEmpty() ? QString() : CResourceManager::GetInstance().GetText(hintKey_);
}

// The record button needs a selected macro and a desktop whose input can be recorded.
void CMacroControlUI::UpdateRecordButton()
{
    // Left alone while recording, when the button is hidden anyway.
    if (!startButton_ || recording_)
        return;
    // A failure's text is shown both as the tooltip and as the hint.
    const HookFailure available = CDeviceHook::Availability();
    const bool selected = SelectedMacro() >= 0;
    startButton_->setEnabled(selected && available == HookFailure::None);
    if (available != HookFailure::None) {
        CResourceManager::SetControlToolTip(startButton_, QString::fromLatin1(HookFailureTextKey(available)));
        SetHint(QString::fromLatin1(HookFailureTextKey(available)));
    } else if (!selected) {
        CResourceManager::SetControlToolTip(startButton_, QStringLiteral("macro_record_needs_macro"));
    } else {
        CResourceManager::SetControlToolTip(startButton_, QStringLiteral("macro_btn_starredio_tip"));
    }
}

void CMacroControlUI::ReadFixedPause()
{
    auto* edit = qobject_cast<QLineEdit*>(Find("macro_fixed_time_edit"));
    if (!edit)
        return;
    // An unchanged value is left alone. Otherwise it is capped at kMaxMacroDelay and raised to 10
    // with a message: 5 becomes 10, and text that is not a number reads as 0.
    const unsigned long typed = edit->text().toULong();
    if (typed == static_cast<unsigned long>(fixedPause_))
        return;
    unsigned long value = std::min<unsigned long>(typed, kMaxMacroDelay);
    if (value < static_cast<unsigned long>(kMinTypedPause)) {
        value = kMinTypedPause;
        host_.message(QStringLiteral("message_text_31"), false);
    }
    // The field shows the value actually used, with the cursor at its end.
    edit->setText(QString::number(value));
    edit->setCursorPosition(edit->text().size());
    fixedPause_ = static_cast<int>(value);
}

void CMacroControlUI::LockEditor(bool locked)
{
    // The lists ignore mouse input instead of being disabled.
    for (const char* name : {"macro_name_tab", "macro_name_list", "macro_action_list"}) {
        if (QWidget* w = Find(name)) {
            w->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
            for (QWidget* child : w->findChildren<QWidget*>())
                child->setAttribute(Qt::WA_TransparentForMouseEvents, locked);
        }
    }
    // The tool panels are locked, but not the stop button and the hint they hold.
    for (const char* name : {"macro_tab_macroaction_edit", "macro_tab_macrodelay_edit"}) {
        QWidget* panel = Find(name);
        if (!panel)
            continue;
        for (QWidget* w : panel->findChildren<QWidget*>()) {
            // Ancestors of the stop button stay enabled, because disabling a parent would also
            // disable the button.
            if (w != startButton_ && w != stopButton_ && w != hint_ && !w->isAncestorOf(stopButton_))
                w->setEnabled(!locked);
        }
    }
    if (startButton_)
        startButton_->setVisible(!locked);
    if (stopButton_)
        stopButton_->setVisible(locked);
}

bool CMacroControlUI::StartRecording(int recordingMode, int hookMode)
{
    BindControls();
    // Also returns false when the hook fails to start; the hint and a message then show why.
    if (recording_ || SelectedMacro() < 0)
        return false; // nothing to record into
    recordingMode_ = recordingMode;
    // Intervals in mode 1 count from here, so the first recorded pause measures the time since the
    // start.
    lastEventTime_ = tickCount();
    if (recordingMode == 2)
        ReadFixedPause();
    const HookFailure failure = hook_->Start(hookMode, true, true);
    if (failure != HookFailure::None) {
        SetHint(QString::fromLatin1(HookFailureTextKey(failure)));
        host_.message(QString::fromLatin1(HookFailureTextKey(failure)), false);
        return false;
    }
    recording_ = true;
    LockEditor(true);
    SetHint(QStringLiteral("macro_record_hint_text"));
    if (host_.lockDeviceSelection)
        host_.lockDeviceSelection(true);
    if (host_.macroEdited)
        host_.macroEdited();
    return true;
}

void CMacroControlUI::StopRecording()
{
    if (!recording_)
        return;
    // Cleared before Stop, so an end callback that runs meanwhile finds the flag off and does not
    // stop a second time.
    recording_ = false;
    hook_->Stop();
    LockEditor(false);
    SetHint(QString());
    if (host_.lockDeviceSelection)
        host_.lockDeviceSelection(false);
    // What was recorded is saved on stopping.
    Save();
    UpdateRecordButton();
}

void CMacroControlUI::OnHookMessage(MessageId message, WParam wParam, LParam lParam)
{
    BindControls();
    const RecorderMessage* m = FindRecorderMessage(message);
    // lParam points to the hook's record. Its type is chosen by the table's `mouse` flag.
    if (!m || !lParam || !actions_)
        return;
    if (m->mouse)
        OnMouseHook(message, wParam, *reinterpret_cast<const MouseHookRecord*>(lParam));
    else
        OnKeyHook(message, wParam, *reinterpret_cast<const KeyHookRecord*>(lParam));
}

std::uint16_t CMacroControlUI::TakeInterval(std::uint32_t eventTime)
{
    switch (recordingMode_) {
    case 1: {
        // Unsigned subtraction still gives the right interval when the tick count wraps. For
        // example, previous 1000 and event 1350 give 350, capped at kMaxMacroDelay.
        const std::uint32_t elapsed = eventTime - lastEventTime_;
        lastEventTime_ = eventTime;
        return static_cast<std::uint16_t>(std::min<std::uint32_t>(elapsed, kMaxMacroDelay));
    }
    case 2:
        return static_cast<std::uint16_t>(fixedPause_);
    default:
        // Without pauses (mode 3), the interval is 0.
        return 0;
    }
}

void CMacroControlUI::OnKeyHook(MessageId message, WParam wParam, const KeyHookRecord& key)
{
    // A held key repeats its press: a press of the remembered key is dropped. The release of that
    // key clears the memory. A release of any other key is still recorded.
    const bool press = wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN;
    const bool extended = (key.flags & kKeyFlagExtended) != 0;
    KeyMemory& memory = KeyMemories()[message];
    const bool remembered = memory.scanCode == key.scanCode && memory.extended == extended;
    if (press) {
        if (remembered)
            return; // a repeat of the key held down
        memory = {key.scanCode, extended};
    } else if (remembered) {
        memory = {};
    }
    // The scan code is cut to its low byte for the lookup. Keys that are not in the table are not
    // recorded.
    const auto row = FindKeyRowByScanCode(static_cast<std::uint8_t>(key.scanCode), extended);
    if (!row)
        return;
    const KeyTableRow& k = kKeyTable[static_cast<std::size_t>(*row)];
    MacroEvent e;
    // A non-zero byte2 makes a key event; otherwise a non-zero byte1 makes a modifier event.
    if (k.byte2 != 0) {
        e.type = kMacroTypeKey;
        e.button = k.byte2;
    } else if (k.byte1 != 0) {
        e.type = kMacroTypeModifier;
        e.button = k.byte1;
    }
    e.action = press ? "down" : "up";
    AddRecorded(message, e, key.time);
}

void CMacroControlUI::OnMouseHook(MessageId message, WParam wParam, const MouseHookRecord& mouse)
{
    std::optional<int> row = FindMouseRowByMessage(static_cast<std::uint16_t>(wParam));
    if (!row && (wParam == WM_XBUTTONDOWN || wParam == WM_XBUTTONUP)) {
        // The high word of mouseData picks the forward (rows 6/7) or back (rows 8/9) button, and a
        // release adds 1. These are the same rows that kMenuButtons uses.
        const std::uint32_t which = mouse.mouseData >> 16;
        const int release = wParam == WM_XBUTTONUP ? 1 : 0;
        if (which == kExtraButtonForward)
            row = 6 + release;
        else if (which == kExtraButtonBack)
            row = 8 + release;
    }
    if (!row)
        return;
    WParam& memory = MouseMemories()[message];
    // The same wParam twice in a row is dropped, so only the first of two left presses without a
    // release in between is recorded.
    if (memory == wParam)
        return;
    memory = wParam;
    // The click that stops the recording is not part of it.
    if ((wParam == WM_LBUTTONDOWN || wParam == WM_LBUTTONUP) && stopButton_ && stopButton_->isVisible()) {
        // The stop button's rectangle in screen coordinates, compared with the hook's screen
        // position.
        const QRect screenRect(stopButton_->mapToGlobal(QPoint(0, 0)), stopButton_->size());
        if (screenRect.contains(mouse.x, mouse.y))
            return;
    }
    AddRecorded(message, EventOfMouseRow(*row), mouse.time);
}

void CMacroControlUI::AddRecorded(MessageId message, const MacroEvent& event, std::uint32_t eventTime)
{
    const RecorderMessage* m = FindRecorderMessage(message);
    if (!m)
        return;
    const int s = SelectedAction();
    // Replace needs a selected row. It keeps that row's action and delay, and changes only its
    // button and type.
    if (m->variant == Variant::Replace) {
        auto selected = RowEvent(s);
        if (!selected)
            return;
        selected->button = event.button;
        selected->type = event.type;
        SetRowEvent(s, *selected);
        ScrollToSelectionSoon();
        return;
    }
    // Before and After need a selection; Append does not.
    if ((m->variant == Variant::Before || m->variant == Variant::After) && s < 0)
        return;
    // When the list is full, a placeholder is added and no interval is taken, so the clock does
    // not move on.
    if (RowCount() >= kMaxMacroEvents) {
        InsertRow(RowCount(), std::nullopt, QString());
        return;
    }
    // With 4 rows and row 1 selected: Append gives 4, Before gives 1, After gives 2.
    const int at = m->variant == Variant::Append ? RowCount() : m->variant == Variant::Before ? s : s + 1;
    // Taken even for row 0, so that the clock moves on to this event.
    const std::uint16_t interval = TakeInterval(eventTime);
    MacroEvent added = event;
    QString pauseText;
    // The new row's own pause is fixed or 0 (shown as 10). The next recorded action replaces it
    // with the measured interval.
    if (at == 0) {
        added.delay = 0;
        pauseText = QStringLiteral("10");
    } else {
        added.delay = recordingMode_ == 2 ? static_cast<std::uint16_t>(fixedPause_) : 0;
        pauseText = recordingMode_ == 2 ? QString::number(fixedPause_) : QStringLiteral("10");
    }
    InsertRow(at, added, pauseText);
    if (at > 0) {
        // The action before the new one waits until the new one: that is its pause.
        if (auto before = RowEvent(at - 1)) {
            before->delay = interval;
            SetRowEvent(at - 1, *before);
            SetRowPause(at - 1, QString::number(interval));
        }
    }
    // Before selects the row that was selected, now shifted down, so further Before recordings
    // keep going in front of it. After and Append select the new row, so the next After goes after
    // it.
    actions_->setCurrentRow(m->variant == Variant::Before ? at + 1 : at);
    ScrollToSelectionSoon();
}

} // namespace orvid

/*
 * Edits one key's assignment in widgets of a layout built elsewhere and found by object name:
 * bytes are decoded into a KeyPageState and shown, and the widgets are read back into a state,
 * clamped, encoded and passed to the page's apply and write hooks. Bind runs once, on the first
 * show or the first call that needs widgets, and it must succeed before anything else takes
 * effect. m_working holds the assignment as last built or shown, m_default holds the key's
 * default, and m_panels holds the state last shown, which is the base that PageState starts from.
 * Apply counts a change in m_changes, and a write callback disables the save, cancel and write
 * buttons only if no change came after that write began. The page can also start one shared
 * on-screen keyboard process.
 */
#include "pages/key_set_control.h"

#include "input_audio/hook_session.h"
#include "macros/key_tables.h"
#include "platform/trace.h"
#include "platform/ui_language.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileInfo>
#include <QIntValidator>
#include <QLineEdit>
#include <QProcess>
#include <QStackedWidget>
#include <QStandardPaths>

#include <array>

namespace orvid {

namespace {

// Every widget is looked up with findChild on each use. Where a name is not in the layout, the
// step that needs it returns null and that step is skipped.
constexpr const char* kLayout = "keyset_layout";
constexpr const char* kPanels = "function_switch_tablayout";
constexpr const char* kFunctionCombo = "keyset_function_combo";
constexpr const char* kMouseCombo = "keyset_mousekey_combo";
constexpr const char* kSwingCombo = "keyset_mouseswing_combo";
constexpr const char* kSwingCount = "keyset_mouseswing_num_edit";
constexpr const char* kSwingPause = "keyset_mouseswing_delay_edit";
constexpr const char* kSwingSpeed = "keyset_mouseswing_speed_edit";
constexpr const char* kWheelCombo = "keyset_mousewheel_combo";
constexpr const char* kWheelCount = "keyset_mousewheel_num_edit";
constexpr const char* kWheelPause = "keyset_mousewheel_delay_edit";
constexpr const char* kWheelSpeed = "keyset_mousewheel_speed_edit";
constexpr const char* kDpiCombo = "keyset_mousedpi_combo";
constexpr const char* kFireInterval = "keyset_mousefire_interval_edit";
constexpr const char* kFireShots = "keyset_mousefire_num_edit";
constexpr const char* kKeyText = "keyset_keyboard_text_edit";
constexpr const char* kMediaCombo = "keyset_media_combo";
constexpr const char* kSystemCombo = "keyset_system_combo";
constexpr const char* kMacroCombo = "keyset_macro_combo";
constexpr const char* kPlayModeCombo = "keyset_macro_over_combo";
constexpr const char* kRepeatLayout = "keyset_macro_cycle_layout";
constexpr const char* kRepeatEdit = "keyset_macro_cycle_edit";
constexpr const char* kGunCombo = "keyset_gunkey_combo";
constexpr const char* kShortcutCombo = "keyset_combokey_combo";
constexpr const char* kSaveButton = "key_butt_keysave";
constexpr const char* kDefaultButton = "key_butt_keydefalut";
constexpr const char* kCancelButton = "key_butt_keycancel";
constexpr const char* kWriteButton = "key_butt_prosave";
constexpr const char* kOnScreenButton = "key_fictitious_keyboard";
// The modifier options are check buttons named with this prefix followed by 0 to 4.
// SetModifierOption keeps at most one of them checked; Qt's auto-exclusivity is not used.
constexpr const char* kModifierPrefix = "key_ComBox_check_";
constexpr int kModifierOptions = 5;
// The play mode whose repeat count field is shown.
constexpr int kRepeatPlayMode = 4;
// Programs that show an on-screen keyboard, tried in order.
constexpr std::array<const char*, 1> kOnScreenKeyboards{"onboard"};

// Item i gets row i's name key. A combo that already has items keeps them, so a combo the layout
// filled is not filled twice.
template <std::size_t N> void FillFromTable(QComboBox* combo, const std::array<PredefinedKeyRow, N>& table)
{
    if (!combo || combo->count() > 0) {
        return;
    }
    for (const PredefinedKeyRow& row : table) {
        CResourceManager::AddComboItem(combo, QString::fromLatin1(row.nameKey));
    }
}

// Reads trimmed decimal text. For example, " 12 " gives 12, while "" or "1a" gives the fallback.
int ReadNumber(const QLineEdit* edit, int fallback)
{
    if (!edit) {
        return fallback;
    }
    bool ok = false;
    const int value = edit->text().trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

// An unchanged field is not rewritten, so its cursor and undo state stay as they are.
void WriteNumber(QLineEdit* edit, int value)
{
    if (edit && edit->text() != QString::number(value)) {
        edit->setText(QString::number(value));
    }
}

// Any item outside the combo's range, -1 included, selects index -1. A value the combo does not
// list then shows as nothing chosen, not as some other item.
void Select(QComboBox* combo, int item)
{
    if (combo) {
        combo->setCurrentIndex(item >= 0 && item < combo->count() ? item : -1);
    }
}

// Returns -1 both for a missing combo and for no selection, which matches what Select shows.
int Selected(const QComboBox* combo)
{
    return combo ? combo->currentIndex() : -1;
}

// A function-local static, so one pid is shared by every page in the process. A value of 0 means
// nothing has been started.
qint64& OnScreenKeyboardPid()
{
    static qint64 pid = 0;
    return pid;
}

} // namespace

// The child widgets do not exist yet; Bind finds them later.
CKeySetControlUI::CKeySetControlUI(QWidget* parent) : QWidget(parent) {}

template <class T> T* CKeySetControlUI::Control(const char* name) const
{
    return findChild<T*>(QString::fromLatin1(name));
}

// Binding waits until the first show, by which time the layout's widgets have been added.
void CKeySetControlUI::showEvent(QShowEvent* event)
{
    Bind();
    QWidget::showEvent(event);
}

void CKeySetControlUI::Bind()
{
    // m_bound is set only once the function combo has been found, so a call made before the layout
    // exists returns and the next call tries again.
    if (m_bound) {
        return;
    }
    auto* functions = Control<QComboBox>(kFunctionCombo);
    if (!functions) {
        return; // the layout is not built yet
    }
    m_bound = true;
    // Item i of the layout's function list is function i; its user data says so.
    for (int i = 0; i < functions->count(); ++i) {
        // The function number is stored as item data, so findData maps a function to its item.
        // This still holds after SetDeviceKind removes items: removing the DPI item moves the
        // later items up, but their data stays the same.
        functions->setItemData(i, QString::number(i));
    }
    FillFromTable(Control<QComboBox>(kMouseCombo), kMouseButtonTable);
    FillFromTable(Control<QComboBox>(kDpiCombo), kDpiKeyTable);
    FillFromTable(Control<QComboBox>(kMediaCombo), kMediaKeyTable);
    FillFromTable(Control<QComboBox>(kSystemCombo), kSystemKeyTable);
    FillFromTable(Control<QComboBox>(kShortcutCombo), kShortcutKeyTable);
    if (auto* guns = Control<QComboBox>(kGunCombo); guns && guns->count() == 0) {
        for (const char* key : kGunKeyNames) {
            CResourceManager::AddComboItem(guns, QString::fromLatin1(key));
        }
    }

    // activated fires only on the user's choice and not on setCurrentIndex, so ShowPageState can
    // select items without calling Apply.
    connect(functions, &QComboBox::activated, this, [this] { OnFunctionChosen(); });
    for (const char* name : {kMouseCombo, kSwingCombo, kWheelCombo, kDpiCombo, kMediaCombo, kSystemCombo,
                             kMacroCombo, kGunCombo, kShortcutCombo}) {
        if (auto* combo = Control<QComboBox>(name)) {
            connect(combo, &QComboBox::activated, this, [this] { Apply(); });
        }
    }
    if (auto* playMode = Control<QComboBox>(kPlayModeCombo)) {
        connect(playMode, &QComboBox::activated, this, [this] { OnPlayModeChosen(); });
    }
    for (const char* name : {kSwingCount, kSwingPause, kSwingSpeed, kWheelCount, kWheelPause, kWheelSpeed,
                             kFireInterval, kFireShots, kRepeatEdit}) {
        if (auto* edit = Control<QLineEdit>(name)) {
            // The validator is owned by the edit. editingFinished fires on Return or when focus
            // leaves the edit, and programmatic setText does not trigger it.
            edit->setValidator(new QIntValidator(0, 999, edit));
            connect(edit, &QLineEdit::editingFinished, this, [this] { Apply(); });
        }
    }
    if (auto* text = Control<QLineEdit>(kKeyText)) {
        // The field only shows the captured key's name. The event filter starts the capture on
        // focus and takes in any key typed into the field.
        text->setReadOnly(true); // typing goes through the input hook
        text->installEventFilter(this);
    }
    for (int k = 0; k < kModifierOptions; ++k) {
        if (auto* option =
                findChild<QAbstractButton*>(QString::fromLatin1(kModifierPrefix) + QString::number(k))) {
            // Each click re-checks only the clicked option through OnModifierClicked, so clicking
            // the checked option leaves it checked. Only SetModifierOption(-1) clears every
            // option.
            option->setCheckable(true);
            option->setAutoExclusive(false);
            connect(option, &QAbstractButton::clicked, this, [this, k] { OnModifierClicked(k); });
        }
    }
    // Connects a button's click to the slot, or does nothing if the layout has no button of that
    // name.
    auto click = [this](const char* name, auto slot) {
        if (auto* button = Control<QAbstractButton>(name)) {
            connect(button, &QAbstractButton::clicked, this, slot);
        }
    };
    click(kSaveButton, [this] { Apply(); });
    click(kDefaultButton, [this] { RestoreDefault(); });
    click(kCancelButton, [this] { Cancel(); });
    click(kWriteButton, [this] { WriteToDevice(); });
    click(kOnScreenButton, [this] { StartOnScreenKeyboard(); });
    // The button is shown only if some program from kOnScreenKeyboards is found on the PATH.
    if (auto* onScreen = Control<QWidget>(kOnScreenButton)) {
        onScreen->setVisible(!OnScreenKeyboardProgram().isEmpty());
    }
    // The non-function panels get their defaults, and the three action buttons start disabled,
    // with no change counted.
    ResetPanels();
    LockButtons(false);
    // A SetDeviceKind call made before binding returned early because the combo was missing, so
    // the keyboard's item removal is done now.
    if (m_deviceKind == kKeyboardKind) {
        SetDeviceKind(m_deviceKind);
    }
}

// ---- showing ----

void CKeySetControlUI::ShowKey(const KeyListEntry& entry)
{
    // The key's current bytes become the working copy. The default is kept for RestoreDefault and
    // as an argument to decoding and encoding.
    m_working = entry.current;
    m_default = entry.defaultAssignment;
    Show(m_working);
}

void CKeySetControlUI::ShowDefault()
{
    Show(m_default);
}

void CKeySetControlUI::ShowWorking()
{
    Show(m_working);
}

void CKeySetControlUI::Show(const KeyAssignmentBytes& shown)
{
    Bind();
    bool clearKey = false;
    // The decoder is given the current page state, so panels the assignment does not describe keep
    // what they show.
    const std::optional<KeyPageState> state =
        DecodeKeyAssignment(shown, m_default, MacroCount(), PageState(), &clearKey);
    // When the decoder reports clearKey, a0 and a1 of the working copy are zeroed before anything
    // is shown.
    if (clearKey) {
        m_working.a1 = 0;
        m_working.a0 = 0;
    }
    auto* layout = Control<QWidget>(kLayout);
    auto* functions = Control<QComboBox>(kFunctionCombo);
    // A failed decode, or a function with no item (such as DPI after a keyboard's items were
    // removed), hides the layout and leaves the widgets untouched.
    const int item = state && functions ? functions->findData(QString::number(state->function)) : -1;
    if (layout) {
        layout->setVisible(item >= 0);
    }
    if (item < 0) {
        return;
    }
    functions->setCurrentIndex(item);
    ShowPageState(*state);
}

void CKeySetControlUI::ShowPanel(int function)
{
    if (auto* panels = Control<QStackedWidget>(kPanels);
        panels && function >= 0 && function < panels->count()) {
        panels->setCurrentIndex(function);
    }
}

KeyPageState CKeySetControlUI::PageState() const
{
    // Starting from m_panels keeps fields that have no widget of their own, such as keyNameKey and
    // keyUsage, as they were last shown or captured.
    KeyPageState s = m_panels;
    const auto* functions = Control<QComboBox>(kFunctionCombo);
    // The function comes from the item's data, not its index, since SetDeviceKind may have removed
    // items.
    s.function =
        functions && functions->currentIndex() >= 0 ? functions->currentData().toString().toInt() : -1;
    s.mouseButton = Selected(Control<QComboBox>(kMouseCombo));
    s.swingDirection = Selected(Control<QComboBox>(kSwingCombo));
    s.swingCount = ReadNumber(Control<QLineEdit>(kSwingCount), 0);
    s.swingPause = ReadNumber(Control<QLineEdit>(kSwingPause), 0);
    s.swingSpeed = ReadNumber(Control<QLineEdit>(kSwingSpeed), 0);
    s.wheelDirection = Selected(Control<QComboBox>(kWheelCombo));
    s.wheelCount = ReadNumber(Control<QLineEdit>(kWheelCount), 0);
    s.wheelPause = ReadNumber(Control<QLineEdit>(kWheelPause), 0);
    s.wheelSpeed = ReadNumber(Control<QLineEdit>(kWheelSpeed), 0);
    s.dpi = Selected(Control<QComboBox>(kDpiCombo));
    s.fireInterval = ReadNumber(Control<QLineEdit>(kFireInterval), 0);
    s.fireShots = ReadNumber(Control<QLineEdit>(kFireShots), 0);
    s.modifier = -1;
    for (int k = 0; k < kModifierOptions; ++k) {
        const auto* option =
            findChild<QAbstractButton*>(QString::fromLatin1(kModifierPrefix) + QString::number(k));
        // If several options were checked, the highest one wins; with none checked the modifier
        // stays -1.
        if (option && option->isChecked()) {
            s.modifier = k;
        }
    }
    // A cleared key field also clears the key's name and usage. Otherwise the values from m_panels
    // stand.
    if (const auto* text = Control<QLineEdit>(kKeyText); text && text->text().isEmpty()) {
        s.keyNameKey = "";
        s.keyUsage = 0;
    }
    s.media = Selected(Control<QComboBox>(kMediaCombo));
    s.system = Selected(Control<QComboBox>(kSystemCombo));
    s.macro = Selected(Control<QComboBox>(kMacroCombo));
    s.playMode = Selected(Control<QComboBox>(kPlayModeCombo));
    // A repeat count that is empty or not a number reads as 1.
    s.repeat = ReadNumber(Control<QLineEdit>(kRepeatEdit), 1);
    s.gun = Selected(Control<QComboBox>(kGunCombo));
    s.shortcut = Selected(Control<QComboBox>(kShortcutCombo));
    return s;
}

void CKeySetControlUI::ShowPageState(const KeyPageState& s)
{
    Bind();
    // The full state is kept so that PageState can fill in whatever the widgets do not hold.
    m_panels = s;
    if (auto* functions = Control<QComboBox>(kFunctionCombo)) {
        const int item = functions->findData(QString::number(s.function));
        // If the function has no item, the previous selection stays, but ShowPanel below still
        // switches to that function's panel if the stack has one.
        if (item >= 0) {
            functions->setCurrentIndex(item);
        }
    }
    ShowPanel(s.function);
    Select(Control<QComboBox>(kMouseCombo), s.mouseButton);
    Select(Control<QComboBox>(kSwingCombo), s.swingDirection);
    WriteNumber(Control<QLineEdit>(kSwingCount), s.swingCount);
    WriteNumber(Control<QLineEdit>(kSwingPause), s.swingPause);
    WriteNumber(Control<QLineEdit>(kSwingSpeed), s.swingSpeed);
    Select(Control<QComboBox>(kWheelCombo), s.wheelDirection);
    WriteNumber(Control<QLineEdit>(kWheelCount), s.wheelCount);
    WriteNumber(Control<QLineEdit>(kWheelPause), s.wheelPause);
    WriteNumber(Control<QLineEdit>(kWheelSpeed), s.wheelSpeed);
    Select(Control<QComboBox>(kDpiCombo), s.dpi);
    WriteNumber(Control<QLineEdit>(kFireInterval), s.fireInterval);
    WriteNumber(Control<QLineEdit>(kFireShots), s.fireShots);
    SetModifierOption(s.modifier);
    if (auto* text = Control<QLineEdit>(kKeyText)) {
        const bool empty = s.keyNameKey == nullptr || *s.keyNameKey == '\0';
        text->setText(empty ? QString()
                            : CResourceManager::GetInstance().GetText(QString::fromLatin1(s.keyNameKey)));
    }
    Select(Control<QComboBox>(kMediaCombo), s.media);
    Select(Control<QComboBox>(kSystemCombo), s.system);
    Select(Control<QComboBox>(kMacroCombo), s.macro);
    Select(Control<QComboBox>(kPlayModeCombo), s.playMode);
    WriteNumber(Control<QLineEdit>(kRepeatEdit), s.repeat);
    if (auto* repeat = Control<QWidget>(kRepeatLayout)) {
        // The repeat count is visible only for a macro in the repeat play mode.
        repeat->setVisible(s.function == kKeyFunctionMacro && s.playMode == kRepeatPlayMode);
    }
    Select(Control<QComboBox>(kGunCombo), s.gun);
    Select(Control<QComboBox>(kShortcutCombo), s.shortcut);
}

// ---- applying ----

KeyListEntry CKeySetControlUI::Build()
{
    Bind();
    KeyPageState state = PageState();
    // The state is clamped before encoding, and the clamped numbers are written back below.
    ClampKeyPage(state);
    const KeyAssignmentBytes encoded = EncodeKeyPage(state, m_working, m_default, MacroCount());
    // The edits show the numbers as they were stored.
    WriteNumber(Control<QLineEdit>(kSwingCount), state.swingCount);
    WriteNumber(Control<QLineEdit>(kSwingPause), state.swingPause);
    WriteNumber(Control<QLineEdit>(kSwingSpeed), state.swingSpeed);
    WriteNumber(Control<QLineEdit>(kWheelCount), state.wheelCount);
    WriteNumber(Control<QLineEdit>(kWheelPause), state.wheelPause);
    WriteNumber(Control<QLineEdit>(kWheelSpeed), state.wheelSpeed);
    WriteNumber(Control<QLineEdit>(kFireInterval), state.fireInterval);
    WriteNumber(Control<QLineEdit>(kFireShots), state.fireShots);
    WriteNumber(Control<QLineEdit>(kRepeatEdit), state.repeat);
    // Only the working copy changes here; the default is never changed.
    m_working = encoded;
    return {m_working, m_default};
}

void CKeySetControlUI::Apply()
{
    const KeyListEntry entry = Build();
    // The apply hook is optional. The buttons are enabled and a change is counted in either case.
    if (m_hooks.apply) {
        m_hooks.apply(entry);
    }
    LockButtons(true);
}

void CKeySetControlUI::WriteToDevice()
{
    if (!m_hooks.write) {
        return;
    }
    // A snapshot of the change count. For example, if the count is 3 when the write starts and
    // Apply raises it to 4 before the result arrives, the buttons stay enabled because something
    // is still unwritten.
    const int changes = m_changes;
    // The QPointer makes the callback do nothing if the page has been destroyed before the result
    // comes back.
    m_hooks.write([page = QPointer<CKeySetControlUI>(this), changes](KeyWriteResult result) {
        if (!page) {
            return;
        }
        if (result == KeyWriteResult::MacrosTooLarge) {
            // The key shown goes back to its default, as the default button does, but nothing is
            // written: the user chooses what to send instead.
            page->ShowDefault();
            page->Apply();
            return;
        }
        if (result == KeyWriteResult::Written && page->m_changes == changes) {
            page->LockButtons(false);
        }
    });
}

void CKeySetControlUI::RestoreDefault()
{
    ShowDefault();
    // On other kinds of device the default is only shown, and the user saves it. A keyboard's
    // default is applied and written at once.
    if (m_deviceKind != kKeyboardKind) {
        return;
    }
    Apply();
    WriteToDevice();
}

void CKeySetControlUI::Cancel()
{
    // Edits not yet applied are dropped, and the buttons are disabled without counting a change.
    ShowWorking();
    LockButtons(false);
}

void CKeySetControlUI::OnFunctionChosen()
{
    auto* functions = Control<QComboBox>(kFunctionCombo);
    // Item data gives the function number; without a combo, 0 is used.
    const int function = functions ? functions->currentData().toString().toInt() : 0;
    ShowPanel(function);
    // Switching to the keyboard function clears the key and its modifier, so a new key has to be
    // captured.
    if (function == kKeyFunctionKeyboard) {
        m_panels.keyNameKey = "";
        m_panels.keyUsage = 0;
        if (auto* text = Control<QLineEdit>(kKeyText)) {
            text->clear();
        }
        SetModifierOption(-1);
    }
    if (auto* repeat = Control<QWidget>(kRepeatLayout)) {
        // The repeat count is shown only for the macro function in the repeat play mode.
        repeat->setVisible(function == kKeyFunctionMacro &&
                           Selected(Control<QComboBox>(kPlayModeCombo)) == kRepeatPlayMode);
    }
    Apply();
}

void CKeySetControlUI::OnPlayModeChosen()
{
    if (auto* repeat = Control<QWidget>(kRepeatLayout)) {
        repeat->setVisible(Selected(Control<QComboBox>(kPlayModeCombo)) == kRepeatPlayMode);
    }
    Apply();
}

void CKeySetControlUI::OnModifierClicked(int option)
{
    SetModifierOption(option);
    Apply();
}

bool CKeySetControlUI::OnTypedKey(std::uint8_t scanCode, bool extended)
{
    Bind();
    KeyPageState state = PageState();
    // If the typed key is not taken, false is returned and nothing is shown or applied.
    const std::optional<KeyPageState> typed = CaptureTypedKey(state, scanCode, extended);
    if (!typed) {
        return false;
    }
    ShowPageState(*typed);
    Apply();
    return true;
}

// ---- lists and buttons ----

void CKeySetControlUI::SetDeviceKind(int kind)
{
    m_deviceKind = kind;
    auto* functions = Control<QComboBox>(kFunctionCombo);
    // Only a keyboard loses items. If the combo does not exist yet, Bind repeats this once it
    // does.
    if (!functions || kind != kKeyboardKind) {
        return;
    }
    // Keyboards have no DPI and no gun keys.
    for (int function : {kKeyFunctionDpi, kKeyFunctionGun}) {
        const int item = functions->findData(QString::number(function));
        if (item >= 0) {
            functions->removeItem(item);
        }
    }
}

int CKeySetControlUI::MacroCount() const
{
    // The macro count is the combo's item count, which the decoder and encoder use as their range.
    const auto* macros = Control<QComboBox>(kMacroCombo);
    return macros ? macros->count() : 0;
}

void CKeySetControlUI::SetMacroNames(const QStringList& names)
{
    Bind();
    auto* macros = Control<QComboBox>(kMacroCombo);
    if (!macros) {
        return;
    }
    macros->clear();
    macros->addItems(names);
    // After the list is replaced, no macro is selected.
    macros->setCurrentIndex(-1);
}

void CKeySetControlUI::AddMacroName(const QString& name)
{
    if (auto* macros = Control<QComboBox>(kMacroCombo)) {
        macros->addItem(name);
    }
}

void CKeySetControlUI::RemoveMacroName(int number)
{
    // An out-of-range number is ignored. Removing an item moves the later macros down by one
    // index.
    if (auto* macros = Control<QComboBox>(kMacroCombo); macros && number >= 0 && number < macros->count()) {
        macros->removeItem(number);
    }
}

void CKeySetControlUI::ChangeMacroName(const QString& name, int number)
{
    auto* macros = Control<QComboBox>(kMacroCombo);
    // An empty name or an out-of-range number leaves the list as it is.
    if (macros && !name.isEmpty() && number >= 0 && number < macros->count()) {
        macros->setItemText(number, name);
    }
}

void CKeySetControlUI::LockButtons(bool enabled)
{
    // true enables the buttons and counts one more change to write; false disables them and leaves
    // the count as it is.
    if (enabled) {
        ++m_changes; // something new to write
    }
    for (const char* name : {kSaveButton, kCancelButton, kWriteButton}) {
        if (auto* button = Control<QWidget>(name)) {
            button->setEnabled(enabled);
        }
    }
}

void CKeySetControlUI::SetModifierOption(int option)
{
    for (int k = 0; k < kModifierOptions; ++k) {
        if (auto* box =
                findChild<QAbstractButton*>(QString::fromLatin1(kModifierPrefix) + QString::number(k))) {
            box->setChecked(k == option);
        }
    }
}

void CKeySetControlUI::ResetPanels()
{
    // Starting from the widgets keeps the function, the key and the swing and wheel numbers. The
    // other panels take the defaults: the first macro if any exists, play mode 0, and swing and
    // wheel directions of -1 become 0.
    KeyPageState state = PageState();
    const KeyPageState defaults = DefaultKeyPageState();
    state.mouseButton = defaults.mouseButton;
    state.dpi = defaults.dpi;
    state.fireInterval = defaults.fireInterval;
    state.fireShots = defaults.fireShots;
    state.media = defaults.media;
    state.system = defaults.system;
    state.macro = MacroCount() > 0 ? 0 : -1;
    state.playMode = 0;
    state.repeat = defaults.repeat;
    state.gun = defaults.gun;
    state.shortcut = defaults.shortcut;
    state.swingDirection = state.swingDirection < 0 ? 0 : state.swingDirection;
    state.wheelDirection = state.wheelDirection < 0 ? 0 : state.wheelDirection;
    ClampKeyPage(state);
    ShowPageState(state);
}

// ---- on-screen keyboard ----

QString CKeySetControlUI::OnScreenKeyboardProgram()
{
    // Returns the first listed program found on the PATH, or an empty string if none is found.
    for (const char* name : kOnScreenKeyboards) {
        const QString path = QStandardPaths::findExecutable(QString::fromLatin1(name));
        if (!path.isEmpty()) {
            return path;
        }
    }
    return {};
}

void CKeySetControlUI::StartOnScreenKeyboard()
{
    qint64& pid = OnScreenKeyboardPid();
    // A pid still present under /proc counts as the keyboard already being open, so a second click
    // does not start another one.
    if (pid > 0 && QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) {
        return; // already open
    }
    const QString program = OnScreenKeyboardProgram();
    if (program.isEmpty()) {
        return;
    }
    // On success, startDetached stores the new process's pid. On failure the failure is traced and
    // the pid is reset, so the next click tries again.
    if (!QProcess::startDetached(program, {}, QString(), &pid)) {
        platform::trace(QStringLiteral("on-screen keyboard did not start: ") + program);
        pid = 0;
    }
}

} // namespace orvid

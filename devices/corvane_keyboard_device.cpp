// CCorvaneKeyboardDevice: construction, the page binding and the key picture.
#include "devices/corvane_keyboard_device.h"

#include "device_io/command_set.h"
#include "macros/key_tables.h"
#include "pages/device_key_button.h"
#include "pages/key_function_text.h"
#include "pages/key_set_control.h"
#include "platform/ui_language.h"

namespace orvid {

CCorvaneKeyboardDevice::CCorvaneKeyboardDevice(QWidget* parent) : CCorvaneUSBDevice(parent)
{
    // Stores the kind with `store`, so threads that read `m_kind` see this class's kind. The
    // "uiclass" property puts `kClassName` on the widget itself.
    m_kind.store(kClassKind);
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

CCorvaneKeyboardDevice::~CCorvaneKeyboardDevice()
{
    // The threads run this class's operations: they stop before any of it goes.
    StopThreads();
}

void CCorvaneKeyboardDevice::BindDevicePage()
{
    // Goes through the virtual `InitDevicePage`, so a subclass that overrides it changes the whole
    // binding.
    InitDevicePage();
}

void CCorvaneKeyboardDevice::InitDevicePage()
{
    // Without a page layout path, only the base class binding runs and none of the keyboard panels
    // below are bound.
    if (m_pageLayoutPath.isEmpty()) {
        CCorvaneUSBDevice::BindDevicePage();
        return;
    }
    // The panel named `kKeyPanelName` is preferred; when the layout names it otherwise, the first
    // `kSelectPanelClass` control takes its place. `BindKeyPanel` gets null when neither exists.
    QWidget* panel = FindControlOfClass(kSelectPanelClass, QString::fromLatin1(kKeyPanelName));
    BindKeyPanel(panel ? panel : FindControlOfClass(kSelectPanelClass));
    LoadLightLists();
    MarkKeyButtons();
    BindKeyPage();
    BindMacroEditor();
    BindLightPage();
    ShowDesktopRepeatHint();
}

void CCorvaneKeyboardDevice::BindKeyPage()
{
    // A click on a key of the picture chooses it for the key page.
    for (int p = 0; p < kKeyboardKeyPositions; ++p) {
        if (CDeviceKeyButtonUI* button = KeyButton(p)) {
            // Bound again after a new layout: one connection per button.
            disconnect(button, &QAbstractButton::clicked, this, nullptr);
            // `p` is captured by value, so each button selects its own position.
            connect(button, &QAbstractButton::clicked, this, [this, p] { SelectKey(p); });
        }
    }
    CKeySetControlUI* page = KeyPage();
    if (!page) {
        return;
    }
    page->Bind();
    page->SetDeviceKind(kClassKind);
    ShowMacroNamesOnKeyPage();
    // The page reaches the device through these hooks only: `apply` stores an entry into the
    // selected key's record, and `write` runs the full commit with `tellUser` true.
    CKeySetControlUI::DeviceHooks hooks;
    hooks.apply = [this](const KeyListEntry& entry) { StoreKeyEntry(entry); };
    hooks.write = [this](std::function<void(CKeySetControlUI::KeyWriteResult)> done) {
        using R = CKeySetControlUI::KeyWriteResult;
        // The device's outcome is narrowed to the page's three results. `SaveFailed` still counts
        // as Written because the keys reached the keyboard and only the profile file failed.
        // `NoMacroBuffer` and `Refused` both end as Failed.
        CommitAssignments(true, [done = std::move(done)](const AssignmentWriteOutcome& outcome) {
            switch (outcome.result) {
            case AssignmentWrite::Written:
            case AssignmentWrite::SaveFailed:
                done(R::Written);
                break;
            case AssignmentWrite::MacrosOverflow:
                done(R::MacrosTooLarge);
                break;
            default:
                done(R::Failed);
                break;
            }
        });
    };
    page->SetDeviceHooks(std::move(hooks));
}

CKeySetControlUI* CCorvaneKeyboardDevice::KeyPage() const
{
    // Returns the first `CKeySetControlUI` found among all descendants, or null when the page has
    // none.
    return findChild<CKeySetControlUI*>();
}

void CCorvaneKeyboardDevice::ShowMacroNamesOnKeyPage()
{
    if (CKeySetControlUI* page = KeyPage()) {
        QStringList names;
        // Copies the macro names into a `QStringList` so the page's list matches the device's, in
        // the same order.
        for (const QString& name : m_nameLists.macroNames) {
            names.append(name);
        }
        page->SetMacroNames(names);
    }
}

void CCorvaneKeyboardDevice::StoreKeyEntry(const KeyListEntry& entry)
{
    // Does nothing when no key is selected (negative) or the selection lies beyond the key list.
    const int key = m_selectedKey;
    if (key < 0 || key >= static_cast<int>(m_keyList.size())) {
        return;
    }
    KeyListEntry& record = m_keyList[static_cast<size_t>(key)];
    // The record keeps its own `keyIndex`, its place in the key table, and takes only the three
    // assignment bytes from the page's entry. `ShowKeyFunctions` then redraws every button.
    record.current = {record.current.keyIndex, entry.current.a2, entry.current.a1, entry.current.a0};
    ShowKeyFunctions();
}

bool CCorvaneKeyboardDevice::IsLinked()
{
    // Short-circuits, so the link query goes out only on an open channel in receiver mode.
    return IsOpen() && IsReceiverMode() && queryLink(m_channel);
}

// ---- key picture ----

namespace {

// The selected key is drawn checked; a key button takes the checked state only from here.
void ShowSelected(CDeviceKeyButtonUI* button, bool selected)
{
    // A button becomes checkable only when it is first selected. A plain button being deselected
    // is left alone, so keys never selected stay plain buttons.
    if (selected && !button->isCheckable()) {
        button->setCheckable(true);
    }
    if (button->isCheckable()) {
        button->setChecked(selected);
    }
}

} // namespace

void CCorvaneKeyboardDevice::MarkKeyButtons()
{
    // Bounded by both the position count and the list size, so a short key list leaves the later
    // buttons as they were.
    for (int p = 0; p < kKeyboardKeyPositions && p < static_cast<int>(m_keyList.size()); ++p) {
        CDeviceKeyButtonUI* button = KeyButton(p);
        if (!button) {
            continue;
        }
        const KeyListEntry& record = m_keyList[static_cast<size_t>(p)];
        // Packed forms are compared: any byte differing from the default counts as assigned, and 0
        // shows the key-set mark.
        const bool assigned = record.current.Packed() != record.defaultAssignment.Packed();
        button->SetKeySetHidden(assigned ? 0 : 1);
        ShowSelected(button, p == m_selectedKey);
    }
}

void CCorvaneKeyboardDevice::SelectKey(int key)
{
    // `MarkKeyButtons` reads `m_selectedKey` after the base call, so the checked button follows
    // whatever that call left there.
    CCorvaneUSBDevice::SelectKey(key);
    MarkKeyButtons();
    CKeySetControlUI* page = KeyPage();
    // A key out of range still redraws the marks, but the page keeps showing its previous key.
    if (page && key >= 0 && key < static_cast<int>(m_keyList.size())) {
        page->ShowKey(m_keyList[static_cast<size_t>(key)]);
    }
}

void CCorvaneKeyboardDevice::ShowSelectedKey()
{
    CKeySetControlUI* page = KeyPage();
    if (page && m_selectedKey >= 0 && m_selectedKey < static_cast<int>(m_keyList.size())) {
        page->ShowKey(m_keyList[static_cast<size_t>(m_selectedKey)]);
    }
}

void CCorvaneKeyboardDevice::SelectSecondKey(int key)
{
    CCorvaneUSBDevice::SelectSecondKey(key);
    // The marks come from the second key list, and the checked button is the `key` argument rather
    // than `m_selectedKey`.
    for (int p = 0; p < kKeyboardKeyPositions && p < static_cast<int>(m_secondKeyList.size()); ++p) {
        CDeviceKeyButtonUI* button = KeyButton(p);
        if (!button) {
            continue;
        }
        const KeyListEntry& record = m_secondKeyList[static_cast<size_t>(p)];
        button->SetKeySetHidden(record.current.Packed() != record.defaultAssignment.Packed() ? 0 : 1);
        ShowSelected(button, p == key);
    }
}

QString CCorvaneKeyboardDevice::KeyFunctionText(const KeyAssignmentBytes& a) const
{
    // The macro names are passed along so a key that plays a macro is shown by that macro's name.
    return KeyAssignmentText(a, m_nameLists.macroNames);
}

void CCorvaneKeyboardDevice::ShowKeyFunctions()
{
    const CResourceManager& texts = CResourceManager::GetInstance();
    const QString keySet = texts.GetText(QStringLiteral("Key_Set"));
    for (int p = 0; p < kKeyboardKeyPositions && p < static_cast<int>(m_keyList.size()); ++p) {
        CDeviceKeyButtonUI* button = KeyButton(p);
        if (!button) {
            continue;
        }
        // The key's own name is its title; its tool text says what it does now, and the key-set
        // mark shows when that is something else.
        const KeyCode& own = kDefaultKeyCodes[static_cast<size_t>(p)];
        const QString ownName = KeyFunctionName(own.type, own.data1, own.data2);
        const QString function = KeyFunctionText(m_keyList[static_cast<size_t>(p)].current);
        if (!ownName.isEmpty()) {
            CResourceManager::SetControlAccessibleName(button, ownName);
        }
        // Compared without case: for example, an own name "Esc" and a function text "ESC" count as
        // the same, and the mark stays hidden.
        button->SetKeySetHidden(function.compare(ownName, Qt::CaseInsensitive) != 0 ? 0 : 1);
        button->setToolTip(keySet + function);
        ShowSelected(button, p == m_selectedKey);
    }
}

// ---- state ----

KeyPositionMaps CCorvaneKeyboardDevice::GetPositionMaps() const
{
    // The copy is made under the lock, so the caller gets a consistent snapshot while event
    // threads look positions up.
    std::lock_guard lock(m_mapLock);
    return m_maps;
}

std::vector<uint8_t> CCorvaneKeyboardDevice::GetDeviceKeyTable() const
{
    std::lock_guard lock(m_mapLock);
    return m_keyTable;
}

std::vector<uint8_t> CCorvaneKeyboardDevice::GetDeviceKeyLightTable() const
{
    std::lock_guard lock(m_mapLock);
    return m_keyLightTable;
}

void CCorvaneKeyboardDevice::SetKeyList(const std::vector<KeyListEntry>& list)
{
    // A shorter list is padded with the defaults of its missing positions. For example, 10 entries
    // against N defaults gain `defaults[10]` through `defaults[N-1]`. A longer list is kept whole.
    m_keyList = list;
    const std::vector<KeyListEntry> defaults = DefaultKeyList();
    for (size_t p = m_keyList.size(); p < defaults.size(); ++p) {
        m_keyList.push_back(defaults[p]);
    }
    MarkKeyButtons();
}

} // namespace orvid

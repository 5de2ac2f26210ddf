// CCorvaneMouseDevice: the mouse's page. Its settings tabs (DPI stages, polling rate, pointer,
// scroll and double-click) are MouseSettingsPage's; the device hands it the DPI list, the options
// and the scale, and sends what the page stores. The list of the buttons' functions, the logo's
// text, the key page's hooks and the lighting page's store path are here.
#include "devices/corvane_mouse_device.h"

#include "devices/device_notice.h"
#include "devices/mouse_button_table.h"
#include "input_audio/music_triple.h"
#include "pages/device_key_button.h"
#include "pages/key_function_text.h"
#include "pages/key_set_control.h"
#include "pages/light_control.h"
#include "pages/mouse_button_list.h"
#include "platform/ui_language.h"

#include <QListWidget>

namespace orvid {

namespace {

// The key code of the left button.
constexpr uint8_t kButtonType = 0x10;
// Together with kButtonType in a2 and a zero a0, this value in a1 is the assignment that
// CarriesLeftButton recognises as the left button.
constexpr uint8_t kLeftButton = 0x01;

// True only when all three function bytes match. The keyIndex is not looked at, so the test
// concerns the assigned function, not which key carries it.
bool CarriesLeftButton(const KeyAssignmentBytes& a)
{
    return a.a2 == kButtonType && a.a1 == kLeftButton && a.a0 == 0;
}

} // namespace

// Builds the callbacks through which MouseSettingsPage reads and stores the DPI stages, the active
// stage, the options and the scale on this device. Each lambda captures this.
void CCorvaneMouseDevice::BindSettingsPage()
{
    MouseSettingsPage::Host host;
    host.stages = [this] { return GetDpiStages(); };
    host.storeStages = [this](const std::vector<DpiStage>& stages) { SetDpiStages(stages); };
    host.activeStage = [this] { return GetActiveDpiStage(); };
    host.setActiveStage = [this](int stage) { SetActiveDpiStage(stage); };
    host.settings = [this] { return GetMouseSettings(); };
    host.storeSettings = [this](const MouseSettings& settings) { SetMouseSettings(settings); };
    host.scale = [this] { return GetDpiScale(); };
    host.save = [this] { StoreProfile(true); };
    // The profile is stored before the block is queued, so both are built from the same values. A
    // failed save does not stop the send, and each step tells the user on failure.
    host.send = [this] {
        StoreProfile(true);
        SendSettings(true);
    };
    m_settingsPage.Bind(this, std::move(host));
}

// ---- the button list and the logo ----

void CCorvaneMouseDevice::ShowButtonList()
{
    const CResourceManager& texts = CResourceManager::GetInstance();
    std::vector<MouseButtonListRow> rows;
    for (int p = 0; p < kMouseButtons; ++p) {
        CDeviceKeyButtonUI* button = KeyButton(p);
        if (!button) {
            continue;
        }
        const QString title = texts.GetText(QString::fromLatin1(kMouseButtonRows[size_t(p)].nameKey));
        // Positions past the end of m_keyList show the com_key_nothing text instead of reading out
        // of range.
        const QString function = p < int(m_keyList.size())
                                     ? KeyAssignmentText(m_keyList[size_t(p)].current, m_nameLists.macroNames)
                                     : texts.GetText(QStringLiteral("com_key_nothing"));
        CResourceManager::SetControlAccessibleName(button, title);
        button->setToolTip(texts.GetText(QStringLiteral("Key_Set")) + function);
        // The row's third field follows the button's visibility, so a hidden button still gets a
        // row.
        rows.push_back({title, function, !button->isHidden()});
    }
    MouseButtonList::Show(findChild<QListWidget*>(QStringLiteral("device_setkeyinfo_list")), rows);
    ShowLogoText();
}

void CCorvaneMouseDevice::ShowLogoText()
{
    if (!m_logoButton) {
        return;
    }
    const CResourceManager& texts = CResourceManager::GetInstance();
    // Modes below kMouseModeLimit index the default names. Modes from the limit upward index the
    // custom names from zero, so with a limit L, mode L+2 reads customLightNames[2]. A mode beyond
    // either list leaves modeName empty, and the tooltip ends at the Overall_Light_Set text.
    const int mode = m_light.selectItem;
    QString modeName;
    if (mode < kMouseModeLimit && mode < int(m_nameLists.defaultLightNames.size())) {
        modeName = texts.GetText(m_nameLists.defaultLightNames[size_t(mode)]);
    } else if (mode >= kMouseModeLimit && mode - kMouseModeLimit < int(m_nameLists.customLightNames.size())) {
        modeName = texts.GetText(m_nameLists.customLightNames[size_t(mode - kMouseModeLimit)]);
    }
    CResourceManager::SetControlAccessibleName(m_logoButton, texts.GetText(QStringLiteral("logo")));
    m_logoButton->setToolTip(texts.GetText(QStringLiteral("Light_Set")) + QLatin1Char('\n') +
                             texts.GetText(QStringLiteral("Overall_Light_Set")) + modeName);
}

// ---- the key page ----

bool CCorvaneMouseDevice::IsOnlyLeftButton(int position) const
{
    // Returns false for an out-of-range position, or for one whose current assignment is not the
    // left button.
    if (position < 0 || position >= int(m_keyList.size()) || !CarriesLeftButton(m_keyList[size_t(position)].current)) {
        return false;
    }
    // Scans every other position. Any second left button means the one at this position may be
    // reassigned.
    for (int p = 0; p < int(m_keyList.size()); ++p) {
        if (p != position && CarriesLeftButton(m_keyList[size_t(p)].current)) {
            return false;
        }
    }
    return true;
}

bool CCorvaneMouseDevice::ClickKey(int position)
{
    // Outside the assignment mode a click selects nothing and returns false.
    if (GetKeyFunctionMode() != kKeyAssignmentMode) {
        return false;
    }
    // The mouse keeps a left button: its only one is not opened for another function.
    if (IsOnlyLeftButton(position)) {
        // The click is refused with a notice, and the previous selection stays.
        ShowDeviceNotice(this, QStringLiteral("message_text_6"));
        return false;
    }
    SelectKey(position);
    return true;
}

CKeySetControlUI* CCorvaneMouseDevice::KeyPage() const
{
    // Searched among the children on each call, so this returns null until such a child exists,
    // and every caller checks for it.
    return findChild<CKeySetControlUI*>();
}

void CCorvaneMouseDevice::BindKeyPage()
{
    CKeySetControlUI* page = KeyPage();
    if (!page) {
        return;
    }
    page->Bind();
    page->SetDeviceKind(kClassKind);
    ShowMacroNamesOnKeyPage();
    CKeySetControlUI::DeviceHooks hooks;
    // apply copies the page's chosen function into the selected key. write sends the assignments
    // to the mouse and maps the outcome onto the page's three results.
    hooks.apply = [this](const KeyListEntry& entry) { StoreKeyEntry(entry); };
    hooks.write = [this](std::function<void(CKeySetControlUI::KeyWriteResult)> done) {
        using R = CKeySetControlUI::KeyWriteResult;
        CommitAssignments(true, [done = std::move(done)](const AssignmentWriteOutcome& outcome) {
            switch (outcome.result) {
            case AssignmentWrite::Written:
            // SaveFailed reaches the page as Written, the same as full success.
            case AssignmentWrite::SaveFailed:
                done(R::Written);
                break;
            case AssignmentWrite::MacrosOverflow:
                done(R::MacrosTooLarge);
                break;
            // Every other outcome, such as Refused, becomes Failed.
            default:
                done(R::Failed);
                break;
            }
        });
    };
    page->SetDeviceHooks(std::move(hooks));
}

void CCorvaneMouseDevice::ShowMacroNamesOnKeyPage()
{
    if (CKeySetControlUI* page = KeyPage()) {
        QStringList names;
        for (const QString& name : m_nameLists.macroNames) {
            names.append(name);
        }
        page->SetMacroNames(names);
    }
}

void CCorvaneMouseDevice::StoreKeyEntry(const KeyListEntry& entry)
{
    // Works on the key chosen by SelectKey, not on anything named in entry. A negative or
    // out-of-range selection stores nothing.
    const int key = m_selectedKey;
    if (key < 0 || key >= int(m_keyList.size())) {
        return;
    }
    // Edits a copy and hands the whole list to SetKeyList, so the stored list changes in a single
    // call.
    std::vector<KeyListEntry> list = m_keyList;
    KeyListEntry& record = list[size_t(key)];
    // Keeps the record's own keyIndex and takes only the three function bytes from entry, so the
    // key index never comes from the page.
    record.current = {record.current.keyIndex, entry.current.a2, entry.current.a1, entry.current.a0};
    SetKeyList(list);
    MarkKeyButtons();
    ShowButtonList();
}

void CCorvaneMouseDevice::MarkKeyButtons()
{
    for (int p = 0; p < kMouseButtons && p < int(m_keyList.size()); ++p) {
        CDeviceKeyButtonUI* button = KeyButton(p);
        if (!button) {
            continue;
        }
        const KeyListEntry& record = m_keyList[size_t(p)];
        // Passes 0 when the packed current assignment differs from the packed default, and 1 when
        // they match.
        button->SetKeySetHidden(record.current.Packed() != record.defaultAssignment.Packed() ? 0 : 1);
        const bool selected = p == m_selectedKey;
        // A button becomes checkable the first time it is selected and stays so, which lets
        // setChecked clear it on later selections.
        if (selected && !button->isCheckable()) {
            button->setCheckable(true);
        }
        if (button->isCheckable()) {
            button->setChecked(selected);
        }
    }
}

void CCorvaneMouseDevice::SelectKey(int key)
{
    // MarkKeyButtons runs after the base call and reads m_selectedKey for the checked state.
    CCorvaneUSBDevice::SelectKey(key);
    MarkKeyButtons();
    CKeySetControlUI* page = KeyPage();
    // An out-of-range key still updates the buttons but shows nothing on the page.
    if (page && key >= 0 && key < int(m_keyList.size())) {
        page->ShowKey(m_keyList[size_t(key)]);
    }
}

void CCorvaneMouseDevice::SetKeyFunctionMode(int mode)
{
    CCorvaneUSBDevice::SetKeyFunctionMode(mode);
    // The hint is hidden after every mode change, if a child by that name exists.
    if (auto* hint = findChild<QWidget*>(QStringLiteral("device_tishi_info"))) {
        hint->hide();
    }
}

// ---- the lighting page ----

void CCorvaneMouseDevice::BindMouseLightPage()
{
    auto* page = findChild<CLightControlUI*>();
    if (!page) {
        return;
    }
    SetLightPage(page);
    page->SetDeviceKind(kClassKind);
    // The modes come from m_nameLists, so the list is only as full as the name lists loaded before
    // this call.
    page->FillModes(m_nameLists.defaultLightNames, m_nameLists.defaultLightVisible, kMouseMaxBrightness,
                    kMouseMaxSpeed);
    CLightControlUI::DeviceHooks hooks;
    hooks.read = [this] { return GetLightInfo(); };
    hooks.store = [this](const LightInfo& light, bool leavesSync) { StoreLight(light, leavesSync); };
    hooks.readMusic = [this] { return m_profile.GetAudioLightInfo(); };
    hooks.storeMusic = [this](const AudioLightInfo& music) { StoreMusicLight(music); };
    page->SetDeviceHooks(std::move(hooks));
}

void CCorvaneMouseDevice::StoreLight(const LightInfo& light, bool leavesSync, bool tellUser)
{
    // Sync is switched off first whenever the page says the change leaves it.
    if (leavesSync) {
        SetLightSync(0);
    }
    // The mode is read before SetLightInfo, so LightModeChanged is emitted only when the stored
    // mode changed.
    const int before = GetLightMode();
    // The profile, the light state and the effects, saved and written into the settings block.
    SetLightInfo(light);
    StoreProfile(tellUser);
    SendSettings(tellUser);
    ShowLogoText();
    if (GetLightMode() != before) {
        emit LightModeChanged();
    }
}

void CCorvaneMouseDevice::StoreLightRecord(const LightInfo& light, bool tellUser)
{
    StoreLight(light, false, tellUser);
    // Shows the stored record back on the lighting page, if one is bound.
    if (auto* page = qobject_cast<CLightControlUI*>(GetLightPage())) {
        page->ShowRecord(GetLightInfo());
    }
}

void CCorvaneMouseDevice::StoreMusicLight(const AudioLightInfo& music)
{
    // Stores the music record, sets the engine triple from it and saves with a notice on failure.
    // No settings block is sent, unlike StoreLight.
    m_profile.SetAudioLightInfo(music);
    const std::array<int, 3> triple = MusicTriple::FromRecord(music).ToTriple();
    CCorvaneUSBDevice::SetLightTriple(triple[0], triple[1], triple[2]);
    StoreProfile(true);
    WakeLightFrames();
}

} // namespace orvid

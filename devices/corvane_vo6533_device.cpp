// CCorvaneVO6533Device: binding the page, the profile and the settings block.
#include "devices/corvane_vo6533_device.h"

#include "devices/headset_eq_presets.h"
#include "pages/device_profile_ui.h"
#include "pages/magic_control.h"
#include "pages/voice6533_control.h"
#include "platform/trace.h"
#include "platform/ui_message_box.h"
#include "profiles/light_name_lists.h"
#include "profiles/profile_list_file.h"

#include <QMetaObject>

namespace orvid {

namespace {

// The headset's slot in the shipped light lists (its mode-value list).
constexpr int kHeadsetListSlot = 3;

} // namespace

// Kind 7 is the headset kind of the device tables (kKindHeadset); the "uiclass" property holds the
// same name that GetClass returns.
CCorvaneVO6533Device::CCorvaneVO6533Device(QWidget* parent) : CCorvaneUSBDevice(parent)
{
    m_kind.store(kClassKind);
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

CCorvaneVO6533Device::~CCorvaneVO6533Device()
{
    // The threads run this class's operations: they stop before any of it goes.
    StopThreads();
}

// Binding goes through the virtual InitDevicePage, so a subclass can replace the whole page setup.
void CCorvaneVO6533Device::BindDevicePage()
{
    InitDevicePage();
}

void CCorvaneVO6533Device::InitDevicePage()
{
    // The base binding runs first; a layout path still empty after it means there is no page, and
    // nothing else is bound.
    CCorvaneUSBDevice::BindDevicePage();
    if (m_pageLayoutPath.isEmpty()) {
        return;
    }
    BindLightPage(kClassKind, 4, 4);
    // The QPointer fields turn null when a page is destroyed; a page that was not found is skipped
    // here and in ApplyProfileToPage.
    m_voicePage = findChild<CVoice6533ControlUI*>();
    m_magicPage = findChild<CMagicControlUI*>();
    if (m_voicePage) {
        m_voicePage->SetDeviceSlot(GetDeviceSlot());
    }
    if (m_magicPage) {
        m_magicPage->SetDeviceSlot(GetDeviceSlot());
    }
    // Until the first load the pages say that no chip was reached.
    m_chipNotice = QStringLiteral("voice_notice_no_chip");
    ShowChipState();
}

CVoice6533ControlUI* CCorvaneVO6533Device::VoicePage() const
{
    return m_voicePage.data();
}

CMagicControlUI* CCorvaneVO6533Device::MagicPage() const
{
    return m_magicPage.data();
}

// ---- profile ----

void CCorvaneVO6533Device::SetProfilePaths()
{
    // Without a user data folder nothing is set, and the profile keeps its earlier paths.
    const QString folder = GetUserDataFolder();
    if (folder.isEmpty()) {
        return;
    }
    ProfileListFile list(folder, GetDefaultProfilePath());
    QString error;
    if (!list.EnsureFirstProfile(&error)) {
        platform::trace(QStringLiteral("耳机: 配置列表写入失败: ") + error);
    }
    // Only a selected id replaces the profile file name; otherwise the earlier name stays.
    const std::string id = list.SelectedProfileId();
    if (!id.empty()) {
        m_profileFileName = QString::fromStdString(id);
    }
    m_profile.SetDefaultProfilePath(GetDefaultProfilePath());
    m_profile.SetProfilePath(GetProfilePath());
    m_profile.SetLightConfigPath(GetLightConfigPath());
}

// Read anew on each call, including from the job queue thread when ReadFromDevice runs there.
std::vector<int> CCorvaneVO6533Device::ModeValues() const
{
    DeviceLightNameLists lists;
    ReadLightNameLists(kHeadsetListSlot, GetUserDataFolder(), GetDefaultDataFolder(), &lists);
    return lists.defaultLightValues;
}

int CCorvaneVO6533Device::LoadProfile()
{
    SetProfilePaths();
    const QString path = GetProfilePath();
    // With no path nothing is loaded, and the settings below come from what the profile already
    // holds.
    if (!path.isEmpty()) {
        m_profile.LoadProfile(path);
    }
    ApplyProfileLight();
    m_settings = m_profile.GetHeadsetSettings();
    // A custom equaliser takes the custom entry at customEqSelectIndex; any other eqType takes
    // that preset's band values.
    m_eqValues = m_settings.eqType == kHeadsetCustomEq ? m_profile.GetCustomEqValues(m_settings.customEqSelectIndex)
                                                       : m_profile.GetEqValues(m_settings.eqType);
    m_customEqNames = m_profile.GetCustomEqNames();
    // Always 1, whether a file was loaded or not.
    return 1;
}

QString CCorvaneVO6533Device::GetProfileName()
{
    return m_profile.GetProfileName();
}

void CCorvaneVO6533Device::SaveProfile()
{
    // A profile without a path is neither saved nor reported.
    if (m_profile.GetProfilePath().isEmpty()) {
        return;
    }
    if (!m_profile.Save()) {
        platform::trace(QStringLiteral("耳机: 配置保存失败: ") + m_profile.LastWriteError());
        ShowSaveFailed(this, m_profile.GetProfilePath(), 96, m_profile.LastWriteError());
    }
}

void CCorvaneVO6533Device::ReloadProfile()
{
    // The chip gets the profile's equaliser and voice changer before the profile is saved, and the
    // pages are filled last, from m_settings and m_eqValues.
    LoadProfile();
    ApplyProfileAudio();
    SaveProfile();
    ApplyProfileToPage();
}

void CCorvaneVO6533Device::SetDeviceSlot(int slot)
{
    CCorvaneUSBDevice::SetDeviceSlot(slot);
    // The device index is always 0, whatever the slot.
    m_profile.SetDeviceIndex(0);
}

void CCorvaneVO6533Device::ApplyProfileToPage()
{
    LoadLightLists();
    if (CMagicControlUI* magic = MagicPage()) {
        magic->SetVoiceChangerOn(m_settings.magicEnable != 0);
        magic->SelectVoiceChoice(m_settings.magicType);
    }
    if (CVoice6533ControlUI* voice = VoicePage()) {
        voice->SetMicInOn(m_settings.micInSelect != 0);
        voice->SetMicInSlider(m_settings.micInValue);
        voice->SetMonitorOn(m_settings.micMonitorSelect != 0);
        voice->SetMonitorSlider(m_settings.micMonitorValue);
        voice->SelectEqOption(m_settings.eqType);
        voice->ClearCustomEqEntries();
        for (const QString& name : m_customEqNames) {
            voice->AddCustomEqName(name);
        }
        // -1 clears the custom selection while a preset is active; the custom panel is enabled
        // only for the custom equaliser.
        voice->SelectCustomEqEntry(m_settings.eqType == kHeadsetCustomEq ? m_settings.customEqSelectIndex : -1);
        voice->EnableCustomPanel(m_settings.eqType == kHeadsetCustomEq);
        // The band count follows m_eqValues, which LoadProfile replaces from the profile.
        for (int b = 0; b < static_cast<int>(m_eqValues.size()); ++b) {
            voice->SetBandValue(b, m_eqValues[static_cast<std::size_t>(b)]);
        }
    }
    ShowChipState();
}

// ---- settings block ----

HeadsetSettingsBlock CCorvaneVO6533Device::GetSettingsBlock() const
{
    // Copied under the lock, so no caller sees a block half replaced by ReadFromDevice.
    std::lock_guard lock(m_blockLock);
    return m_block;
}

void CCorvaneVO6533Device::ReadFromDevice()
{
    // The bytes the program does not set (4, 9-20) go back as the headset holds them.
    if (!IsOpen()) {
        return;
    }
    // The block is read into a local and stored only on success, so a failed read keeps the last
    // good block.
    HeadsetSettingsBlock block{};
    if (ReadHeadsetBlock(m_channel, ModeValues(), &block)) {
        std::lock_guard lock(m_blockLock);
        m_block = block;
    } else {
        platform::trace("耳机: 读取设置块失败");
    }
}

void CCorvaneVO6533Device::OnDeviceSyncRequest()
{
    SetLightSync(0);
    // The read runs on the job queue; when posting fails it never runs, and m_block keeps its
    // value.
    const bool posted = PostDeviceJob([this](platform::Event&) { ReadFromDevice(); });
    if (!posted) {
        platform::trace("耳机: 同步请求未能排队");
    }
}

int CCorvaneVO6533Device::WriteSettings(int profile, int, int, int, int)
{
    if (!IsOpen()) {
        // 1 is returned in every case; only `profile` is used, and the other four arguments are
        // ignored.
        return 1;
    }
    // The write works on a snapshot, so the lock is not held during the transfer.
    const HeadsetSettingsBlock block = GetSettingsBlock();
    const int result = WriteHeadsetBlock(m_channel, block, profile, ModeValues());
    if (result != kResultOk) {
        platform::tracef("耳机: 写设置块失败 (%d)", result);
    }
    return 1;
}

} // namespace orvid

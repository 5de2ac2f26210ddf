// CCorvaneMouseDevice: the load from the mouse, the profile and the name lists.
#include "devices/corvane_mouse_device.h"

#include "device_io/command_set.h"
#include "input_audio/music_triple.h"
#include "pages/device_profile_ui.h"
#include "pages/key_set_control.h"
#include "pages/light_control.h"
#include "platform/trace.h"
#include "platform/ui_message_box.h"
#include "profiles/profile_list_file.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace orvid {

void CCorvaneMouseDevice::ReadFromDevice()
{
    ReadKeyTable();
    ReadSettingsBlock();
}

void CCorvaneMouseDevice::ReadKeyTable()
{
    if (!Reachable()) {
        return;
    }
    sendBegin(m_channel);
    std::array<uint8_t, kInfoBlockSize> info{};
    const int infoResult = readInfoBlock(m_channel, info.data());
    if (infoResult != kResultOk) {
        // The tables, the map and the DPI scale stay as they were.
        platform::tracef("鼠标: 读取信息块失败 (%d)", infoResult);
        return;
    }
    SetInfoBlock(info.data());
    const int keyCount = info[5];
    // 3 bytes per key index in a 512-byte table: a mouse reporting more than 170 (or none) keeps
    // the table and map it had.
    if (!KeyCountFits(keyCount) || !m_channel.setMaxBlockLength(static_cast<uint16_t>(3 * keyCount))) {
        platform::tracef("鼠标: 按键数 %d 不合适, 不读按键表", keyCount);
        sendEnd(m_channel);
        return;
    }
    std::vector<uint8_t> keys(kKeyTableBufferSize, 0);
    const int keyResult = readKeyTable(m_channel, keys.data());
    sendEnd(m_channel);
    if (keyResult != kResultOk) {
        platform::tracef("鼠标: 读取按键表失败 (%d)", keyResult);
        return;
    }
    std::lock_guard lock(m_mapLock);
    m_keyTable = std::move(keys);
    m_tableKeyCount = keyCount;
    BuildMapsLocked();
}

void CCorvaneMouseDevice::LoadFromDevice()
{
    LoadProfile();
    LearnKeyPositions();
    if (KeyWriteUnfinished() && m_keyWritesOpen == 0) {
        // The last button write was cut (the program stopped, the mouse went away or did not
        // answer): the profile's buttons go to it again, on the indices remembered from before.
        platform::trace("鼠标: 上次按键写入未完成, 重新写入");
        CommitAssignments(false);
    }
    // A profile chosen while the load was on its way goes to the mouse as it is: the mouse's block
    // is still another profile's.
    std::vector<AwaitedProfileWrite> awaited = std::move(m_profileWritesAwaitingLoad);
    m_profileWritesAwaitingLoad.clear();
    ApplySettingsRead(awaited.empty());
    ShowDpiRangesOnPage();
    ApplyProfileToPage();
    StartLightThread();
    ++m_loads;
    if (!awaited.empty()) {
        bool tellUser = false;
        for (const AwaitedProfileWrite& w : awaited) {
            tellUser = tellUser || w.tellUser;
        }
        WriteProfileToDevice(tellUser, [awaited](const AssignmentWriteOutcome& outcome) {
            for (const AwaitedProfileWrite& w : awaited) {
                if (w.then) {
                    w.then(outcome);
                }
            }
        });
    }
}

void CCorvaneMouseDevice::OnDeviceSyncRequest()
{
    const bool posted = PostDeviceJob([this](platform::Event&) {
        ReadSettingsBlock();
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (m_lastEvent.exchange(0) == kEventProfileChanged) {
                    if (auto* profiles = qobject_cast<CDeviceProfileUI*>(m_profileControl.data())) {
                        profiles->InitProfileList();
                    }
                    LoadProfile();
                }
                ApplySettingsRead();
                ApplyProfileToPage();
            },
            Qt::QueuedConnection);
    });
    if (!posted) {
        platform::trace("鼠标: 同步请求未能排队");
    }
}

// ---- profile ----

void CCorvaneMouseDevice::SetProfilePaths()
{
    const QString folder = GetUserDataFolder();
    if (folder.isEmpty()) {
        return;
    }
    ProfileListFile list(folder, GetDefaultProfilePath());
    QString error;
    if (!list.EnsureFirstProfile(&error)) {
        platform::trace(QStringLiteral("鼠标: 配置列表写入失败: ") + error);
    }
    const std::string id = list.SelectedProfileId();
    if (!id.empty()) {
        m_profileFileName = QString::fromStdString(id);
    }
    m_profile.SetDefaultProfilePath(GetDefaultProfilePath());
    m_profile.SetProfilePath(GetProfilePath());
    m_profile.SetLightConfigPath(GetLightConfigPath());
}

int CCorvaneMouseDevice::LoadProfile()
{
    SetProfilePaths();
    const QString path = GetProfilePath();
    if (!path.isEmpty()) {
        m_profile.LoadProfile(path);
    }
    SetKeyList(m_profile.GetKeyList());
    m_light = m_profile.GetLightInfo();
    TakeLightIntoState();
    m_dpiStages = m_profile.GetDpiStages();
    m_mouseSettings = m_profile.GetMouseSettings();
    // Another profile: the key page starts afresh.
    if (CKeySetControlUI* page = KeyPage()) {
        page->ResetPanels();
    }
    return 1;
}

void CCorvaneMouseDevice::TakeLightIntoState()
{
    {
        std::lock_guard lock(m_lightStateLock);
        m_lightState.mode = m_light.selectItem;
        m_lightState.level = m_light.light;
        m_lightState.speed = m_light.speed;
        m_lightState.direction = m_light.fx;
        m_lightState.colourful = m_light.multiColor;
        m_lightState.red = m_light.red;
        m_lightState.green = m_light.green;
        m_lightState.blue = m_light.blue;
    }
    // The music mode's style and colours, and the effect list of the modes past the mouse's own.
    const std::array<int, 3> triple = MusicTriple::FromRecord(m_profile.GetAudioLightInfo()).ToTriple();
    CCorvaneUSBDevice::SetLightTriple(triple[0], triple[1], triple[2]);
    m_profile.LoadLightConfig(GetLightConfigPath());
    m_lightEngine.SetEffectList(m_profile.GetEffectList());
    WakeLightFrames();
}

QString CCorvaneMouseDevice::GetProfileName()
{
    return m_profile.GetProfileName();
}

bool CCorvaneMouseDevice::StoreProfile(bool tellUser)
{
    if (m_profile.GetProfilePath().isEmpty()) {
        return false;
    }
    if (m_profile.Save()) {
        return true;
    }
    platform::trace(QStringLiteral("鼠标: 配置保存失败: ") + m_profile.LastWriteError());
    if (tellUser) {
        ShowSaveFailed(this, m_profile.GetProfilePath(), 96, m_profile.LastWriteError());
    }
    return false;
}

void CCorvaneMouseDevice::SaveProfile()
{
    StoreProfile(true);
}

void CCorvaneMouseDevice::ReloadProfile()
{
    LoadProfile();
    SaveProfile();
    ApplyProfileToPage();
}

void CCorvaneMouseDevice::ApplyProfileToPage()
{
    LoadLightLists();
    MarkKeyButtons();
    ShowButtonList();
    if (auto* page = qobject_cast<CLightControlUI*>(GetLightPage())) {
        page->ShowRecord(GetLightInfo());
        page->SetAudioLightInfo(m_profile.GetAudioLightInfo());
    }
    ShowSettingsOnPage();
}

void CCorvaneMouseDevice::LoadLightLists()
{
    const QString folder = GetUserDataFolder();
    if (folder.isEmpty()) {
        return;
    }
    ReadLightNameLists(GetDeviceSlot(), folder, GetDefaultDataFolder(), &m_nameLists);
}

} // namespace orvid

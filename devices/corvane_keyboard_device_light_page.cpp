// CCorvaneKeyboardDevice: the lighting page. The page shows the profile's light record and music
// light record; each change it makes is stored in the profile, saved, handed to the light effects
// and written into the keyboard's settings block.
#include "devices/corvane_keyboard_device.h"

#include "device_io/command_set.h"
#include "input_audio/music_triple.h"
#include "pages/light_control.h"
#include "platform/trace.h"

namespace orvid {

namespace {

// Brightness levels 0-9 and speeds 0-4 on the keyboard's sliders.
constexpr int kBrightnessMax = 9;
constexpr int kSpeedMax = kMaxKeyboardSpeed;

} // namespace

CLightControlUI* CCorvaneKeyboardDevice::LightPage() const
{
    return findChild<CLightControlUI*>();
}

void CCorvaneKeyboardDevice::BindLightPage()
{
    CLightControlUI* page = LightPage();
    if (!page) {
        return;
    }
    SetLightPage(page);
    page->SetDeviceKind(kClassKind);
    ShowLightModesOnPage();
    CLightControlUI::DeviceHooks hooks;
    hooks.read = [this] { return m_profile.GetLightInfo(); };
    hooks.store = [this](const LightInfo& light, bool leavesSync) { StoreLightInfo(light, leavesSync, true); };
    hooks.selectCustomGroup = [this](int group) { SelectCustomGroup(group); };
    hooks.storeMusic = [this](const AudioLightInfo& music) { StoreMusicLight(music, true); };
    hooks.readMusic = [this] { return m_profile.GetAudioLightInfo(); };
    page->SetDeviceHooks(std::move(hooks));
}

void CCorvaneKeyboardDevice::ShowLightModesOnPage()
{
    CLightControlUI* page = LightPage();
    if (!page) {
        return;
    }
    page->FillModes(m_nameLists.defaultLightNames, m_nameLists.defaultLightVisible, kBrightnessMax, kSpeedMax);
    // Without names of its own the keyboard offers its custom colour pages by number.
    std::vector<QString> custom = m_nameLists.customLightNames;
    if (custom.empty()) {
        for (int group = 1; group <= kCustomPages; ++group) {
            custom.push_back(QStringLiteral("light_custom_group_%1").arg(group));
        }
    }
    page->FillCustomModes(custom);
}

void CCorvaneKeyboardDevice::ShowLightOnPage()
{
    if (CLightControlUI* page = LightPage()) {
        page->ShowRecord(m_profile.GetLightInfo());
        page->SetAudioLightInfo(m_profile.GetAudioLightInfo());
    }
}

bool CCorvaneKeyboardDevice::StoreLightInfo(const LightInfo& light, bool leavesSync, bool tellUser)
{
    if (leavesSync) {
        SetLightSync(0);
    }
    const LightInfo previous = m_profile.GetLightInfo();
    m_profile.SetLightInfo(light);
    // Keys selected on the picture take a colour chosen for the custom mode (another mode has no
    // use for the selection). First, so that the custom page the mode reads back below holds them.
    if (light.red != previous.red || light.green != previous.green || light.blue != previous.blue ||
        light.selectItem != previous.selectItem) {
        PaintSelectedKeys();
    }
    const bool saved = StoreProfile(tellUser);
    // The effects take the profile's light state (a new mode starts afresh); the music inputs
    // follow a new mode.
    const int before = GetLightMode();
    ApplyProfileLight();
    if (GetLightMode() != before) {
        emit LightModeChanged();
    }
    SendLightSettings();
    return saved;
}

bool CCorvaneKeyboardDevice::StoreMusicLight(const AudioLightInfo& music, bool tellUser)
{
    m_profile.SetAudioLightInfo(music);
    const std::array<int, 3> triple = MusicTriple::FromRecord(music).ToTriple();
    CCorvaneUSBDevice::SetLightTriple(triple[0], triple[1], triple[2]);
    const bool saved = StoreProfile(tellUser);
    ApplyProfileLight();
    return saved;
}

void CCorvaneKeyboardDevice::SelectCustomGroup(int group)
{
    // A group the profile cannot hold is not selected (it would index past the profile's groups).
    if (group < 0 || group >= CKeyboardProfiledata::kCustomLightGroups) {
        return;
    }
    LightInfo light = m_profile.GetLightInfo();
    light.customGroup = static_cast<uint8_t>(group);
    m_profile.SetCustomLightGroup(group);
    StoreLightInfo(light, false, true);
}

void CCorvaneKeyboardDevice::SendLightSettings()
{
    if (m_nameLists.defaultLightValues.empty()) {
        LoadLightLists();
    }
    // The block is made here; the keyboard is written on the job queue, so that a slow keyboard
    // never holds the page.
    const KeyboardSettingsBlock block =
        BlockToWrite(m_settings, m_profile.GetLightInfo(), OptionsToWrite(), m_nameLists.defaultLightValues, 0);
    QueueSettingsBlock(block, 0);
}

void CCorvaneKeyboardDevice::QueueSettingsBlock(const KeyboardSettingsBlock& block, uint16_t address)
{
    if (!IsOpen()) {
        m_settingsBlockWrite = QueuedWrite::Finished(false);
        return;
    }
    m_settingsBlockWrite = PostWrite([this, block, address](platform::Event&) {
        const int begin = sendBegin(m_channel);
        const int write = writeParameters(m_channel, block.data(), block.size(), address);
        const int end = sendEnd(m_channel);
        if (begin != kResultOk || write != kResultOk || end != kResultOk) {
            // An answer can be lost although the keyboard carried the command out: what the
            // keyboard holds decides (byte 17 is the keyboard's own). A keyboard that answered
            // none of the three is not asked again.
            const bool answeredAny = begin == kResultOk || write == kResultOk || end == kResultOk;
            KeyboardSettingsBlock held{};
            if (answeredAny && readParameters(m_channel, held.data(), held.size(), address) == kResultOk) {
                held[settings_byte::kDeviceKept] = block[settings_byte::kDeviceKept];
                if (held == block) {
                    platform::tracef("键盘: 设置块已在键盘上 (%d, %d, %d)", begin, write, end);
                    return true;
                }
            }
            platform::tracef("键盘: 写设置块失败 (%d, %d, %d)", begin, write, end);
            // What the keyboard holds now is read as at a load, to be taken into the profile once
            // the failure is reported (a keyboard that answered nothing is not asked).
            if (answeredAny) {
                ReadSettingsBlock();
            } else {
                std::lock_guard lock(m_settingsReadLock);
                m_settingsRead = SettingsRead{};
            }
            return false;
        }
        return true;
    });
    // First of those told: the callers that wait for this write find the profile as the keyboard
    // has it.
    WhenWritten(m_settingsBlockWrite, [this](bool failed) { m_settingsReadBack = failed && TakeSettingsReadBack(); });
}

} // namespace orvid

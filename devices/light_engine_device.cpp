/*
 * Connects a device's lighting, kept in its profile, to its LightEngine, and runs that engine on
 * the light thread. ApplyProfileLight packs the profile's LightInfo into state words and passes
 * them to SetLightState, which hands the derived engine state to the engine. It then resets the
 * engine's light list and effect list from the profile. The lighting page reads through
 * LightRecord and writes through StoreLight, which updates, saves and reapplies the profile and
 * then queues a settings write. RunLightThread ticks the engine and copies changed colours into
 * m_lightColours under m_colourLock.
 */
#include "devices/light_engine_device.h"

#include "pages/light_control.h"
#include "platform/trace.h"
#include "profiles/light_name_lists.h"
#include "profiles/profile_list_file.h"

#include <algorithm>
#include <chrono>

namespace orvid {

namespace {

// Truncated to 32 bits, so the value wraps about every 49.7 days; Pass accepts a clock that wraps.
uint32_t NowMs()
{
    return static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// word and customSlot are cut to their low byte by the casts below.
LightInfo WithState(LightInfo light, const DeviceLightState& s)
{
    light.selectItem = s.mode;
    light.light = s.level;
    light.speed = s.speed;
    light.fx = s.direction;
    light.multiColor = s.colourful;
    light.red = s.red;
    light.green = s.green;
    light.blue = s.blue;
    light.zzccLedMode = static_cast<uint8_t>(s.word);
    light.customGroup = static_cast<uint8_t>(s.customSlot);
    return light;
}

} // namespace

CLightEngineDevice::CLightEngineDevice(LightEngineKind kind, int lightCount, QWidget* parent)
    : CCorvaneUSBDevice(parent), m_engine(kind, lightCount)
{
}

// word and customSlot are left out; the engine state has no field for them.
LightEngineState CLightEngineDevice::EngineStateOf(const DeviceLightState& s)
{
    LightEngineState e;
    e.mode = s.mode;
    e.level = s.level;
    e.speed = s.speed;
    e.direction = s.direction;
    e.colourful = s.colourful;
    e.red = s.red;
    e.green = s.green;
    e.blue = s.blue;
    return e;
}

void CLightEngineDevice::SetLightState(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3)
{
    // The base stores the words first, so GetLightState below already returns the new state.
    CCorvaneUSBDevice::SetLightState(w0, w1, w2, w3);
    m_engine.SetState(EngineStateOf(GetLightState()));
}

void CLightEngineDevice::ApplyProfileLight()
{
    CBasicProfiledata& profile = LightProfile();
    const LightInfo light = profile.GetLightInfo();
    // Bytes are packed low to high: mode, level, speed, fx in the first word, and colourful, red,
    // green, blue in the second. For example, mode 2, level 9, speed 3 and fx 0 give 0x00030902.
    SetLightState(uint32_t{light.selectItem} | uint32_t{light.light} << 8 | uint32_t{light.speed} << 16 |
                      uint32_t{light.fx} << 24,
                  uint32_t{light.multiColor} | uint32_t{light.red} << 8 | uint32_t{light.green} << 16 |
                      uint32_t{light.blue} << 24,
                  light.zzccLedMode, light.customGroup);
    // Hands the light list to the engine, which also resets its per-light tables.
    m_engine.SetLightList(profile.GetLightList());
    const QString config = profile.GetLightConfigPath();
    // With no configuration path nothing is loaded, and the engine gets whatever effect list the
    // profile already holds.
    if (!config.isEmpty()) {
        profile.LoadLightConfig(config);
    }
    // This comes after the configuration load, so the engine receives the list that load produced.
    m_engine.SetEffectList(profile.GetEffectList());
}

LightInfo CLightEngineDevice::LightRecord() const
{
    // Starts from a default LightInfo, so every field outside the light state keeps its default.
    return WithState(LightInfo{}, GetLightState());
}

void CLightEngineDevice::StoreLight(const LightInfo& light, bool leavesSync)
{
    if (leavesSync) {
        SetLightSync(0);
    }
    CBasicProfiledata& profile = LightProfile();
    // Starts from the stored record so that its other fields survive; only the ten lighting fields
    // are replaced.
    LightInfo stored = profile.GetLightInfo();
    stored.selectItem = light.selectItem;
    stored.light = light.light;
    stored.speed = light.speed;
    stored.fx = light.fx;
    stored.multiColor = light.multiColor;
    stored.red = light.red;
    stored.green = light.green;
    stored.blue = light.blue;
    stored.zzccLedMode = light.zzccLedMode;
    stored.customGroup = light.customGroup;
    profile.SetLightInfo(stored);
    // Order: save first, then reset the engine from the profile, then queue the device write. The
    // job captures this.
    SaveProfile();
    ApplyProfileLight();
    PostDeviceJob([this](platform::Event&) { WriteSettings(0, 0); });
}

void CLightEngineDevice::BindEngineLightPage(int pageKind)
{
    // Only the first CLightControlUI child is bound; without one, the page and hooks stay unset.
    auto* page = findChild<CLightControlUI*>();
    if (!page) {
        return;
    }
    SetLightPage(page);
    DeviceLightNameLists lists;
    ReadLightNameLists(GetDeviceSlot(), GetUserDataFolder(), GetDefaultDataFolder(), &lists);
    page->SetDeviceKind(pageKind);
    page->FillModes(lists.defaultLightNames, lists.defaultLightVisible, kBrightnessMax, kSpeedMax);
    CLightControlUI::DeviceHooks hooks;
    hooks.read = [this] { return LightRecord(); };
    hooks.store = [this](const LightInfo& light, bool leavesSync) { StoreLight(light, leavesSync); };
    page->SetDeviceHooks(std::move(hooks));
    page->ShowRecord(LightRecord());
}

void CLightEngineDevice::SetProfilePaths()
{
    const QString folder = GetUserDataFolder();
    // Without a user data folder, no path is set and the profile keeps the paths it had.
    if (folder.isEmpty()) {
        return;
    }
    ProfileListFile list(folder, GetDefaultProfilePath());
    QString error;
    // A failed list write is only traced; the selected id is still read below.
    if (!list.EnsureFirstProfile(&error)) {
        platform::trace(GetClass() + QStringLiteral(": 配置列表写入失败: ") + error);
    }
    const std::string id = list.SelectedProfileId();
    // An empty id keeps the previous m_profileFileName.
    if (!id.empty()) {
        m_profileFileName = QString::fromStdString(id);
    }
    CBasicProfiledata& profile = LightProfile();
    profile.SetDefaultProfilePath(GetDefaultProfilePath());
    profile.SetProfilePath(GetProfilePath());
    profile.SetLightConfigPath(GetLightConfigPath());
}

int CLightEngineDevice::LoadProfile()
{
    SetProfilePaths();
    const QString path = GetProfilePath();
    if (!path.isEmpty()) {
        LightProfile().LoadProfile(path);
    }
    // The profile is applied even when there is no profile path, so the engine always gets the
    // profile's current lighting. The function always returns 1.
    ApplyProfileLight();
    return 1;
}

QString CLightEngineDevice::GetProfileName()
{
    return LightProfile().GetProfileName();
}

void CLightEngineDevice::SaveProfile()
{
    CBasicProfiledata& profile = LightProfile();
    // A profile without a path is never saved; a failed save is only traced.
    if (profile.GetProfilePath().isEmpty()) {
        return;
    }
    if (!profile.Save()) {
        platform::trace(GetClass() + QStringLiteral(": 配置保存失败: ") + profile.LastWriteError());
    }
}

void CLightEngineDevice::ReloadProfile()
{
    LoadProfile();
    SaveProfile();
    ApplyProfileToPage();
}

void CLightEngineDevice::ApplyProfileToPage()
{
    LoadLightLists();
    // qobject_cast gives null when the stored page is not a lighting page, and then the page is
    // not refreshed.
    if (auto* page = qobject_cast<CLightControlUI*>(GetLightPage())) {
        page->ShowRecord(LightRecord());
    }
}

void CLightEngineDevice::RunLightThread(platform::Event& stop)
{
    // The first wait is 0, so the first pass runs at once. The loop ends when stop.wait reports
    // the stop event.
    std::chrono::milliseconds wait{0};
    while (!stop.wait(wait)) {
        // While the channel is closed the thread only polls, at kClosedChannelPause, and never
        // passes the engine.
        if (!m_channel.isOpen()) {
            wait = kClosedChannelPause;
            continue;
        }
        wait = kLightTick;
        // The && short-circuits, so the engine stands still while the sync flag is set. Colours
        // are copied only when Pass reports a change.
        if (m_channel.lightSyncFlag().load() == 0 && m_engine.Pass(NowMs())) {
            const std::vector<uint32_t> colours = m_engine.Colours();
            bool changed = false;
            {
                std::lock_guard lock(m_colourLock);
                // Copies only as many entries as both sides hold.
                const size_t n = std::min(colours.size(), m_lightColours.size());
                for (size_t i = 0; i < n; ++i) {
                    // After the first difference, the || skips the comparison, but the copy
                    // continues to the end.
                    changed = changed || m_lightColours[i] != colours[i];
                    m_lightColours[i] = colours[i];
                }
            }
            if (changed) {
                NoteColoursChanged();
            }
        }
        // Runs on every open-channel tick, including synchronised ones and ticks without a change.
        AfterLightPass();
        if (!RunsUnseen() && !LightsSeen()) {
            // A true result from SleepWhileUnseen ends the thread. Otherwise the wait is set to 0
            // so a pass follows the wake-up at once.
            if (SleepWhileUnseen(stop)) {
                break;
            }
            wait = std::chrono::milliseconds(0);
        }
    }
    platform::trace("MS灯光线程设定退出");
}

} // namespace orvid

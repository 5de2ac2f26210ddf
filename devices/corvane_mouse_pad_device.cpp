/*
 * Drives a mouse pad whose light runs on the shared light engine. Its settings block of light
 * bytes is held in m_block under m_blockLock and is used by both the UI thread and the device
 * jobs. Profile light is copied into the block, and a sync request reads the pad's block in a
 * device job and hands its mode and speed back to the engine. WriteSettings sends a copy of the
 * block. A power query runs one at a time and shows its answer on the UI thread, while a
 * settings-changed event only arms a timer on the tab.
 */
#include "devices/corvane_mouse_pad_device.h"

#include "device_io/command_packet.h"
#include "device_io/command_set.h"
#include "pages/mp_device_power.h"
#include "platform/trace.h"
#include "platform/ui_timers.h"
#include "profiles/light_name_lists.h"

#include <QMetaObject>

namespace orvid {

CCorvaneMousePadDevice::CCorvaneMousePadDevice(QWidget* parent)
    : CLightEngineDevice(LightEngineKind::Pad, kLights, parent)
{
    m_kind.store(kClassKind);
    setProperty("uiclass", QString::fromLatin1(kClassName));
    SetDeviceSlot(2);
}

CCorvaneMousePadDevice::~CCorvaneMousePadDevice()
{
    // The threads run this class's operations: they stop before any of it goes.
    StopThreads();
}

void CCorvaneMousePadDevice::BindDevicePage()
{
    CCorvaneUSBDevice::BindDevicePage();
    // Loading the lists here gives m_modeValues its content before the light page is bound.
    LoadLightLists();
    BindEngineLightPage(kClassKind);
}

void CCorvaneMousePadDevice::LoadLightLists()
{
    DeviceLightNameLists lists;
    // The lists are read without the lock. Only the mode values are kept, copied in under
    // m_blockLock because device jobs read them.
    ReadLightNameLists(GetDeviceSlot(), GetUserDataFolder(), GetDefaultDataFolder(), &lists);
    std::lock_guard lock(m_blockLock);
    m_modeValues = lists.defaultLightValues;
}

void CCorvaneMousePadDevice::ApplyProfileLight()
{
    // The block takes the light state after the base class has applied the profile light.
    CLightEngineDevice::ApplyProfileLight();
    const DeviceLightState s = GetLightState();
    std::lock_guard lock(m_blockLock);
    m_block[kBlockMode] = s.mode;
    m_block[kBlockLevel] = s.level;
    m_block[kBlockSpeed] = s.speed;
    m_block[kBlockColourful] = s.colourful;
    m_block[kBlockRed] = s.red;
    m_block[kBlockGreen] = s.green;
    m_block[kBlockBlue] = s.blue;
}

LightSettingsBlock CCorvaneMousePadDevice::SettingsBlock() const
{
    std::lock_guard lock(m_blockLock);
    return m_block;
}

void CCorvaneMousePadDevice::ReadFromDevice()
{
    if (!IsOpen()) {
        return;
    }
    std::array<uint8_t, kInfoBlockSize> info{};
    sendBegin(m_channel);
    // A failed read keeps the earlier info block, and end is sent either way.
    if (readInfoBlock(m_channel, info.data()) == kResultOk) {
        SetInfoBlock(info.data());
    }
    sendEnd(m_channel);
}

void CCorvaneMousePadDevice::LoadFromDevice()
{
    LoadProfile();
    ApplyProfileToPage();
    // Stopping before starting restarts the light thread when a load comes while it runs.
    StopLightThread();
    StartLightThread();
    QueryPowerStatus();
}

void CCorvaneMousePadDevice::OnDeviceSyncRequest()
{
    SetLightSync(0);
    if (!IsOpen()) {
        return;
    }
    PostDeviceJob([this](platform::Event&) {
        std::vector<int> values;
        LightSettingsBlock block;
        {
            std::lock_guard lock(m_blockLock);
            values = m_modeValues;
            block = m_block;
        }
        if (!ReadLightSettingsBlock(m_channel, values, &block)) {
            return;
        }
        {
            std::lock_guard lock(m_blockLock);
            m_block = block;
            // After each successful read, m_blockBackup holds the same bytes as m_block.
            m_blockBackup = block;
        }
        // The pad now shows the block's mode and speed: the picture follows it.
        LightEngineState state = EngineStateOf(GetLightState());
        state.mode = block[kBlockMode];
        state.speed = block[kBlockSpeed];
        m_engine.SetState(state);
        WakeLightFrames();
    });
    QueryPowerStatus();
}

void CCorvaneMousePadDevice::QueryPowerStatus()
{
    // exchange sets the pending flag and reports whether a query was already out, so further calls
    // return until the answer reaches the UI thread.
    if (!IsOpen() || m_powerQueryPending.exchange(true)) {
        return;
    }
    const bool posted = PostDeviceJob([this](platform::Event&) {
        std::array<uint8_t, kPowerStatusSize> status{};
        const bool read = readStatus(m_channel, status.data(), status.size(), 0) == kResultOk;
        QMetaObject::invokeMethod(
            this,
            [this, read, status] {
                m_powerQueryPending.store(false);
                if (read && m_power) {
                    m_power->ShowPowerStatus(status.data(), status.size());
                }
            },
            Qt::QueuedConnection);
    });
    // If the job was not queued, the flag is cleared here; otherwise no later query could run.
    if (!posted) {
        m_powerQueryPending.store(false);
    }
}

int CCorvaneMousePadDevice::WriteSettings(int profile, int, int, int, int)
{
    // A closed pad returns 1 without writing, the same value a write returns.
    if (!IsOpen()) {
        return 1;
    }
    std::vector<int> values;
    LightSettingsBlock block;
    {
        std::lock_guard lock(m_blockLock);
        values = m_modeValues;
        block = m_block;
    }
    // Only profile is used: it sets the copy's profile byte and names the target of the write.
    block[kBlockProfile] = static_cast<uint8_t>(profile);
    WriteLightSettingsBlock(m_channel, profile, values, block);
    return 1;
}

void CCorvaneMousePadDevice::OnDeviceEvent(CommandChannel::Mode, uint32_t code)
{
    platform::trace("接收到自动添加设备的同步信息要求  TEST");
    if (code != kEventSettingsChanged) {
        return; // 0x0404 and every other code: nothing to do
    }
    platform::trace("接收到自动添加设备的同步信息要求");
    if (QWidget* tab = m_tab.data()) {
        // This handler only arms kSyncTimerId on the tab, if the tab still exists, with
        // kSyncTimerDelayMs.
        CControlTimers::SetTimer(tab, kSyncTimerId, kSyncTimerDelayMs);
    }
}

} // namespace orvid

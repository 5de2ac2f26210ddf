// CCorvaneMousePadDevice: the lit mouse pad: 15 lights, no keys, a phone charger. The pad runs its
// lighting itself from its settings block; the program keeps the lighting in the pad's profile,
// writes the block when it changes, and animates the picture with the pad's light engine. Frames
// reach the pad in the streamed mode and while the synchronised lighting drives it.
//
// Event 0x0401 (the pad's settings changed on the pad) arms the tab's sync timer: 500 ms later the
// settings block is read again. The power status (battery byte 0, the phone on the charger byte 5)
// is read at each load and each sync request.
#pragma once

#include "devices/light_engine_device.h"
#include "devices/light_settings_block.h"

#include <mutex>

namespace orvid {

class CCorvaneMousePadDevice : public CLightEngineDevice
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "CorvaneMousePadDevice";
    static constexpr int kClassKind = 3;
    static constexpr int kLights = 15;
    static constexpr uint32_t kEventSettingsChanged = 0x0401;
    static constexpr int kSyncTimerId = 1002;
    static constexpr int kSyncTimerDelayMs = 500;
    static constexpr size_t kPowerStatusSize = 6;

    explicit CCorvaneMousePadDevice(QWidget* parent = nullptr);
    ~CCorvaneMousePadDevice() override;

    QString GetClass() const override { return QString::fromLatin1(kClassName); }
    int ClassKind() const override { return kClassKind; }

    CBasicProfiledata& LightProfile() override { return m_profile; }
    CBasicProfiledata& ProfileData() { return m_profile; }

    // The picture's light buttons and the lighting page.
    void BindDevicePage() override;
    // The light state from the profile; the settings block's lighting bytes follow it.
    void ApplyProfileLight() override;
    // Job queue: begin, the information block, end (the results are not looked at).
    void ReadFromDevice() override;
    // UI thread: the profile, its page, the light thread (started again) and the power status.
    void LoadFromDevice() override;
    // Reads the settings block (and the power status) on the job queue; the light engine then
    // renders the block's mode and speed.
    void OnDeviceSyncRequest() override;
    void QueryPowerStatus() override;
    // Writes the settings block for `profile` (begin, 0x06, end). Job queue. Returns 1.
    int WriteSettings(int profile, int value, int third = 0, int fourth = 0, int fifth = 0) override;
    void LoadLightLists() override;

    LightSettingsBlock SettingsBlock() const;

protected:
    void OnDeviceEvent(CommandChannel::Mode way, uint32_t code) override;

private:
    CBasicProfiledata m_profile;
    mutable std::mutex m_blockLock;
    LightSettingsBlock m_block{};
    LightSettingsBlock m_blockBackup{};
    std::vector<int> m_modeValues;
    std::atomic<bool> m_powerQueryPending{false};
};

} // namespace orvid

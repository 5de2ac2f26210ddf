// CCorvaneVO6533Device: the headset built on the VO6533 audio chip. Its settings block travels over
// the command channel (headset_settings_block.h); its sound settings (microphone, monitor,
// equaliser, voice changer) go to its audio chip (headset_chip.h), opened anew at each attach.
// The voice and voice-changer pages show them; the user operations below serve the pages (through
// the main window's dispatch) and the device API.
#pragma once

#include "devices/corvane_usb_device.h"
#include "devices/headset_chip.h"
#include "devices/headset_settings_block.h"
#include "profiles/vo6533_profiledata.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace orvid {

class CMagicControlUI;
class CVoice6533ControlUI;

class CCorvaneVO6533Device : public CCorvaneUSBDevice
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "CorvaneVO6533Device";
    static constexpr int kClassKind = 7;
    static constexpr int kMaxLevel = 100;
    static constexpr int kVoiceChoices = 4;
    static constexpr int kMinBandValue = -20;
    static constexpr int kMaxBandValue = 20;

    // What a user operation came to. Refused: a value outside its range, nothing written.
    // Failed: the chip did not take it, nothing stored. NoChip / Unsupported: nothing called.
    enum class Outcome
    {
        Done,
        Refused,
        Failed,
        NoChip,
        Unsupported,
        NameTaken, // a custom equaliser of that name (ignoring case) exists
        ListFull,  // 20 custom equalisers
        NotFound,  // no custom equaliser of that name / none selected
    };
    static const char* OutcomeName(Outcome outcome);

    explicit CCorvaneVO6533Device(QWidget* parent = nullptr);
    ~CCorvaneVO6533Device() override;

    QString GetClass() const override { return QString::fromLatin1(kClassName); }
    int ClassKind() const override { return kClassKind; }

    // ---- device operations ----
    void BindDevicePage() override;
    // Reads the settings block of the current profile (job queue).
    void ReadFromDevice() override;
    // Opens the audio chip of the bound interface, loads the profile, reads the chip, writes the
    // profile's equaliser, fills the pages.
    void LoadFromDevice() override;
    void OnDeviceSyncRequest() override;
    int LoadProfile() override;
    void ApplyProfileToPage() override;
    // The profile again from its file: its equaliser and voice changer go to the chip.
    void ReloadProfile() override;
    // Writes the settings block for `profile` (begin, 0x06 at 64 × profile with 21 bytes, end).
    int WriteSettings(int profile, int value, int third = 0, int fourth = 0, int fifth = 0) override;
    void SetProfilePaths() override;
    QString GetProfileName() override;
    void SaveProfile() override;
    void SetDeviceSlot(int slot) override;

    virtual void InitDevicePage();

    // A profile was chosen: its equaliser and voice changer go to the chip.
    void ApplyProfileAudio();

    // ---- user operations (the page's, with the value the control holds) ----
    Outcome SetMicLevel();
    Outcome ToggleMicInput();
    Outcome SetMonitorLevel();
    Outcome ToggleMonitor();
    Outcome SelectEqPreset(int preset);
    Outcome SetEqBand(int band);
    Outcome SelectCustomEq();
    // 1 saved, 0 name already used, −1 refused (empty name without a selection, list full).
    int SaveCustomEq();
    Outcome DeleteCustomEq();
    Outcome ToggleVoiceChanger();
    Outcome SelectVoiceChanger(int choice);

    // ---- the same with their values (device API) ----
    Outcome SetMicLevelTo(int level);
    Outcome SetMicOn(bool on);
    Outcome SetMonitorLevelTo(int level);
    Outcome SetMonitorOn(bool on);
    Outcome SetEqBandTo(int band, int value);
    Outcome SaveCustomEqAs(const QString& name);
    Outcome DeleteCustomEqNamed(const QString& name);
    Outcome SelectCustomEqNamed(const QString& name);
    Outcome SetVoiceChangerOn(bool on);

    // ---- state ----
    HeadsetSettings GetHeadsetSettings() const { return m_settings; }
    std::vector<int> GetEqValues() const { return m_eqValues; }
    std::vector<QString> GetCustomEqNames() const { return m_customEqNames; }
    HeadsetSettingsBlock GetSettingsBlock() const;
    bool HasChip() const { return m_chip.Present(); }
    bool MonitorPathPresent() const { return m_monitorPath; }
    // The language key of what the pages say about the chip (empty: nothing).
    QString ChipNotice() const { return m_chipNotice; }
    CVo6533Profiledata& ProfileData() { return m_profile; }
    // Tests: the chip is opened through this instead of the bound interface.
    void SetChipOpener(std::function<std::unique_ptr<platform::AudioChip>()> opener);

signals:
    // The headset's sound settings changed (user operation, load).
    void AudioChanged();

private:
    void StartAudio();
    void ReadChipState(bool withVoiceChanger);
    void ApplyAudioDefaults();
    void StoreAndSave();
    void ShowChipState();
    Outcome WriteEq(const std::vector<int>& values, int onlyBand = -1);
    Outcome WriteVoiceChanger(bool on);
    Outcome CheckChip(const char* property) const;
    std::vector<int> ModeValues() const;
    CVoice6533ControlUI* VoicePage() const;
    CMagicControlUI* MagicPage() const;

    CVo6533Profiledata m_profile;
    QPointer<CVoice6533ControlUI> m_voicePage;
    QPointer<CMagicControlUI> m_magicPage;
    HeadsetSettings m_settings;
    mutable std::mutex m_blockLock; // the settings block (job queue, UI thread, light thread)
    HeadsetSettingsBlock m_block{};
    int m_monitorMute = 0;
    int m_micMute = 0;
    bool m_monitorPath = false;
    std::vector<int> m_eqValues = std::vector<int>(CVo6533Profiledata::kEqBands, 0);
    std::vector<QString> m_customEqNames;
    HeadsetChip m_chip;
    QString m_chipNotice;
    std::function<std::unique_ptr<platform::AudioChip>()> m_chipOpener;
};

} // namespace orvid

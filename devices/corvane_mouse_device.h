// CCorvaneMouseDevice: the mouse. It learns its buttons from the mouse (key table and button map)
// and its DPI scale (information block), owns the mouse's profile data (buttons, DPI stages,
// polling rate, light), writes the settings block, the key table and the macros the buttons use,
// and acts on the mouse's event reports.
//
// Threads: the reads of a load and of a sync request, and every write (each one whole job: link
// query, begin, the data, end) run on the device's job queue; the rest of the load and the page run
// on the UI thread, where the outcome of each write is reported. The event threads only arm the
// tab's sync timer, flash the reactive light, and post the profile and DPI stage chosen on the mouse
// to the UI thread.
//
// The files: corvane_mouse_device.cpp (identity, page, power status), _load.cpp (load, profile),
// _settings_block.cpp (settings read and write, DPI stages, options), _keys.cpp (key table, button
// map, macros, assignments), _events.cpp (event reports), _profile_write.cpp (a profile to the mouse),
// _page.cpp (the settings tabs, the button list, the key and lighting pages), _light.cpp (the
// light thread, the picture's lights, mirror strip and logo, the music frames).
#pragma once

#include "devices/corvane_usb_device.h"
#include "devices/keyboard_key_map.h"
#include "devices/keyboard_key_memory.h"
#include "devices/mouse_button_table.h"
#include "devices/mouse_dpi_scale.h"
#include "devices/mouse_light_engine.h"
#include "devices/mouse_settings_block.h"
#include "devices/mouse_shooting_area.h"
#include "devices/queued_write.h"
#include "pages/mouse_settings_page.h"
#include "profiles/light_name_lists.h"
#include "profiles/mouse_profiledata.h"

#include <QPointer>
#include <QSize>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvid {

class CKeySetControlUI;

class CCorvaneMouseDevice : public CCorvaneUSBDevice
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "CorvaneMouseDevice";
    static constexpr int kClassKind = 2;
    // The tab timer that runs OnDeviceSyncRequest, and its delay after an event report.
    static constexpr int kSyncTimerId = 1002;
    static constexpr int kSyncTimerDelayMs = 50;
    static constexpr uint32_t kEventSettingsChanged = 0x0401;
    static constexpr uint32_t kEventProfileChanged = 0x0402;
    static constexpr uint32_t kEventReactiveFlash = 0x0403;
    // Language keys of what the user is told when the mouse did not take a write.
    static constexpr const char* kSettingsRefusedText = "message_text_mouse_settings_refused";
    static constexpr const char* kTableRefusedText = "message_text_mouse_buttons_refused";
    static constexpr const char* kProfileRefusedText = "message_text_mouse_profile_not_written";

    explicit CCorvaneMouseDevice(QWidget* parent = nullptr);
    ~CCorvaneMouseDevice() override;

    QString GetClass() const override { return QString::fromLatin1(kClassName); }
    int ClassKind() const override { return kClassKind; }

    // The page's picture and its lighting page (brightness and speed 0-4).
    void BindDevicePage() override;

    // Open, in receiver mode, and the wireless device answers the link query (0xAA).
    bool IsLinked() override;

    // The shooting data (corvane_mouse_device_shooting.cpp): builds the area from the four gun files
    // of the mouse's folder and writes it on the job queue; `told` runs on the UI thread with the
    // outcome. An area that does not fit the capacity the mouse told last is refused at once.
    void WriteShootingData(std::function<void(ShootingWrite)> told);
    // The shooting page of the mouse page: its folders, its gun files checked, gun 0 and bullet 0.
    void BindShootPage();

    // ---- load (corvane_mouse_device_load.cpp) ----
    // On the job queue: the information block (DPI scale), the key table and the button map, the
    // settings block. A failed read keeps what the mouse had.
    void ReadFromDevice() override;
    // On the UI thread, after ReadFromDevice: the profile, the settings read, the page, the light
    // thread.
    void LoadFromDevice() override;
    // The settings are read again on the job queue, then applied and shown on the UI thread; after
    // 0x0402 the profile is loaded again.
    void OnDeviceSyncRequest() override;
    // The profile list and the selected profile: its buttons, light, DPI stages and options. 1.
    int LoadProfile() override;
    void ApplyProfileToPage() override;
    void LoadLightLists() override;
    void SetProfilePaths() override;
    QString GetProfileName() override;
    // Saves the profile; a failed save is told to the user (StoreProfile(false) only traces it).
    void SaveProfile() override;
    bool StoreProfile(bool tellUser);
    void ReloadProfile() override;
    // Loads completed (UI thread).
    int Loads() const { return m_loads; }

    // ---- settings block (corvane_mouse_device_settings_block.cpp) ----
    // The settings block of the mouse's current profile, read on the calling thread and kept for the
    // apply (UI thread): light, active DPI stage, into the profile. Nothing when a read failed.
    void ReadSettingsBlock();
    void ApplySettingsRead(bool intoProfile = true);
    // Builds the block from the profile (light, report stage, active stage, DPI stages, correction
    // preset), `value` at byte 0, `third` at 59, the screen size `fourth` × `fifth` at 60-63, and
    // writes it at 128 × `profile` as one job. Returns 1; the outcome is LastSettingsBlockWrite.
    int WriteSettings(int profile, int value, int third = 0, int fourth = 0, int fifth = 0) override;
    // What every caller sends: profile 0, value 0, 1 and the screen size. `tellUser`: a block the
    // mouse did not take is told in the message window.
    void SendSettings(bool tellUser = true);
    std::shared_ptr<QueuedWrite> LastSettingsBlockWrite() const { return m_settingsBlockWrite; }
    // The screen size written at bytes 60-63: the primary screen in physical pixels, unless set.
    void SetScreenSize(QSize size) { m_screenSize = size; }
    QSize ScreenSize() const;

    // DPI stages, the active stage and the options: stored in the device and the profile (not
    // saved, not sent: SaveProfile and SendSettings do that).
    std::vector<DpiStage> GetDpiStages() const { return m_dpiStages; }
    void SetDpiStages(const std::vector<DpiStage>& stages);
    int GetActiveDpiStage() const { return m_profile.GetActiveDpiStage(); }
    void SetActiveDpiStage(int stage);
    MouseSettings GetMouseSettings() const { return m_mouseSettings; }
    void SetMouseSettings(const MouseSettings& settings);
    // The DPI scale the mouse reported (its information block); the factory-less default before.
    MouseDpiScale GetDpiScale() const;
    // The light record of the profile; storing one puts it into the light state too.
    LightInfo GetLightInfo() const { return m_light; }
    void SetLightInfo(const LightInfo& light);
    // The mouse's light mode list (the device value of each mode).
    std::vector<int> GetLightModeList() const { return m_nameLists.defaultLightValues; }
    const DeviceLightNameLists& GetLightNameLists() const { return m_nameLists; }

    // The kept settings block: the mouse's current profile (byte 0) and active DPI stage (byte 12)
    // as last read or reported by the mouse.
    MouseSettingsBlock GetSettingsBlock() const { return m_settings; }
    int DeviceProfileNumber() const { return m_settings[mouse_byte::kProfile]; }

    // The power status (command 0x1A) on the power display, as the keyboard's.
    void QueryPowerStatus() override;

    // ---- buttons, key table, macros (corvane_mouse_device_keys.cpp) ----
    std::vector<KeyListEntry> GetKeyList() const { return m_keyList; }
    // The list (11 records, missing ones at their default) into the device and the profile.
    void SetKeyList(const std::vector<KeyListEntry>& list);
    KeyPositionMaps GetPositionMaps() const;
    std::vector<uint8_t> GetDeviceKeyTable() const;
    std::vector<int> CollectMacroIndices() override;
    // One job: the information block, begin, the key table built from the mouse's own table, end.
    // 1 when queued, 0 when the channel is closed; the outcome is LastTableWrite.
    int WriteKeyTable(int profile, const std::vector<KeyListEntry>& assignments) override;
    int WriteCurrentKeyTable(int profile) override;
    // 0 queued (or nothing to write), otherwise the overflow number (nothing written).
    int WriteMacros(const std::vector<int>& macroIndices) override;
    void RepairMacroReferences() override;
    std::shared_ptr<QueuedWrite> LastTableWrite() const { return m_lastTableWrite; }
    // A key write was begun and not seen through (here or before the program last stopped): the
    // load writes the buttons again.
    bool KeyWriteUnfinished() const;
    int PendingTableWrites() const { return m_tableWritesPending; }

    // The buttons' flow: the macros the buttons use, the list into the profile (saved), the key
    // table. `then` runs on the UI thread with the outcome once the mouse's jobs ran.
    enum class AssignmentWrite
    {
        Written,
        SaveFailed,     // on the mouse, but the profile file could not be written
        MacrosOverflow, // message_text_16 with `overflow`
        Refused,        // the mouse did not take the macros or the table
    };
    struct AssignmentWriteOutcome
    {
        AssignmentWrite result = AssignmentWrite::Written;
        int overflow = 0;
    };
    void CommitAssignments(bool tellUser, std::function<void(const AssignmentWriteOutcome&)> then = {});

    // ---- a profile to the mouse (corvane_mouse_device_profile_write.cpp) ----
    // The loaded profile goes to the mouse: the macros its buttons use, its key table and its
    // settings block, each a whole job, in that order. `then` runs on the UI thread with the
    // outcome. Before the first load the write waits for it.
    void WriteProfileToDevice(bool tellUser, std::function<void(const AssignmentWriteOutcome&)> then = {});

    // ---- lighting (corvane_mouse_device_light.cpp) ----
    // Shows the light colours on the picture (its lights, the mirror strip, the logo) and, in the
    // music mode, sends them to the mouse as one frame of all its lights.
    int SendLightFrame() override;
    void FeedSpectrum(const int32_t* values, int count) override;
    // The mouse's flash event: in the reactive flash mode every light flashes. False otherwise.
    bool FlashLights();
    // The light whose colour the logo shows; -1 none. Any thread.
    void SetLogoLight(int light) { m_logoLight.store(light); }
    int GetLogoLight() const { return m_logoLight.load(); }
    MouseLightSettings CurrentLightSettings() const;
    const MouseLightEngine& LightEngine() const { return m_lightEngine; }

    // ---- the page (corvane_mouse_device_page.cpp) ----
    // The page mode in which a click on a button opens it on the key page.
    static constexpr int kKeyAssignmentMode = 2;
    MouseSettingsPage& SettingsPage() { return m_settingsPage; }
    // A button of the picture clicked: in the key assignment mode it opens on the key page, unless
    // it is the mouse's only left button ("message_text_6"). True when it opened.
    bool ClickKey(int position);
    bool IsOnlyLeftButton(int position) const;
    void SelectKey(int key) override;
    void SetKeyFunctionMode(int mode) override;
    CKeySetControlUI* KeyPage() const;
    // The list of the buttons' functions and the logo's text.
    void ShowButtonList();
    // A light record stored as the lighting page stores it (profile, light state, saved, the
    // settings block written) and shown on the page; a failure is told when `tellUser`.
    void StoreLightRecord(const LightInfo& light, bool tellUser);

protected:
    void OnDeviceEvent(CommandChannel::Mode way, uint32_t code) override;
    void RunEventThread(CommandChannel::Mode way, platform::Event& stop) override;
    void RunLightThread(platform::Event& stop) override;
    // The reactive flash of a button press by cable (0x0403); runs on an event thread.
    virtual void TriggerReactiveFlash();

private:
    // The profile's light record into the light state (the state the lighting page and the frames
    // show; the light synchronisation sets the state on its own, without the profile).
    void TakeLightIntoState();
    // Load, on the job queue: the information block and the key table; the maps built from them.
    void ReadKeyTable();
    // The maps from the table read last, the records it was written with and the remembered
    // indices. Called with m_mapLock held.
    void BuildMapsLocked();
    // UI thread, after the profile was loaded: the records the table was written with, the maps,
    // the remembered indices in the data folder.
    void LearnKeyPositions();
    void StoreKeyMemory(const QString& folder);
    void MarkKeyWriteUnfinished(const QString& folder);
    // The key writes (macro area, key table) are counted from their posting to their report (UI
    // thread); when the last open one ends and every one since took, the indices are remembered.
    void KeyWriteEnded(bool took);
    // The profile and DPI stage chosen on the mouse (0x10xx, 0x11xx), then the page (UI thread).
    void ApplyProfileEvent(uint32_t code);
    // DPI slider ranges from the information block; the DPI stages and polling rate on the page.
    void ShowDpiRangesOnPage();
    void ShowSettingsOnPage();
    void TrackTableWrite(const std::shared_ptr<QueuedWrite>& write);
    // The macro area of these macros checked against the mouse's capacity and queued.
    int QueueMacros(const std::vector<int>& macroIndices, bool& queued);
    // The settings block as one job at `address`.
    void QueueSettingsBlock(const MouseSettingsBlock& block, uint16_t address);

    CMouseProfiledata m_profile;
    DeviceLightNameLists m_nameLists;

    mutable std::mutex m_mapLock; // the key table and maps (job queue, UI thread)
    std::vector<uint8_t> m_keyTable;
    int m_tableKeyCount = 0;
    KeyPositionMaps m_maps;
    WrittenKeyRecords m_tableRecords;
    std::optional<KeyIndexMemory> m_keyMemory;
    bool m_keyMemoryRead = false;
    std::mutex m_keyMemoryFileLock;
    int m_keyWritesOpen = 0;       // UI thread
    bool m_keyWriteFailed = false; // UI thread

    std::vector<KeyListEntry> m_keyList = DefaultKeyList(kMousePositionSet);
    LightInfo m_light;
    std::vector<DpiStage> m_dpiStages;
    MouseSettings m_mouseSettings;
    std::vector<int> m_writtenMacros;

    MouseSettingsBlock m_settings{};
    struct SettingsRead
    {
        bool valid = false;
        uint8_t profile = 0;
        MouseSettingsBlock block{};
    };
    std::mutex m_settingsReadLock;
    SettingsRead m_settingsRead;
    std::atomic<uint32_t> m_lastEvent{0};
    std::atomic<bool> m_powerQueryPending{false};
    QSize m_screenSize;

    std::shared_ptr<QueuedWrite> m_settingsBlockWrite = QueuedWrite::Finished(false);
    std::shared_ptr<QueuedWrite> m_lastTableWrite = QueuedWrite::Finished(false);
    int m_tableWritesPending = 0;
    int m_loads = 0;
    struct AwaitedProfileWrite
    {
        bool tellUser = false;
        std::function<void(const AssignmentWriteOutcome&)> then;
    };
    std::vector<AwaitedProfileWrite> m_profileWritesAwaitingLoad;

    // ---- the page and its lighting ----
    void BindSettingsPage();
    void BindKeyPage();
    void BindMouseLightPage();
    void ShowMacroNamesOnKeyPage();
    void StoreKeyEntry(const KeyListEntry& entry);
    void MarkKeyButtons();
    void ShowLogoText();
    // The lighting page's record: the profile, the light state, saved, the settings block written.
    void StoreLight(const LightInfo& light, bool leavesSync, bool tellUser = true);
    void StoreMusicLight(const AudioLightInfo& music);
    // Finds the mirror strip's buttons and the logo below the page.
    void BindLightButtons();
    // The colours on the picture's buttons that show them; the buttons whose colour changed.
    int ShowLightsOnPicture(const std::vector<uint32_t>& colours);
    int RefreshMirror();
    void LightTick(int ticks);
    bool TakeEffectColours();

    MouseLightEngine m_lightEngine;
    std::vector<QPointer<CDeviceKeyButtonUI>> m_mirrorButtons;
    std::vector<uint32_t> m_shownMirror;
    QPointer<QWidget> m_mirrorPanel;
    QPointer<CDeviceKeyButtonUI> m_logoButton;
    uint32_t m_shownLogo = ~0u;
    // When the picture last showed the colours, and which.
    std::chrono::steady_clock::time_point m_pictureShownAt{};
    std::vector<uint32_t> m_pictureColours;
    std::atomic<int> m_logoLight{-1};
    MouseSettingsPage m_settingsPage;
};

} // namespace orvid

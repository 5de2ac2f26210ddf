// CCorvaneKeyboardDevice: the keyboard. It learns the key layout from the keyboard (key table and
// key-light table), owns the keyboard's profile data, writes the key tables and the macros the keys
// use, reads and writes the settings block, shows the power status, and acts on the keyboard's event
// reports.
//
// Threads: the reads of a load, of a sync request and of the power status, and every write of the
// settings block, a key table or the macro area (each one whole job) run on the device's job queue;
// the rest of the load, the settings and the page run on the UI thread (tab timers and page
// actions), where the outcome of each write is reported. The event threads only arm the tab's sync
// timer, hand key presses to the light effects, and post profile changes made on the keyboard to the
// UI thread.
#pragma once

#include "devices/corvane_usb_device.h"
#include "devices/keyboard_key_map.h"
#include "devices/keyboard_key_memory.h"
#include "devices/keyboard_light_engine.h"
#include "devices/keyboard_settings_block.h"
#include "devices/queued_write.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/light_name_lists.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace orvid {

class CKeySetControlUI;
class CLightControlUI;
class CMacroControlUI;

class CCorvaneKeyboardDevice : public CCorvaneUSBDevice
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "CorvaneKeyboardDevice";
    static constexpr int kClassKind = 1;
    static constexpr const char* kKeyPanelName = "keyboard_device_key_light";
    // The tab timer that runs OnDeviceSyncRequest, and its delay after an event report.
    static constexpr int kSyncTimerId = 1002;
    static constexpr int kSyncTimerDelayMs = 50;
    // Event codes of the keyboard's reports.
    static constexpr uint32_t kEventSettingsChanged = 0x0401;
    static constexpr uint32_t kEventProfileChanged = 0x0402;
    static constexpr uint32_t kEventNoAction = 0x0404;
    // Power status: 6 bytes at address 0 (command 0x1A).
    static constexpr std::size_t kPowerStatusSize = 6;
    // Language key shown when the keyboard did not take a key table.
    static constexpr const char* kTableRefusedText = "message_text_key_table_refused";
    // Language key shown when the keyboard did not take a profile that was applied.
    static constexpr const char* kProfileRefusedText = "message_text_profile_not_written";
    // Told when the keyboard did not take the custom colours.
    static constexpr const char* kCustomColoursRefusedText = "message_text_custom_colours_refused";

    explicit CCorvaneKeyboardDevice(QWidget* parent = nullptr);
    ~CCorvaneKeyboardDevice() override;

    QString GetClass() const override { return QString::fromLatin1(kClassName); }
    int ClassKind() const override { return kClassKind; }
    bool HasOwnLighting() const override { return true; }

    // Open, in receiver mode, and the wireless device answers the link query (0xAA).
    bool IsLinked() override;

    // Binds the keyboard page: the key picture panel "keyboard_device_key_light" (the first
    // "SelectPanel" of the page when the layout names it otherwise).
    void BindDevicePage() override;
    virtual void InitDevicePage();

    // ---- load ----
    // On the job queue: the information block, the key tables, the settings block, and the link
    // state written back (information byte 7 = 1).
    void ReadFromDevice() override;
    // On the UI thread, after ReadFromDevice: profile, the settings read, page, light thread, link
    // state to the window.
    void LoadFromDevice() override;
    // The settings are read again on the job queue; then, on the UI thread, after event 0x0402 the
    // profile control reads its list again and the profile is loaded again, and the settings are
    // shown.
    void OnDeviceSyncRequest() override;
    // The profile control of the page (when it has one) reads the profile list again and shows it.
    void ReloadProfileList();
    // Makes sure the profile list and the selected profile exist, and loads that profile: its key
    // list, options and light values. Returns 1.
    int LoadProfile() override;
    void ApplyProfileToPage() override;
    void LoadLightLists() override;
    void SetProfilePaths() override;
    QString GetProfileName() override;
    // Saves the profile; a failed save is told to the user (StoreProfile(false) only traces it).
    void SaveProfile() override;
    bool StoreProfile(bool tellUser);
    void ReloadProfile() override;

    // ---- key tables and macros ----
    // Each table or macro write is one job on the job queue (the information block, begin, the
    // table, end); its outcome is LastTableWrite, and on the UI thread LastTableWriteFailed once it
    // was reported. Every failed command is traced.
    std::vector<int> CollectMacroIndices() override;
    // Return 1 when the write was queued (the channel is open), 0 when not.
    int WriteKeyTable(int profile, const std::vector<KeyListEntry>& assignments) override;
    int WriteCurrentKeyTable(int profile) override;
    int WriteSecondKeyTable(int profile, const std::vector<KeyListEntry>& assignments) override;
    int WriteCurrentSecondKeyTable(int profile) override;
    // 0 queued (or nothing to write), otherwise the overflow number against the capacity the
    // keyboard reported last (nothing written).
    int WriteMacros(const std::vector<int>& macroIndices) override;
    void RepairMacroReferences() override;
    // The outcome of the table or macro write asked for last (finished at once when nothing was
    // queued).
    std::shared_ptr<QueuedWrite> LastTableWrite() const { return m_lastTableWrite; }
    // Whether the last reported table or macro write failed (for the write button's flow: the
    // macros and the table together).
    bool LastTableWriteFailed() const { return m_tableWriteFailed; }
    // Table and macro writes queued whose outcome the UI thread has not had yet.
    int PendingTableWrites() const { return m_tableWritesPending; }
    // A key write was begun and not seen through (here or before the program last stopped): the
    // load writes the keys again.
    bool KeyWriteUnfinished() const;

    // The write button's flow: the macros the keys use, the key list into the profile, the key
    // table. Tells the user (language texts) when the macros do not fit or the keyboard did not
    // take the table. `then` is told, on the UI thread, whether everything reached the keyboard.
    void WriteAssignments(std::function<void(bool written)> then = {});
    // The same flow for callers that tell nothing themselves (`tellUser` false): what it came to.
    enum class AssignmentWrite
    {
        Written,
        SaveFailed,     // on the keyboard, but the profile file could not be written
        NoMacroBuffer,  // message_text_7
        MacrosOverflow, // message_text_16 with `overflow`
        Refused,        // the keyboard did not take the macros or the table
    };
    struct AssignmentWriteOutcome
    {
        AssignmentWrite result = AssignmentWrite::Written;
        int overflow = 0;
    };
    // `then` runs on the UI thread with the outcome: at once when nothing was queued, else when the
    // keyboard's jobs ran.
    void CommitAssignments(bool tellUser, std::function<void(const AssignmentWriteOutcome&)> then = {});

    // ---- the applied profile to the keyboard (corvane_keyboard_device_profile_write.cpp) ----
    // The profile loaded last goes to the keyboard, as the keyboard's profile 0: the macros its keys
    // use, its key table and its settings block (light, Windows-key lock, "W" and "6" flags, polling
    // rate), each a whole job on the job queue, in that order. Macros that do not fit the keyboard
    // leave the macro area and the key table as they are (the keys would play other macros); the
    // settings block is written all the same. `tellUser`: a refusal or an overflow is told in the
    // message window. `then` runs on the UI thread with the outcome (Written, MacrosOverflow or
    // Refused) once the keyboard's jobs ran, at once when nothing could be queued. Before the
    // keyboard's first load the write waits for it (the key table is not known yet), and that load
    // keeps the chosen profile instead of taking the keyboard's settings block into it.
    void WriteProfileToDevice(bool tellUser, std::function<void(const AssignmentWriteOutcome&)> then = {});

    // ---- settings ----
    // Reads the settings block of the keyboard's current profile and applies it, on the calling
    // thread; returns 1.
    int ReadSettings();
    // The two halves: the read (any thread; the block is kept for the apply) and the apply (UI
    // thread: the light state, the options and the profile; nothing when no read is kept).
    void ReadSettingsBlock();
    // `intoProfile` false: the block read is only kept as the base of later writes.
    // `rewriteGameLock` false: in game mode a keyboard without the Windows-key lock is not written
    // again (a block read back after a write the keyboard did not take).
    void ApplySettingsRead(bool intoProfile = true, bool rewriteGameLock = true);
    // Posts the settings block (profile's place `profile`, byte 0 `value`) to the job queue and
    // returns 1 at once; the outcome is LastSettingsBlockWrite.
    int WriteSettings(int profile, int value, int third = 0, int fourth = 0, int fifth = 0) override;
    // The power status (command 0x1A) on the power display: read on the job queue (one query at a
    // time), shown on the UI thread.
    void QueryPowerStatus() override;

    // Page setters: store the option in the device and its profile and show it on the page.
    // Page getters: the value the page shows (the stored value without a page).
    void SetPollingRate(int rate);
    int GetPollingRate() const;
    void SetWinLock(int flag);
    int GetWinLock() const;
    void SetWFlag(int flag);
    int GetWFlag() const;
    void SetKey6Flag(int flag);
    int GetKey6Flag() const;
    void SetRepeatRate(int rate);
    int GetRepeatRate() const;
    void SetRepeatDelay(int delay);
    int GetRepeatDelay() const;
    // The repeat delay and rate of the options, handed to the desktop's key repeat where the
    // session lets a program set it (X11); false where it does not.
    bool ApplyRepeatToDesktop() const;
    // The page's "repeat_desktop_hint" says so where the desktop's own settings decide.
    void ShowDesktopRepeatHint();
    // Game mode (the title bar's button): the Windows key is locked on the keyboard while it is
    // on, whatever the profile says; the profile keeps the user's own setting, which the keyboard
    // gets back when game mode ends. A loaded keyboard is written at once; one still loading is
    // written when its settings have been read. UI thread.
    void SetGameMode(bool on);
    bool InGameMode() const { return m_gameMode; }
    // All options at once, for callers that tell nothing themselves: stored in the device and its
    // profile and shown on the page. False when the profile file could not be written.
    bool StoreOptions(const KeyboardSettings& options);

    // ---- key picture ----
    void SelectKey(int key) override;
    void SelectSecondKey(int key) override;
    // Shows every key's function on its button: the key's own name as its title (accessible
    // name), "Key_Set" and the function's name as its tool text, the key-set mark when the
    // function is not the key's own.
    void ShowKeyFunctions();
    // Shows the selected key's assignment on the key page again, after the key list changed
    // elsewhere (the device API).
    void ShowSelectedKey();
    // After a language switch: the key caps' names and the settings page's texts made with numbers.
    void ShowInLanguage();
    // The device page's key assignment page, or none.
    CKeySetControlUI* KeyPage() const;
    // Stores an assignment the key page built for the selected key, and shows it on the picture.
    void StoreKeyEntry(const KeyListEntry& entry);
    // The device page's macro editor, or none.
    CMacroControlUI* MacroEditor() const;

    // ---- state, for the pages ----
    KeyPositionMaps GetPositionMaps() const;
    std::vector<uint8_t> GetDeviceKeyTable() const;
    std::vector<uint8_t> GetDeviceKeyLightTable() const;
    KeyboardSettingsBlock GetSettingsBlock() const { return m_settings; }
    KeyboardSettings GetOptions() const { return m_options; }
    std::vector<KeyListEntry> GetKeyList() const { return m_keyList; }
    void SetKeyList(const std::vector<KeyListEntry>& list);
    std::vector<KeyListEntry> GetSecondKeyList() const { return m_secondKeyList; }
    void SetSecondKeyList(const std::vector<KeyListEntry>& list) { m_secondKeyList = list; }
    std::vector<int> GetWrittenMacroNumbers() const { return m_writtenMacros; }
    const DeviceLightNameLists& GetLightNameLists() const { return m_nameLists; }
    std::vector<int> GetLightModeList() const { return m_nameLists.defaultLightValues; }
    CKeyboardProfiledata& ProfileData() { return m_profile; }
    // How many times ApplyProfileToPage ran (the page follows the keyboard's own changes).
    int PageRefreshCount() const { return m_pageRefreshes; }
    // How many loads from the keyboard have been applied (LoadFromDevice ran to its end).
    int LoadCount() const { return m_loads; }

    // ---- lighting (corvane_keyboard_device_light.cpp) ----
    // Custom colours live in pages of 512 bytes, 3 bytes per light number; the keyboard has 8.
    static constexpr int kCustomPageSize = 512;
    static constexpr int kCustomPages = 8;
    static constexpr int kMusicMode = 29;
    static constexpr int kMusicColourMode = 30;
    static constexpr int kCustomMode = 20;

    // The profile's light values become the light state, its music style the light triple's first
    // value, its effect list the one the effects play; a new mode (and mode 20 every time) starts
    // afresh.
    void ApplyProfileLight() override;
    // Shows every key's light on its key button while the page is shown (only keys whose colour
    // changed) and, in the music modes 29 and 30, sends the frame (command 0x12, 3 x N bytes).
    int SendLightFrame() override;
    // The music modes 29 and 30 stream frames (with light control on).
    bool StreamsLightFrames() const override;
    void FeedSpectrum(const int32_t* values, int count) override;
    void FeedLevels(const int32_t* values, int count) override;

    // The custom colours (r | g << 8 | b << 16 | factor << 24 per key position) of the light state's
    // custom group. Read: 3 x N bytes of the group's page (0x0A); a position without a light number
    // below 170 reads black; they go into the profile's custom group. Write: each position's colour
    // at 3 x its light number (0x0B); `scaled` writes each colour scaled by its factor. A group
    // beyond the keyboard's pages is neither read nor written (0). Otherwise the command's result.
    // On the calling thread; a mode 20 prepared on the UI thread reads them on the job queue.
    int ReadCustomColours();
    int WriteCustomColours(bool scaled = false);
    std::vector<uint32_t> GetCustomColours() const;
    // Changes one position's custom colour; in mode 20 the colours are written to the keyboard (from
    // the UI thread on the job queue, a failure told to the user).
    void SetCustomColour(int position, uint32_t entry);
    // The same for several positions at once, written to the keyboard once.
    void SetCustomColours(const std::vector<int>& positions, uint32_t entry);
    // What became of the custom colours written last from the UI thread.
    std::shared_ptr<QueuedWrite> LastCustomColoursWrite() const { return m_customColoursWrite; }
    // The custom-light colour choice of the lighting page ("custom_bright_color_btn" 1,
    // "custom_off_color_btn" 0): what a key clicked on the picture takes in the custom mode. Keys
    // selected on the picture take the new choice.
    void SetCustomColourChoice(int choice);
    int GetCustomColourChoice() const { return m_customColourChoice; }
    // A key clicked on the picture while the lighting page is shown: in the custom mode (20) it
    // takes the light record's colour (choice 1) or goes dark (choice 0), written to the keyboard
    // and saved in the profile. Other modes, or a position out of range, change nothing.
    void PaintCustomKey(int position);
    // The keys a band dragged over the picture selected ("click_select_end"). With the lighting
    // page shown in the custom mode they take the colour a clicked key would, and keep their
    // outline: a colour chosen next (the record's colour, the bright/off choice) goes to them too.
    // Anywhere else a selection has no use and its outline goes. Returns whether keys were painted.
    bool PaintSelectedKeys();
    std::vector<int> SelectedKeys() const;
    void ClearKeySelection();

    // ---- the lighting page (corvane_keyboard_device_light_page.cpp) ----
    // The device page's lighting page, or none.
    CLightControlUI* LightPage() const;
    // The page's kind, modes, custom groups and handlers.
    void BindLightPage();
    void ShowLightModesOnPage();
    // The profile's light record and music light record on the page.
    void ShowLightOnPage();
    // A light record from the page (or another caller): stored in the profile and saved (a failed
    // save told to the user when `tellUser`), handed to the effects, written into the settings
    // block. `leavesSync`: the keyboard leaves synchronised lighting first. False when the profile
    // could not be saved.
    bool StoreLightInfo(const LightInfo& light, bool leavesSync, bool tellUser);
    // The music light record: stored in the profile, saved, the profile's light applied again.
    bool StoreMusicLight(const AudioLightInfo& music, bool tellUser);
    // Custom colour group `group` (0-15) becomes the light record's; its colours are read again.
    void SelectCustomGroup(int group);
    // The settings block with the profile's light values, written to the keyboard on the job queue.
    void SendLightSettings();
    // What became of the settings block written last (by the lighting or by WriteSettings): `done`
    // is set once the job ran (at once when the keyboard was closed or the job could not be
    // queued), `failed` when the keyboard did not take it. For callers that must answer with the
    // outcome (the device API).
    using SettingsBlockWrite = QueuedWrite;
    std::shared_ptr<SettingsBlockWrite> LastSettingsBlockWrite() const { return m_settingsBlockWrite; }
    // After a settings block write the keyboard did not take, the block it holds is read back and
    // taken into the light state, the options, the profile and the page, as at a load, so that they
    // say what the keyboard holds. True when that happened for the last such write (UI thread, once
    // the write was reported; callers told by WhenWritten see it); false when the keyboard did not
    // answer the read (nor any part of the write) and what it holds is not known.
    bool LastFailedSettingsWriteReadBack() const { return m_settingsReadBack; }

    // The light number of a key position (key-light table); -1 when it has none below 170.
    int LightNumberOf(int position) const;
    KeyboardLightEngine& LightEngine() { return m_lightEngine; }

protected:
    // Ticks the effects at the 64 Hz clock, waiting on the stop event between ticks.
    void RunLightThread(platform::Event& stop) override;
    // Ticks of the clock: the light state to the effects, the step when due, the colours to the
    // light vector. 0 ticks: as many as make the step due (the clock stood still).
    void LightTick(int ticks = 1);
    // New music input (the light thread wakes for it between ticks): the effects show it at once
    // and, when the colours changed, its frame goes out at once (SendStreamedFrame).
    void ShowMusicInput();
    // The light thread's frame of a streamed mode, by cable (through the receiver the tab timer
    // keeps the link's pace). It waits for a frame the UI thread has on its way (never two at once)
    // and takes the place of the tab timer's next frame when the colours have not changed since.
    // Frames dropped while the channel is busy stay dropped.
    void SendStreamedFrame();

    void OnDeviceEvent(CommandChannel::Mode way, uint32_t code) override;
    void RunEventThread(CommandChannel::Mode way, platform::Event& stop) override;
    // A key went down on the keyboard (kind 1: code 0x0500 + k, kind 2: 0x0600 + k); runs on an
    // event thread. The reactive light effects light the key's position.
    virtual void TriggerReactiveLight(int position, int kind);
    // The light mode read from the keyboard differs from the one the device had, or is 20: the
    // light effects start it afresh.
    virtual void PrepareLightMode(int mode);

private:
    // First step of the load: the key table and key-light table, and the maps built from them.
    // True when the information block was read.
    bool ReadKeyTables();
    // The maps from the tables read last, the records the key table was written with and the
    // remembered key indices; while a key write is unfinished, the remembered indices as they are.
    // Called with m_mapLock held.
    void BuildMapsLocked();
    // After the profile was loaded (UI thread): its key list is what the keyboard's table was last
    // written with; the maps are built again with it, and the key indices they give are remembered
    // in the data folder. Nothing is learnt from a table whose write was not seen through.
    void LearnKeyPositions();
    // The jobs of a key write (macro area, key table) are counted from their posting to their
    // report (UI thread). A job marks the remembered indices unfinished, on disk, before it sends
    // anything that changes the keyboard (MarkKeyWriteUnfinished, job queue). When the last open
    // job ends and every one since the last end took, the indices the write used are remembered
    // again, unmarked: a job that failed leaves the mark for the next open.
    void BeginKeyWrite();
    void EndKeyWrite(bool took);
    void MarkKeyWriteUnfinished(const QString& folder);
    // The remembered indices as they are now into `folder` (any thread; writes are serialised).
    void StoreKeyMemory(const QString& folder);
    // Reads the information block and keeps it; false when the read failed.
    bool ReadInfo(std::array<uint8_t, kInfoBlockSize>& info);
    // The keyboard's profile number and byte 17 from a profile event, then the page (UI thread).
    void ApplyProfileEvent(uint32_t code);
    void ShowOptionsOnPage();
    // Connects the key picture and the key page to this keyboard.
    void BindKeyPage();
    void ShowMacroNamesOnKeyPage();
    // Connects the macro editor: the key page follows its macro list, keys follow a deleted macro.
    void BindMacroEditor();
    void OnMacroListChanged();
    // Keys of every profile that play macro `deleted` go back to their default, later ones move down.
    void RemoveMacroFromKeys(int deleted);
    void MarkKeyButtons();
    // The name of what an assignment does: the key function's name, the macro's name, or
    // "com_key_nothing".
    QString KeyFunctionText(const KeyAssignmentBytes& assignment) const;
    // Start of a table write, on the job queue: reads the information block (`infoRead`) and sets
    // the channel's block length to 3 bytes per key index. Returns the key count, or -1 when the
    // count does not fit (traced with the table's name).
    int PrepareTableWrite(const char* tableName, bool& infoRead);
    // The macro area of these macros checked against the keyboard's capacity and queued
    // (`queued`); 0, or the overflow number (nothing queued). `keyWrite`: the area belongs to a key
    // write (BeginKeyWrite).
    int QueueMacros(const std::vector<int>& macroIndices, bool& queued, bool keyWrite = false);
    // A table or macro write becomes LastTableWrite and is counted until it is reported.
    void TrackTableWrite(const std::shared_ptr<QueuedWrite>& write);

    KeyboardLightSettings CurrentLightSettings() const;
    // The effects' colours into the light vector; true when one changed.
    bool TakeEffectColours();
    // Puts the colours into a frame and sends it (command 0x12); a failure holds every frame back
    // for kFailedFramePause.
    int SendFrame(const std::vector<uint32_t>& colours);
    // A custom colour page as read (any thread), and taken in (UI thread: the profile).
    struct CustomPage
    {
        std::array<uint8_t, kCustomPageSize> bytes{};
        size_t length = 0;
    };
    int ReadCustomPage(int group, CustomPage& page);
    // Writes `colours` into custom page `group` (as WriteCustomColours), on the calling thread.
    int WriteCustomPage(int group, const std::vector<uint32_t>& colours, bool scaled);
    void TakeCustomPage(int group, const CustomPage& page);

    KeyboardLightEngine m_lightEngine;
    // Set by FeedSpectrum / FeedLevels when the mode shows the input; the light thread waits on it.
    platform::Event m_musicInput{platform::ResetMode::Automatic};
    // Held while a frame is on its way, by whichever thread sends it.
    std::mutex m_frameSendLock;
    // The light thread sent a frame since the tab timer's last one, and the colour count it showed.
    std::atomic<bool> m_streamedSinceTick{false};
    std::atomic<uint32_t> m_streamedGeneration{0};
    // A failed frame holds the next ones back until then (steady clock, nanoseconds).
    std::atomic<int64_t> m_frameHeldUntil{0};
    mutable std::mutex m_customLock;
    std::vector<uint32_t> m_customColours;
    std::shared_ptr<QueuedWrite> m_customColoursWrite = QueuedWrite::Finished(false);
    std::atomic<int> m_customEdits{0}; // colours changed by SetCustomColour
    int m_customColourChoice = 1;
    // What each key button shows, so that only keys whose colour changed get a new one.
    std::vector<uint32_t> m_shownLights;

    CKeyboardProfiledata m_profile;
    DeviceLightNameLists m_nameLists;

    mutable std::mutex m_mapLock; // the maps and tables: the event threads look positions up
    KeyPositionMaps m_maps;
    std::vector<uint8_t> m_keyTable;
    std::vector<uint8_t> m_keyLightTable;
    int m_tableKeyCount = 0; // the key count the maps were built with
    // What the key table was written with last: the profile's list at the load, then each write's.
    WrittenKeyRecords m_tableRecords;
    // The key indices remembered for this keyboard (read from the data folder at the first load).
    std::optional<KeyIndexMemory> m_keyMemory;
    bool m_keyMemoryRead = false; // UI thread
    std::mutex m_keyMemoryFileLock; // held while "keyindex.config" is written
    int m_keyWritesOpen = 0;       // UI thread: key write jobs posted and not yet reported
    bool m_keyWriteFailed = false; // UI thread: one of them did not take
    // What the keyboard's second table was given last; only the job queue touches it.
    std::vector<uint8_t> m_secondTable = std::vector<uint8_t>(kKeyTableBufferSize, 0);

    std::vector<KeyListEntry> m_keyList = DefaultKeyList();
    std::vector<KeyListEntry> m_secondKeyList = DefaultKeyList();
    std::vector<int> m_writtenMacros;

    KeyboardSettingsBlock m_settings{};
    // The settings block the job queue read, until the UI thread applies it.
    struct SettingsRead
    {
        bool valid = false;
        uint8_t profile = 0;
        KeyboardSettingsBlock block{};
    };
    std::mutex m_settingsReadLock;
    SettingsRead m_settingsRead;
    std::atomic<bool> m_powerQueryPending{false};
    KeyboardSettings m_options;
    bool m_gameMode = false;

    std::atomic<uint32_t> m_lastEvent{0};
    bool m_tableWriteFailed = false;
    int m_tableWritesPending = 0;
    std::shared_ptr<QueuedWrite> m_lastTableWrite = QueuedWrite::Finished(false);
    std::shared_ptr<SettingsBlockWrite> m_settingsBlockWrite = QueuedWrite::Finished(false);
    bool m_settingsReadBack = false; // UI thread
    // UI thread: takes a block read back after a failed write; false when there is none.
    bool TakeSettingsReadBack();
    // Every write of the settings block (begin / write / end) runs as one job on the job queue, so
    // that two writes never interleave on the channel.
    void QueueSettingsBlock(const KeyboardSettingsBlock& block, uint16_t address);
    // The profile's options as the keyboard gets them: the Windows key locked in game mode.
    KeyboardSettings OptionsToWrite();
    int m_pageRefreshes = 0;
    int m_loads = 0;
    // Profile writes asked for before the first load, run at its end (UI thread).
    struct AwaitedProfileWrite
    {
        bool tellUser = false;
        std::function<void(const AssignmentWriteOutcome&)> then;
    };
    std::vector<AwaitedProfileWrite> m_profileWritesAwaitingLoad;
};

} // namespace orvid

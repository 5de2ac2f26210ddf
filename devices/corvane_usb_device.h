// CCorvaneUSBDevice: the base of every device object. It is at once the device's page in the main
// window (the container its page layout builds its controls into) and the device's driver: it
// owns the command channel, a second channel for the event interfaces, the information block, the
// key and light buttons of the picture, the light colours and light state, and the light and
// event threads.
//
// The numbered virtual operations are the interface the main window, the pages and the music light
// use; the derived device classes override what their device does differently.
//
// Threads: the UI thread calls the operations. The light thread and the event threads of the
// object, the main window's light synchronisation worker (SetLightColour, the light-sync flag) and
// the device scan thread call into it too. The light colours are guarded by their own lock; the
// light state and light lists by the light-state lock; the light areas by the area lock. The
// light-control, window-active and polling pause flags are atomic.
#pragma once

#include "device_io/command_channel.h"
#include "device_io/command_set.h"
#include "devices/device_job_queue.h"
#include "devices/device_tables.h"
#include "devices/device_worker.h"
#include "devices/queued_write.h"
#include "profiles/profile_records.h"

#include <json/value.h>

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace orvid {

class CDeviceKeyButtonUI;
class CMpDevicePowerUI;
struct MacroEditorHost;

// The light state, in the order the pages and the profile data hand it over: the first two words
// of SetLightState are these eight bytes.
struct DeviceLightState
{
    uint8_t mode = 0;
    uint8_t level = 0;     // brightness level 0-9
    uint8_t speed = 0;     // 0-4
    uint8_t direction = 0; // 0 or 1
    uint8_t colourful = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    uint32_t word = 0;
    uint32_t customSlot = 0;
};

// One lit area of the picture (light areas of the profile, used by the lighting effects).
struct DeviceLightArea
{
    std::vector<int> lights;
    int type = 0;
    int speed = 0;
    int level = 0;
    int colourIndex = 0;
    uint32_t colour = 0;
};

class CCorvaneUSBDevice : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "CorvaneUSBDevice";
    static constexpr const char* kSelectPanelClass = "SelectPanel";
    static constexpr const char* kKeyButtonClass = "DeviceKeyButton";
    static constexpr const char* kFunctionSwitch = "device_function_switch";
    static constexpr const char* kKeyFunctionSwitch = "device_key_function_switch";

    // Light frames: 3 bytes per light in a 512-byte frame; light 170 never goes into it.
    static constexpr size_t kFrameSize = 512;
    static constexpr int kFrameSkippedLight = 170;
    // The frame is sent in this light mode (the base's streamed mode).
    static constexpr int kStreamedLightMode = 11;
    // Pause after a frame that could not be sent.
    static constexpr std::chrono::milliseconds kFailedFramePause{200};
    // Reactive-light buffer: 170 intensities, then a ring of 23 positions.
    static constexpr int kReactiveLights = 170;
    static constexpr int kRingSize = 23;
    // Bounded waits when stopping the threads.
    static constexpr std::chrono::milliseconds kLightThreadStopWait{1000};
    static constexpr std::chrono::milliseconds kEventThreadStopWait{500};
    // One tick of the light thread: the effect speeds count steps in ticks.
    static constexpr std::chrono::milliseconds kLightTick{16};
    // The light thread's pause while the command channel is closed.
    static constexpr std::chrono::milliseconds kClosedChannelPause{100};
    // The tab timer that shows the light colours and sends the frames (see LightFrameTick).
    static constexpr int kLightFrameTimer = 1000;
    // Bounded wait when stopping the device's job queue.
    static constexpr std::chrono::milliseconds kJobQueueStopWait{1000};

    explicit CCorvaneUSBDevice(QWidget* parent = nullptr);
    ~CCorvaneUSBDevice() override;

    // The class name the UI library knows the object by, and its device kind before an interface
    // is bound (0 base, 1 keyboard, 2 mouse, 3 mouse pad, 7 headset).
    virtual QString GetClass() const { return QString::fromLatin1(kClassName); }
    virtual int ClassKind() const { return 0; }
    // True for a device whose lighting is built: it keeps a light record of its own (the keyboard's
    // is in its profile). A device without one shows a place-holder record that nobody chose, so
    // it never starts a synchronisation nor lends its record to a game light effect.
    virtual bool HasOwnLighting() const { return false; }

    // ---- virtual operations, in the order of their slots ----
    /* 1 */ virtual void BindDevicePage();
    /* 2 */ virtual void ApplyProfileLight();
    /* 3 */ virtual void StepBreathing();
    /* 4 */ virtual void StepBreathingFourColours();
    /* 5 */ virtual void StepStatic();
    /* 6 */ virtual void StepSpectrum();
    /* 7 */ virtual void StepBlink();
    /* 8 */ virtual void StepBlinkFourColours();
    /* 9 */ virtual void StepOff();
    // Shows the light colours on the light buttons and sends them as one frame (command 0x12) when
    // the mode is 11. Returns the command's result, 0 when nothing was sent.
    /* 10 */ virtual int SendLightFrame();
    // The lights a frame carries (the base: every light of the device).
    virtual int FrameLightCount() const;
    /* 11 */ virtual void SetLightColour(int light, uint32_t entry);
    /* 12 */ virtual uint32_t GetLightColour(int light) const;
    // The load after attach, on the UI thread: what the device read in ReadFromDevice goes to the
    // profile and the pages.
    /* 13 */ virtual void LoadFromDevice();
    /* 14 */ virtual void OnDeviceSyncRequest();
    /* 15 */ virtual void ReservedOperation15();
    /* 16 */ virtual void ReservedOperation16();
    /* 17 */ virtual void QueryPowerStatus();
    /* 18 */ virtual bool IsLinked();
    /* 19 */ virtual int LoadProfile();
    /* 20 */ virtual int ReservedOperation20();
    /* 21 */ virtual void ApplyProfileToPage();
    /* 22 */ virtual void ReservedOperation22();
    /* 23 */ virtual void ReservedOperation23();
    /* 24 */ virtual void RepairMacroReferences();
    /* 25 */ virtual void ReloadProfile();
    /* 26 */ virtual std::vector<int> CollectMacroIndices();
    /* 27 */ virtual int WriteKeyTable(int profile, const std::vector<KeyListEntry>& assignments);
    /* 28 */ virtual int WriteCurrentKeyTable(int profile);
    /* 29 */ virtual int WriteCurrentSecondKeyTable(int profile);
    /* 30 */ virtual int WriteSecondKeyTable(int profile, const std::vector<KeyListEntry>& assignments);
    /* 31 */ virtual int WriteMacros(const std::vector<int>& macroIndices);
    /* 32 */ virtual int WriteSettings(int profile, int value, int third = 0, int fourth = 0, int fifth = 0);
    /* 33 */ virtual void LoadLightLists();
    /* 34 */ virtual void SetKeyNameMap(const std::map<int, QString>& names);
    /* 35 */ virtual int DecayReactive(int light, int mode);
    /* 36 */ virtual void RingToLights();
    /* 37 */ virtual void RotateRing(int direction);
    /* 38 */ virtual void ClearReactive();
    /* 39 */ virtual void SetKeyFunctionMode(int mode);
    /* 40 */ virtual int GetKeyFunctionMode() const;
    /* 41 */ virtual void SetProfilePaths();
    /* 42 */ virtual QString GetProfileName();
    /* 43 */ virtual void SaveProfile();
    /* 44 */ virtual void SetDeviceSlot(int slot);
    /* 45 */ virtual int GetDeviceSlot() const;
    /* 46 */ virtual void SetLightState(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
    /* 47 */ virtual void SetLightTriple(int a, int b, int c);
    /* 48 */ virtual std::array<int, 3> GetLightTriple() const;
    /* 49 */ virtual void SelectKey(int key);
    /* 50 */ virtual void SelectSecondKey(int key);
    /* 51 */ virtual void FeedSpectrum(const int32_t* values, int count);
    /* 52 */ virtual void FeedLevels(const int32_t* values, int count);

    // RotateRing limited to the first n positions (n capped at 23).
    void RotateRingPart(int direction, int n);

    // The device reads of the load, on the device's job queue (never on the UI thread): the tab
    // runs it before LoadFromDevice. Keep what it reads in the object (under its locks); the pages
    // are LoadFromDevice's. The base reads nothing.
    virtual void ReadFromDevice();

    // ---- device commands off the UI thread ----
    // Runs `job` on the device's job queue (one thread per device, jobs in order). A job that
    // pauses waits on the stop event it is given. Jobs report back to the UI thread through the
    // message facility (platform/message_target.h). False when the queue is stopping.
    bool PostDeviceJob(DeviceJobQueue::Job job);
    // Jobs queued or running.
    int PendingDeviceJobs() const { return m_jobs.pending(); }
    // Drops the queued jobs and ends the running one (its transfer fails at once); bounded wait.
    void StopDeviceJobs();

    // ---- whole writes on the job queue (corvane_usb_device_writes.cpp) ----
    // A write (begin, the data, end) is one job, so that no other sequence of the program comes
    // between its commands on the channel; its outcome comes back to the UI thread.
    // Posts `body` (true when the device took everything) as one job; a job that never runs (the
    // queue stopped) reports the write failed.
    std::shared_ptr<QueuedWrite> PostWrite(std::function<bool(platform::Event& stop)> body);
    // Runs `then` on the UI thread once `write` was reported (at once when it already was). A device
    // object that goes away first drops `then` unrun.
    void WhenWritten(const std::shared_ptr<QueuedWrite>& write, std::function<void(bool failed)> then);
    // Any thread: the write's outcome, then its report on the UI thread.
    void ReportWrite(const std::shared_ptr<QueuedWrite>& write, bool failed);
    // On the job queue: the channel is open and, through the receiver, the wireless device answers
    // the link query (0xAA). Every exchange with a wireless device starts with it.
    bool Reachable();
    // On the job queue: begin, `write` (a command of command_set.h, cut into the packets the way
    // carries: 56 bytes by cable, 24 through the receiver), end. True when the device took all
    // three; a failed one is traced with `what`.
    bool SendWhole(const char* what, const std::function<int()>& write);

    // ---- the light frame timer and the picture ----
    // The tab's frame timer (kLightFrameTimer) runs only while it has work: while the device streams
    // frames (StreamsLightFrames) and while its picture is shown and the colours move. One tick, on
    // the UI thread: shows the colours on the light buttons and sends the frame (SendLightFrame),
    // repaints the buttons whose light changed when `pictureShown`, and says whether the timer
    // should run on. When it stops, a change that needs it (a colour change while the picture is
    // shown, a streaming mode, the picture shown again, light control back) arms it again.
    bool LightFrameTick(bool pictureShown);
    // True while the device has frames to send: the light-control flag is set and the light mode
    // is a streamed one (the base: mode 11; a device class with other streamed modes overrides it)
    // or the synchronised lighting drives the lights (LightSynchronised).
    virtual bool StreamsLightFrames() const;
    bool LightSynchronised() const { return GetLightSync() != 0; }
    // Arms the frame timer when it stopped (any thread; does nothing while it runs).
    void WakeLightFrames();
    bool LightFramesIdle() const { return m_frameTimerIdle.load(); }
    // Repaints the key and light buttons whose light changed since they were last repainted
    // (SetLight only stores). UI thread. Returns the number of buttons repainted.
    int RefreshPicture();
    // Counts the changes of the light colours (a step that writes the same colours counts none).
    uint32_t ColourGeneration() const { return m_colourGeneration.load(); }

    // ---- set-up by the device list ----
    void SetKeyCount(int count);
    void SetLightCount(int count);
    int GetKeyCount() const { return m_keyCount; }
    int GetLightCount() const { return m_lightCount; }
    void SetPageRow(int row) { m_pageRow = row; }
    int GetPageRow() const { return m_pageRow; }
    void SetWireless(int wireless);
    int GetWireless() const { return m_wireless; }
    void SetPageLayoutPath(const QString& path) { m_pageLayoutPath = path; }
    QString GetPageLayoutPath() const { return m_pageLayoutPath; }
    void SetLightConfigName(const QString& name) { m_lightConfigName = name; }
    QString GetLightConfigName() const { return m_lightConfigName; }
    void SetDeviceFolderName(const QString& name) { m_folderName = name; }
    QString GetDeviceFolderName() const { return m_folderName; }
    void SetProfileFileName(const QString& name) { m_profileFileName = name; }
    QString GetProfileFileName() const { return m_profileFileName; }
    void SetMainWindow(QWidget* window) { m_mainWnd = window; }
    QWidget* GetMainWindow() const { return m_mainWnd; }
    void SetPowerControl(CMpDevicePowerUI* power);
    CMpDevicePowerUI* GetPowerControl() const { return m_power; }
    void SetDeviceTab(QWidget* tab) { m_tab = tab; }
    QWidget* GetDeviceTab() const { return m_tab; }
    void SetLightPage(QWidget* page) { m_lightPage = page; }
    QWidget* GetLightPage() const { return m_lightPage; }
    void SetProfileControl(QWidget* control) { m_profileControl = control; }
    QWidget* GetProfileControl() const { return m_profileControl; }
    QWidget* GetKeyPanel() const { return m_keyPanel; }

    // Binds an interface-table row (its index in the table or the device list's working copy)
    // with its path: the row's kind becomes the object's kind, its role (0 command, 255 event) the
    // object's role.
    void BindInterface(int tableRow, const InterfaceEntry& entry);
    // The same from the values alone (tests, and rows not in the table).
    void BindInterface(int tableRow, int kind, int role, const std::string& path);
    int GetBoundRow() const { return m_boundRow; }
    // The bound row with its path; an entry of kind 0 while none is bound.
    InterfaceEntry GetBoundInterface() const;
    std::string GetBoundPath() const;
    int GetKind() const { return m_kind.load(); }
    int GetRole() const { return m_role; }

    // ---- flags ----
    // Stores the light-control flag; when it is 1 on a keyboard by cable (kind 1), command 0x1C
    // hands the lights back to this program. Returns the command's result, 0 when none was sent.
    int SetLightControl(int flag);
    int GetLightControl() const { return m_lightControl.load(); }
    void SetWindowActive(int active);
    int GetWindowActive() const { return m_windowActive.load(); }
    void SetPollingPaused(int paused) { m_pollingPaused.store(paused); }
    int GetPollingPaused() const { return m_pollingPaused.load(); }
    // The light-sync flag, kept on the command channel: set while the main window's light
    // synchronisation drives the lights (the light thread stands still then, and the frame timer,
    // once woken, streams the colours it writes). Any thread.
    void SetLightSync(int flag);
    int GetLightSync() const { return m_channel.lightSyncFlag().load(); }

    // ---- channels, information block ----
    CommandChannel& GetCommandChannel() { return m_channel; }
    CommandChannel& GetEventChannel() { return m_eventChannel; }
    bool IsOpen() const { return m_channel.isOpen(); }
    bool IsReceiverMode() const { return m_channel.isReceiverMode(); }
    // Copy of the information block (34 bytes, command 0x03); SetInfoBlock takes what a load read.
    std::array<uint8_t, kInfoBlockSize> GetInfoBlock() const;
    void SetInfoBlock(const uint8_t* block);
    // True once a block read from the device was stored (SetInfoBlock with a block).
    bool HasInfoBlock() const;

    // ---- event interfaces and threads ----
    // Opens the event interface of one way (Wired: the cable event row, Receiver: the receiver event
    // row) under that side's lock and starts its event thread; false when it can't be opened.
    bool OpenEventInterface(CommandChannel::Mode way, const std::string& path);
    // Stops the side's event thread (closing the interface ends its read) and closes it.
    void CloseEventInterface(CommandChannel::Mode way);
    bool IsEventInterfaceOpen(CommandChannel::Mode way);
    bool IsEventThreadRunning(CommandChannel::Mode way) const;

    // Starts the light thread unless it runs; stops it with its bounded wait.
    bool StartLightThread();
    DeviceWorker::StopResult StopLightThread();
    bool IsLightThreadRunning() const { return m_lightWorker.running(); }
    // Stops the light thread, both event threads and the job queue (destruction does this too).
    void StopThreads();

    // ---- folders and files ----
    // DefaultData folder (with a trailing '/') and the device's default profile (folder name + ".Json").
    QString GetDefaultDataFolder() const;
    QString GetDefaultProfilePath() const;
    // The device's user data folder (created when missing); empty without a folder name.
    QString GetUserDataFolder() const;
    // User folder + profile file name + ".Json"; user folder + light configuration name + ".config".
    // Empty when a name is empty or not a plain file name.
    QString GetProfilePath() const;
    QString GetLightConfigPath() const;

    // ---- light state and buttons ----
    DeviceLightState GetLightState() const;
    int GetLightMode() const;
    std::vector<uint32_t> GetLightColours() const;
    CDeviceKeyButtonUI* KeyButton(int position) const;
    CDeviceKeyButtonUI* LightButton(int light) const;
    int GetSelectedKey() const { return m_selectedKey; }
    int GetSelectedSecondKey() const { return m_selectedSecondKey; }
    const std::map<int, QString>& GetKeyNameMap() const { return m_keyNames; }
    uint8_t GetEffectPhase() const { return m_effectPhase; }
    int GetReactive(int index) const;
    void SetReactive(int index, int value);

    std::mutex& LightStateLock() { return m_lightStateLock; }
    std::mutex& AreaLock() { return m_areaLock; }

signals:
    // The light mode of SetLightState changed (emitted on the calling thread; the main window
    // starts or pauses the music inputs with it). Overrides of SetLightState call the base.
    void LightModeChanged();
    // The light-sync flag went on or off (emitted on the calling thread, any thread).
    void LightSyncChanged(bool on);

protected:
    // Binds the key and light buttons of `panel` (a "SelectPanel" container).
    void BindKeyPanel(QWidget* panel);
    // The first descendant whose class name is `className` (named `name` when given).
    QWidget* FindControlOfClass(const char* className, const QString& name = QString()) const;
    // Hands the macro editor of the page (when it has one) what it learns from its device: the
    // macro folder of the device type, and the parts of `host` that are set.
    void BindMacroEditorHost(MacroEditorHost host);
    // Binds the page's lighting page for a device class without a profile of its own: the page's
    // device kind, the slot's mode names, the slider maxima; the page shows and changes the light
    // state.
    void BindLightPage(int pageKind, int brightnessMax, int speedMax);
    // Fills every light with one colour entry.
    void FillLights(uint32_t entry);
    // After the light colours changed (under the colour lock): counts the change and, while the
    // picture is shown, wakes the frame timer.
    void NoteColoursChanged();

    // The page shown or hidden (a tab switch, the window hidden or shown): the frame timer comes
    // back to bring the picture up to date.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

    // The light thread's body and one pass of it (runs the mode's step; returns the wait until the
    // next pass). The derived classes give their own.
    virtual void RunLightThread(platform::Event& stop);
    virtual std::chrono::milliseconds LightThreadPass();
    // The light thread's colours are seen while the device streams frames or its picture is shown.
    // Otherwise the thread sleeps after each pass (SleepWhileUnseen: true when stopping began) until
    // woken (WakeLightThread: by every wake of the frame timer, which follows each change of the
    // light state, and by the tick that finds the picture shown again), then runs one pass: the
    // colours follow the state without the effect's clock running for nobody.
    bool LightsSeen() const { return m_pictureShown.load() || StreamsLightFrames(); }
    bool SleepWhileUnseen(platform::Event& stop);
    void WakeLightThread();
    // The event thread of one way: reads input reports without a time-out until the interface is
    // closed, and hands each event code (the first usage of the first entry) to OnDeviceEvent.
    virtual void RunEventThread(CommandChannel::Mode way, platform::Event& stop);
    virtual void OnDeviceEvent(CommandChannel::Mode way, uint32_t code);

    // Waits on the light thread's stop event when called on it; true when stopping began.
    bool PauseLightThread(std::chrono::milliseconds pause);

    // ---- data, in the order of the design ----
    CommandChannel m_channel;
    CommandChannel m_eventChannel;
    mutable std::mutex m_infoLock;
    std::array<uint8_t, kInfoBlockSize> m_info{};
    bool m_infoRead = false;

    QPointer<QWidget> m_lightPage;
    QPointer<QWidget> m_profileControl;
    QPointer<QWidget> m_keyPanel;
    QPointer<QWidget> m_tab;
    CMpDevicePowerUI* m_power = nullptr;
    QPointer<QWidget> m_functionSwitch;
    QPointer<QWidget> m_keyFunctionSwitch;

    QString m_pageLayoutPath;
    QString m_profileFileName;
    QString m_lightConfigName = QStringLiteral("velto_light");
    QString m_folderName;

    QPointer<QWidget> m_mainWnd;

    std::atomic<int> m_kind{0};
    int m_role = 0;

    int m_keyCount = 0;
    int m_lightCount = 0;
    int m_pageRow = -1;

    int m_selectedKey = -1;
    int m_selectedSecondKey = -1;
    int m_keyFunctionMode = 1;

    std::vector<CDeviceKeyButtonUI*> m_keyButtons;
    std::vector<CDeviceKeyButtonUI*> m_lightButtons;

    std::map<int, int> m_positionToKeyIndex;
    std::map<int, int> m_positionToLight;
    std::map<int, int> m_extraMap;

    std::vector<int> m_keyPageList;
    std::vector<int> m_macroPageList;
    std::map<int, QString> m_keyNames;

    mutable std::mutex m_colourLock; // the light colours (light thread, light sync, UI thread)
    std::vector<uint32_t> m_lightColours;
    std::vector<uint32_t> m_seenColours; // the colours the last frame took

    DeviceLightState m_lightState;

    Json::Value m_lightLists[3];

    mutable std::mutex m_lightStateLock;
    mutable std::mutex m_areaLock;
    std::vector<DeviceLightArea> m_areas;
    std::vector<DeviceLightArea> m_areasShown;

    std::atomic<int> m_lightControl{1};
    std::atomic<int> m_windowActive{0};

    uint8_t m_effectPhase = 0;
    uint8_t m_effectColourIndex = 0;
    uint8_t m_blinkState = 0;
    uint32_t m_blinkTime = 0;

    int m_wireless = 0;
    std::atomic<int> m_pollingPaused{0};

    int m_boundRow = -1;
    mutable std::mutex m_pathLock; // the bound interface (the scan thread reads it)
    InterfaceEntry m_bound{};

    int m_deviceSlot = 0;
    std::array<int, 3> m_lightTriple{};

    std::array<int, kReactiveLights + kRingSize> m_reactive{};

    // Threads: the light thread, the cable and the receiver event threads.
    DeviceWorker m_lightWorker;
    DeviceWorker m_wiredEventWorker;
    DeviceWorker m_receiverEventWorker;

    // A failed frame sent from the UI thread holds the next frames back until then.
    std::chrono::steady_clock::time_point m_frameHoldUntil{};

    // The frame timer: the colour changes counted, the count its last tick saw, whether it stopped
    // (then a wake arms it), whether its last tick found the picture shown.
    std::atomic<uint32_t> m_colourGeneration{0};
    uint32_t m_tickGeneration = 0;
    std::atomic<bool> m_frameTimerIdle{true};
    std::atomic<bool> m_pictureShown{false};
    // Wakes the light thread sleeping while its colours are unseen (kept until it sleeps again).
    platform::Event m_lightWake{platform::ResetMode::Automatic};

    // Device commands off the UI thread.
    DeviceJobQueue m_jobs;
};

} // namespace orvid

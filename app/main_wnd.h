// The program's one top-level window: device tabs and pages, title and tool buttons, tray icon,
// child windows and worker threads.
#pragma once

#include "app/control_placeholders.h"
#include "app/device_list.h"
#include "app/dispatch_table.h"
#include "app/main_wnd_defs.h"
#include "devices/corvane_usb_device.h"
#include "input_audio/music_inputs.h"
#include "input_audio/music_light.h"
#include "input_audio/music_style.h"
#include "pages/device_profile_ui.h"
#include "platform/ui_menu.h"
#include "platform/ui_window.h"

#include <json/value.h>

#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvid {

namespace platform {
class WorkerSlots;
class DBusBridge;
} // namespace platform

// Process-wide values kept by the main window.
struct MainWindowGlobals
{
    QPointer<class CMainWnd> window; // set in InitWindow; workers post to it
    int screenWidth = 0;
    int screenHeight = 0;
    std::uint8_t awake = 1; // 0 between a suspend and the next resume notification
};
MainWindowGlobals& MainGlobals();

class CDeviceApiService;
class CLightSync;
class CCorvaneKeyboardDevice;
class CCorvaneMouseDevice;

class CMainWnd : public WindowImplBase
{
    Q_OBJECT
public:
    static constexpr int kWorkerSlotCount = 20;
    static constexpr int kScanSlot = 0;
    static constexpr int kLightSyncSlot = 8;

    CMainWnd();
    ~CMainWnd() override;

    // --- window hooks ---
    QString GetWindowClassName() const override { return QStringLiteral("MainWnd"); }
    QString GetSkinFile() override { return QStringLiteral("XML_MAIN"); }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    std::intptr_t HandleCustomMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam,
                                      bool& handled) override;
    QWidget* CreateControl(const QString& className, QWidget* parent) override;

    // --- operations other parts call ---
    // `chosenByUser`: the user picked the language, and is told when it could not be stored.
    void ApplyLanguage(int index, bool chosenByUser = false);
    int ReadLanguageIndex() const;
    bool SaveLanguageId(std::uint32_t id) const;
    void RebuildFonts(const QString& face);
    void FitToMonitor();
    void BringToFront();
    void CloseChildWindows();
    void ShowTrayMenu();
    // The tray menu under the title bar's "menubtn" (shown when the desktop has no tray).
    void ShowWindowMenu();
    // The menu opened last from the tray or "menubtn"; none before.
    CMenuWnd* OpenMenu() const { return trayMenu_.get(); }
    void StopWorkers();
    void SendWorkToolInfo();
    void GameLightEffect(std::uintptr_t w, std::intptr_t mode);
    // Game mode ("gamemodebtn", checked while on): every keyboard, present or plugged later, has
    // its Windows key locked; leaving it gives each keyboard its own setting back.
    void SetGameMode(bool on);
    bool GameMode() const { return gameMode_; }
    // "deng_same_mode": every connected device takes the current device's lighting and lights in
    // step with the others (app/light_sync.h). False when nothing changed.
    bool SameMode();
    // The synchronised lighting and its worker (slot 8); none before the window initialised.
    CLightSync* LightSync() const { return lightSync_.get(); }

    // --- state ---
    int LanguageIndex() const { return languageIndex_; }
    int LightControlFlag() const { return lightControl_; }
    // An updater companion has sent an update status since the program started.
    bool UpdaterSeen() const { return updaterSeen_; }
    int WindowActiveFlag() const { return windowActive_; }
    int HoverFlag() const { return hover_; }
    bool DisplayChanged() const { return displayChanged_; }
    platform::WorkerSlots& Workers() { return *workers_; }
    // The bridge to other programs (none when the program runs without a session bus).
    // The device API is served on it.
    void SetBridge(platform::DBusBridge* bridge);
    // Started with --hidden: the window stays in the tray until the user or another program asks
    // for it (the tray icon, a second start, the bus method Instance).
    void SetStartHidden(bool hidden) { stayHidden_ = hidden; }
    bool StartHidden() const { return stayHidden_; }
    // The profile apply flow's device part, for the selection of the device's profile control: the
    // device loads the profile, shows it and sends its lights. A keyboard then takes the profile
    // (WriteAppliedProfile, or CCorvaneKeyboardDevice::WriteProfileToDevice for a caller that
    // answers itself). An apply still waiting for its timer is dropped: this is that apply.
    void LoadSelectedProfile(CCorvaneUSBDevice* device);
    // The loaded profile to the device, failures told in the message window: a keyboard writes its
    // macros, key table and settings block; another device gets the macros its profile uses.
    void WriteAppliedProfile(CCorvaneUSBDevice* device);
    CDeviceApiService* ApiService() const { return api_.get(); }

    // While a key is edited or a macro recorded the device tabs and the profile page are locked
    // (`lockFlag`); the window remembers whether editing is unlocked.
    void LockDeviceSelection(bool lockFlag, bool enabled);
    bool EditingUnlocked() const { return editingUnlocked_; }
    // The name (without folder and extension) of the file last chosen in an open picker.
    const QString& LastPickedName() const { return lastPickedName_; }

    // The child windows the main window keeps open (settings, about, palette, music).
    QPointer<WindowImplBase> settingsWnd, aboutWnd, paletteWnd, musicWnd;

    // The music styles (AudioFile.json) and the music light.
    AudioStyleStore& AudioStyles() { return audioStyleStore_; }
    CMusicLight& MusicLight() { return musicLight_; }
    // Opens the music style window unless it is open; OK stores its record in AudioFile.json.
    void OpenMusicWindow();
    // The device reset's part: the default music styles replace the user's.
    void ResetMusicStyles();
    // Starts or pauses the audio capture and the screen sampler after a device's light mode changed.
    void UpdateMusicInputs();

    // Device object lists, filled and emptied by the device list.
    // The device list: interfaces, device objects (mice, keyboards, pads, headsets behind a lock
    // the light synchronisation worker shares), pages, tabs and power controls.
    CDeviceList& DeviceList() { return *deviceList_; }

protected:
    // Timer handler of the window.
    virtual void OnTimer(int id);
    // "itemactivate" and "setfocus" have their own handlers.
    virtual void OnItemActivate(TNotifyUI& msg);
    virtual void OnSetFocus(TNotifyUI& msg);

private:
    void OnWindowInit();
    void OnWindowSize();
    bool OnClick(TNotifyUI& msg);
    void ToggleLightControl();
    void ShowLightControlStatus();
    void OnTrayMouse(unsigned mouseMessage);
    void OnTrayLeftButton();
    void OnMenuCommand(const MenuCmd& cmd);
    // Opens the tray menu's file at `pt`; its choice comes back as WM_MENUCLICK_MSG.
    void OpenTrayMenuAt(QPoint pt, unsigned alignment);
    void HideToTray();
    void LoadAudioStyles();
    void UpdateNoDeviceHint(bool show);

    // Hand the window's flags to the device objects.
    void HandLightControlToDevices(int flag);
    void HandActiveFlagToDevices(int flag);
    void SetPollingPaused(bool paused);
    void DevicesReloadTexts();
    void ApplyGameLight(CCorvaneUSBDevice* device, std::uintptr_t w, std::intptr_t mode);
    void RestoreGameLight(CCorvaneUSBDevice* device);
    // Hands game mode to the keyboards the device list knows.
    void HandGameModeToKeyboards();
    // At the end of the program: game mode off, each keyboard's own Windows-key setting written
    // back (waited for, within a bound).
    void LeaveGameModeForExit();

    // Device list and device scan.
    void PrepareDeviceList();
    void TearDownDeviceTabs();
    void StartDeviceScan();
    void StartLightSync();
    int ConnectedDeviceCount() const;
    int ShownDeviceTabCount() const;
    CCorvaneUSBDevice* CurrentDevice() const;
    // Byte 7 of the first connected keyboard's information block, or -1 when none answers.
    int QueryFirstKeyboardLinkState();
    void OnDeviceArrived(int index);
    void OnDeviceRemoved(int index);
    void OnDeviceTab(int tab, int show);
    void OnDeviceStatus(int linkState);
    std::vector<WorkToolDeviceRow> DeviceTypeRows() const;

    // Pages, dispatch and child windows.
    void DispatchRows(NotifyRoute route, TNotifyUI& msg);
    void RunDispatchOp(const DispatchHit& hit, TNotifyUI& msg);
    int CurrentDeviceClass() const;
    void KeyClickFlow(CCorvaneUSBDevice* device, int key);
    void SetKeyboardFlag(CCorvaneKeyboardDevice* keyboard, int flag, bool on);
    void ShowPageTab(CCorvaneUSBDevice* device, int page);
    void ShowColourChannel(int channel, int value);
    void ShowDpiInEdit(int stage, int value);
    void TakeTypedDpi(QWidget* sender, int stage);
    void OpenControlPanel(int page);
    void OpenDpiPalette(int stage);
    // A row of the mouse's settings tabs: `stage` the number in the control's name, `value` the
    // notification's value.
    void RunMouseSettingsOp(CCorvaneMouseDevice& mouse, DispatchOp op, int stage, int value);
    QString PickShootingFile(bool save);
    void RestoreDeviceDefaults();
    // The macro editors ask, tell, pick files and lock the device selection through the window.
    void BindMacroEditors();
    void OnMenuItem(const MenuCmd& cmd);
    void OpenSettings(bool centred);
    void OpenAboutWindow();
    void OpenSkinWindow();
    void RegisterSkinReceiver();
    void OpenMacroActionMenu(TNotifyUI& msg);
    void ApplySelectedProfile();
    // The profile control's rows of the dispatch (app/main_wnd_profiles.cpp).
    void RunProfileRow(DispatchOp op);
    CDeviceProfileUI* CurrentProfilePage() const;
    void TellProfileOutcome(const ProfileOutcome& outcome);
    void ExportProfile(CDeviceProfileUI* page);
    void ImportProfile(CDeviceProfileUI* page);
    void RenameProfile(CDeviceProfileUI* page);
    void ResetDevice();
    CCorvaneUSBDevice* ResetCurrentProfile();
    void DownloadProfileMacros(CCorvaneUSBDevice* device);

    // Input hook and music light.
    void OnHookMessage(std::uint32_t msg, std::uintptr_t wParam, std::intptr_t lParam);
    void SetTextHook(bool install);
    void StartMusicCapture();
    void OnSpectrum();
    void OnScreenColours();
    void LoadMusicStyleRecord(const Json::Value& device);
    void WatchDeviceLightModes();
    void StopMusicInputs();

    int languageIndex_ = -1;
    int lightControl_ = 1;
    bool gameMode_ = false;
    bool updaterSeen_ = false;
    // The device a game light effect was shown on, until its saved mode returns (timer 1066).
    QPointer<CCorvaneUSBDevice> gameLightDevice_;
    int windowActive_ = 0;
    int hover_ = 0;
    bool displayChanged_ = false;
    bool editingUnlocked_ = true;
    QString lastPickedName_;
    int currentKeyboard_ = 0;
    int currentMouse_ = 0;

    std::unique_ptr<CLightSync> lightSync_; // outlives the workers
    std::unique_ptr<platform::WorkerSlots> workers_;
    CDeviceList* deviceList_ = nullptr; // a child object of the window
    platform::DBusBridge* dbus_ = nullptr;
    std::unique_ptr<CDeviceApiService> api_;
    bool stayHidden_ = false;
    std::unique_ptr<CTrayIcon> tray_;
    std::unique_ptr<CMenuWnd> trayMenu_;
    std::unique_ptr<CMenuWnd> macroActionMenu_;

    // Title and tool buttons.
    QWidget *closeBtn_ = nullptr, *maxBtn_ = nullptr, *restoreBtn_ = nullptr, *minBtn_ = nullptr,
            *skinBtn_ = nullptr, *gameModeBtn_ = nullptr, *cloudBtn_ = nullptr, *smartEyesBtn_ = nullptr,
            *setBtn_ = nullptr, *menuBtn_ = nullptr;

    // Music-light inputs from the audio capture and the screen sampler.
    std::array<std::uint8_t, 2000> spectrum_{};
    std::array<std::uint32_t, 6> screenColours_{};
    CMusicLight musicLight_;
    std::unique_ptr<MusicInputSwitch> musicInputs_;

    // Music styles: the audio style document and the user's AudioFile.json.
    AudioStyleStore audioStyleStore_;
};

} // namespace orvid

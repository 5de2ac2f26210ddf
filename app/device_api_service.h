// The device API of the session bus, served by the main window on its user-interface thread. Every
// operation goes through what the window itself uses: the profile control of the device page and
// its profile manager, the profile apply flow, the key codec of the key page with the keyboard's
// write flow, the keyboard's light record and settings block, and the macro download.
//
// Nothing here asks the user: a program on the bus cannot answer a dialog, so every refusal is an
// error reply, and files named by the caller are checked first (device_api_args.h).
#pragma once

#include "platform/device_api.h"

#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace orvid {

class CMainWnd;
class CCorvaneUSBDevice;
class CCorvaneKeyboardDevice;
class CCorvaneMouseDevice;
class CCorvaneVO6533Device;
class CLightEngineDevice;
class CDeviceProfileUI;

namespace platform {
class DBusBridge;
}

class CDeviceApiService : public platform::DeviceApi
{
public:
    explicit CDeviceApiService(CMainWnd& window);

    // Where the signals go (none: no signals).
    void SetBridge(platform::DBusBridge* bridge) { m_bridge = bridge; }
    // The first device scan has been handled: the API is ready once the devices it found have
    // loaded (or after kReadyWaitMs at most).
    void SetScanDone();
    static constexpr int kReadyWaitMs = 10000;
    static constexpr int kReadyCheckMs = 50;
    // Compares the connected devices and their profiles with what was last told, and signals what
    // changed. Called after device messages and profile changes.
    void NoteChanges();

    bool Ready() const override { return m_ready; }
    // A device whose first load from the hardware has run.
    static bool Loaded(CCorvaneUSBDevice* device);
    platform::ApiReply Devices() override;
    platform::ApiReply Profiles(const QString& device) override;
    platform::ApiReply SelectProfile(const QString& device, const QString& profile) override;
    platform::ApiReply CreateProfile(const QString& device, const QString& name) override;
    platform::ApiReply ExportProfile(const QString& device, const QString& profile, const QString& path,
                                     bool force) override;
    platform::ApiReply ImportProfile(const QString& device, const QString& path) override;
    platform::ApiReply RenameProfile(const QString& device, const QString& profile, const QString& name) override;
    platform::ApiReply GetLight(const QString& device) override;
    platform::ApiReply SetLight(const QString& device, const platform::ApiArgs& values) override;
    platform::ApiReply SetKey(const QString& device, const QString& key,
                              const platform::ApiArgs& function) override;
    platform::ApiReply Macros(const QString& device) override;
    platform::ApiReply DownloadMacros(const QString& device) override;
    platform::ApiReply GetSettings(const QString& device) override;
    platform::ApiReply SetSettings(const QString& device, const platform::ApiArgs& values) override;
    platform::ApiReply GetAudio(const QString& device) override;
    platform::ApiReply SetAudio(const QString& device, const platform::ApiArgs& values) override;
    // The mouse's guns (app/device_api_shooting.cpp).
    platform::ApiReply Guns(const QString& device) override;
    platform::ApiReply ExportGun(const QString& device, const QString& gun, const QString& path,
                                 bool force) override;
    platform::ApiReply ImportGun(const QString& device, const QString& gun, const QString& path) override;
    platform::ApiReply WriteGuns(const QString& device) override;
    platform::ApiReply GetDpi(const QString& device) override;
    platform::ApiReply SetDpi(const QString& device, const platform::ApiArgs& values) override;

private:
    // The connected devices in list order with their ids ("keyboard", "mouse", "mousepad",
    // "headset", a number appended from the second of a class on).
    std::vector<std::pair<QString, CCorvaneUSBDevice*>> Connected() const;
    CCorvaneUSBDevice* Find(const QString& text, platform::ApiReply& problem) const;
    CCorvaneKeyboardDevice* FindKeyboard(const QString& text, platform::ApiReply& problem) const;
    CCorvaneVO6533Device* FindHeadset(const QString& text, platform::ApiReply& problem) const;
    CDeviceProfileUI* ProfilePage(CCorvaneUSBDevice* device, platform::ApiReply& problem) const;
    // The mouse named, for the shooting calls; none with the problem otherwise.
    CCorvaneMouseDevice* FindGunMouse(const QString& text, platform::ApiReply& problem) const;
    QString IdOf(const CCorvaneUSBDevice* device) const;
    QString CurrentProfileName(CCorvaneUSBDevice* device) const;
    static QVariantMap LightRecord(CCorvaneKeyboardDevice* keyboard);
    // The lighting record in words, for an answer that tells what the keyboard holds.
    static QString LightText(CCorvaneKeyboardDevice* keyboard);
    // The lighting of a headset or a mouse pad (device_api_light_engine.cpp).
    static platform::ApiReply GetEngineLight(CLightEngineDevice* device);
    static platform::ApiReply SetEngineLight(CLightEngineDevice* device, const platform::ApiArgs& values);
    static QVariantMap SettingsRecord(CCorvaneKeyboardDevice* keyboard);
    // The mouse's rows (device_api_mouse.cpp): the same methods for a mouse. MouseNamed is the
    // device `text` names when it is a mouse (none otherwise, and no problem told).
    CCorvaneMouseDevice* MouseNamed(const QString& text) const;
    CCorvaneMouseDevice* FindMouse(const QString& text, platform::ApiReply& problem) const;
    platform::ApiReply MouseGetLight(CCorvaneMouseDevice* mouse);
    platform::ApiReply MouseSetLight(CCorvaneMouseDevice* mouse, const platform::ApiArgs& values);
    platform::ApiReply MouseSetKey(CCorvaneMouseDevice* mouse, const QString& button, const platform::ApiArgs& function);
    platform::ApiReply MouseMacros(CCorvaneMouseDevice* mouse);
    platform::ApiReply MouseDownloadMacros(CCorvaneMouseDevice* mouse);
    platform::ApiReply MouseGetSettings(CCorvaneMouseDevice* mouse);
    platform::ApiReply MouseSetSettings(CCorvaneMouseDevice* mouse, const platform::ApiArgs& values);
    platform::ApiReply MouseWriteProfile(CCorvaneMouseDevice* mouse, const QString& name);
    // Answers once the mouse's settings block written last was reported: `record` when it was taken
    // and the profile saved; DeviceFailed (after `undo`) when it was not.
    platform::ApiReply AnswerSettingsWrite(CCorvaneMouseDevice* mouse, bool saved, const QString& refused,
                                           std::function<QVariantMap()> record, std::function<void()> undo);
    // An answer to be given once the device's write on its job queue was reported (the UI thread
    // goes on meanwhile); DeviceFailed with `failedText` when none was given within kWriteWaitMs.
    static std::shared_ptr<platform::ApiPending> AnswerLater(QObject* device, const QString& failedText);
    // The profile just loaded goes to the device (a keyboard: macros, key table, settings block);
    // answers `name` once it was taken, or what the device refused.
    platform::ApiReply AnswerWhenApplied(CCorvaneUSBDevice* device, const QString& name);
    static constexpr int kWriteWaitMs = 5000;

    CMainWnd& m_wnd;
    platform::DBusBridge* m_bridge = nullptr;
    bool m_scanDone = false;
    bool m_ready = false;
    int m_readyChecks = 0;
    void CheckReady();
    // What was last told: device id -> current profile name.
    std::map<QString, QString> m_told;
};

} // namespace orvid

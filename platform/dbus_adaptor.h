#pragma once
// The object exported at /org/orvid/Sync (see docs/dbus.md). Private to the platform folder.

#include "platform/device_api.h"

#include <QList>
#include <QObject>
#include <QVariantMap>
#include <QtDBus/QDBusContext>

namespace orvid::platform {

class DBusBridge;

class DBusAdaptor : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvid.Sync")

public:
    explicit DBusAdaptor(DBusBridge* bridge);

public slots:
    // WM_APP_INSTANCE_MSG: come to the front.
    Q_SCRIPTABLE void Instance(uint wParam, int lParam);
    // WM_UPDATE_STATUS_MSG (status code, value).
    Q_SCRIPTABLE void UpdateStatus(uint status, int value);
    // WM_LIGHT_CONTROL_IN_MSG: wParam must be 1; lParam is the new light-control flag.
    Q_SCRIPTABLE void LightControlIn(uint wParam, int lParam);
    // WM_WORKTOOL_EXPORT_MSG: the state block is sent to the WorkTool companion.
    Q_SCRIPTABLE void WorkToolExport();
    // The game messages: wParam 0, 1 or 2; lParam a light mode.
    Q_SCRIPTABLE void Game_Start(uint wParam, int lParam);
    Q_SCRIPTABLE void Game_End(uint wParam, int lParam);
    Q_SCRIPTABLE void Game_Kill(uint wParam, int lParam);
    Q_SCRIPTABLE void Game_Death(uint wParam, int lParam);

    // The device API (platform/device_api.h); each answers at once or with an error.
    Q_SCRIPTABLE bool IsReady();
    Q_SCRIPTABLE QList<QVariantMap> Devices();
    Q_SCRIPTABLE QList<QVariantMap> Profiles(const QString& device);
    Q_SCRIPTABLE QString SelectProfile(const QString& device, const QString& profile);
    Q_SCRIPTABLE QString CreateProfile(const QString& device, const QString& name);
    Q_SCRIPTABLE QString ExportProfile(const QString& device, const QString& profile, const QString& path,
                                       bool force);
    Q_SCRIPTABLE QString ImportProfile(const QString& device, const QString& path);
    Q_SCRIPTABLE QString RenameProfile(const QString& device, const QString& profile, const QString& name);
    Q_SCRIPTABLE QVariantMap GetLight(const QString& device);
    Q_SCRIPTABLE QVariantMap SetLight(const QString& device, const QMap<QString, QString>& values);
    Q_SCRIPTABLE QVariantMap SetKey(const QString& device, const QString& key,
                                    const QMap<QString, QString>& function);
    Q_SCRIPTABLE QList<QVariantMap> Macros(const QString& device);
    Q_SCRIPTABLE int DownloadMacros(const QString& device);
    Q_SCRIPTABLE QVariantMap GetSettings(const QString& device);
    Q_SCRIPTABLE QVariantMap SetSettings(const QString& device, const QMap<QString, QString>& values);
    Q_SCRIPTABLE QVariantMap GetAudio(const QString& device);
    Q_SCRIPTABLE QVariantMap SetAudio(const QString& device, const QMap<QString, QString>& values);
    Q_SCRIPTABLE QList<QVariantMap> Guns(const QString& device);
    Q_SCRIPTABLE QString ExportGun(const QString& device, const QString& gun, const QString& path, bool force);
    Q_SCRIPTABLE int ImportGun(const QString& device, const QString& gun, const QString& path);
    Q_SCRIPTABLE int WriteGuns(const QString& device);
    Q_SCRIPTABLE QVariantMap GetDpi(const QString& device);
    Q_SCRIPTABLE QVariantMap SetDpi(const QString& device, const QMap<QString, QString>& values);

signals:
    // WM_LIGHT_CONTROL_OUT_MSG: wParam 1, lParam 1 = this program drives the device lights, 0 = not.
    Q_SCRIPTABLE void LightControlOut(uint wParam, int lParam);
    // The first device scan has been handled: the device API knows the devices plugged at start.
    Q_SCRIPTABLE void Ready();
    // A device came (its id of Devices) or went.
    Q_SCRIPTABLE void DeviceAdded(const QString& device);
    Q_SCRIPTABLE void DeviceRemoved(const QString& device);
    // A device's current profile changed (from the window, the device itself or the API).
    Q_SCRIPTABLE void ProfileChanged(const QString& device, const QString& profile);

private:
    // The reply's value, or an error reply to the caller (then the value returned is not sent). A
    // reply that comes later is sent when it is given, its value made the method's type by `shape`.
    using Shape = QVariant (*)(const QVariant&);
    QVariant Answer(const ApiReply& reply, Shape shape);
    DeviceApi* Api();

    DBusBridge* bridge_;
};

} // namespace orvid::platform

// The device API on the bus: each method of the adaptor hands its arguments to the DeviceApi the
// bridge was given and turns its reply into the D-Bus answer or a named D-Bus error.
#include "platform/dbus_adaptor.h"
#include "platform/dbus_bridge.h"
#include "platform/device_api.h"

#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>

namespace orvid::platform {

void RegisterDeviceApiTypes()
{
    static const bool once = [] {
        qDBusRegisterMetaType<QList<QVariantMap>>();
        qDBusRegisterMetaType<QMap<QString, QString>>();
        return true;
    }();
    (void)once;
}

namespace {

QList<QVariantMap> MapList(const QVariant& value)
{
    QList<QVariantMap> out;
    for (const QVariant& item : value.toList()) {
        out.append(item.toMap());
    }
    return out;
}

// The D-Bus types of the answers: a{sv}, aa{sv}, s, i.
QVariant AsMap(const QVariant& value)
{
    return QVariant::fromValue(value.toMap());
}

QVariant AsMapList(const QVariant& value)
{
    return QVariant::fromValue(MapList(value));
}

QVariant AsText(const QVariant& value)
{
    return QVariant(value.toString());
}

QVariant AsNumber(const QVariant& value)
{
    return QVariant(value.toInt());
}

QString ErrorName(const ApiReply& reply)
{
    return QString::fromLatin1(kDeviceApiErrorPrefix) + reply.error;
}

} // namespace

DeviceApi* DBusAdaptor::Api()
{
    DeviceApi* api = bridge_->deviceApi();
    if (!api && calledFromDBus()) {
        sendErrorReply(QString::fromLatin1(kDeviceApiErrorPrefix) + QLatin1String(api_error::kNotSupported),
                       QStringLiteral("the program is still starting"));
    }
    return api;
}

QVariant DBusAdaptor::Answer(const ApiReply& reply, Shape shape)
{
    if (reply.later) {
        if (calledFromDBus()) {
            setDelayedReply(true);
            reply.later->SetSink([call = message(), bus = connection(), shape](const ApiReply& answer) {
                bus.send(answer.ok() ? call.createReply(shape(answer.value))
                                     : call.createErrorReply(ErrorName(answer), answer.message));
            });
        }
        return {};
    }
    if (!reply.ok() && calledFromDBus()) {
        sendErrorReply(ErrorName(reply), reply.message);
    }
    return reply.value;
}

bool DBusAdaptor::IsReady()
{
    DeviceApi* api = bridge_->deviceApi();
    return api && api->Ready();
}

QList<QVariantMap> DBusAdaptor::Devices()
{
    DeviceApi* api = Api();
    return api ? MapList(Answer(api->Devices(), AsMapList)) : QList<QVariantMap>{};
}

QList<QVariantMap> DBusAdaptor::Profiles(const QString& device)
{
    DeviceApi* api = Api();
    return api ? MapList(Answer(api->Profiles(device), AsMapList)) : QList<QVariantMap>{};
}

QString DBusAdaptor::SelectProfile(const QString& device, const QString& profile)
{
    DeviceApi* api = Api();
    return api ? Answer(api->SelectProfile(device, profile), AsText).toString() : QString();
}

QString DBusAdaptor::CreateProfile(const QString& device, const QString& name)
{
    DeviceApi* api = Api();
    return api ? Answer(api->CreateProfile(device, name), AsText).toString() : QString();
}

QString DBusAdaptor::ExportProfile(const QString& device, const QString& profile, const QString& path,
                                   bool force)
{
    DeviceApi* api = Api();
    return api ? Answer(api->ExportProfile(device, profile, path, force), AsText).toString() : QString();
}

QString DBusAdaptor::ImportProfile(const QString& device, const QString& path)
{
    DeviceApi* api = Api();
    return api ? Answer(api->ImportProfile(device, path), AsText).toString() : QString();
}

QString DBusAdaptor::RenameProfile(const QString& device, const QString& profile, const QString& name)
{
    DeviceApi* api = Api();
    return api ? Answer(api->RenameProfile(device, profile, name), AsText).toString() : QString();
}

QVariantMap DBusAdaptor::GetLight(const QString& device)
{
    DeviceApi* api = Api();
    return api ? Answer(api->GetLight(device), AsMap).toMap() : QVariantMap{};
}

QVariantMap DBusAdaptor::SetLight(const QString& device, const QMap<QString, QString>& values)
{
    DeviceApi* api = Api();
    return api ? Answer(api->SetLight(device, values), AsMap).toMap() : QVariantMap{};
}

QVariantMap DBusAdaptor::SetKey(const QString& device, const QString& key,
                                const QMap<QString, QString>& function)
{
    DeviceApi* api = Api();
    return api ? Answer(api->SetKey(device, key, function), AsMap).toMap() : QVariantMap{};
}

QList<QVariantMap> DBusAdaptor::Macros(const QString& device)
{
    DeviceApi* api = Api();
    return api ? MapList(Answer(api->Macros(device), AsMapList)) : QList<QVariantMap>{};
}

int DBusAdaptor::DownloadMacros(const QString& device)
{
    DeviceApi* api = Api();
    return api ? Answer(api->DownloadMacros(device), AsNumber).toInt() : 0;
}

QVariantMap DBusAdaptor::GetSettings(const QString& device)
{
    DeviceApi* api = Api();
    return api ? Answer(api->GetSettings(device), AsMap).toMap() : QVariantMap{};
}

QVariantMap DBusAdaptor::SetSettings(const QString& device, const QMap<QString, QString>& values)
{
    DeviceApi* api = Api();
    return api ? Answer(api->SetSettings(device, values), AsMap).toMap() : QVariantMap{};
}

QVariantMap DBusAdaptor::GetAudio(const QString& device)
{
    DeviceApi* api = Api();
    return api ? Answer(api->GetAudio(device), AsMap).toMap() : QVariantMap{};
}

QVariantMap DBusAdaptor::SetAudio(const QString& device, const QMap<QString, QString>& values)
{
    DeviceApi* api = Api();
    return api ? Answer(api->SetAudio(device, values), AsMap).toMap() : QVariantMap{};
}

QList<QVariantMap> DBusAdaptor::Guns(const QString& device)
{
    DeviceApi* api = Api();
    return api ? MapList(Answer(api->Guns(device), AsMapList)) : QList<QVariantMap>{};
}

QString DBusAdaptor::ExportGun(const QString& device, const QString& gun, const QString& path, bool force)
{
    DeviceApi* api = Api();
    return api ? Answer(api->ExportGun(device, gun, path, force), AsText).toString() : QString();
}

int DBusAdaptor::ImportGun(const QString& device, const QString& gun, const QString& path)
{
    DeviceApi* api = Api();
    return api ? Answer(api->ImportGun(device, gun, path), AsNumber).toInt() : 0;
}

int DBusAdaptor::WriteGuns(const QString& device)
{
    DeviceApi* api = Api();
    return api ? Answer(api->WriteGuns(device), AsNumber).toInt() : 0;
}

QVariantMap DBusAdaptor::GetDpi(const QString& device)
{
    DeviceApi* api = Api();
    return api ? Answer(api->GetDpi(device), AsMap).toMap() : QVariantMap{};
}

QVariantMap DBusAdaptor::SetDpi(const QString& device, const QMap<QString, QString>& values)
{
    DeviceApi* api = Api();
    return api ? Answer(api->SetDpi(device, values), AsMap).toMap() : QVariantMap{};
}

void DBusBridge::emitReady()
{
    if (connected_ && adaptor_)
        emit adaptor_->Ready();
}

void DBusBridge::emitDeviceAdded(const QString& device)
{
    if (connected_ && adaptor_)
        emit adaptor_->DeviceAdded(device);
}

void DBusBridge::emitDeviceRemoved(const QString& device)
{
    if (connected_ && adaptor_)
        emit adaptor_->DeviceRemoved(device);
}

void DBusBridge::emitProfileChanged(const QString& device, const QString& profile)
{
    if (connected_ && adaptor_)
        emit adaptor_->ProfileChanged(device, profile);
}

} // namespace orvid::platform

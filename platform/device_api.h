#pragma once
// The device API served on the session bus (docs/dbus.md, "Device API"). The bridge hands every
// call of it to an implementation of DeviceApi on the user-interface thread and answers the caller
// with the reply's value, or with a D-Bus error named kDeviceApiErrorPrefix + reply.error.
//
// Arguments arrive as they came from the other program; the implementation validates each.
// Settings are string maps ("mode" -> "static"), so that a shell script can pass them as they are.

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace orvid::platform {

inline constexpr const char* kDeviceApiErrorPrefix = "org.orvid.Sync.Error.";

// The error names of the device API (the part after the prefix).
namespace api_error {
inline constexpr const char* kUnknownDevice = "UnknownDevice";
inline constexpr const char* kNotSupported = "NotSupported";
inline constexpr const char* kInvalidArgument = "InvalidArgument";
inline constexpr const char* kOutOfRange = "OutOfRange";
inline constexpr const char* kNotFound = "NotFound";
inline constexpr const char* kNameTaken = "NameTaken";
inline constexpr const char* kLimit = "Limit";
inline constexpr const char* kFileExists = "FileExists";
inline constexpr const char* kFileRefused = "FileRefused";
inline constexpr const char* kDeviceFailed = "DeviceFailed";
inline constexpr const char* kWriteFailed = "WriteFailed";
inline constexpr const char* kReadFailed = "ReadFailed";
inline constexpr const char* kBusy = "Busy";
} // namespace api_error

using ApiArgs = QMap<QString, QString>;

struct ApiReply
{
    QVariant value;  // the answer (a map, a list of maps, a string; invalid for none)
    QString error;   // empty when the call succeeded
    QString message; // what went wrong, for the user of the calling program

    bool ok() const { return error.isEmpty(); }
    static ApiReply Value(QVariant v) { return {std::move(v), {}, {}}; }
    static ApiReply Error(const char* name, QString text)
    {
        return {{}, QString::fromLatin1(name), std::move(text)};
    }
};

class DeviceApi
{
public:
    virtual ~DeviceApi() = default;

    // True once the first device scan has been handled and the devices it found have loaded.
    virtual bool Ready() const = 0;
    // One map per connected device: "id", "kind", "class", "link", "firmware", "battery" (when
    // known), "profile", "profileId".
    virtual ApiReply Devices() = 0;

    // `device` is an id of Devices, its list number, or "" for the first keyboard (else the first
    // device). `profile` is a profile's name or its list number.
    virtual ApiReply Profiles(const QString& device) = 0;
    virtual ApiReply SelectProfile(const QString& device, const QString& profile) = 0;
    virtual ApiReply CreateProfile(const QString& device, const QString& name) = 0;
    virtual ApiReply ExportProfile(const QString& device, const QString& profile, const QString& path,
                                   bool force) = 0;
    virtual ApiReply ImportProfile(const QString& device, const QString& path) = 0;

    virtual ApiReply GetLight(const QString& device) = 0;
    virtual ApiReply SetLight(const QString& device, const ApiArgs& values) = 0;
    virtual ApiReply SetKey(const QString& device, const QString& key, const ApiArgs& function) = 0;
    virtual ApiReply Macros(const QString& device) = 0;
    virtual ApiReply DownloadMacros(const QString& device) = 0;
    virtual ApiReply GetSettings(const QString& device) = 0;
    virtual ApiReply SetSettings(const QString& device, const ApiArgs& values) = 0;
};

} // namespace orvid::platform

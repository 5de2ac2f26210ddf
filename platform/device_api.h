#pragma once
// The device API served on the session bus (docs/dbus.md, "Device API"). The bridge hands every
// call of it to an implementation of DeviceApi on the user-interface thread and answers the caller
// with the reply's value, or with a D-Bus error named kDeviceApiErrorPrefix + reply.error. A reply
// that is not known yet (ApiReply::Later) holds the caller's answer back, without holding the
// thread, until the implementation gives it.
//
// Arguments arrive as they came from the other program; the implementation validates each.
// Settings are string maps ("mode" -> "static"), so that a shell script can pass them as they are.

#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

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

class ApiPending;

struct ApiReply
{
    QVariant value;  // the answer (a map, a list of maps, a string; invalid for none)
    QString error;   // empty when the call succeeded
    QString message; // what went wrong, for the user of the calling program
    // Set when the answer comes later (a device write still running): the bridge holds the call's
    // reply back and sends what the implementation answers through it.
    std::shared_ptr<ApiPending> later;

    bool ok() const { return error.isEmpty(); }
    static ApiReply Value(QVariant v) { return {std::move(v), {}, {}, {}}; }
    static ApiReply Error(const char* name, QString text)
    {
        return {{}, QString::fromLatin1(name), std::move(text), {}};
    }
    static ApiReply Later(std::shared_ptr<ApiPending> pending) { return {{}, {}, {}, std::move(pending)}; }
};

// An answer given later, on the user-interface thread. The first Answer counts. One that is dropped
// unanswered answers DeviceFailed, so that no caller waits for an answer that cannot come.
class ApiPending
{
public:
    using Sink = std::function<void(const ApiReply&)>;

    ApiPending() = default;
    ApiPending(const ApiPending&) = delete;
    ApiPending& operator=(const ApiPending&) = delete;
    ~ApiPending()
    {
        if (!reply_) {
            Answer(ApiReply::Error(api_error::kDeviceFailed,
                                   QStringLiteral("the device went away before its write ended")));
        }
    }

    void Answer(ApiReply reply)
    {
        if (reply_) {
            return;
        }
        reply_ = std::move(reply);
        Deliver();
    }
    bool Answered() const { return reply_.has_value(); }
    // Where the answer goes (the bridge); an answer given before goes at once.
    void SetSink(Sink sink)
    {
        sink_ = std::move(sink);
        Deliver();
    }

private:
    void Deliver()
    {
        if (reply_ && sink_) {
            Sink sink = std::move(sink_);
            sink_ = nullptr;
            sink(*reply_);
        }
    }

    std::optional<ApiReply> reply_;
    Sink sink_;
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
    // `profile` (name or number) takes the name `name`; the selection stays.
    virtual ApiReply RenameProfile(const QString& device, const QString& profile, const QString& name) = 0;

    virtual ApiReply GetLight(const QString& device) = 0;
    virtual ApiReply SetLight(const QString& device, const ApiArgs& values) = 0;
    virtual ApiReply SetKey(const QString& device, const QString& key, const ApiArgs& function) = 0;
    virtual ApiReply Macros(const QString& device) = 0;
    virtual ApiReply DownloadMacros(const QString& device) = 0;
    virtual ApiReply GetSettings(const QString& device) = 0;
    virtual ApiReply SetSettings(const QString& device, const ApiArgs& values) = 0;

    // A headset's sound: equaliser, custom equalisers, microphone, monitor, voice changer
    // (docs/dbus.md). Devices without these answer NotSupported.
    virtual ApiReply GetAudio(const QString& device)
    {
        (void)device;
        return ApiReply::Error(api_error::kNotSupported, QStringLiteral("no sound settings here"));
    }
    virtual ApiReply SetAudio(const QString& device, const ApiArgs& values)
    {
        (void)device;
        (void)values;
        return ApiReply::Error(api_error::kNotSupported, QStringLiteral("no sound settings here"));
    }

    // The mouse's four guns (the shooting page's gun files). `gun` is 1-4.
    virtual ApiReply Guns(const QString& device) = 0;
    virtual ApiReply ExportGun(const QString& device, const QString& gun, const QString& path, bool force) = 0;
    virtual ApiReply ImportGun(const QString& device, const QString& gun, const QString& path) = 0;
    virtual ApiReply WriteGuns(const QString& device) = 0;
    // A mouse's DPI stages: "stages" (stage, enabled, dpi, dpiY, xy, steps, colour), "active",
    // "lowest", "highest"; SetDpi changes one stage ("stage" with "dpi", "dpi-y", "colour",
    // "enabled") and/or the stage in use ("active").
    virtual ApiReply GetDpi(const QString& device) = 0;
    virtual ApiReply SetDpi(const QString& device, const ApiArgs& values) = 0;
};

} // namespace orvid::platform

// orvidctl's side of the session bus: reaching org.orvid.Sync (starting it through D-Bus
// activation when nothing owns the name), calling its methods and following its signals. Every
// D-Bus call of orvidctl is in sync_client.cpp; the rest of the program sees plain Qt values.
#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

namespace orvidctl {

struct CallResult
{
    QVariant value;    // maps and lists as QVariantMap / QVariantList
    QString errorName; // empty on success
    QString message;
    bool ok() const { return errorName.isEmpty(); }
};

class SyncClient
{
public:
    // Connects to the session bus; false with `error` when there is none.
    bool Connect(QString* error);
    // Makes sure the program runs and has handled its first device scan: when nothing owns the
    // name and `start` is set, the bus starts it (it comes up hidden in the tray). Waits at most
    // `timeoutMs`. False with `error` otherwise.
    bool EnsureReady(bool start, int timeoutMs, QString* error);
    // Calls a method of org.orvid.Sync; QVariantMap arguments go out as a{ss}.
    CallResult Call(const QString& method, const QVariantList& args, int timeoutMs);
    // Calls `onEvent(kind, device, profile)` for every DeviceAdded ("added"), DeviceRemoved
    // ("removed") and ProfileChanged ("profile") until the program leaves the bus (returns
    // false) or the process is ended.
    bool Watch(const std::function<void(const QString&, const QString&, const QString&)>& onEvent);
};

} // namespace orvidctl

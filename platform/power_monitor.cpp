#include "platform/power_monitor.h"

#include "platform/trace.h"
#include "platform/window_messages.h"

#include <QAtomicInteger>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusError>

namespace orvid::platform {

namespace {
constexpr const char* kLogindService = "org.freedesktop.login1";
constexpr const char* kLogindPath = "/org/freedesktop/login1";
constexpr const char* kLogindInterface = "org.freedesktop.login1.Manager";
} // namespace

PowerMonitor::PowerMonitor(QObject* parent) : QObject(parent) {}

PowerMonitor::~PowerMonitor()
{
    stop();
}

bool PowerMonitor::start(WindowHandle target, const QString& busAddress)
{
    stop();
    static QAtomicInteger<int> counter;
    target_ = target;
    connectionName_ = QStringLiteral("orvid-sync-system-%1").arg(counter.fetchAndAddRelaxed(1));
    QDBusConnection bus = busAddress.isEmpty()
                              ? QDBusConnection::connectToBus(QDBusConnection::SystemBus, connectionName_)
                              : QDBusConnection::connectToBus(busAddress, connectionName_);
    if (!bus.isConnected()) {
        trace(QStringLiteral("power: no system bus (%1); suspend and resume are not reported")
                  .arg(bus.lastError().message()));
        QDBusConnection::disconnectFromBus(connectionName_);
        return false;
    }
    if (!bus.connect(QString::fromUtf8(kLogindService), QString::fromUtf8(kLogindPath),
                     QString::fromUtf8(kLogindInterface), QStringLiteral("PrepareForSleep"), this,
                     SLOT(onPrepareForSleep(bool)))) {
        trace("power: can't listen for PrepareForSleep");
        QDBusConnection::disconnectFromBus(connectionName_);
        return false;
    }
    connected_ = true;
    return true;
}

void PowerMonitor::stop()
{
    if (!connected_)
        return;
    QDBusConnection(connectionName_)
        .disconnect(QString::fromUtf8(kLogindService), QString::fromUtf8(kLogindPath),
                    QString::fromUtf8(kLogindInterface), QStringLiteral("PrepareForSleep"), this,
                    SLOT(onPrepareForSleep(bool)));
    QDBusConnection::disconnectFromBus(connectionName_);
    connected_ = false;
}

void PowerMonitor::onPrepareForSleep(bool start)
{
    const quint32 event =
        start ? static_cast<quint32>(PBT_APMSUSPEND) : static_cast<quint32>(PBT_APMRESUMEAUTOMATIC);
    trace(start ? "power: suspend" : "power: resume");
    if (target_)
        postMessage(target_, WM_POWERBROADCAST, event, 0);
    emit powerBroadcast(event);
}

} // namespace orvid::platform

#include "platform/dbus_bridge.h"

#include "platform/dbus_adaptor.h"
#include "platform/registered_messages.h"
#include "platform/trace.h"

#include <QAtomicInteger>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusError>
#include <QtDBus/QDBusMessage>

namespace orvid::platform {

void RegisterDeviceApiTypes(); // dbus_device_api.cpp

namespace {

QString uniqueConnectionName(const char* prefix)
{
    static QAtomicInteger<int> counter;
    return QStringLiteral("%1-%2").arg(QString::fromUtf8(prefix)).arg(counter.fetchAndAddRelaxed(1));
}

} // namespace

DBusAdaptor::DBusAdaptor(DBusBridge* bridge) : QObject(bridge), bridge_(bridge) {}

void DBusAdaptor::Instance(uint wParam, int)
{
    // lParam 1: another program asks, so the window shows even when it was started hidden (the
    // device scan's own instance message carries 0).
    bridge_->forward(appMessages().instance, wParam, 1);
}

void DBusAdaptor::UpdateStatus(uint status, int value)
{
    bridge_->forward(appMessages().updateStatus, status, value);
}

void DBusAdaptor::LightControlIn(uint wParam, int lParam)
{
    bridge_->forward(appMessages().lightControlIn, wParam, lParam);
}

void DBusAdaptor::WorkToolExport()
{
    bridge_->forward(appMessages().workToolExport, 0, 0);
}

void DBusAdaptor::Game_Start(uint wParam, int lParam)
{
    bridge_->forward(appMessages().game[0], wParam, lParam);
}

void DBusAdaptor::Game_End(uint wParam, int lParam)
{
    bridge_->forward(appMessages().game[1], wParam, lParam);
}

void DBusAdaptor::Game_Kill(uint wParam, int lParam)
{
    bridge_->forward(appMessages().game[2], wParam, lParam);
}

void DBusAdaptor::Game_Death(uint wParam, int lParam)
{
    bridge_->forward(appMessages().game[3], wParam, lParam);
}

DBusBridge::DBusBridge(QObject* parent) : QObject(parent)
{
    RegisterDeviceApiTypes();
}

DBusBridge::~DBusBridge()
{
    stop();
}

bool DBusBridge::start(WindowHandle target, const QString& busAddress)
{
    stop();
    target_ = target;
    connectionName_ = uniqueConnectionName("orvid-sync-session");
    QDBusConnection bus = busAddress.isEmpty()
                              ? QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName_)
                              : QDBusConnection::connectToBus(busAddress, connectionName_);
    if (!bus.isConnected()) {
        trace(QStringLiteral("D-Bus: no session bus (%1); messages between programs are off")
                  .arg(bus.lastError().message()));
        QDBusConnection::disconnectFromBus(connectionName_);
        return false;
    }
    adaptor_ = new DBusAdaptor(this);
    if (!bus.registerObject(QString::fromUtf8(kDBusPath), adaptor_,
                            QDBusConnection::ExportScriptableSlots |
                                QDBusConnection::ExportScriptableSignals)) {
        trace(QStringLiteral("D-Bus: can't export %1").arg(QString::fromUtf8(kDBusPath)));
    }
    if (!bus.registerService(QString::fromUtf8(kDBusService)))
        trace(QStringLiteral("D-Bus: can't own %1: %2")
                  .arg(QString::fromUtf8(kDBusService), bus.lastError().message()));
    connected_ = true;
    return true;
}

void DBusBridge::stop()
{
    if (!connected_)
        return;
    QDBusConnection bus(connectionName_);
    bus.unregisterService(QString::fromUtf8(kDBusService));
    bus.unregisterObject(QString::fromUtf8(kDBusPath));
    QDBusConnection::disconnectFromBus(connectionName_);
    delete adaptor_;
    adaptor_ = nullptr;
    connected_ = false;
}

bool DBusBridge::isConnected() const
{
    return connected_ && QDBusConnection(connectionName_).isConnected();
}

void DBusBridge::setTarget(WindowHandle target)
{
    target_ = target;
}

void DBusBridge::forward(MessageId message, quint32 wParam, qint32 lParam)
{
    if (!postMessage(target_, message, wParam, lParam))
        trace(QStringLiteral("D-Bus: message 0x%1 arrived with no window to take it").arg(message, 0, 16));
}

void DBusBridge::postLightControlOut(quint32 wParam, qint32 lParam)
{
    if (connected_ && adaptor_)
        emit adaptor_->LightControlOut(wParam, lParam);
}

bool DBusBridge::workToolPresent() const
{
    if (!connected_)
        return false;
    QDBusConnection bus(connectionName_);
    QDBusConnectionInterface* iface = bus.interface();
    return iface && iface->isServiceRegistered(QString::fromUtf8(kWorkToolService)).value();
}

bool DBusBridge::sendWorkToolData(quint32 dataKind, const QByteArray& block)
{
    if (!workToolPresent())
        return false;
    QDBusMessage call =
        QDBusMessage::createMethodCall(QString::fromUtf8(kWorkToolService), QString::fromUtf8(kWorkToolPath),
                                       QString::fromUtf8(kWorkToolInterface), QStringLiteral("CopyData"));
    call << dataKind << block;
    call.setAutoStartService(false);
    return QDBusConnection(connectionName_).send(call);
}

} // namespace orvid::platform

#pragma once
// A session bus of the test's own (a dbus-daemon ended with the test), and the call a companion
// program makes on it with dbus-send.
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

namespace orvid::test {

class PrivateBus
{
public:
    // `clientName` names the test's own connection, made by Client().
    explicit PrivateBus(QString clientName = QStringLiteral("test-client")) : clientName_(std::move(clientName))
    {
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        if (!daemon_.waitForStarted(5000))
            return;
        while (!daemon_.canReadLine() && daemon_.waitForReadyRead(5000)) {
        }
        if (daemon_.canReadLine())
            address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(clientName_);
        daemon_.terminate();
        if (!daemon_.waitForFinished(3000)) {
            daemon_.kill();
            daemon_.waitForFinished(3000);
        }
    }
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    const QString& address() const { return address_; }
    QDBusConnection Client() const { return QDBusConnection::connectToBus(address_, clientName_); }

private:
    QString clientName_;
    QProcess daemon_;
    QString address_;
};

// Calls the program's method `method` with dbus-send's typed `args` ("uint32:5", "string:x", …);
// true when dbus-send ended well.
inline bool DBusSend(const QString& address, const QString& method, const QStringList& args = {})
{
    QProcess send;
    send.start(QStringLiteral("dbus-send"),
               QStringList{QStringLiteral("--bus=") + address, QStringLiteral("--type=method_call"),
                           QStringLiteral("--dest=org.orvid.Sync"), QStringLiteral("/org/orvid/Sync"),
                           QStringLiteral("org.orvid.Sync.") + method} +
                   args);
    return send.waitForFinished(5000) && send.exitStatus() == QProcess::NormalExit && send.exitCode() == 0;
}

} // namespace orvid::test

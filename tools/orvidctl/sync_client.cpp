/*
 * Talks to org.orvid.Sync over the session bus and hands the rest of orvidctl plain Qt values.
 * Connect must run first, since it registers the a{ss} type that Call uses to send map arguments.
 * EnsureReady can start the program through the bus, then waits for its Ready signal or a timeout.
 * Call blocks for one reply, and Plain unwraps the reply's first argument. Watch routes three
 * signals through SignalSink and runs the application event loop until the service leaves the bus.
 */
#include "tools/orvidctl/sync_client.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QtDBus/QDBusArgument>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <QtDBus/QDBusMetaType>
#include <QtDBus/QDBusReply>
#include <QtDBus/QDBusServiceWatcher>
#include <QtDBus/QDBusVariant>

namespace orvidctl {

namespace {

const QString kService = QStringLiteral("org.orvid.Sync");
const QString kPath = QStringLiteral("/org/orvid/Sync");
const QString kInterface = QStringLiteral("org.orvid.Sync");

QDBusConnection Bus()
{
    return QDBusConnection::sessionBus();
}

// Answers as plain Qt values: maps, lists, strings, numbers, booleans.
QVariant Plain(const QVariant& v)
{
    // Unwraps recursively: a QDBusVariant is opened and examined again, and any value that is not
    // a QDBusArgument is already plain and is returned as it is.
    if (v.userType() == qMetaTypeId<QDBusVariant>()) {
        return Plain(v.value<QDBusVariant>().variant());
    }
    if (v.userType() != qMetaTypeId<QDBusArgument>()) {
        return v;
    }
    const QDBusArgument arg = v.value<QDBusArgument>();
    switch (arg.currentType()) {
    case QDBusArgument::MapType: {
        QVariantMap map;
        arg.beginMap();
        while (!arg.atEnd()) {
            arg.beginMapEntry();
            // The key must be read before the value, because asVariant moves the cursor forward.
            // Keys are turned into strings, so a map key of 3 becomes "3".
            const QString key = Plain(arg.asVariant()).toString();
            map.insert(key, Plain(arg.asVariant()));
            arg.endMapEntry();
        }
        arg.endMap();
        return map;
    }
    case QDBusArgument::ArrayType: {
        QVariantList list;
        arg.beginArray();
        while (!arg.atEnd()) {
            list.append(Plain(arg.asVariant()));
        }
        arg.endArray();
        return list;
    }
    // Structures become lists, just as arrays do, so a reply of (sb) becomes a list of a string
    // and a boolean.
    case QDBusArgument::StructureType: {
        QVariantList list;
        arg.beginStructure();
        while (!arg.atEnd()) {
            list.append(Plain(arg.asVariant()));
        }
        arg.endStructure();
        return list;
    }
    default:
        // A basic type is read out and passed through Plain again.
        return Plain(arg.asVariant());
    }
}

// Receives the program's signals.
class SignalSink : public QObject
{
    Q_OBJECT
public:
    // Called by added, removed and profile, so it must be set before any of those signals are
    // connected.
    std::function<void(const QString&, const QString&, const QString&)> onEvent;
    // Only ready uses this; it stays null in Watch, and there ready is never connected.
    QEventLoop* readyLoop = nullptr;

public slots:
    void ready()
    {
        if (readyLoop) {
            readyLoop->quit();
        }
    }
    void added(const QString& device) { onEvent("added", device, QString()); }
    void removed(const QString& device) { onEvent("removed", device, QString()); }
    void profile(const QString& device, const QString& name) { onEvent("profile", device, name); }
};

bool IsReady()
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("IsReady"));
    // Checking readiness must not start the program, so a missing service simply counts as not
    // ready.
    call.setAutoStartService(false);
    // An error reply, a timeout after 5 s, or an empty reply all count as not ready.
    const QDBusMessage reply = Bus().call(call, QDBus::Block, 5000);
    return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
           reply.arguments().constFirst().toBool();
}

} // namespace

bool SyncClient::Connect(QString* error)
{
    // Call sends map arguments as QMap<QString, QString>, so this type must be registered before
    // any such Call.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    if (!Bus().isConnected()) {
        *error = QStringLiteral("no session bus: %1").arg(Bus().lastError().message());
        return false;
    }
    return true;
}

bool SyncClient::EnsureReady(bool start, int timeoutMs, QString* error)
{
    QDBusConnectionInterface* daemon = Bus().interface();
    if (!daemon->isServiceRegistered(kService).value()) {
        if (!start) {
            *error = QStringLiteral("Orvid Sync is not running");
            return false;
        }
        // The bus starts the program from its service file and answers once it owns the name.
        const QDBusReply<void> started = daemon->startService(kService);
        if (!started.isValid()) {
            *error = QStringLiteral("can't start Orvid Sync: %1").arg(started.error().message());
            return false;
        }
    }
    SignalSink sink;
    QEventLoop loop;
    sink.readyLoop = &loop;
    // The match is set up before the first check, so a Ready sent after IsReady answers false is
    // still delivered once the loop runs.
    Bus().connect(kService, kPath, kInterface, QStringLiteral("Ready"), &sink, SLOT(ready()));
    if (IsReady()) {
        return true;
    }
    // The loop ends on Ready or on the timer. Either way the second IsReady decides the result.
    // The message uses whole seconds, so 2500 ms reads "2 s".
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!IsReady()) {
        *error = QStringLiteral("Orvid Sync did not get ready within %1 s").arg(timeoutMs / 1000);
        return false;
    }
    return true;
}

CallResult SyncClient::Call(const QString& method, const QVariantList& args, int timeoutMs)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
    QVariantList out;
    for (const QVariant& a : args) {
        // Each map value is converted to a string, so {"n": 3} goes out as a{ss} with "3".
        if (a.userType() == QMetaType::QVariantMap) {
            QMap<QString, QString> strings;
            const QVariantMap map = a.toMap();
            for (auto it = map.constBegin(); it != map.constEnd(); ++it) {
                strings.insert(it.key(), it.value().toString());
            }
            out.append(QVariant::fromValue(strings));
        } else {
            out.append(a);
        }
    }
    call.setArguments(out);
    // Call never starts the program; EnsureReady is what does that.
    call.setAutoStartService(false);
    const QDBusMessage reply = Bus().call(call, QDBus::Block, timeoutMs);
    CallResult result;
    if (reply.type() == QDBusMessage::ErrorMessage) {
        result.errorName = reply.errorName();
        result.message = reply.errorMessage();
        return result;
    }
    // Any other kind of reply, such as an invalid message after a timeout, is reported as a
    // generic Failed error.
    if (reply.type() != QDBusMessage::ReplyMessage) {
        result.errorName = QStringLiteral("org.freedesktop.DBus.Error.Failed");
        result.message = QStringLiteral("no answer from Orvid Sync");
        return result;
    }
    if (!reply.arguments().isEmpty()) {
        // Only the first reply argument is kept; a reply with no arguments leaves value invalid,
        // and the result still counts as ok.
        result.value = Plain(reply.arguments().constFirst());
    }
    return result;
}

bool SyncClient::Watch(const std::function<void(const QString&, const QString&, const QString&)>& onEvent)
{
    SignalSink sink;
    sink.onEvent = onEvent;
    QDBusConnection bus = Bus();
    bus.connect(kService, kPath, kInterface, QStringLiteral("DeviceAdded"), &sink, SLOT(added(QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("DeviceRemoved"), &sink, SLOT(removed(QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("ProfileChanged"), &sink,
                SLOT(profile(QString, QString)));
    // The watcher exists before the check below, so the program leaving right after that check
    // still ends the loop.
    QDBusServiceWatcher watcher(kService, bus, QDBusServiceWatcher::WatchForUnregistration);
    QObject::connect(&watcher, &QDBusServiceWatcher::serviceUnregistered, QCoreApplication::instance(),
                     [] { QCoreApplication::exit(1); });
    if (!bus.interface()->isServiceRegistered(kService).value()) {
        return false;
    }
    // Returns true only if the event loop is exited with code 0.
    return QCoreApplication::exec() == 0;
}

} // namespace orvidctl

#include "sync_client.moc"

/*
 * Tests the D-Bus bridge and the power monitor against a private dbus-daemon. Calls made on the
 * test's own client connection, or by dbus-send, must reach a MessageTarget as the registered
 * message numbers. The bridge's outgoing signal and its companion data block must reach receivers
 * on that same client. Each test waits with runUntil, which turns the Qt event loop, because
 * calls, replies and signals are only delivered while the loop runs. The last DBusBridge test
 * checks that start returns false and later calls still return when no bus can be reached.
 */
#include "platform/dbus_bridge.h"
#include "platform/power_monitor.h"
#include "platform/registered_messages.h"
#include "tests/platform/event_loop.h"
#include "tests/platform/private_bus.h"

#include <QProcess>
#include <QtDBus/QDBusConnection>
#include <QtDBus/QDBusConnectionInterface>
#include <QtDBus/QDBusMessage>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace orvid::platform;
using orvid::test::PrivateBus;
using orvid::test::runUntil;

namespace {

using Call = std::tuple<MessageId, WParam, LParam>;

// Collects each message the bridge posts to its target, in arrival order; the handler's return
// value of 0 is never checked.
struct Recorder
{
    std::vector<Call> calls;
    // The lambda captures this, so a Recorder must stay at its address for as long as the target
    // lives.
    MessageTarget target{[this](MessageId m, WParam w, LParam l) -> LResult {
        calls.emplace_back(m, w, l);
        return 0;
    }};
};

} // namespace

// The WorkTool companion and logind stand-ins, served by the test's own connection.
class FakeWorkTool : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvid.WorkTool")
public:
    // Kind and payload of each CopyData call, in arrival order; the slot is exported only because
    // it is marked Q_SCRIPTABLE and registered with ExportScriptableSlots.
    std::vector<std::pair<uint, QByteArray>> received;
public slots:
    Q_SCRIPTABLE void CopyData(uint dataKind, const QByteArray& data)
    {
        received.emplace_back(dataKind, data);
    }
};

class LightOutListener : public QObject
{
    Q_OBJECT
public:
    std::vector<std::pair<uint, int>> seen;
public slots:
    // Its signature must match the SLOT string passed to connect, because that form of connection
    // looks the slot up by name.
    void onLightControlOut(uint w, int l) { seen.emplace_back(w, l); }
};

TEST(DBusBridge, IncomingCallsArePostedToTheWindowAsTheirRegisteredMessages)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    Recorder r;
    DBusBridge bridge;
    // start gets the target's handle and an explicit bus address; without the address it uses the
    // session bus, as the last DBusBridge test shows.
    ASSERT_TRUE(bridge.start(r.target.handle(), bus.address()));
    EXPECT_TRUE(bridge.isConnected());

    QDBusConnection client = bus.Client();
    // Asynchronous calls: the bridge answers on this same thread.
    auto call = [&](const char* method, const QVariantList& args = {}) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(QString::fromUtf8(kDBusService), QString::fromUtf8(kDBusPath),
                                           QString::fromUtf8(kDBusInterface), QString::fromUtf8(method));
        m.setArguments(args);
        // A blocking call here would wait for a reply that only this thread's event loop can
        // produce.
        client.asyncCall(m);
    };
    call("Instance", {0u, 1});
    call("UpdateStatus", {3u, 42});
    call("LightControlIn", {1u, 0});
    // WorkToolExport takes no arguments, so its expected record carries 0 for both parameters.
    call("WorkToolExport");
    call("Game_Start", {0u, 5});
    call("Game_End", {1u, 6});
    call("Game_Kill", {2u, 7});
    call("Game_Death", {3u, 8});
    // If any of the eight records is missing, runUntil gives up after its five-second default and
    // returns false.
    ASSERT_TRUE(runUntil([&] { return r.calls.size() == 8; }));
    const AppMessages& m = appMessages();
    // Game_Start through Game_Death map to game[0] through game[3], and each call's two arguments
    // become WParam and LParam unchanged.
    const std::vector<Call> expected = {
        {m.instance, 0, 1}, {m.updateStatus, 3, 42}, {m.lightControlIn, 1, 0}, {m.workToolExport, 0, 0},
        {m.game[0], 0, 5},  {m.game[1], 1, 6},       {m.game[2], 2, 7},        {m.game[3], 3, 8}};
    EXPECT_EQ(r.calls, expected);

    // The command line of docs/dbus.md works too.
    QProcess send;
    // The typed arguments uint32:1 and int32:1 become WParam 1 and LParam 1 in the ninth record.
    send.start(QStringLiteral("dbus-send"),
               {QStringLiteral("--bus=") + bus.address(), QStringLiteral("--type=method_call"),
                QStringLiteral("--dest=org.orvid.Sync"), QStringLiteral("/org/orvid/Sync"),
                QStringLiteral("org.orvid.Sync.LightControlIn"), QStringLiteral("uint32:1"),
                QStringLiteral("int32:1")});
    // Waiting for the process to end as well keeps the QProcess from being destroyed while
    // dbus-send still runs.
    ASSERT_TRUE(runUntil([&] { return r.calls.size() == 9 && send.state() == QProcess::NotRunning; }));
    EXPECT_EQ(r.calls.back(), (Call{m.lightControlIn, 1, 1}));
}

TEST(DBusBridge, LightControlOutIsASignalAndTheWorkToolBlockGoesToTheCompanion)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    Recorder r;
    DBusBridge bridge;
    ASSERT_TRUE(bridge.start(r.target.handle(), bus.address()));

    QDBusConnection client = bus.Client();
    LightOutListener listener;
    // Subscribes the client to the bridge's LightControlOut signal; connect returns false if the
    // slot signature does not match.
    ASSERT_TRUE(client.connect(QString::fromUtf8(kDBusService), QString::fromUtf8(kDBusPath),
                               QString::fromUtf8(kDBusInterface), QStringLiteral("LightControlOut"),
                               &listener, SLOT(onLightControlOut(uint, int))));
    // Two signals with different LParam values show that both arrive, in order and with their
    // values.
    bridge.postLightControlOut(1, 1);
    bridge.postLightControlOut(1, 0);
    ASSERT_TRUE(runUntil([&] { return listener.seen.size() == 2; }));
    EXPECT_EQ(listener.seen, (std::vector<std::pair<uint, int>>{{1, 1}, {1, 0}}));

    // No companion: nothing is sent.
    QByteArray block(kWorkToolBlockSize, '\0');
    // Non-zero bytes at 0 and 1023 make a truncated or zeroed payload fail the comparison below.
    block[0] = 2;
    block[1023] = 9;
    EXPECT_FALSE(bridge.workToolPresent());
    EXPECT_FALSE(bridge.sendWorkToolData(5, block));

    FakeWorkTool tool;
    // Exporting the object and claiming the companion's service name on the client is what makes
    // workToolPresent turn true; both must succeed before sendWorkToolData.
    ASSERT_TRUE(client.registerObject(QString::fromUtf8(kWorkToolPath), &tool,
                                      QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(client.registerService(QString::fromUtf8(kWorkToolService)));
    EXPECT_TRUE(bridge.workToolPresent());
    EXPECT_TRUE(bridge.sendWorkToolData(5, block));
    // The call reaches the object only while the loop turns, hence the wait.
    ASSERT_TRUE(runUntil([&] { return tool.received.size() == 1; }));
    EXPECT_EQ(tool.received[0].first, 5u);
    EXPECT_EQ(tool.received[0].second, block);
}

TEST(DBusBridge, WithoutABusTheProgramRunsOn)
{
    Recorder r;
    DBusBridge bridge;
    EXPECT_FALSE(bridge.start(r.target.handle())); // the test runner leaves no session bus
    // An address that cannot be connected to also makes start fail.
    EXPECT_FALSE(bridge.start(r.target.handle(), QStringLiteral("unix:path=/nonexistent/orvid-bus")));
    EXPECT_FALSE(bridge.isConnected());
    // With no connection these calls must still return; sendWorkToolData reports false.
    bridge.postLightControlOut(1, 1);
    EXPECT_FALSE(bridge.sendWorkToolData(5, QByteArray(kWorkToolBlockSize, '\0')));

    PowerMonitor power;
    EXPECT_FALSE(power.start(r.target.handle(), QStringLiteral("unix:path=/nonexistent/orvid-bus")));
}

TEST(PowerMonitor, PrepareForSleepBecomesSuspendAndResume)
{
    PrivateBus bus;
    ASSERT_FALSE(bus.address().isEmpty());
    QDBusConnection logind = bus.Client();
    // The client claims the name org.freedesktop.login1, so the PrepareForSleep signals it sends
    // come from that name.
    ASSERT_TRUE(logind.registerService(QStringLiteral("org.freedesktop.login1")));

    Recorder r;
    PowerMonitor power;
    std::vector<quint32> events;
    QObject::connect(&power, &PowerMonitor::powerBroadcast, [&](quint32 e) { events.push_back(e); });
    ASSERT_TRUE(power.start(r.target.handle(), bus.address()));

    // true announces going to sleep, false waking up again.
    for (bool sleeping : {true, false}) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                         QStringLiteral("org.freedesktop.login1.Manager"),
                                                         QStringLiteral("PrepareForSleep"));
        signal << sleeping;
        ASSERT_TRUE(logind.send(signal));
    }
    ASSERT_TRUE(runUntil([&] { return r.calls.size() == 2; }));
    // Each signal becomes a WM_POWERBROADCAST posted to the target: suspend for true, automatic
    // resume for false.
    EXPECT_EQ(r.calls, (std::vector<Call>{{WM_POWERBROADCAST, PBT_APMSUSPEND, 0},
                                          {WM_POWERBROADCAST, PBT_APMRESUMEAUTOMATIC, 0}}));
    // The powerBroadcast signal carries one number per PrepareForSleep signal, in the order the
    // signals were sent.
    EXPECT_EQ(events, (std::vector<quint32>{4, 18}));
}

#include "dbus_test.moc"

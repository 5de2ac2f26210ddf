// orvidctl against the real program and the simulator on a private session bus. The bus knows the
// program from a service file, so the first orvidctl call starts it (hidden) by D-Bus activation;
// every effect is read back from the simulated keyboard's memory or the profile files.
#include "tests/devsim/devsim_fixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <chrono>
#include <csignal>
#include <functional>
#include <thread>

namespace {

using orvid::test::Devsim;

// qEnvironmentVariable returns an empty string for an unset variable, so a missing binary path
// shows up as a failed start, not as an exception.
QString Env(const char* name)
{
    return qEnvironmentVariable(name);
}

// Calls done every 50 ms until it returns true; the result is true in that case. The condition is
// checked before the deadline, so a condition that already holds returns at once. After the
// deadline it returns false without checking again. The default wait is 15 s.
bool WaitFor(const std::function<bool()>& done, int ms = 15000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

// A session bus of our own that starts the program from a service file, with the simulator's
// folder and trace lines in the environment it hands the program.
class ActivatingBus
{
public:
    // Writes the service file and the bus configuration into a fresh temporary folder, then starts
    // dbus-daemon with that configuration and waits up to 5 s for its socket to appear.
    explicit ActivatingBus(const std::string& devsimFolder)
    {
        const QString dir = m_dir.path();
        // The socket file "bus" in the temporary folder is both the bus address and what Running()
        // checks.
        m_address = QStringLiteral("unix:path=%1/bus").arg(dir);
        QDir().mkpath(dir + QStringLiteral("/services"));
        QFile service(dir + QStringLiteral("/services/org.orvid.Sync.service"));
        // The service file tells the bus how to start org.orvid.Sync when a call names it. Exec
        // adds --hidden, which the first test checks in the log. If the file cannot be opened,
        // nothing is written and activation cannot happen.
        if (service.open(QIODevice::WriteOnly)) {
            service.write(QStringLiteral("[D-BUS Service]\nName=org.orvid.Sync\nExec=%1 --hidden\n")
                              .arg(Env("ORVID_SYNC_BIN"))
                              .toUtf8());
            service.close();
        }
        QFile config(dir + QStringLiteral("/bus.conf"));
        if (config.open(QIODevice::WriteOnly)) {
            // A session-type bus that listens only on the private socket and looks for services in
            // this folder. The policy allows sending to any name, owning any name and
            // eavesdropping.
            config.write(QStringLiteral(
                             "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration "
                             "1.0//EN\" \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                             "<busconfig><type>session</type><listen>%1</listen>"
                             "<servicedir>%2/services</servicedir>"
                             "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                             "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n")
                             .arg(m_address, dir)
                             .toUtf8());
            config.close();
        }
        // This environment goes to dbus-daemon, and the daemon passes it to the program it
        // activates. That is how the program learns the simulator folder, the trace switch and the
        // offscreen platform.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        env.insert(QStringLiteral("ORVID_DEVSIM"), QString::fromStdString(devsimFolder));
        // Each program of a test has its own data, settings and run-time folders.
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"}) {
            const QString folder = dir + QLatin1Char('/') + QString::fromLatin1(name);
            QDir().mkpath(folder);
            QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            env.insert(QString::fromLatin1(name), folder);
        }
        // The trace lines written with ORVID_TRACE set are what Log() searches, for example
        // "BringToFront hidden".
        env.insert(QStringLiteral("ORVID_TRACE"), QStringLiteral("1"));
        // The offscreen platform lets the program start without a display.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_daemon.setProcessEnvironment(env);
        m_daemon.setProcessChannelMode(QProcess::MergedChannels);
        // --nofork keeps dbus-daemon as a direct child, so terminate() and the merged output reach
        // it.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--nofork"), QStringLiteral("--config-file=") + config.fileName()});
        m_daemon.waitForStarted(5000);
        // The result of the wait is not checked here; SetUp asserts Running() and prints Log() if
        // the socket never appeared.
        WaitFor([&] { return QFile::exists(dir + QStringLiteral("/bus")); }, 5000);
    }
    // The program is ended before the bus that started it.
    ~ActivatingBus()
    {
        // The program the bus started is ended first, then the bus.
        if (const qint64 pid = ProgramPid(); pid > 0) {
            ::kill(static_cast<pid_t>(pid), SIGTERM);
            // Signal 0 only tests whether the process still exists; the loop waits up to 8 s for
            // it to go.
            WaitFor([pid] { return ::kill(static_cast<pid_t>(pid), 0) != 0; }, 8000);
        }
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
    const QString& Address() const { return m_address; }
    // The XDG_DATA_HOME folder created in the constructor; the keyboard's files are below it.
    QString DataFolder() const { return m_dir.path() + QStringLiteral("/XDG_DATA_HOME"); }
    // True once dbus-daemon has created its socket file.
    bool Running() const { return QFile::exists(m_dir.path() + QStringLiteral("/bus")); }
    // What the daemon and the programs it started wrote.
    QString Log()
    {
        // Reads what is buffered, then waits up to 200 ms for more, until none arrives. The text
        // is added to m_log, so each call returns everything written since the bus started, not
        // just the new part.
        do {
            m_log += QString::fromUtf8(m_daemon.readAll());
        } while (m_daemon.waitForReadyRead(200));
        return m_log;
    }
    // Asks the bus driver for the process ID of the connection that owns org.orvid.Sync.
    qint64 ProgramPid()
    {
        // dbus-send prints the reply; it is given up to 5 s to finish.
        QProcess send;
        send.start(QStringLiteral("dbus-send"),
                   {QStringLiteral("--bus=") + m_address, QStringLiteral("--print-reply"),
                    QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
                    QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
                    QStringLiteral("string:org.orvid.Sync")});
        send.waitForFinished(5000);
        const QString out = QString::fromUtf8(send.readAllStandardOutput());
        // With no owner, the reply is an error with no "uint32 " in it, so 0 is returned.
        const qsizetype at = out.indexOf(QLatin1String("uint32 "));
        // Skips the seven characters of "uint32 " and reads the number that follows.
        return at < 0 ? 0 : out.mid(at + 7).trimmed().toLongLong();
    }

private:
    // Holds the socket, the configuration, the service file and the XDG folders; all are removed
    // when the bus object is destroyed.
    QTemporaryDir m_dir;
    QString m_address;
    // The running dbus-daemon, with stdout and stderr merged so that Log() reads both.
    QProcess m_daemon;
    // Everything read from the daemon so far, kept across calls to Log().
    QString m_log;
};

// One orvidctl run: its exit code and what it wrote to stdout and stderr.
struct CtlRun
{
    // Stays -1 when orvidctl did not exit normally, for example after a crash.
    int exit = -1;
    QString out, err;
    // Output that is not JSON gives a null document, whose array() and object() are empty, so
    // checks on it fail instead of crashing.
    QJsonDocument Json() const { return QJsonDocument::fromJson(out.toUtf8()); }
};

// The caller's own environment with only the bus address replaced, so orvidctl talks to the
// private bus.
QProcessEnvironment ClientEnv(const QString& address)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
    return env;
}

// Starts orvidctl with the given arguments and waits up to 60 s. A process that ended abnormally
// is reported with exit -1.
CtlRun Ctl(const QString& address, const QStringList& args)
{
    QProcess p;
    p.setProcessEnvironment(ClientEnv(address));
    p.start(Env("ORVIDCTL_BIN"), args);
    p.waitForFinished(60000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// The keyboard's data folder below the program's data folder.
QString KeyboardFolder(const QString& dataFolder)
{
    // The keyboard's profile files and ProfileList.ini are in this folder; copied macros are
    // placed here too.
    return dataFolder + QStringLiteral("/Orvid Sync/keyboard");
}

// Turns text such as "20 00 3a" into bytes through the simulator test helper.
std::vector<uint8_t> Hex(const char* text)
{
    return orvid::test::bytesOfHex(text);
}

class OrvidctlTest : public ::testing::Test
{
protected:
    // The keyboard is plugged in by cable before the bus exists, so the program finds it on its
    // first start. A new bus, and with it a new program and new folders, is made for every test.
    void SetUp() override
    {
        ASSERT_TRUE(sim.running());
        sim.run({"plug", "keyboard"});
        bus = std::make_unique<ActivatingBus>(sim.folder());
        ASSERT_TRUE(bus->Running()) << bus->Log().toStdString();
    }

    // Runs orvidctl with the private bus.
    CtlRun ctl(const QStringList& args) { return Ctl(bus->Address(), args); }
    // The keyboard's settings block of profile 0.
    std::vector<uint8_t> settings() { return sim.dump("keyboard", "params", 0, 34); }
    // The 3 bytes the keyboard holds for a key position's factory code.
    std::vector<uint8_t> keyCode(const std::vector<uint8_t>& factoryCode)
    {
        // Uses the factory snapshot to find which table entry held the given code, then reads that
        // entry from the keyboard now. For F1 (20 00 3a) at index i, the bytes are 3i to 3i+2.
        // StartProgram must have taken the snapshot first; an unknown code gives an empty vector.
        const std::vector<uint8_t> table = sim.dump("keyboard", "keytable");
        const int index = IndexOf(factoryTable, factoryCode);
        return index < 0 ? std::vector<uint8_t>{}
                         : std::vector<uint8_t>(table.begin() + 3 * index, table.begin() + 3 * index + 3);
    }
    // Scans the table in whole 3-byte entries and returns the index of the first entry that starts
    // with code, or -1 if none does.
    static int IndexOf(const std::vector<uint8_t>& table, const std::vector<uint8_t>& code)
    {
        for (size_t i = 0; i + 3 <= table.size(); i += 3) {
            if (std::equal(code.begin(), code.end(), table.begin() + static_cast<long>(i)))
                return static_cast<int>(i / 3);
        }
        return -1;
    }
    // Starts the program through the first call and waits until the keyboard is loaded.
    void StartProgram()
    {
        // The factory table is saved before the first orvidctl call starts the program, so no
        // write from the program has changed it yet.
        factoryTable = sim.dump("keyboard", "keytable");
        // This first list call starts the program through activation. It can answer before the
        // keyboard is loaded, so the loop below waits until the device reports a profile.
        const CtlRun list = ctl({QStringLiteral("--json"), QStringLiteral("list")});
        ASSERT_EQ(list.exit, 0) << list.err.toStdString();
        ASSERT_TRUE(WaitFor([&] {
            const QJsonArray devices = ctl({QStringLiteral("--json"), QStringLiteral("list")}).Json().array();
            return !devices.isEmpty() && !devices[0][QStringLiteral("profile")].toString().isEmpty();
        }));
    }

    // The simulator is declared before the bus, so members are destroyed in reverse order: the
    // program and the bus end before the simulator does.
    Devsim sim;
    // Held through a pointer so that it is built in SetUp, after the keyboard is plugged in.
    std::unique_ptr<ActivatingBus> bus;
    // The keyboard's key table as it was before the program started; keyCode and the
    // malformed-profile test compare against it.
    std::vector<uint8_t> factoryTable;
};

} // namespace

// Covers starting by activation, the fields of the device list, a start that stays hidden, a mouse
// reached only through its receiver, and the exit code when no program can be reached.
TEST_F(OrvidctlTest, FirstCallStartsTheProgramHiddenAndListsTheKeyboard)
{
    // No program is running yet; this call is what makes the bus start it.
    const CtlRun run = ctl({QStringLiteral("--json"), QStringLiteral("list")});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    // A non-zero PID shows that something now owns the program's bus name.
    EXPECT_GT(bus->ProgramPid(), 0);
    // Waits until exactly one device is listed and it has its first profile loaded.
    ASSERT_TRUE(WaitFor([&] {
        const QJsonArray devices = ctl({QStringLiteral("--json"), QStringLiteral("list")}).Json().array();
        return devices.size() == 1 &&
               devices[0][QStringLiteral("profile")].toString() == QLatin1String("profile1");
    }));
    // The device list as the program gives it; each entry has id, kind, link and firmware.
    const QJsonObject keyboard =
        ctl({QStringLiteral("--json"), QStringLiteral("list")}).Json().array()[0].toObject();
    EXPECT_EQ(keyboard[QStringLiteral("id")].toString(), QStringLiteral("keyboard"));
    EXPECT_EQ(keyboard[QStringLiteral("kind")].toInt(), 1);
    EXPECT_EQ(keyboard[QStringLiteral("link")].toString(), QStringLiteral("cable"));
    EXPECT_FALSE(keyboard[QStringLiteral("firmware")].toString().isEmpty());
    EXPECT_FALSE(keyboard.contains(QStringLiteral("battery"))); // known through the receiver only
    // Started hidden: the device scan did not bring the window forward.
    EXPECT_TRUE(bus->Log().contains(QLatin1String("BringToFront hidden"))) << bus->Log().toStdString();
    // Log() keeps everything read so far, so this second look sees the same trace; the program
    // must never have asked to show its window.
    EXPECT_FALSE(bus->Log().contains(QLatin1String("BringToFront visible")));

    // A wireless mouse through its receiver: the battery as it reported it (the simulator says 75 %).
    // The program gives a device its page when it first sees its cable: a mouse whose cable went
    // before the program saw it would be reached only through its receiver, and get none.
    sim.run({"plug", "mouse"});
    // The mouse must appear while its cable is plugged in; otherwise, as the comment above
    // explains, it would get no page.
    ASSERT_TRUE(WaitFor([&] {
        return ctl({QStringLiteral("--json"), QStringLiteral("list")}).Json().array().size() == 2;
    }));
    // The receiver is plugged in before the cable is pulled, so the mouse is never out of reach.
    sim.run({"plug", "mouse", "--receiver"});
    sim.run({"unplug", "mouse", "--cable"});
    // The mouse is the second entry; it must show the receiver link and the simulator's 75 %
    // battery level.
    EXPECT_TRUE(WaitFor([&] {
        const QJsonArray devices = ctl({QStringLiteral("--json"), QStringLiteral("list")}).Json().array();
        return devices.size() == 2 &&
               devices[1][QStringLiteral("link")].toString() == QLatin1String("receiver") &&
               devices[1][QStringLiteral("battery")].toInt() == 75;
    })) << ctl({QStringLiteral("--json"), QStringLiteral("list")}).out.toStdString();

    // Without the program and without starting it, orvidctl says so.
    const CtlRun plain = Ctl(QStringLiteral("unix:path=/nonexistent/bus"), {QStringLiteral("list")});
    // Exit code 4 means no program could be reached; a bus that does not exist cannot start one.
    EXPECT_EQ(plain.exit, 4);
}

// The lighting and settings written here must reach the keyboard's settings block and the stored
// profile.
TEST_F(OrvidctlTest, LightAndSettingsReachTheKeyboardAndTheProfile)
{
    // Starts the program and waits until the keyboard is loaded.
    StartProgram();
    // The mode is given by its short name; colour and brightness go in the same call.
    const CtlRun set = ctl({QStringLiteral("light"), QStringLiteral("set"), QStringLiteral("mode=static"),
                            QStringLiteral("colour=#ff8800"), QStringLiteral("brightness=7")});
    ASSERT_EQ(set.exit, 0) << set.err.toStdString();
    std::vector<uint8_t> block = settings();
    EXPECT_EQ(block[1], 6); // the keyboard's number of the static mode
    // Byte 2 holds the brightness and bytes 6 to 8 hold the colour as red, green, blue.
    EXPECT_EQ(block[2], 7);
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 6, block.begin() + 9), Hex("ff 88 00"));
    // Reading back gives the mode's internal name and the colour as lowercase #rrggbb.
    const QJsonObject light =
        ctl({QStringLiteral("--json"), QStringLiteral("light"), QStringLiteral("get")}).Json().object();
    EXPECT_EQ(light[QStringLiteral("modeName")].toString(), QStringLiteral("light_mode_static"));
    EXPECT_EQ(light[QStringLiteral("colour")].toString(), QStringLiteral("#ff8800"));
    EXPECT_EQ(light[QStringLiteral("brightness")].toInt(), 7);

    // Polling 250 Hz, winlock on and a 750 ms repeat delay, all in the units the window shows.
    const CtlRun options =
        ctl({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("polling=250"),
             QStringLiteral("winlock=on"), QStringLiteral("repeat-delay=750")});
    ASSERT_EQ(options.exit, 0) << options.err.toStdString();
    block = settings();
    // Polling 250 Hz is stored as index 2, the same value the profile keeps as PollingRate. Byte
    // 24 holds winlock. The repeat delay is checked only through the value read back below.
    EXPECT_EQ(block[25], 2);
    EXPECT_EQ(block[24], 1);
    // The settings read back come in the units they were given, not as indexes.
    const QJsonObject stored =
        ctl({QStringLiteral("--json"), QStringLiteral("settings"), QStringLiteral("get")}).Json().object();
    EXPECT_EQ(stored[QStringLiteral("pollingHz")].toInt(), 250);
    EXPECT_EQ(stored[QStringLiteral("repeat-delay-ms")].toInt(), 750);

    // The profile file keeps both.
    const QString folder = KeyboardFolder(bus->DataFolder());
    ASSERT_FALSE(folder.isEmpty());
    QString profileText;
    // Joins every *.Json file in the folder, because the test does not know which one holds this
    // profile.
    for (const QFileInfo& f : QDir(folder).entryInfoList({QStringLiteral("*.Json")}, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        file.open(QIODevice::ReadOnly);
        profileText += QString::fromUtf8(file.readAll());
    }
    // The patterns allow any whitespace around the colon. Red 255 comes from #ff8800.
    EXPECT_TRUE(profileText.contains(QRegularExpression(QStringLiteral("\"Red\"\\s*:\\s*255"))))
        << folder.toStdString() << profileText.toStdString();
    EXPECT_TRUE(profileText.contains(QRegularExpression(QStringLiteral("\"PollingRate\"\\s*:\\s*2"))));
}

// The light reaches the keyboard, but its profile file cannot be saved; the call must report the
// failure.
TEST_F(OrvidctlTest, LightThatCannotBeSavedIsAnErrorThoughTheKeyboardHasIt)
{
    StartProgram();
    // This first write makes sure a profile file holds a light record with a "Red" field.
    ASSERT_EQ(ctl({QStringLiteral("light"), QStringLiteral("set"), QStringLiteral("brightness=3")}).exit, 0);
    // The profile file holding the light record becomes a folder: it cannot be written any more.
    QString profile;
    // Looks for the file that holds "Red"; if several do, the last one found is used.
    for (const QFileInfo& f :
         QDir(KeyboardFolder(bus->DataFolder())).entryInfoList({QStringLiteral("*.Json")}, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        file.open(QIODevice::ReadOnly);
        if (QString::fromUtf8(file.readAll()).contains(QStringLiteral("\"Red\""))) {
            profile = f.absoluteFilePath();
        }
    }
    ASSERT_FALSE(profile.isEmpty());
    // A folder with the same name takes the file's place, so any attempt to write the file fails.
    ASSERT_TRUE(QFile::remove(profile) && QDir().mkdir(profile));

    const CtlRun set = ctl({QStringLiteral("--json"), QStringLiteral("light"), QStringLiteral("set"),
                            QStringLiteral("colour=#123456")});
    // Exit 1 with error WriteFailed, although the next check shows the keyboard took the colour: a
    // save that fails is never reported as success.
    EXPECT_EQ(set.exit, 1);
    EXPECT_EQ(set.Json().object()[QStringLiteral("error")].toString(), QStringLiteral("WriteFailed"))
        << set.out.toStdString();
    const std::vector<uint8_t> block = settings();
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 6, block.begin() + 9), Hex("12 34 56"));
}

// The answer to a lighting call is what the keyboard holds: an answer that comes too late is no
// failure when the keyboard took the lighting; when it did not, the profile keeps what the keyboard
// has, and both say the same.
TEST_F(OrvidctlTest, LightingIsAnsweredByWhatTheKeyboardHolds)
{
    StartProgram();
    // Reads the colour bytes 6 to 8 from the keyboard's settings block.
    auto colourHeld = [&] {
        const std::vector<uint8_t> block = settings();
        return std::vector<uint8_t>(block.begin() + 6, block.begin() + 9);
    };
    // The begin command's answer is held past the wait for it (two reads of 1 s by cable).
    sim.run({"delay", "keyboard", "2500"});
    // The answer arrives too late, but the keyboard took the colour, so the call succeeds.
    CtlRun set = ctl({QStringLiteral("--json"), QStringLiteral("light"), QStringLiteral("set"),
                      QStringLiteral("colour=#445566")});
    EXPECT_EQ(set.exit, 0) << set.out.toStdString() << set.err.toStdString();
    EXPECT_EQ(colourHeld(), Hex("44 55 66"));

    // The begin and the data are lost on the way: the keyboard keeps its colour.
    sim.run({"mute", "keyboard", "2"});
    // The begin and data packets are lost, so the call fails with DeviceFailed, the keyboard keeps
    // #445566, and light get reports that colour rather than the one requested.
    set = ctl({QStringLiteral("--json"), QStringLiteral("light"), QStringLiteral("set"),
               QStringLiteral("colour=#778899")});
    EXPECT_EQ(set.exit, 1) << set.out.toStdString();
    EXPECT_EQ(set.Json().object()[QStringLiteral("error")].toString(), QStringLiteral("DeviceFailed"))
        << set.out.toStdString();
    EXPECT_EQ(colourHeld(), Hex("44 55 66"));
    const QJsonObject light =
        ctl({QStringLiteral("--json"), QStringLiteral("light"), QStringLiteral("get")}).Json().object();
    EXPECT_EQ(light[QStringLiteral("colour")].toString(), QStringLiteral("#445566"));

    // The keyboard's lighting changed behind the program (brightness 7, colour #102030), and a
    // write fails: the block is read back, and profile, answer and keyboard all say what it holds.
    sim.run({"poke", "keyboard", "params", "2", "07"});
    // The lighting is changed directly in the simulator's memory: brightness at offset 2 and
    // colour at offset 6, as read above.
    sim.run({"poke", "keyboard", "params", "6", "10 20 30"});
    sim.run({"mute", "keyboard", "2"});
    // This write is lost too; the program reads the block back and reports what the keyboard
    // holds.
    set = ctl({QStringLiteral("--json"), QStringLiteral("light"), QStringLiteral("set"),
               QStringLiteral("colour=#abcdef")});
    EXPECT_EQ(set.exit, 1) << set.out.toStdString();
    // The error message names the mode and brightness that the keyboard really has.
    EXPECT_TRUE(set.Json().object()[QStringLiteral("message")].toString().contains(
        QStringLiteral("it holds mode"))) << set.out.toStdString();
    EXPECT_TRUE(set.Json().object()[QStringLiteral("message")].toString().contains(
        QStringLiteral("brightness 7"))) << set.out.toStdString();
    EXPECT_EQ(colourHeld(), Hex("10 20 30"));
    // light get now matches the keyboard: #102030 and brightness 7.
    const QJsonObject held =
        ctl({QStringLiteral("--json"), QStringLiteral("light"), QStringLiteral("get")}).Json().object();
    EXPECT_EQ(held[QStringLiteral("colour")].toString(), QStringLiteral("#102030"));
    EXPECT_EQ(held[QStringLiteral("brightness")].toInt(), 7);
    // The profile must have taken the values read back from the keyboard.
    QString profileText;
    for (const QFileInfo& f :
         QDir(KeyboardFolder(bus->DataFolder())).entryInfoList({QStringLiteral("*.Json")}, QDir::Files)) {
        QFile file(f.absoluteFilePath());
        file.open(QIODevice::ReadOnly);
        profileText += QString::fromUtf8(file.readAll());
    }
    // 0x10 is 16. The trailing comma keeps values such as 160 from matching.
    EXPECT_TRUE(profileText.contains(QRegularExpression(QStringLiteral("\"Red\"\\s*:\\s*16,"))))
        << profileText.toStdString();
}

// A call blocked on a slow keyboard write must not stop the program answering other calls.
TEST_F(OrvidctlTest, ACallWaitingForTheKeyboardLeavesTheProgramAnswering)
{
    StartProgram();
    // Through the receiver the keyboard may take up to 5 s to answer.
    sim.run({"plug", "keyboard", "--receiver"});
    // The cable is pulled after the receiver is plugged in, so the keyboard is reached only
    // through the receiver.
    sim.run({"unplug", "keyboard", "--cable"});
    // Waits until the keyboard is listed as reached through the receiver and a read of its
    // lighting succeeds.
    ASSERT_TRUE(WaitFor([&] {
        const QJsonArray devices = ctl({QStringLiteral("--json"), QStringLiteral("list")}).Json().array();
        return devices.size() == 1 && devices[0][QStringLiteral("link")].toString() == QLatin1String("receiver") &&
               ctl({QStringLiteral("light"), QStringLiteral("get")}).exit == 0;
    }));
    // Joins the keyboard's *.Json profile files and tests them against a pattern.
    auto profileHas = [&](const QString& pattern) {
        QString text;
        for (const QFileInfo& f :
             QDir(KeyboardFolder(bus->DataFolder())).entryInfoList({QStringLiteral("*.Json")}, QDir::Files)) {
            QFile file(f.absoluteFilePath());
            file.open(QIODevice::ReadOnly);
            text += QString::fromUtf8(file.readAll());
        }
        return text.contains(QRegularExpression(pattern));
    };

    // The keyboard holds its next answer back 3 s: the lighting's call waits for its write, and the
    // program serves another call meanwhile.
    sim.log("keyboard", true);
    // The keyboard's next answer is held back for 3 s.
    sim.run({"delay", "keyboard", "3000"});
    // Started without waiting, so this call is still blocked while the checks below run.
    QProcess slow;
    slow.setProcessEnvironment(ClientEnv(bus->Address()));
    slow.start(Env("ORVIDCTL_BIN"), {QStringLiteral("light"), QStringLiteral("set"), QStringLiteral("colour=#12ab34")});
    ASSERT_TRUE(slow.waitForStarted(5000));
    // The program took the call: the profile has the colour.
    ASSERT_TRUE(WaitFor([&] { return profileHas(QStringLiteral("\"Green\"\\s*:\\s*171")); }));
    // Asked while the slow call waits; it returns the new colour, because the profile already
    // holds it.
    const CtlRun get = ctl({QStringLiteral("--json"), QStringLiteral("light"), QStringLiteral("get")});
    EXPECT_EQ(get.exit, 0) << get.err.toStdString();
    EXPECT_EQ(get.Json().object()[QStringLiteral("colour")].toString(), QStringLiteral("#12ab34"));
    // No 0x06 request may be logged yet: the slow write has not gone out, yet this call was
    // answered.
    EXPECT_TRUE(sim.requests("keyboard", 0x06, false).empty()) << "the second call was answered only after the write";
    // The first call must still be waiting on the keyboard.
    EXPECT_EQ(slow.state(), QProcess::Running);
    ASSERT_TRUE(slow.waitForFinished(30000));
    EXPECT_EQ(slow.exitCode(), 0) << slow.readAllStandardError().toStdString();
    const std::vector<uint8_t> block = settings();
    // Once the slow call ends, the keyboard holds the colour.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 6, block.begin() + 9), Hex("12 ab 34"));
}

// Each bad call must exit with its code and name the problem, and nothing may be written to the
// keyboard.
TEST_F(OrvidctlTest, BadArgumentsChangeNothingAndExitNonZero)
{
    StartProgram();
    // Snapshot of the settings block, to prove that no call below changed it.
    const std::vector<uint8_t> before = settings();
    // Logs every packet sent to the keyboard, so the loop at the end can check that none was a
    // write.
    sim.log("keyboard", true);
    struct Case
    {
        QStringList args;
        int exit;
        const char* message;
    };
    // Exit 1 for a value the program refuses, 3 for a device that is not there, 2 for usage errors
    // (missing arguments, an argument without "=", an unknown command). Each row also gives text
    // that stderr must contain.
    const std::vector<Case> cases = {
        {{"light", "set", "brightness=10"}, 1, "brightness"},
        {{"light", "set", "mode=disco"}, 1, "unknown light mode"},
        {{"light", "set", "colour=#12345"}, 1, "colour"},
        {{"light", "set", "glow=1"}, 1, "unknown setting"},
        {{"settings", "set", "polling=300"}, 1, "polling"},
        {{"settings", "set", "repeat-rate=-1"}, 1, "repeat-rate"},
        {{"key", "set", "NoSuchKey", "function=default"}, 1, "no key"},
        {{"key", "set", "F1", "function=keyboard", "key=Q", "modifier=hyper"}, 1, "modifier"},
        {{"key", "set", "F1", "function=macro", "macro=none"}, 1, "no macro"},
        {{"profile", "select", "nothing-like-it"}, 1, "no profile"},
        {{"--device", "mouse", "light", "get"}, 3, "no device"},
        {{"light", "set"}, 2, "arguments"},
        {{"light", "set", "brightness"}, 2, "SETTING=VALUE"},
        {{"fly"}, 2, "unknown command"},
    };
    // Every row must give its exit code and its message text.
    for (const Case& c : cases) {
        const CtlRun run = ctl(c.args);
        EXPECT_EQ(run.exit, c.exit) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
    // --json errors are documents too.
    const QJsonObject error = ctl({QStringLiteral("--json"), QStringLiteral("light"), QStringLiteral("set"),
                                   QStringLiteral("speed=9")})
                                  .Json()
                                  .object();
    EXPECT_EQ(error[QStringLiteral("error")].toString(), QStringLiteral("OutOfRange"));
    EXPECT_EQ(settings(), before);
    // The command byte is at index 3; packets of three bytes or fewer count as 0. No 0x06
    // (settings) or 0x09 (key table) write may appear.
    for (const auto& packet : sim.requests("keyboard")) {
        EXPECT_NE(packet.bytes.size() > 3 ? packet.bytes[3] : 0, 0x06) << "a settings write went out";
        EXPECT_NE(packet.bytes.size() > 3 ? packet.bytes[3] : 0, 0x09) << "a key table write went out";
    }
}

// Assigns functions to F1 and reads the key table back from the keyboard; also assigns and
// downloads a macro.
TEST_F(OrvidctlTest, KeyFunctionsAndMacrosReachTheKeyTable)
{
    StartProgram();
    // F1's factory code; keyCode uses it to find F1's entry.
    const std::vector<uint8_t> f1 = Hex("20 00 3a");
    struct Case
    {
        QStringList args;
        const char* bytes;
    };
    // function=default puts back the factory bytes 20 00 3a.
    const std::vector<Case> cases = {
        {{"function=keyboard", "key=B"}, "20 00 05"},
        {{"function=keyboard", "key=B", "modifier=ctrl"}, "20 01 05"},
        {{"function=mouse", "item=mouse_key_right"}, "10 02 00"},
        {{"function=default"}, "20 00 3a"},
    };
    // Each row writes F1 and then reads F1's entry back from the simulator.
    for (const Case& c : cases) {
        const CtlRun run =
            ctl(QStringList{QStringLiteral("key"), QStringLiteral("set"), QStringLiteral("F1")} + c.args);
        ASSERT_EQ(run.exit, 0) << run.err.toStdString();
        EXPECT_EQ(keyCode(f1), Hex(c.bytes)) << c.args.join(' ').toStdString();
    }
    // By position number: position 1 is F1.
    ASSERT_EQ(ctl({QStringLiteral("key"), QStringLiteral("set"), QStringLiteral("1"),
                   QStringLiteral("function=keyboard"), QStringLiteral("key=C")})
                  .exit,
              0);
    // Position number 1 reaches the same entry as the name F1.
    EXPECT_EQ(keyCode(f1), Hex("20 00 06"));

    // A macro from the keyboard's macro folder, assigned and downloaded.
    const QString folder = KeyboardFolder(bus->DataFolder());
    // The recorded macro files are copied into the keyboard folder while the program runs; the
    // macro list that follows must already show them.
    const QString source = Env("ORVID_SOURCE_DIR") + QStringLiteral("/tests/data/macros/recorded/");
    for (const QString& name : QDir(source).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(source + name, folder + QLatin1Char('/') + name));
    const QJsonArray macros =
        ctl({QStringLiteral("--json"), QStringLiteral("macro"), QStringLiteral("list")}).Json().array();
    // Exactly one macro, named "Rec", comes from the copied files.
    ASSERT_EQ(macros.size(), 1);
    EXPECT_EQ(macros[0][QStringLiteral("name")].toString(), QStringLiteral("Rec"));
    const CtlRun macro = ctl({QStringLiteral("key"), QStringLiteral("set"), QStringLiteral("F1"),
                              QStringLiteral("function=macro"), QStringLiteral("macro=Rec")});
    ASSERT_EQ(macro.exit, 0) << macro.err.toStdString();
    // A macro assignment changes the first byte of F1's entry to 0x70.
    EXPECT_EQ(keyCode(f1)[0], 0x70);
    // Any non-zero byte in the macro area shows that macro data was written to the keyboard.
    const std::vector<uint8_t> area = sim.dump("keyboard", "macro");
    EXPECT_TRUE(std::any_of(area.begin(), area.end(), [](uint8_t b) { return b != 0; }));
    // The download output starts with the number of macros, here "1 ".
    const CtlRun download = ctl({QStringLiteral("macro"), QStringLiteral("download")});
    EXPECT_EQ(download.exit, 0);
    EXPECT_TRUE(download.out.startsWith(QLatin1String("1 ")));
}

// Covers creating, selecting, exporting, importing and renaming profiles, and checks that each
// switch changes the keyboard's settings block.
TEST_F(OrvidctlTest, ProfilesAreCreatedSelectedExportedAndImported)
{
    StartProgram();
    // profile1 locks the Windows key and lights at brightness 2; a new profile has its defaults.
    ASSERT_EQ(ctl({QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("winlock=on")}).exit, 0);
    ASSERT_EQ(ctl({QStringLiteral("light"), QStringLiteral("set"), QStringLiteral("brightness=2")}).exit, 0);
    ASSERT_EQ(settings()[24], 1);
    ASSERT_EQ(settings()[2], 2);
    // create prints the new name and only answers once the keyboard holds the new profile.
    const CtlRun created =
        ctl({QStringLiteral("profile"), QStringLiteral("create"), QStringLiteral("Racing")});
    ASSERT_EQ(created.exit, 0) << created.err.toStdString();
    EXPECT_EQ(created.out.trimmed(), QStringLiteral("Racing"));
    // The answer comes once the keyboard holds the new profile.
    EXPECT_EQ(settings()[24], 0);
    EXPECT_NE(settings()[2], 2);
    // Kept to show that selecting Racing again restores its own brightness.
    const uint8_t racingBrightness = settings()[2];
    // "racing" differs from "Racing" only by case and is still refused, so profile names are
    // compared without regard to case.
    const CtlRun taken = ctl({QStringLiteral("profile"), QStringLiteral("create"), QStringLiteral("racing")});
    EXPECT_EQ(taken.exit, 1);
    EXPECT_TRUE(taken.err.contains(QLatin1String("exists")));

    // Selecting profile1 again restores its winlock and brightness on the keyboard.
    ASSERT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("select"), QStringLiteral("profile1")}).exit, 0);
    EXPECT_EQ(settings()[24], 1);
    EXPECT_EQ(settings()[2], 2);
    ASSERT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("select"), QStringLiteral("Racing")}).exit, 0);
    EXPECT_EQ(settings()[24], 0);
    EXPECT_EQ(settings()[2], racingBrightness);
    // Two profiles, and the second one, Racing, is the selected one.
    QJsonArray profiles =
        ctl({QStringLiteral("--json"), QStringLiteral("profile"), QStringLiteral("list")}).Json().array();
    ASSERT_EQ(profiles.size(), 2);
    EXPECT_TRUE(profiles[1][QStringLiteral("selected")].toBool());
    EXPECT_EQ(ctl({QStringLiteral("--json"), QStringLiteral("list")})
                  .Json()
                  .array()[0][QStringLiteral("profile")]
                  .toString(),
              QStringLiteral("Racing"));

    // Export: a new file, then refused over it without --force, refused into a directory.
    QTemporaryDir out;
    // A file in a fresh temporary folder, so the first export creates it.
    const QString file = out.filePath(QStringLiteral("racing-copy.json"));
    // With no --profile, export writes the selected profile.
    ASSERT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("export"), file}).exit, 0);
    QFile exported(file);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QByteArray first = exported.readAll();
    EXPECT_TRUE(first.contains("\"profilename\""));
    // Exporting onto an existing file without --force is refused, and the message mentions
    // --force.
    const CtlRun again = ctl({QStringLiteral("profile"), QStringLiteral("export"),
                              QStringLiteral("--profile"), QStringLiteral("profile1"), file});
    EXPECT_EQ(again.exit, 1);
    EXPECT_TRUE(again.err.contains(QLatin1String("--force")));
    // A folder as the target is refused.
    EXPECT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("export"), out.path()}).exit, 1);
    // /dev/null is refused even with --force, because it is not a regular file.
    EXPECT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("export"), QStringLiteral("/dev/null"),
                   QStringLiteral("--force")})
                  .exit,
              1);
    // --force and --profile may come before the path; profile number 0 is exported over the
    // earlier file.
    ASSERT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("export"), QStringLiteral("--force"),
                   QStringLiteral("--profile"), QStringLiteral("0"), file})
                  .exit,
              0);

    // Import: a relative path from orvidctl's folder; a file that is no profile is refused.
    QProcess p;
    // orvidctl is run from the export folder so that "racing-copy.json" is a relative path.
    p.setProcessEnvironment(ClientEnv(bus->Address()));
    // The file is found from orvidctl's own working folder; the program is given no relative paths
    // (see CheckCallerFile).
    p.setWorkingDirectory(out.path());
    p.start(Env("ORVIDCTL_BIN"),
            {QStringLiteral("profile"), QStringLiteral("import"), QStringLiteral("racing-copy.json")});
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    // An imported profile takes its name from the file name without ".json".
    EXPECT_EQ(QString::fromUtf8(p.readAllStandardOutput()).trimmed(), QStringLiteral("racing-copy"));
    profiles =
        ctl({QStringLiteral("--json"), QStringLiteral("profile"), QStringLiteral("list")}).Json().array();
    // The import added a third profile.
    EXPECT_EQ(profiles.size(), 3);
    // Valid JSON that is not a profile: a JSON array.
    QFile junk(out.filePath(QStringLiteral("junk.json")));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("[1, 2]");
    junk.close();
    // The import is refused and the profile count stays at 3.
    EXPECT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("import"), junk.fileName()}).exit, 1);
    EXPECT_EQ(ctl({QStringLiteral("--json"), QStringLiteral("profile"), QStringLiteral("list")})
                  .Json()
                  .array()
                  .size(),
              3);

    // Rename: by name or number; an unknown profile, a blank name and a name taken are refused.
    const CtlRun renamed = ctl({QStringLiteral("profile"), QStringLiteral("rename"), QStringLiteral("racing"),
                                QStringLiteral("Evening")});
    ASSERT_EQ(renamed.exit, 0) << renamed.err.toStdString();
    EXPECT_EQ(renamed.out.trimmed(), QStringLiteral("Evening"));
    struct Refusal
    {
        QStringList args;
        const char* message;
    };
    // "0" is profile1 by number, and renaming it to "EVENING" clashes with Evening. "Racing-Copy"
    // clashes with the imported "racing-copy". Both show that the name check ignores case. Blank
    // and all-space names are refused.
    const std::vector<Refusal> refusals = {
        {{"nothing-like-it", "Night"}, "no profile"},
        {{"Evening", ""}, "blank"},
        {{"Evening", "  "}, "blank"},
        {{"0", "EVENING"}, "exists"},
        {{"Evening", "Racing-Copy"}, "exists"},
    };
    // Every refusal exits 1 with its message.
    for (const Refusal& r : refusals) {
        const CtlRun run = ctl(QStringList{QStringLiteral("profile"), QStringLiteral("rename")} + r.args);
        EXPECT_EQ(run.exit, 1) << r.args.join('|').toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(r.message))) << run.err.toStdString();
    }
    // The profile at number 2 is the imported one.
    ASSERT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("rename"), QStringLiteral("2"),
                   QStringLiteral("Morning")})
                  .exit,
              0);
    // The profile list keeps its order through renames, so numbers stay tied to positions.
    profiles =
        ctl({QStringLiteral("--json"), QStringLiteral("profile"), QStringLiteral("list")}).Json().array();
    ASSERT_EQ(profiles.size(), 3);
    EXPECT_EQ(profiles[0][QStringLiteral("name")].toString(), QStringLiteral("profile1"));
    EXPECT_EQ(profiles[1][QStringLiteral("name")].toString(), QStringLiteral("Evening"));
    EXPECT_EQ(profiles[2][QStringLiteral("name")].toString(), QStringLiteral("Morning"));
    EXPECT_TRUE(profiles[1][QStringLiteral("selected")].toBool());
    // ProfileList.ini stores the new name.
    QFile list(KeyboardFolder(bus->DataFolder()) + QStringLiteral("/ProfileList.ini"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_TRUE(list.readAll().contains("\"Evening\""));
    // The device list reports the renamed profile as current.
    EXPECT_EQ(ctl({QStringLiteral("--json"), QStringLiteral("list")})
                  .Json()
                  .array()[0][QStringLiteral("profile")]
                  .toString(),
              QStringLiteral("Evening"));
}

// A stored profile with key entries that are not numbers and levels out of range: a single key
// write leaves every other key as the keyboard had it (not 00 00 00 or FF FF FF), and the API tells
// the levels as the lighting page shows them.
TEST_F(OrvidctlTest, AMalformedStoredProfileNeitherDisablesKeysNorLeaksItsValues)
{
    // A stored profile with keys that are not numbers and lighting levels out of range must still
    // give a correct key table and sensible light values.
    StartProgram();
    ASSERT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("create"), QStringLiteral("Broken")}).exit, 0);
    const QString folder = KeyboardFolder(bus->DataFolder());
    QFile listFile(folder + QStringLiteral("/ProfileList.ini"));
    ASSERT_TRUE(listFile.open(QIODevice::ReadOnly));
    // ProfileList.ini is JSON; the second entry is Broken, and its profileUUID is the name of its
    // .Json file.
    const QJsonArray entries = QJsonDocument::fromJson(listFile.readAll())[QStringLiteral("profilelist")].toArray();
    listFile.close();
    ASSERT_EQ(entries.size(), 2);
    const QString id = entries[1][QStringLiteral("profileUUID")].toString();
    QString keys;
    // Writes 170 key entries: even ones hold a number too large for a signed 64-bit integer, odd
    // ones hold the string "x", and every DefaultAssignment is that large number. The entries are
    // joined with commas.
    for (int p = 0; p < 170; ++p)
        keys += QStringLiteral("%1{\"Assignment\":%2,\"DefaultAssignment\":18446744073709551615}")
                    .arg(p ? QStringLiteral(",") : QString(), p % 2 ? QStringLiteral("\"x\"") : QStringLiteral("18446744073709551615"));
    QFile profile(folder + QLatin1Char('/') + id + QStringLiteral(".Json"));
    ASSERT_TRUE(profile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The file is replaced with these keys and a LightInfo with Light 99, Speed 200 and Fx 251.
    profile.write(QStringLiteral("{\"profilename\":\"Broken\",\"profileUUID\":\"%1\",\"Device\":[{\"KeyList\":[%2],"
                                 "\"LightInfo\":{\"SelectItem\":0,\"Light\":99,\"Speed\":200,\"Fx\":251}}]}")
                      .arg(id, keys)
                      .toUtf8());
    profile.close();
    // create left Broken selected, so profile 0 is selected first, which makes selecting Broken a
    // real switch.
    ASSERT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("select"), QStringLiteral("0")}).exit, 0);
    const CtlRun selected = ctl({QStringLiteral("profile"), QStringLiteral("select"), QStringLiteral("Broken")});
    // If selecting fails, the last 3000 characters of the program's log are shown.
    ASSERT_EQ(selected.exit, 0) << selected.err.toStdString() << bus->Log().right(3000).toStdString();

    const std::vector<uint8_t> f1 = Hex("20 00 3a");
    const CtlRun set = ctl({QStringLiteral("key"), QStringLiteral("set"), QStringLiteral("F1"),
                            QStringLiteral("function=keyboard"), QStringLiteral("key=B")});
    ASSERT_EQ(set.exit, 0) << set.err.toStdString();
    EXPECT_EQ(keyCode(f1), Hex("20 00 05"));
    // The whole table is compared with the factory snapshot, entry by entry.
    const std::vector<uint8_t> table = sim.dump("keyboard", "keytable");
    ASSERT_EQ(table.size(), factoryTable.size());
    int changed = 0;
    // Counts the 3-byte entries that differ; only F1's may differ.
    for (size_t i = 0; i + 3 <= table.size(); i += 3)
        changed += !std::equal(table.begin() + long(i), table.begin() + long(i) + 3, factoryTable.begin() + long(i));
    EXPECT_EQ(changed, 1) << "only F1 changed";

    const QJsonObject light =
        ctl({QStringLiteral("--json"), QStringLiteral("light"), QStringLiteral("get")}).Json().object();
    // The levels are reported as small values on the lighting page's scale, not as the stored 99,
    // 200 and 251.
    EXPECT_EQ(light[QStringLiteral("brightness")].toInt(), 9);
    EXPECT_EQ(light[QStringLiteral("speed")].toInt(), 4);
    EXPECT_EQ(light[QStringLiteral("direction")].toInt(), 1);
}

// A profile list that cannot be read is answered ReadFailed, not as an empty list; a settings write
// against it changes nothing on the keyboard; no backup piles up.
TEST_F(OrvidctlTest, AnUnreadableProfileListIsAnsweredReadFailedAndWritesNothing)
{
    // A profile list that cannot be read must give ReadFailed, leave the keyboard alone and create
    // no backup files.
    StartProgram();
    const std::vector<uint8_t> before = settings();
    const QString list = KeyboardFolder(bus->DataFolder()) + QStringLiteral("/ProfileList.ini");
    // A folder takes the place of ProfileList.ini, so it can no longer be read as a file.
    ASSERT_TRUE(QFile::remove(list));
    ASSERT_TRUE(QDir().mkdir(list));
    // Three calls in a row, so a backup made on every call would show up in the check at the end.
    for (int call = 0; call < 3; ++call) {
        const CtlRun profiles = ctl({QStringLiteral("--json"), QStringLiteral("profile"), QStringLiteral("list")});
        EXPECT_EQ(profiles.exit, 1) << profiles.out.toStdString();
        EXPECT_EQ(profiles.Json().object()[QStringLiteral("error")].toString(), QStringLiteral("ReadFailed"))
            << profiles.out.toStdString();
    }
    // A settings write also fails with ReadFailed instead of going ahead with an empty list.
    const CtlRun options = ctl({QStringLiteral("--json"), QStringLiteral("settings"), QStringLiteral("set"),
                                QStringLiteral("winlock=on")});
    EXPECT_EQ(options.exit, 1);
    EXPECT_EQ(options.Json().object()[QStringLiteral("error")].toString(), QStringLiteral("ReadFailed"))
        << options.out.toStdString();
    EXPECT_EQ(settings(), before);
    // No entry of any kind named *.bak may appear in the keyboard folder.
    EXPECT_TRUE(QDir(KeyboardFolder(bus->DataFolder())).entryList({QStringLiteral("*.bak")}, QDir::AllEntries).isEmpty());
}

// watch must report plugging, profile switches and unplugging; two calls made at once must reach
// the keyboard one after the other, never mixed.
TEST_F(OrvidctlTest, WatchSeesDevicesAndProfilesAndCallsAreServedInTurn)
{
    StartProgram();
    QProcess watch;
    watch.setProcessEnvironment(ClientEnv(bus->Address()));
    // watch runs until it is ended and prints one JSON line per event.
    watch.start(Env("ORVIDCTL_BIN"), {QStringLiteral("--json"), QStringLiteral("watch")});
    ASSERT_TRUE(watch.waitForStarted(5000));
    // Gives watch time to start listening before the first event; this is only a pause, nothing
    // confirms it.
    QThread::msleep(500);
    QString seen;
    // Reads watch output into seen and waits up to 15 s for the needle. seen is never cleared, so
    // a line that arrived earlier still counts.
    auto sawLine = [&](const QString& needle) {
        return WaitFor([&] {
            watch.waitForReadyRead(100);
            seen += QString::fromUtf8(watch.readAllStandardOutput());
            return seen.contains(needle);
        });
    };
    // Each event must come as a compact one-line JSON object.
    sim.run({"plug", "mouse"});
    EXPECT_TRUE(sawLine(QStringLiteral(R"({"device":"mouse","event":"added"})"))) << seen.toStdString();
    // A profile event is expected once Evening is selected.
    ASSERT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("create"), QStringLiteral("Evening")}).exit, 0);
    ASSERT_EQ(ctl({QStringLiteral("profile"), QStringLiteral("select"), QStringLiteral("Evening")}).exit, 0);
    EXPECT_TRUE(sawLine(QStringLiteral(R"({"device":"keyboard","event":"profile","profile":"Evening"})")))
        << seen.toStdString();
    sim.run({"unplug", "mouse"});
    EXPECT_TRUE(sawLine(QStringLiteral(R"({"device":"mouse","event":"removed"})"))) << seen.toStdString();
    // watch does not end by itself, so it is terminated here.
    watch.terminate();
    watch.waitForFinished(3000);

    // Two calls at once: each settings write (begin, write, end) goes out whole, one after the other.
    sim.log("keyboard", true);
    // Both calls start without waiting for each other, so the program has them at the same time.
    QProcess a, b;
    for (QProcess* p : {&a, &b})
        p->setProcessEnvironment(ClientEnv(bus->Address()));
    a.start(Env("ORVIDCTL_BIN"),
            {QStringLiteral("light"), QStringLiteral("set"), QStringLiteral("colour=#0000ff")});
    b.start(Env("ORVIDCTL_BIN"),
            {QStringLiteral("settings"), QStringLiteral("set"), QStringLiteral("winlock=on")});
    // Both must finish within 30 s and exit 0.
    ASSERT_TRUE(a.waitForFinished(30000) && b.waitForFinished(30000));
    EXPECT_EQ(a.exitCode(), 0);
    EXPECT_EQ(b.exitCode(), 0);
    std::vector<int> commands;
    // Keeps only the begin (0x01), write (0x06) and end (0x02) command bytes from the logged
    // packets.
    for (const auto& packet : sim.requests("keyboard")) {
        if (packet.bytes.size() > 3 &&
            (packet.bytes[3] == 0x01 || packet.bytes[3] == 0x06 || packet.bytes[3] == 0x02))
            commands.push_back(packet.bytes[3]);
    }
    // Two whole begin-write-end sequences; any mixing, such as 01 01 06 06, fails the comparison.
    EXPECT_EQ(commands, (std::vector<int>{0x01, 0x06, 0x02, 0x01, 0x06, 0x02}));
    const std::vector<uint8_t> block = settings();
    // The block holds the blue colour and winlock on, so neither write undid the other.
    EXPECT_EQ(std::vector<uint8_t>(block.begin() + 6, block.begin() + 9), Hex("00 00 ff"));
    EXPECT_EQ(block[24], 1);
}

namespace {

// The headset's chip writes since the last look, as "NAME VALUE" (the log is cleared).
std::vector<std::string> ChipWrites(Devsim& sim)
{
    // Reads the headset chip's log and clears it, then keeps only property writes (set 1) that
    // succeeded (result 0). Each is returned as "NAME VALUE".
    std::vector<std::string> writes;
    const Json::Value log = sim.run({"chip", "headset", "log", "--clear"});
    for (const Json::Value& e : log["entries"]) {
        if (e["call"].asString() == "property" && e["set"].asInt() == 1 && e["result"].asInt() == 0) {
            writes.push_back(e["name"].asString() + " " + e["value"].asString());
        }
    }
    return writes;
}

// Sound settings must reach the headset chip; refused values must not.
TEST_F(OrvidctlTest, HeadsetSoundReachesItsChipAndRefusedValuesChangeNothing)
{
    // The headset is plugged in before the program starts, so it is found at start-up.
    sim.run({"plug", "headset"});
    StartProgram();
    // Prepended to each call so that it goes to the headset.
    const QStringList headset = {QStringLiteral("--device"), QStringLiteral("headset")};
    // The headset has loaded once its chip was read: the monitor level shown is the chip's 30, not
    // the 50 of the shipped profile.
    ASSERT_TRUE(WaitFor([&] {
        // Waits until audio get reports the chip's monitor level of 30; only then has the headset
        // loaded.
        return ctl(headset + QStringList{QStringLiteral("--json"), QStringLiteral("audio"), QStringLiteral("get")})
                   .Json()
                   .object()[QStringLiteral("monitor-level")]
                   .toInt() == 30;
    }));
    // Called only to clear the writes made while the headset loaded.
    ChipWrites(sim);

    // Preset 5 must switch the graphic EQ on and set every slider to 0, in order.
    CtlRun run = ctl(headset + QStringList{QStringLiteral("eq"), QStringLiteral("set"), QStringLiteral("preset=5")});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    std::vector<std::string> expected{"Enable_EQ_GFX 1"};
    // The chip's sliders are numbered 1 to 10, while the API's bands are band0 to band9.
    for (int b = 1; b <= 10; ++b) {
        expected.push_back("EQ_Slider" + std::to_string(b) + " 0");
    }
    EXPECT_EQ(ChipWrites(sim), expected);

    // Level 75 becomes VolumeScalarControl 75/100, written as 0.750000, and on=off becomes
    // MuteControl 1.
    run = ctl(headset + QStringList{QStringLiteral("mic"), QStringLiteral("set"), QStringLiteral("level=75"),
                                    QStringLiteral("on=off")});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(ChipWrites(sim), (std::vector<std::string>{"VolumeScalarControl 0.750000", "MuteControl 1"}));

    // Voice on writes Enable_MAGICVOICE 1 and Enable_MICECHO 0, and choice 2 reaches the chip as
    // MagicVoice_Selection 1.
    run = ctl(headset + QStringList{QStringLiteral("voice"), QStringLiteral("set"), QStringLiteral("on=on"),
                                    QStringLiteral("choice=2")});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(ChipWrites(sim),
              (std::vector<std::string>{"Enable_MAGICVOICE 1", "Enable_MICECHO 0", "MagicVoice_Selection 1"}));

    // Saves a custom EQ named Night; the audio get below counts it in customs.
    run = ctl(headset + QStringList{QStringLiteral("eq"), QStringLiteral("save"), QStringLiteral("Night")});
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();

    // Refused: each exits 1, says why, and nothing reaches the chip.
    const QStringList refused[] = {
        {QStringLiteral("mic"), QStringLiteral("set"), QStringLiteral("level=101")},
        {QStringLiteral("monitor"), QStringLiteral("set"), QStringLiteral("level=-1"), QStringLiteral("on=on")},
        {QStringLiteral("voice"), QStringLiteral("set"), QStringLiteral("choice=5")},
        {QStringLiteral("eq"), QStringLiteral("set"), QStringLiteral("preset=14")},
        {QStringLiteral("eq"), QStringLiteral("set"), QStringLiteral("band3=21")},
        {QStringLiteral("eq"), QStringLiteral("save"), QStringLiteral("NIGHT")},
        {QStringLiteral("eq"), QStringLiteral("delete"), QStringLiteral("Day")},
    };
    // Refused values exit 1 with a reason on stderr. This includes saving "NIGHT" when "Night"
    // exists and deleting "Day", which was never saved.
    for (const QStringList& args : refused) {
        run = ctl(headset + args);
        EXPECT_EQ(run.exit, 1) << args.join(QLatin1Char(' ')).toStdString() << run.err.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    // None of the refused calls wrote to the chip.
    EXPECT_TRUE(ChipWrites(sim).empty());
    // The state read back is what the accepted calls set: level 75, mic off, choice 2 and one
    // custom EQ.
    const QJsonObject audio =
        ctl(headset + QStringList{QStringLiteral("--json"), QStringLiteral("audio"), QStringLiteral("get")})
            .Json()
            .object();
    EXPECT_EQ(audio[QStringLiteral("mic-level")].toInt(), 75);
    EXPECT_FALSE(audio[QStringLiteral("mic-on")].toBool());
    EXPECT_EQ(audio[QStringLiteral("voice-choice")].toInt(), 2);
    EXPECT_EQ(audio[QStringLiteral("customs")].toArray().size(), 1);
    // A setting the command does not have is a usage error.
    EXPECT_EQ(ctl(headset + QStringList{QStringLiteral("mic"), QStringLiteral("set"), QStringLiteral("choice=1")}).exit,
              2);
    // The keyboard has no sound settings.
    EXPECT_EQ(ctl({QStringLiteral("--device"), QStringLiteral("keyboard"), QStringLiteral("eq"), QStringLiteral("get")})
                  .exit,
              1);
}

} // namespace

// The mouse's rows: DPI stages, buttons and polling rate reach the simulated mouse byte for byte,
// and refused values leave it and its profile as they were.
TEST_F(OrvidctlTest, TheMousesDpiStagesAndButtonsReachTheSimulatedMouse)
{
    // DPI stages, polling and buttons must reach the simulated mouse byte for byte; refused values
    // change neither its block nor its key table.
    StartProgram();
    sim.run({"plug", "mouse"});
    // Loaded means two devices are listed, the mouse has a profile and a DPI read succeeds.
    const auto mouseLoaded = [&] {
        const QJsonArray devices = ctl({QStringLiteral("--json"), QStringLiteral("list")}).Json().array();
        return devices.size() == 2 && !devices[1][QStringLiteral("profile")].toString().isEmpty() &&
               ctl({QStringLiteral("--device"), QStringLiteral("mouse"), QStringLiteral("dpi"),
                    QStringLiteral("get")})
                       .exit == 0;
    };
    ASSERT_TRUE(WaitFor(mouseLoaded));
    // Reads the mouse's 71-byte settings block.
    const auto block = [&] { return sim.dump("mouse", "params", 0, 71); };
    // Puts "--device mouse" in front; the two prepends are done in reverse order.
    const auto mouse = [](QStringList args) {
        args.prepend(QStringLiteral("mouse"));
        args.prepend(QStringLiteral("--device"));
        return args;
    };

    // Sets stage 2 to 1600 dpi in green and switches it on.
    CtlRun run = ctl(mouse({"dpi", "set", "stage=2", "dpi=1600", "colour=#00ff00", "enabled=on"}));
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    // Stage 2 at bytes 32-40: on, one value for X and Y, 31 steps (50 dpi each above the lowest 50).
    std::vector<uint8_t> b = block();
    // (1600 - 50) / 50 = 31 = 0x1f, for both X and Y; the last three bytes are the colour 00 ff
    // 00.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 32, b.begin() + 41), Hex("01 00 1f 00 1f 00 00 ff 00"));
    // The plain output states the resulting dpi.
    EXPECT_TRUE(run.out.contains(QLatin1String("1600 dpi"))) << run.out.toStdString();
    // The active stage is stored in byte 12.
    run = ctl(mouse({"dpi", "set", "active=3"}));
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(block()[12], 3);
    // The polling index goes unchanged to byte 11.
    run = ctl(mouse({"settings", "set", "polling=4"}));
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(block()[11], 4);

    // The back button (key index 3 of the factory table) plays "volume down".
    run = ctl(mouse({"--json", "key", "set", "back", "function=media", "item=Volume down"}));
    // The back button is set with the English label of a media item.
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    // The reply gives the assignment as a hex string, read here as a number.
    const uint32_t assignment = run.Json().object()[QStringLiteral("assignment")].toString().toUInt(nullptr, 16);
    // Entry 3 starts at byte 9 (3 × 3). It must hold the assignment's three low bytes, high byte
    // first.
    EXPECT_EQ(sim.dump("mouse", "keytable", 9, 3),
              (std::vector<uint8_t>{static_cast<uint8_t>(assignment >> 16), static_cast<uint8_t>(assignment >> 8),
                                    static_cast<uint8_t>(assignment)}));
    // The entry must differ from 10 08 00, the value the unit test expects for "Back button", so
    // the button was really changed.
    EXPECT_NE(sim.dump("mouse", "keytable", 9, 3), Hex("10 08 00"));

    // Snapshots of the block and key table, compared again after the refusals.
    const std::vector<uint8_t> before = block();
    const std::vector<uint8_t> keys = sim.dump("mouse", "keytable");
    struct Case
    {
        QStringList args;
        const char* message;
    };
    // Refused: a dpi too high; stage 5; a dpi with no stage; active 9; switching off stage 3 while
    // it is the active one (set above); a mouse brightness of 5; polling 5; and the wheel and 11
    // as buttons.
    const std::vector<Case> cases = {
        {{"dpi", "set", "stage=2", "dpi=99999"}, "dpi"},
        {{"dpi", "set", "stage=5", "dpi=800"}, "stage"},
        {{"dpi", "set", "dpi=800"}, "stage="},
        {{"dpi", "set", "active=9"}, "active"},
        {{"dpi", "set", "stage=3", "enabled=off"}, "in use"},
        {{"light", "set", "brightness=5"}, "brightness"},
        {{"settings", "set", "polling=5"}, "polling"},
        {{"key", "set", "wheel", "function=default"}, "no mouse button"},
        {{"key", "set", "11", "function=default"}, "no mouse button"},
    };
    // Every refusal exits 1 and names the cause.
    for (const Case& c : cases) {
        run = ctl(mouse(c.args));
        EXPECT_EQ(run.exit, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
    }
    // The refusals left both the block and the key table unchanged.
    EXPECT_EQ(block(), before);
    EXPECT_EQ(sim.dump("mouse", "keytable"), keys);
    // The active stage is still 3.
    run = ctl(mouse({"--json", "dpi", "get"}));
    EXPECT_EQ(run.Json().object()[QStringLiteral("active")].toInt(), 3);

    // A profile switch takes the profile's block to the mouse: a new profile has the shipped stages
    // (stage 2: 23 steps, green; stage 1 in use), and the first profile has its own again.
    run = ctl(mouse({"profile", "create", "Fast"}));
    // A new profile brings the shipped stages to the mouse.
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    b = block();
    // 23 steps: 50 + 23 × 50 = 1200 dpi, green; the active stage goes back to 1.
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 32, b.begin() + 41), Hex("01 00 17 00 17 00 00 ff 00"));
    EXPECT_EQ(b[12], 1);
    // Selecting profile1 restores its block exactly as it was before the refusals.
    run = ctl(mouse({"profile", "select", "profile1"}));
    ASSERT_EQ(run.exit, 0) << run.err.toStdString();
    EXPECT_EQ(block(), before);
}

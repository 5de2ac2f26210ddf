// The real program on a private session bus (offscreen): a second start hands over to the first,
// and other programs drive the light control and the WorkTool export with dbus-send.
#include "tests/platform/private_bus.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <vector>

using orvid::test::DBusSend;
using orvid::test::PrivateBus;

namespace {

// One QCoreApplication for the process, made on the first call and never deleted. argc and argv
// are static because Qt keeps referring to them. No GUI is needed, since the test only drives
// child processes and the bus.
QCoreApplication* App()
{
    static int argc = 1;
    static char name[] = "shell_system_test";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return app;
}

// Spins the event loop in slices of at most 20 ms until done holds or ms milliseconds pass. It
// calls done() once more at the end, so a condition met at the deadline still counts. The events
// delivered here are what fill Program::log and the companion's vectors.
bool RunUntil(const std::function<bool()>& done, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// The program, with its trace lines collected.
class Program
{
public:
    // The child's environment is the test's own plus `extra`, then the bus address, tracing and
    // the offscreen platform. Because those three are inserted last, they override any entry of
    // the same name in `extra`.
    explicit Program(const QString& busAddress, const QList<QPair<QString, QString>>& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, value] : extra)
            env.insert(name, value);
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
        env.insert(QStringLiteral("ORVID_TRACE"), QStringLiteral("1"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(env);
        // Standard error is appended as it arrives, but only while the event loop runs. The log
        // therefore grows only inside RunUntil or processEvents.
        QObject::connect(&process, &QProcess::readyReadStandardError,
                         [this] { log += QString::fromUtf8(process.readAllStandardError()); });
    }
    // Asks the child to end and waits up to 5 s, then kills it and waits up to 3 s more, so a hung
    // program does not outlive the test.
    ~Program()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            if (!process.waitForFinished(5000))
                process.kill();
            process.waitForFinished(3000);
        }
    }
    // The binary comes from ORVID_SYNC_BIN and is started with no arguments.
    void Start() { process.start(qEnvironmentVariable("ORVID_SYNC_BIN"), {}); }
    // Counts occurrences of the text anywhere in the log, not only whole lines.
    int Count(const QString& line) const { return static_cast<int>(log.count(line)); }
    // The texts the light-control button showed, in order.
    QStringList LightTexts() const
    {
        QStringList out;
        for (const QString& line : log.split(QLatin1Char('\n'))) {
            const int at = line.indexOf(QLatin1String("control_light_status "));
            // 21 is the length of "control_light_status " including its space, so the rest of the
            // line is taken. For example, "x control_light_status 控制灯光" gives 控制灯光.
            if (at >= 0)
                out << line.mid(at + 21).trimmed();
        }
        return out;
    }

    // Public so a test can wait on the process and read its exit state directly.
    QProcess process;
    QString log;
};

} // namespace

// The WorkTool companion and a light-controller program, served by the test's connection.
class Companion : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.orvid.WorkTool")
public:
    // The kind and data of each CopyData call, in arrival order.
    std::vector<std::pair<uint, QByteArray>> blocks;
    // The two arguments of each LightControlOut signal, in arrival order.
    std::vector<std::pair<uint, int>> lightOut;
public slots:
    // Q_SCRIPTABLE exports this slot when the object is registered with ExportScriptableSlots.
    // onLightControlOut is not marked, so it is reached only through the signal connection made in
    // the test.
    Q_SCRIPTABLE void CopyData(uint dataKind, const QByteArray& data) { blocks.emplace_back(dataKind, data); }
    void onLightControlOut(uint w, int l) { lightOut.emplace_back(w, l); }
};

TEST(ShellSystem, SecondStartHandsOverAndOtherProgramsTalkOverTheBus)
{
    // The application must exist before any bus connection is made or process started.
    App();
    // A private bus, so the test neither meets nor disturbs a program on the user's session bus.
    PrivateBus bus(QStringLiteral("shell-test"));
    ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection client = bus.Client();
    ASSERT_TRUE(client.isConnected());
    Companion companion;
    // Subscribes, for any sender on that path and interface, before the program starts, so its
    // first announcement cannot be missed.
    ASSERT_TRUE(client.connect(QString(), QStringLiteral("/org/orvid/Sync"), QStringLiteral("org.orvid.Sync"),
                               QStringLiteral("LightControlOut"), &companion,
                               SLOT(onLightControlOut(uint, int))));

    Program first(bus.address());
    first.Start();
    ASSERT_TRUE(first.process.waitForStarted(5000));
    // Shown after the first device scan pass; it announces that it drives the lights.
    ASSERT_TRUE(RunUntil([&] { return first.Count(QStringLiteral("BringToFront visible=1")) >= 1; }))
        << first.log.toStdString();
    // The program's first LightControlOut must carry (1, 1).
    ASSERT_TRUE(RunUntil([&] { return !companion.lightOut.empty(); }));
    EXPECT_EQ(companion.lightOut.front(), (std::pair<uint, int>{1, 1}));
    // Waits until the name is registered, so the second start and the calls below find it
    // registered.
    ASSERT_TRUE(RunUntil(
        [&] { return client.interface()->isServiceRegistered(QStringLiteral("org.orvid.Sync")).value(); }));

    // A second start: exits with 0 at once, before it registers a control class or builds a
    // window, and the first comes forward.
    const int shown = first.Count(QStringLiteral("BringToFront visible=1"));
    // `shown`, taken just before this, lets the test tell the BringToFront caused by the second
    // start from earlier ones.
    Program second(bus.address());
    QElapsedTimer clock;
    clock.start();
    second.Start();
    // The second process must end on its own within 10 s.
    ASSERT_TRUE(second.process.waitForFinished(10000));
    // Delivers pending events, so the readyRead handler appends what it has. Then whatever was
    // still unread when the process ended is read directly.
    QCoreApplication::processEvents();
    second.log += QString::fromUtf8(second.process.readAllStandardError());
    EXPECT_EQ(second.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.process.exitCode(), 0);
    // Less than 5 s from start to end.
    EXPECT_LT(clock.elapsed(), 5000);
    // The second log must hold neither the trace of control-class registration nor that of window
    // set-up.
    EXPECT_FALSE(second.log.contains(QStringLiteral("注册控件类"))) << second.log.toStdString();
    EXPECT_FALSE(second.log.contains(QStringLiteral("InitWindow")));
    // The first program must show itself once more.
    EXPECT_TRUE(RunUntil([&] { return first.Count(QStringLiteral("BringToFront visible=1")) > shown; }));

    // Light control from another program: wParam must be 1.
    ASSERT_TRUE(DBusSend(bus.address(), QStringLiteral("LightControlIn"),
                         {QStringLiteral("uint32:1"), QStringLiteral("int32:0")}));
    // Sent with wParam 0, so it must show no text.
    ASSERT_TRUE(DBusSend(bus.address(), QStringLiteral("LightControlIn"),
                         {QStringLiteral("uint32:0"), QStringLiteral("int32:1")}));
    ASSERT_TRUE(DBusSend(bus.address(), QStringLiteral("LightControlIn"),
                         {QStringLiteral("uint32:1"), QStringLiteral("int32:7")}));
    ASSERT_TRUE(DBusSend(bus.address(), QStringLiteral("LightControlIn"),
                         {QStringLiteral("uint32:1"), QStringLiteral("int32:1")}));
    // Of the four calls, the one with wParam 0 shows nothing, so three texts arrive. lParam 0 and
    // lParam 7 both give 不控制灯光, and lParam 1 gives 控制灯光.
    ASSERT_TRUE(RunUntil([&] { return first.LightTexts().size() >= 3; })) << first.log.toStdString();
    EXPECT_EQ(first.LightTexts(), (QStringList{QStringLiteral("不控制灯光"), QStringLiteral("不控制灯光"),
                                               QStringLiteral("控制灯光")}));

    // Nothing owns the WorkTool name yet: the export sends nothing. Then the companion takes the
    // name and gets the state block.
    ASSERT_TRUE(DBusSend(bus.address(), QStringLiteral("WorkToolExport")));
    // Calls are handled in order: once the next one shows, the export has been handled.
    ASSERT_TRUE(DBusSend(bus.address(), QStringLiteral("LightControlIn"),
                         {QStringLiteral("uint32:1"), QStringLiteral("int32:1")}));
    // The fourth text comes from the call sent after the first export, so the export has been
    // handled by now. The text itself is not checked.
    ASSERT_TRUE(RunUntil([&] { return first.LightTexts().size() >= 4; }));
    // The object and the name are registered only now, so the first export had no receiver.
    ASSERT_TRUE(client.registerObject(QStringLiteral("/org/orvid/WorkTool"), &companion,
                                      QDBusConnection::ExportScriptableSlots));
    ASSERT_TRUE(client.registerService(QStringLiteral("org.orvid.WorkTool")));
    ASSERT_TRUE(DBusSend(bus.address(), QStringLiteral("WorkToolExport")));
    ASSERT_TRUE(RunUntil([&] { return !companion.blocks.empty(); })) << first.log.toStdString();
    // Exactly one block, so the first export delivered nothing, not even late.
    ASSERT_EQ(companion.blocks.size(), 1u);
    EXPECT_EQ(companion.blocks[0].first, 5u);
    const QByteArray block = companion.blocks[0].second;
    ASSERT_EQ(block.size(), 1024);
    // The block's first 16 bytes must match this fixed header.
    const char head[] = {2, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0};
    EXPECT_EQ(block.left(16), QByteArray(head, 16));
    // Then the device types: their count and vendor, product and kind of each.
    auto value = [&block](int i) {
        return quint32(quint8(block[4 * i])) | quint32(quint8(block[4 * i + 1])) << 8 |
               quint32(quint8(block[4 * i + 2])) << 16 | quint32(quint8(block[4 * i + 3])) << 24;
    };
    // Word 4 comes straight after the 16-byte header.
    const quint32 count = value(4);
    EXPECT_GE(count, 1u);
    // Each type takes three words from word 5 on: vendor, product and kind. For k = 1 these are
    // words 8, 9 and 10. The loop stops at 83 types whatever the count says. The last word it can
    // read is 7 + 3 × 82 = 253, inside the 256 words of the 1024-byte block.
    for (quint32 k = 0; k < count && k < 83; ++k) {
        // The vendor word must be nonzero; the product word is not checked.
        EXPECT_NE(value(5 + 3 * k), 0u) << k;
        EXPECT_TRUE(QList<quint32>({1, 2, 3, 6, 7, 9}).contains(value(7 + 3 * k))) << k;
    }

    // Game messages with no device change nothing and break nothing.
    ASSERT_TRUE(DBusSend(bus.address(), QStringLiteral("Game_Start"),
                         {QStringLiteral("uint32:0"), QStringLiteral("int32:5")}));
    ASSERT_TRUE(DBusSend(bus.address(), QStringLiteral("Instance"),
                         {QStringLiteral("uint32:0"), QStringLiteral("int32:1")}));
    // The count must pass shown + 1, so at least one more BringToFront follows these calls. The
    // program must also still be running.
    EXPECT_TRUE(RunUntil([&] { return first.Count(QStringLiteral("BringToFront visible=1")) > shown + 1; }));
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// --help and --version print and end before anything of the program starts: no lock is taken, no
// window is made (so they answer without a display or a session bus, and beside a running program).
TEST(ShellSystem, HelpAndVersionPrintAndEndWithoutStartingTheProgram)
{
    App();
    // The -h case expects the help text to list the --hidden option.
    const struct
    {
        const char* option;
        const char* printed;
    } cases[] = {{"--help", "Usage: orvid-sync"}, {"-h", "--hidden"}, {"--version", "orvid-sync (Orvid Sync) "}};
    for (const auto& c : cases) {
        // Each case gets a fresh, empty runtime folder. It must still be empty afterwards, which
        // is how the test sees that nothing such as a lock was created there.
        QTemporaryDir runtime;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        // A bus address at a path that does not exist, so any attempt to use the session bus
        // fails.
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
        program.setProcessEnvironment(env);
        program.start(qEnvironmentVariable("ORVID_SYNC_BIN"), {QString::fromLatin1(c.option)});
        // `ended` is kept so a hung child is killed before the ASSERT leaves the loop.
        const bool ended = program.waitForFinished(5000);
        if (!ended) {
            program.kill();
            program.waitForFinished(3000);
        }
        ASSERT_TRUE(ended) << c.option << " started the program";
        EXPECT_EQ(program.exitCode(), 0) << c.option;
        EXPECT_TRUE(QString::fromUtf8(program.readAllStandardOutput()).contains(QLatin1String(c.printed)))
            << c.option;
        EXPECT_TRUE(QDir(runtime.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty()) << c.option;
    }
}

// A hostile "Language.config" in the program's data folder: the program starts, in the default
// language (the window's texts are Chinese), and says in a trace line why.
TEST(ShellSystem, AHostileLanguageFileStartsTheProgramInTheDefaultLanguage)
{
    App();
    const QDir source(qEnvironmentVariable("ORVID_SOURCE_DIR"));
    const struct
    {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not JSON", QByteArray("\x7f" "ELF\0{\"Language\":[", 18)},
        {"entries it cannot use",
         R"({"Language":[{"Language_ID":-1,"Language_file":"../../../../etc/passwd","Language_name":"en"},
            {"Language_ID":18446744073709551615,"Language_file":"lan_en.xml"},
            {"Language_ID":1033,"Language_file":["lan_en.xml"],"Language_text":{}},
            {"Language_ID":1.5,"Language_file":"lan_en.xml"}, 7, null]})"},
        {"a list of another type", R"({"Language":{"Language_ID":1033,"Language_file":"lan_en.xml"}})"},
    };
    for (const auto& c : cases) {
        // The program's data folder: the source tree's, but for the language file.
        QTemporaryDir data;
        // A separate, empty config folder for each run, passed as XDG_CONFIG_HOME.
        QTemporaryDir config;
        // Links every entry of the source tree into `data` except DefaultData. That folder is
        // rebuilt next with links to all its entries but Language.config, so the only difference
        // from the source tree is that file.
        for (const QString& entry : source.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry != QLatin1String("DefaultData")) {
                ASSERT_TRUE(QFile::link(source.filePath(entry), data.filePath(entry)));
            }
        }
        const QDir defaults(source.filePath(QStringLiteral("DefaultData")));
        ASSERT_TRUE(QDir(data.path()).mkdir(QStringLiteral("DefaultData")));
        for (const QString& entry : defaults.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (entry != QLatin1String("Language.config")) {
                ASSERT_TRUE(
                    QFile::link(defaults.filePath(entry), data.filePath(QStringLiteral("DefaultData/") + entry)));
            }
        }
        // Written as a real file rather than linked, so the source tree's own Language.config
        // stays untouched.
        QFile hostile(data.filePath(QStringLiteral("DefaultData/Language.config")));
        ASSERT_TRUE(hostile.open(QIODevice::WriteOnly));
        hostile.write(c.bytes);
        hostile.close();

        PrivateBus bus(QStringLiteral("language-test"));
        ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
        // ORVID_DATA_DIR points the program at the rebuilt folder.
        Program program(bus.address(), {{QStringLiteral("ORVID_DATA_DIR"), data.path()},
                                        {QStringLiteral("XDG_CONFIG_HOME"), config.path()}});
        program.Start();
        ASSERT_TRUE(program.process.waitForStarted(5000)) << c.what;
        ASSERT_TRUE(RunUntil([&] { return program.Count(QStringLiteral("BringToFront visible=1")) >= 1; }))
            << c.what << "\n" << program.log.toStdString();
        // The trace must give the reason at least once, and must report the default language
        // exactly once.
        EXPECT_GE(program.Count(QStringLiteral("Language.config holds no usable language")), 1) << c.what;
        EXPECT_EQ(program.Count(QStringLiteral("language 0 shown: cn (lan_cn.xml)")), 1) << c.what;
        ASSERT_TRUE(DBusSend(bus.address(), QStringLiteral("LightControlIn"),
                             {QStringLiteral("uint32:1"), QStringLiteral("int32:0")}));
        ASSERT_TRUE(RunUntil([&] { return !program.LightTexts().isEmpty(); })) << c.what;
        // The light text is Chinese, which shows the default language reached the window. The
        // program must still be running afterwards.
        EXPECT_EQ(program.LightTexts().front(), QStringLiteral("不控制灯光")) << c.what;
        EXPECT_EQ(program.process.state(), QProcess::Running) << c.what;
    }
}

#include "system_test.moc"

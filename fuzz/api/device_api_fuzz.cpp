// The device API's methods themselves, as another program on the session bus calls them: the
// program's main window runs in this process on an in-process simulator with a keyboard and a mouse
// plugged, and each input is a series of calls, each followed to its answer (a device write that
// answers later is waited for). Every answer is a value or one of the documented errors, and one
// that comes later comes within its bound.
//
// Input: calls separated by lines "--". A call is a line "METHOD DEVICE" (METHOD as orvidctl names
// it: devices, profiles, select, create, export, import, light, light-set, key-set, macros,
// macro-download, settings, settings-set, guns, gun-export, gun-import, guns-write), then
// "name=value" lines: the settings of light-set, settings-set and key-set, and "profile", "name",
// "path", "force", "gun" for the others and "position" for key-set. Paths are file names in the
// run's scratch folder; an import reads the lines after a line "==" of its call.
#include "app/control_factory.h"
#include "app/device_api_service.h"
#include "app/main_wnd.h"
#include "fuzz/scratch_folder.h"
#include "platform/ui_builder.h"
#include "profiles/data_folders.h"
#include "profiles/json_numbers.h"
#include "tools/devsim/control_client.h"
#include "tools/devsim/sim_server.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRect>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>

using namespace orvid;
using platform::ApiArgs;
using platform::ApiReply;

namespace {

struct Program
{
    QString scratch;
    CMainWnd* window = nullptr;
};

void RunEvents(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    }
}

Program& Start()
{
    static Program program = [] {
        Program p;
        const std::string base = orvid::fuzz::ScratchFolder("orvid-api-fuzz");
        p.scratch = QString::fromStdString(base);
        for (const char* sub : {"/data", "/config", "/run", "/sim", "/files"}) {
            QDir().mkpath(p.scratch + QLatin1String(sub));
        }
        QFile::setPermissions(p.scratch + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        setenv("HOME", base.c_str(), 1);
        setenv("XDG_DATA_HOME", (base + "/data").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (base + "/run").c_str(), 1);
        setenv("ORVID_DEVSIM", (base + "/sim").c_str(), 1);
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        setenv("PULSE_SERVER", (base + "/no-audio-server").c_str(), 1);
        unsetenv("DBUS_SESSION_BUS_ADDRESS");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");

        // The simulator serves on a thread of its own (its signals stay blocked there).
        const std::string simFolder = base + "/sim";
        // It serves until the process ends, so it is never destroyed.
        std::thread([simFolder] {
            auto* server = new devsim::SimServer(simFolder);
            std::string error;
            if (!server->Open(error)) {
                std::abort();
            }
            server->Run();
        }).detach();
        for (int tries = 0; tries < 500; ++tries) {
            if (JsonFlag(devsim::SendControl(simFolder, {"plug", "keyboard"})["ok"])) {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!JsonFlag(devsim::SendControl(simFolder, {"plug", "mouse"})["ok"])) {
            std::abort();
        }

        static int argc = 1;
        static char name[] = "orvid-api-fuzz";
        static char* argv[] = {name, nullptr};
        new QApplication(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        const QString source = QStringLiteral(ORVID_FUZZ_SOURCE_DIR);
        SetProgramDataFolder(source);
        CDialogBuilder::SetResourcePath(QDir(source).filePath(QStringLiteral("skin")));
        if (!CDialogBuilder::LoadResource(QStringLiteral("res.xml"))) {
            std::abort();
        }
        RegisterControlClasses();
        p.window = new CMainWnd();
        if (!p.window->Create(nullptr, QStringLiteral("Orvid Sync"), QRect(0, 0, 1000, 640), false)) {
            std::abort();
        }
        QElapsedTimer timer;
        timer.start();
        while (!p.window->ApiService()->Ready() && timer.elapsed() < 20000) {
            RunEvents(20);
        }
        if (!p.window->ApiService()->Ready()) {
            std::abort();
        }
        return p;
    }();
    return program;
}

// A file name of the scratch folder's "files/" for what the caller named.
QString ScratchPath(const Program& p, const QString& name)
{
    QString plain = name;
    plain.replace(QLatin1Char('/'), QLatin1Char('_'));
    plain.replace(QLatin1Char('\\'), QLatin1Char('_'));
    plain.replace(QChar(0), QLatin1Char('_'));
    if (plain.isEmpty() || plain == QLatin1String(".") || plain == QLatin1String("..") || plain.size() > 100) {
        plain = QStringLiteral("profile.json");
    }
    return p.scratch + QStringLiteral("/files/") + plain;
}

bool KnownError(const QString& name)
{
    namespace e = platform::api_error;
    for (const char* known : {e::kUnknownDevice, e::kNotSupported, e::kInvalidArgument, e::kOutOfRange, e::kNotFound,
                              e::kNameTaken, e::kLimit, e::kFileExists, e::kFileRefused, e::kDeviceFailed,
                              e::kWriteFailed, e::kReadFailed, e::kBusy}) {
        if (name == QLatin1String(known)) {
            return true;
        }
    }
    return false;
}

// Follows a reply to its answer; aborts on one that is not a value or a documented error, or on a
// later answer that does not come within its bound.
void Follow(ApiReply reply)
{
    if (reply.later) {
        std::optional<ApiReply> answer;
        reply.later->SetSink([&answer](const ApiReply& r) { answer = r; });
        QElapsedTimer timer;
        timer.start();
        // The service answers a write the device has not run within 5 s itself.
        while (!answer && timer.elapsed() < 7000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        }
        if (!answer || answer->later) {
            std::abort(); // a caller left waiting
        }
        reply = *answer;
    }
    if (!reply.ok() && (!KnownError(reply.error) || reply.message.isEmpty())) {
        std::abort();
    }
}

void Call(const Program& p, const QString& text)
{
    const qsizetype split = text.indexOf(QStringLiteral("\n==\n"));
    const QString head = split < 0 ? text : text.left(split);
    QStringList lines = head.split(QLatin1Char('\n'));
    const QStringList first = lines.takeFirst().split(QLatin1Char(' '));
    const QString method = first.value(0);
    const QString device = first.value(1);
    ApiArgs args;
    for (const QString& line : lines) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0) {
            args.insert(line.left(eq), line.mid(eq + 1));
        }
    }
    const auto take = [&args](const char* name) { return args.take(QString::fromLatin1(name)); };
    CDeviceApiService& api = *p.window->ApiService();
    if (method == QLatin1String("devices")) {
        Follow(api.Devices());
    } else if (method == QLatin1String("profiles")) {
        Follow(api.Profiles(device));
    } else if (method == QLatin1String("select")) {
        Follow(api.SelectProfile(device, take("profile")));
    } else if (method == QLatin1String("create")) {
        Follow(api.CreateProfile(device, take("name")));
    } else if (method == QLatin1String("export")) {
        const QString profile = take("profile");
        const QString path = ScratchPath(p, take("path"));
        Follow(api.ExportProfile(device, profile, path, take("force") == QLatin1String("1")));
    } else if (method == QLatin1String("import")) {
        const QString path = ScratchPath(p, take("path"));
        QFile file(path);
        if (split >= 0 && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(text.mid(split + 4).toUtf8());
            file.close();
        }
        Follow(api.ImportProfile(device, path));
    } else if (method == QLatin1String("light")) {
        Follow(api.GetLight(device));
    } else if (method == QLatin1String("light-set")) {
        Follow(api.SetLight(device, args));
    } else if (method == QLatin1String("key-set")) {
        const QString key = take("position");
        Follow(api.SetKey(device, key, args));
    } else if (method == QLatin1String("macros")) {
        Follow(api.Macros(device));
    } else if (method == QLatin1String("macro-download")) {
        Follow(api.DownloadMacros(device));
    } else if (method == QLatin1String("settings")) {
        Follow(api.GetSettings(device));
    } else if (method == QLatin1String("settings-set")) {
        Follow(api.SetSettings(device, args));
    } else if (method == QLatin1String("guns")) {
        Follow(api.Guns(device));
    } else if (method == QLatin1String("gun-export")) {
        const QString gun = take("gun");
        const QString path = ScratchPath(p, take("path"));
        Follow(api.ExportGun(device, gun, path, take("force") == QLatin1String("1")));
    } else if (method == QLatin1String("gun-import")) {
        const QString gun = take("gun");
        const QString path = ScratchPath(p, take("path"));
        QFile file(path);
        if (split >= 0 && file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(text.mid(split + 4).toUtf8());
            file.close();
        }
        Follow(api.ImportGun(device, gun, path));
    } else if (method == QLatin1String("guns-write")) {
        Follow(api.WriteGuns(device));
    }
}

} // namespace

// Fontconfig keeps its configuration for the life of the process once Qt has loaded fonts (as
// tests/lsan.supp says for the tests).
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

// The window starts before the first input, outside the time an input is given.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const Program& p = Start();
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    int calls = 0;
    for (const QString& call : text.split(QStringLiteral("\n--\n"))) {
        if (++calls > 8) {
            break;
        }
        Call(p, call);
    }
    QDir files(p.scratch + QStringLiteral("/files"));
    for (const QString& name : files.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        files.remove(name);
    }
    return 0;
}

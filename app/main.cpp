// Entry point of Orvid Sync: private fonts, single instance, the UI library, the registered
// messages, the main window and its message loop, then the shutdown in reverse order.
#include "app/control_factory.h"
#include "app/main_wnd.h"
#include "app/startup_probe.h"
#include "platform/dbus_bridge.h"
#include "platform/power_monitor.h"
#include "platform/registered_messages.h"
#include "platform/settings_store.h"
#include "platform/single_instance.h"
#include "platform/trace.h"
#include "platform/ui_builder.h"
#include "platform/ui_fonts.h"
#include "platform/ui_language.h"
#include "platform/x_screen_colormap.h"
#include "profiles/data_folders.h"

#include <QApplication>
#include <QDir>

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// The program's own font files, loaded in this order and removed in reverse order.
constexpr std::array<const char*, 4> kPrivateFontFiles = {
    "Font/Simplified_Chinese.ttf",
    "Font/Predator-Regular.otf",
    "Font/NotoSansThai-Regular.ttf",
    "Font/NotoSansCJKtc-Regular.otf",
};

constexpr char kHelp[] = "Usage: orvid-sync [--hidden]\n"
                        "Configures the keyboards, mice, mouse pads and headsets of the Orvid Sync family.\n"
                        "\n"
                        "  --hidden     start in the tray, without showing the window\n"
                        "  -h, --help   show this help and exit\n"
                        "  --version    show the version and exit\n"
                        "\n"
                        "The devices can be scripted with orvidctl (see orvidctl --help).\n";

// The options that only print: answered before anything of the program starts. -1 when none.
int AnswerPrintingOption(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("orvid-sync (Orvid Sync) %s\n", qPrintable(orvid::platform::installedVersion()));
            return 0;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace orvid;
    if (const int printed = AnswerPrintingOption(argc, argv); printed >= 0)
        return printed;
    StartStartupClock();
    QApplication app(argc, argv);
    platform::UseScreenColormapForWindows(app);
    // The one option: --hidden starts in the tray (D-Bus activation starts the program so).
    const bool startHidden = QApplication::arguments().contains(QStringLiteral("--hidden"));
    QApplication::setApplicationName(QStringLiteral("Orvid Sync"));
    QApplication::setQuitOnLastWindowClosed(false);

    SetProgramDataFolder(
        FindProgramDataFolder(QStringLiteral(ORVID_SOURCE_DATA_DIR), QStringLiteral(ORVID_INSTALL_DATA_DIR)));
    const QString dataFolder = ProgramDataFolder(); // ORVID_DATA_DIR overrides

    // Fonts live until the very end; a missing file is skipped.
    std::array<PrivateFont, kPrivateFontFiles.size()> fonts;
    for (std::size_t i = 0; i < fonts.size(); ++i)
        fonts[i].Load(dataFolder, QLatin1String(kPrivateFontFiles[i]));
    InstallFontSubstitutions();

    const platform::MessageId instanceMsg = platform::registerMessage(platform::kAppInstanceMessageName);
    platform::tracef("软件标示：%d", static_cast<int>(instanceMsg));

    // A second start asks the first to come forward and ends here, before any control class or
    // device object exists.
    platform::SingleInstance instance;
    switch (instance.acquireOrSignal()) {
    case platform::SingleInstance::Result::AlreadyRunning:
        return 0;
    case platform::SingleInstance::Result::Unreachable:
        std::fprintf(stderr, "orvid-sync: another instance seems to run but cannot be reached: %s\n",
                     qPrintable(instance.problem()));
        return 1;
    case platform::SingleInstance::Result::First:
        break;
    }

    if (dataFolder.isEmpty())
        platform::trace("skin folder not found");
    CDialogBuilder::SetResourcePath(QDir(dataFolder).filePath(QStringLiteral("skin")));
    CDialogBuilder::LoadResource(QStringLiteral("res.xml"));
    RegisterControlClasses();
    (void)platform::appMessages(); // the five GUID messages and the hook and game messages

    int exitCode = 0;
    {
        auto window = std::make_unique<CMainWnd>();
        platform::DBusBridge bus;
        platform::PowerMonitor power;
        window->SetBridge(&bus);
        window->SetStartHidden(startHidden);
        if (!window->Create(nullptr, QStringLiteral("Orvid Sync"), QRect(0, 0, 800, 572), false)) {
            platform::trace(CDialogBuilder::LastError());
            return 0;
        }
        window->CenterWindow();
        const platform::WindowHandle hwnd = window->GetHWND();
        bus.start(hwnd);
        power.start(hwnd);
        QObject::connect(&instance, &platform::SingleInstance::activationRequested, window.get(),
                         [hwnd, instanceMsg] { platform::postMessage(hwnd, instanceMsg, 0, 1); });
        InstallStartupProbes(window.get());

        exitCode = app.exec();

        window->SetBridge(nullptr);
        bus.stop();
        power.stop();
    }
    CResourceManager::GetInstance().Release();
    CDialogBuilder::ReleaseResource();
    instance.release();
    (void)exitCode;
    return 0;
}

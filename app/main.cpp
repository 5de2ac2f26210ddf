// Entry point of Orvid Sync: private fonts, single instance, the UI library, the registered
// messages, the main window and its message loop, then the shutdown in reverse order.
#include "app/control_factory.h"
#include "app/main_wnd.h"
#include "app/startup_probe.h"
#include "platform/dbus_bridge.h"
#include "platform/power_monitor.h"
#include "platform/registered_messages.h"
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
#include <memory>

namespace {

// The program's own font files, loaded in this order and removed in reverse order.
constexpr std::array<const char*, 4> kPrivateFontFiles = {
    "Font/Simplified_Chinese.ttf",
    "Font/Predator-Regular.otf",
    "Font/NotoSansThai-Regular.ttf",
    "Font/NotoSansCJKtc-Regular.otf",
};

} // namespace

int main(int argc, char** argv)
{
    using namespace orvid;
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
    if (instance.acquireOrSignal() == platform::SingleInstance::Result::AlreadyRunning)
        return 0;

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

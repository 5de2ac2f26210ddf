#include "app/startup_probe.h"

#include "app/device_option.h"
#include "app/light_sync.h"
#include "app/main_wnd.h"
#include "app/windows/dialog_screenshots.h"
#include "app/windows/music_wnd.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "devices/corvane_usb_device.h"
#include "devices/device_light_record.h"
#include "pages/key_set_control.h"
#include "pages/light_control.h"
#include "pages/macro_control.h"
#include "platform/ui_menu.h"
#include "platform/window_messages.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QEvent>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>

#include <cstdio>
#include <initializer_list>

namespace orvid {
namespace {

QElapsedTimer& Clock()
{
    static QElapsedTimer clock;
    return clock;
}

// Reports the first frame of the main window.
class FirstFrameProbe : public QObject
{
public:
    FirstFrameProbe(QObject* parent, bool exitAfter) : QObject(parent), exitAfter_(exitAfter) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !done_) {
            done_ = true;
            std::fprintf(stderr, "orvid-first-frame %lld\n", static_cast<long long>(Clock().elapsed()));
            std::fflush(stderr);
            if (exitAfter_) {
                auto* window = static_cast<CMainWnd*>(watched);
                QTimer::singleShot(0, window, [window] { window->Close(); });
            }
        }
        return false;
    }

private:
    bool exitAfter_;
    bool done_ = false;
};

void Save(QWidget* w, const QString& dir, const QString& name)
{
    // Let the layouts settle after a change of language or DPI.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    w->grab().save(QDir(dir).filePath(name), "PNG");
}

// The page tab (1-8) whose page mode shows function page `page` and key function page `keyPage`.
int PageTabOf(int page, int keyPage, int deviceClass)
{
    switch (page) {
    case 1:
        return deviceClass == 7 ? 8 : 3; // the headset's surround page, else macros
    case 2:
        return 5; // the mouse's pointer page
    case 3:
        return 4; // settings
    default:
        if (keyPage == 1)
            return deviceClass == 7 ? 6 : 2; // the headset's voice page, else keys
        return keyPage == 2 ? 7 : 1;        // the headset's magic voice page, else lighting
    }
}

// Each device page that is shown, by its folder name (keyboard, mouse, MousePad, HD): as it opens,
// then each of its other feature pages ("_page" function page "_" key function page).
void SaveDevicePages(CMainWnd* window, const QString& dir, const QString& suffix)
{
    CDeviceList& devices = window->DeviceList();
    for (int i = 0; i < int(devices.Tabs().size()); ++i) {
        CDeviceOptionUI* tab = devices.Tabs()[size_t(i)];
        CCorvaneUSBDevice* device = tab->GetDevice();
        if (!tab->IsShown() || !device)
            continue;
        devices.SelectTab(i);
        if (auto* macros = device->findChild<CMacroControlUI*>())
            macros->SelectMacro(0); // the macro editor's page shows its first macro
        QCoreApplication::processEvents();
        const QString stem = QStringLiteral("device_%1").arg(device->GetDeviceFolderName());
        Save(window, dir, stem + suffix + QStringLiteral(".png"));
        if (auto* profiles = qobject_cast<CDeviceProfileUI*>(device->GetProfileControl())) {
            profiles->ShowFunctionPanel(true);
            QCoreApplication::processEvents();
            Save(window, dir, stem + QStringLiteral("_profile_menu") + suffix + QStringLiteral(".png"));
            profiles->ShowFunctionPanel(false);
        }
        auto* pages = device->findChild<QStackedWidget*>(QStringLiteral("device_function_switch"));
        auto* keyPages = device->findChild<QStackedWidget*>(QStringLiteral("device_key_function_switch"));
        if (!pages)
            continue;
        const int page = pages->currentIndex();
        const int keyPage = keyPages ? keyPages->currentIndex() : 0;
        for (int p = 0; p < pages->count(); ++p) {
            pages->setCurrentIndex(p);
            const int keyCount = p == 0 && keyPages ? keyPages->count() : 1;
            for (int k = 0; k < keyCount; ++k) {
                if (p == page && k == keyPage)
                    continue; // the page it opens on
                if (p == 0 && keyPages)
                    keyPages->setCurrentIndex(k);
                // A page this kind of device never selects is an empty slot of the switch.
                QWidget* shown = p == 0 && keyPages ? keyPages->currentWidget() : pages->currentWidget();
                if (shown && shown->findChild<QWidget*>(shown->objectName() + QStringLiteral("_empty")))
                    continue;
                // The page tab that shows this page is marked, as when the user chose it.
                auto* profiles = qobject_cast<CDeviceProfileUI*>(device->GetProfileControl());
                if (profiles)
                    profiles->SelectPageTab(PageTabOf(p, k, device->ClassKind()));
                Save(window, dir,
                     stem + QStringLiteral("_page%1_%2").arg(p).arg(k) + suffix + QStringLiteral(".png"));
                if (profiles)
                    profiles->SelectPageTab(PageTabOf(page, keyPage, device->ClassKind()));
            }
        }
        pages->setCurrentIndex(page);
        if (keyPages)
            keyPages->setCurrentIndex(keyPage);
    }
}

// The keyboard's key page with a chosen key and three of its functions open (shown, not applied).
void SaveKeyPages(CMainWnd* window, const QString& dir, const QString& suffix)
{
    CDeviceList& devices = window->DeviceList();
    for (int i = 0; i < int(devices.Tabs().size()); ++i) {
        CDeviceOptionUI* tab = devices.Tabs()[size_t(i)];
        auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(tab->GetDevice());
        CKeySetControlUI* page = keyboard ? keyboard->KeyPage() : nullptr;
        if (!tab->IsShown() || !page)
            continue;
        devices.SelectTab(i);
        auto* pages = keyboard->findChild<QStackedWidget*>(QStringLiteral("device_function_switch"));
        auto* keyPages = keyboard->findChild<QStackedWidget*>(QStringLiteral("device_key_function_switch"));
        if (!pages || !keyPages || keyPages->indexOf(page) < 0)
            continue;
        const int page0 = pages->currentIndex(), keyPage0 = keyPages->currentIndex();
        pages->setCurrentIndex(0);
        keyPages->setCurrentIndex(keyPages->indexOf(page));
        auto* keyTab = keyboard->findChild<QAbstractButton*>(QStringLiteral("key_Op_tab"));
        QAbstractButton* shownTab = nullptr;
        for (auto* tab : keyboard->findChildren<QAbstractButton*>()) {
            if (tab->objectName().endsWith(QLatin1String("_Op_tab")) && tab->isChecked())
                shownTab = tab;
        }
        if (keyTab && keyTab->isCheckable())
            keyTab->setChecked(true);
        keyboard->SelectKey(64); // A
        KeyPageState key = page->PageState();
        key.function = kKeyFunctionKeyboard;
        key.modifier = 1;
        key.keyUsage = 0x06;
        key.keyNameKey = "keyboard_key_C";
        KeyPageState media = page->PageState();
        media.function = kKeyFunctionMedia;
        media.media = 6;
        KeyPageState macro = page->PageState();
        macro.function = kKeyFunctionMacro;
        macro.macro = -1;
        macro.playMode = 4;
        macro.repeat = 3;
        for (const auto& [name, state] : {std::pair{"keyboard", key}, {"media", media}, {"macro", macro}}) {
            page->ShowPageState(state);
            Save(window, dir, QStringLiteral("keypage_%1%2.png").arg(QLatin1String(name), suffix));
        }
        keyboard->SelectKey(-1);
        if (shownTab)
            shownTab->setChecked(true);
        pages->setCurrentIndex(page0);
        keyPages->setCurrentIndex(keyPage0);
    }
}

// The lighting page of the keyboard, the mouse, the mouse pad and the headset in the modes that show
// more than the usual controls (shown on the page only, nothing stored):
// lightpage_<folder>_mode<N>.png.
void SaveLightPages(CMainWnd* window, const QString& dir, const QString& suffix)
{
    struct Shot
    {
        int kind;
        std::initializer_list<int> modes;
    };
    const Shot shots[] = {{1, {3, 17, 20, 29}}, {2, {0, 11}}, {3, {0, 7}}, {7, {2, 6}}};
    CDeviceList& devices = window->DeviceList();
    for (const Shot& shot : shots) {
        for (int i = 0; i < int(devices.Tabs().size()); ++i) {
            CDeviceOptionUI* tab = devices.Tabs()[size_t(i)];
            CCorvaneUSBDevice* device = tab->GetDevice();
            auto* page = device ? qobject_cast<CLightControlUI*>(device->GetLightPage()) : nullptr;
            if (!tab->IsShown() || !page || device->ClassKind() != shot.kind)
                continue;
            devices.SelectTab(i);
            const int shown = page->GetMode();
            for (int mode : shot.modes) {
                page->SelectMode(mode);
                Save(window, dir,
                     QStringLiteral("lightpage_%1_mode%2%3.png").arg(device->GetDeviceFolderName()).arg(mode).arg(suffix));
            }
            page->SelectMode(shown);
            break;
        }
    }
}

// Waits while the program goes on (timers, the light thread, the picture).
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The keyboard page in a still, a moving and a reactive effect (the screenshot script presses keys
// on the simulated keyboard meanwhile): keyboard_light_*.png; the wave twice, a moment apart.
void SaveKeyboardLights(CMainWnd* window, const QString& dir)
{
    CDeviceList& devices = window->DeviceList();
    for (int i = 0; i < int(devices.Tabs().size()); ++i) {
        CDeviceOptionUI* tab = devices.Tabs()[size_t(i)];
        CCorvaneUSBDevice* device = tab->GetDevice();
        if (!tab->IsShown() || !device || device->ClassKind() != 1)
            continue;
        devices.SelectTab(i);
        const DeviceLightState before = device->GetLightState();
        // Light state words: mode | level << 8 | speed << 16 | direction << 24, then colourful | rgb << 8.
        struct Shot
        {
            const char* name;
            uint32_t w0, w1;
        };
        const Shot shots[] = {
            {"keyboard_light_static", 6 | 9 << 8 | 2 << 16 | 1u << 24, 1},
            {"keyboard_light_wave_a", 1 | 9 << 8 | 4 << 16 | 1u << 24, 1},
            {"keyboard_light_wave_b", 1 | 9 << 8 | 4 << 16 | 1u << 24, 1},
            {"keyboard_light_reactive", 7 | 9 << 8 | 1 << 16 | 1u << 24, 1},
        };
        auto* page = qobject_cast<CLightControlUI*>(device->GetLightPage());
        for (const Shot& shot : shots) {
            // The lighting page names the effect; the light state then gets the shot's own values.
            if (page)
                page->SelectMode(int(shot.w0 & 0xFF));
            device->SetLightState(shot.w0, shot.w1, 0, before.customSlot);
            Wait(600);
            Save(window, dir, QString::fromLatin1(shot.name) + QStringLiteral(".png"));
        }
        if (page)
            page->SelectMode(before.mode);
        device->SetLightState(uint32_t(before.mode) | uint32_t(before.level) << 8 | uint32_t(before.speed) << 16 |
                                  uint32_t(before.direction) << 24,
                              uint32_t(before.colourful) | uint32_t(before.red) << 8 | uint32_t(before.green) << 16 |
                                  uint32_t(before.blue) << 24,
                              before.word, before.customSlot);
        return;
    }
}

// The mouse page in its column wave and in the music mode's level grid (on a dark background, the
// effect colour white): mouse_light_wave<suffix>.png, mouse_light_music<suffix>.png.
void SaveMouseLights(CMainWnd* window, const QString& dir, const QString& suffix)
{
    CDeviceList& devices = window->DeviceList();
    for (CCorvaneUSBDevice* device : devices.Devices().Snapshot(DeviceClass::Mouse)) {
        if (!device->IsOpen())
            continue;
        devices.SelectTab(devices.TabIndexOf(device));
        const DeviceLightState before = device->GetLightState();
        const std::array<int, 3> triple = device->GetLightTriple();
        auto* page = qobject_cast<CLightControlUI*>(device->GetLightPage());
        struct Shot
        {
            const char* name;
            uint32_t w0, w1;
        };
        const Shot shots[] = {
            {"mouse_light_wave", 0 | 4 << 8 | 4 << 16 | 1u << 24, 1},
            {"mouse_light_music", 11 | 4 << 8 | 4 << 16 | 1u << 24, 0},
        };
        device->SetLightTriple(1, 0x00FFFFFF, 0);
        for (const Shot& shot : shots) {
            if (page)
                page->SelectMode(int(shot.w0 & 0xFF));
            device->SetLightState(shot.w0, shot.w1, 0, 0);
            Wait(600);
            if ((shot.w0 & 0xFF) == 11) {
                // A moment of music, louder and louder, fed faster than the light clock takes it.
                for (int i = 0; i < 30; ++i) {
                    const int32_t v = 300 + 40 * i;
                    const int32_t levels[9] = {v, v, v, v, v, v, v, v, v};
                    device->FeedSpectrum(levels, 9);
                    Wait(10);
                }
            }
            Save(window, dir, QString::fromLatin1(shot.name) + suffix + QStringLiteral(".png"));
        }
        if (page)
            page->SelectMode(before.mode);
        device->SetLightTriple(triple[0], triple[1], triple[2]);
        device->SetLightState(uint32_t(before.mode) | uint32_t(before.level) << 8 | uint32_t(before.speed) << 16 |
                                  uint32_t(before.direction) << 24,
                              uint32_t(before.colourful) | uint32_t(before.red) << 8 | uint32_t(before.green) << 16 |
                                  uint32_t(before.blue) << 24,
                              before.word, before.customSlot);
        return;
    }
}

// Synchronised lighting: the keyboard's spectrum handed to every device with the sync button, then
// each synchronised device's page a moment later, lit in the colour they share:
// light_sync_<folder name>.png.
void SaveLightSync(CMainWnd* window, const QString& dir)
{
    CDeviceList& devices = window->DeviceList();
    const auto firstOpen = [&devices](DeviceClass cls) -> CCorvaneUSBDevice* {
        for (CCorvaneUSBDevice* d : devices.Devices().Snapshot(cls)) {
            if (d->IsOpen())
                return d;
        }
        return nullptr;
    };
    CCorvaneUSBDevice* keyboard = firstOpen(DeviceClass::Keyboard);
    if (!keyboard)
        return;
    DeviceLightState record = ReadLightRecord(*keyboard);
    record.mode = CodeOfSharedMode(SyncCodeColumn::Keyboard, SyncLightMode::Spectrum);
    record.level = 9;
    record.speed = 0;
    record.colourful = 1;
    ApplyLightRecord(*keyboard, record);
    devices.SelectTab(devices.TabIndexOf(keyboard));
    if (!window->SameMode())
        return;
    for (DeviceClass cls : {DeviceClass::Keyboard, DeviceClass::Mouse, DeviceClass::MousePad}) {
        if (CCorvaneUSBDevice* device = firstOpen(cls)) {
            devices.SelectTab(devices.TabIndexOf(device));
            Wait(300);
            Save(window, dir, QStringLiteral("light_sync_%1.png").arg(device->GetDeviceFolderName()));
        }
    }
}

void TakeScreenshots(CMainWnd* window, const QString& dir)
{
    QDir().mkpath(dir);
    const int language = window->LanguageIndex();
    // The language in use (Chinese unless one was stored), then English.
    Save(window, dir, QStringLiteral("main.png"));
    SaveDevicePages(window, dir, QString());
    SaveKeyPages(window, dir, QString());
    SaveLightPages(window, dir, QString());
    SaveKeyboardLights(window, dir);
    SaveMouseLights(window, dir, QString());
    window->ApplyLanguage(1);
    Save(window, dir, QStringLiteral("main_en.png"));
    SaveDevicePages(window, dir, QStringLiteral("_en"));
    SaveKeyPages(window, dir, QStringLiteral("_en"));
    SaveLightPages(window, dir, QStringLiteral("_en"));
    SaveMouseLights(window, dir, QStringLiteral("_en"));
    window->ApplyLanguage(language < 0 ? 0 : language);
    window->SetDPI(144);
    Save(window, dir, QStringLiteral("main_dpi144.png"));
    window->SetDPI(96);
    CMenuWnd menu;
    if (menu.Init(QStringLiteral("menu.xml"), QPoint(0, 0), kMenuAlignRight | kMenuAlignBottom, {})) {
        menu.Menu()->setStyleSheet(window->styleSheet());
        menu.Menu()->ensurePolished();
        Save(menu.Menu(), dir, QStringLiteral("tray_menu.png"));
        menu.Close();
    }
    // The music style window, in Chinese and in English.
    for (int lang : {0, 1}) {
        window->ApplyLanguage(lang);
        MusicWnd music(window->AudioStyles().ReadRecord());
        music.setAttribute(Qt::WA_DontShowOnScreen);
        if (music.Create(nullptr, QStringLiteral("  "), QRect(0, 0, MusicWnd::kWidth, MusicWnd::kHeight),
                         true)) {
            Save(&music, dir, lang == 0 ? QStringLiteral("music.png") : QStringLiteral("music_en.png"));
            music.Close(0);
        }
    }
    SaveChildWindowPictures(*window, dir);
    window->ApplyLanguage(language < 0 ? 0 : language);
    SaveLightSync(window, dir);
    window->Close();
}

// Puts the open devices into a light mode and the window into the state the CPU benchmark measures.
void ApplyLightProbe(CMainWnd* window, int mode, int speed, const QString& windowState)
{
    // A mouse numbers its effects its own way: it may be given a mode of its own, and its page shown.
    bool mouseModeOk = false;
    const int mouseMode = qEnvironmentVariableIntValue("ORVID_PROBE_MOUSE_LIGHT_MODE", &mouseModeOk);
    const bool showMouse = qEnvironmentVariable("ORVID_PROBE_PAGE") == QLatin1String("mouse");
    int devices = 0;
    for (CCorvaneUSBDevice* device : window->DeviceList().Devices().SnapshotAll()) {
        if (!device->IsOpen())
            continue;
        const bool mouse = device->ClassKind() == CCorvaneMouseDevice::kClassKind;
        int m = mouse && mouseModeOk ? mouseMode : mode;
        // The keyboard's mode numbers: a mouse pad or a headset takes its own code of the same
        // shared mode (static, spectrum, ...).
        const auto shared = SharedModeOfCode(SyncCodeColumn::Keyboard, mode);
        if (shared && (device->ClassKind() == 3 || device->ClassKind() == 7))
            m = CodeOfSharedMode(SyncCodeColumn::PadOrHeadset, *shared);
        // Mode, brightness level 9, speed, direction 1; one colour (red 0x20, green 0xC0, blue 0xFF).
        device->SetLightState(uint32_t(m & 0xFF) | 9u << 8 | uint32_t(speed & 0xFF) << 16 | 1u << 24,
                              0u | 0x20u << 8 | 0xC0u << 16 | 0xFFu << 24, 0, 0);
        device->StartLightThread();
        if (mouse && showMouse)
            window->DeviceList().SelectTab(window->DeviceList().TabIndexOf(device));
        ++devices;
    }
    if (windowState == QLatin1String("hidden") && window->isVisible())
        window->SendMessage(platform::WM_TRAYICON_MSG, 0, platform::WM_LBUTTONUP);
    else if (windowState == QLatin1String("minimised"))
        window->showMinimized();
    std::fprintf(stderr, "orvid-probe-ready devices=%d visible=%d active=%d\n", devices,
                 window->isVisible() && !window->isMinimized() ? 1 : 0, window->WindowActiveFlag());
    std::fflush(stderr);
}

} // namespace

void StartStartupClock()
{
    Clock().start();
}

void InstallStartupProbes(CMainWnd* window)
{
    if (qEnvironmentVariable("ORVID_FIRST_FRAME_REPORT") == QLatin1String("1"))
        window->installEventFilter(new FirstFrameProbe(
            window, qEnvironmentVariable("ORVID_EXIT_AFTER_FIRST_FRAME") == QLatin1String("1")));
    const QString dir = qEnvironmentVariable("ORVID_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        // After the window has come forward and fitted itself to the monitor (100 ms).
        QTimer::singleShot(1500, window, [window, dir] { TakeScreenshots(window, dir); });
    }
    bool modeOk = false;
    const int mode = qEnvironmentVariableIntValue("ORVID_PROBE_LIGHT_MODE", &modeOk);
    if (modeOk) {
        const int speed = qEnvironmentVariableIntValue("ORVID_PROBE_LIGHT_SPEED");
        const QString state = qEnvironmentVariable("ORVID_PROBE_WINDOW");
        QTimer::singleShot(2000, window,
                           [window, mode, speed, state] { ApplyLightProbe(window, mode, speed, state); });
    }
}

} // namespace orvid

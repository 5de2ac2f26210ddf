// CMainWnd: construction, InitWindow, window initialisation, notification entry and shutdown.
#include "app/main_wnd.h"

#include "app/control_factory.h"
#include "app/device_api_service.h"
#include "app/light_sync.h"
#include "platform/dbus_bridge.h"
#include "platform/registered_messages.h"
#include "platform/trace.h"
#include "platform/ui_language.h"
#include "platform/worker_slots.h"
#include "profiles/data_folders.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QStyle>

namespace orvid {
using namespace platform;

MainWindowGlobals& MainGlobals()
{
    static MainWindowGlobals globals;
    return globals;
}

CMainWnd::CMainWnd()
    : workers_(std::make_unique<WorkerSlots>(this)), api_(std::make_unique<CDeviceApiService>(*this)),
      tray_(std::make_unique<CTrayIcon>())
{
}

void CMainWnd::SetBridge(platform::DBusBridge* bridge)
{
    if (dbus_)
        dbus_->setDeviceApi(nullptr);
    dbus_ = bridge;
    api_->SetBridge(bridge);
    if (dbus_)
        dbus_->setDeviceApi(api_.get());
}

CMainWnd::~CMainWnd()
{
    SetBridge(nullptr);
    // The capture and the sampler send to this window: they stop before it goes.
    StopMusicInputs();
    // Workers first: nothing they reach may go before them.
    workers_.reset();
    trayMenu_.reset();
    macroActionMenu_.reset();
    TearDownDeviceTabs();
    if (deviceList_)
        deviceList_->Devices().Clear();
    if (MainGlobals().window == this)
        MainGlobals().window = nullptr;
}

QWidget* CMainWnd::CreateControl(const QString& className, QWidget* parent)
{
    return CreateMainWindowControl(className, parent, this);
}

void CMainWnd::InitWindow()
{
    trace("InitWindow");
    // The window is sized by FitToMonitor; the user may still resize it past its minimum.
    CResourceManager::GetInstance().LoadLanguage(QStringLiteral("lan_cn.xml"));
    RegisterSkinReceiver();

    closeBtn_ = FindControl(QStringLiteral("closebtn"));
    maxBtn_ = FindControl(QStringLiteral("maxbtn"));
    restoreBtn_ = FindControl(QStringLiteral("restorebtn"));
    minBtn_ = FindControl(QStringLiteral("minbtn"));
    skinBtn_ = FindControl(QStringLiteral("skinbtn"));
    gameModeBtn_ = FindControl(QStringLiteral("gamemodebtn"));
    cloudBtn_ = FindControl(QStringLiteral("cloudbtn"));
    smartEyesBtn_ = FindControl(QStringLiteral("smarteyesbtn"));
    setBtn_ = FindControl(QStringLiteral("setbtn"));
    // Cloud sharing and eye care have nothing behind them on this desktop: not offered.
    for (QWidget* unused : {cloudBtn_, smartEyesBtn_}) {
        if (unused)
            unused->hide();
    }
    if (auto* gameMode = qobject_cast<QAbstractButton*>(gameModeBtn_))
        gameMode->setCheckable(true);
    // Without a tray the tray menu's items (settings, About, Exit) are reached from the window.
    menuBtn_ = FindControl(QStringLiteral("menubtn"));
    if (menuBtn_)
        menuBtn_->setVisible(!CTrayIcon::IsAvailable());

    if (QWidget* version = FindControl(QStringLiteral("version_text")))
        CResourceManager::SetControlText(version, QStringLiteral("Orvid Sync " ORVID_VERSION));

    currentKeyboard_ = 0;
    currentMouse_ = 0;
    MainGlobals().window = this;

    const QIcon icon(CDialogBuilder::ResolvePath(QStringLiteral("common/logo.png")));
    setWindowIcon(icon);
    tray_->CreateTrayIcon(icon, QStringLiteral("Orvid Sync"), [this](unsigned mouseMessage) {
        PostMessage(WM_TRAYICON_MSG, 0, static_cast<LParam>(mouseMessage));
    });
}

void CMainWnd::OnWindowInit()
{
    // Other programs reach the window over the session bus; there is no privilege filter to open.
    const AppMessages& ids = appMessages();
    (void)ids;
    if (dbus_)
        dbus_->postLightControlOut(1, 1);
    ApplyLanguage(ReadLanguageIndex());
    PrepareDeviceList();
    if (QScreen* s = QGuiApplication::primaryScreen()) {
        MainGlobals().screenWidth = s->geometry().width();
        MainGlobals().screenHeight = s->geometry().height();
    }
    ShowWindow(false, true);
    // The twenty stop events exist with the slots; slot 0 scans for devices, slot 8 synchronises
    // the lights of several devices.
    StartDeviceScan();
    StartLightSync();
    SetTimer(kTimerFitToMonitor, 100);
    LoadAudioStyles();
}

void CMainWnd::LoadAudioStyles()
{
    audioStyleStore_.Load();
    LoadMusicStyleRecord(audioStyleStore_.Document());
}

void CMainWnd::OnWindowSize()
{
    if (!displayChanged_)
        return;
    displayChanged_ = false;
    FitToMonitor();
}

bool CMainWnd::OnClick(TNotifyUI& msg)
{
    QWidget* sender = msg.pSender;
    const QString name = msg.SenderName();
    auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    if (is("closebtn")) {
        CloseChildWindows();
        HideToTray();
        SetPollingPaused(true);
        return true;
    }
    if (is("nodevice_ok_btn")) {
        HideToTray(); // minimised where the desktop has no tray to bring it back from
        return false; // the remaining names are still tested
    }
    if (is("control_light_status")) {
        ToggleLightControl();
        return true;
    }
    if (sender && sender == minBtn_) {
        SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
        return true;
    }
    if (sender && sender == maxBtn_) {
        SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
        return true;
    }
    if (sender && sender == restoreBtn_) {
        SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
        return true;
    }
    if (is("skinbtn")) {
        OpenSkinWindow();
        return true;
    }
    if (is("gamemodebtn")) {
        SetGameMode(!gameMode_);
        return true;
    }
    if (is("menubtn")) {
        ShowWindowMenu();
        return true;
    }
    if (is("setbtn")) {
        OpenSettings(false);
        return true;
    }
    return false;
}

void CMainWnd::HideToTray()
{
    // Without a tray on the desktop a hidden window could not be brought back; it is minimised
    // to the task bar instead.
    if (CTrayIcon::IsAvailable())
        ShowWindow(false, false);
    else
        showMinimized();
}

void CMainWnd::ToggleLightControl()
{
    lightControl_ = lightControl_ == 0 ? 1 : 0;
    if (dbus_)
        dbus_->postLightControlOut(1, lightControl_);
    ShowLightControlStatus();
    HandLightControlToDevices(lightControl_);
}

void CMainWnd::ShowLightControlStatus()
{
    QWidget* status = FindControl(QStringLiteral("control_light_status"));
    if (!status)
        return;
    const QString text = lightControl_ ? QStringLiteral("控制灯光") : QStringLiteral("不控制灯光");
    CResourceManager::SetControlText(status, text);
    trace(QStringLiteral("control_light_status ") + text);
    status->setProperty("lightoff", lightControl_ == 0);
    status->style()->unpolish(status);
    status->style()->polish(status);
}

void CMainWnd::UpdateNoDeviceHint(bool show)
{
    if (QWidget* hint = FindControl(QStringLiteral("No_device_Link")))
        hint->setVisible(show);
}

void CMainWnd::OnItemActivate(TNotifyUI& msg)
{
    if (msg.SenderName() == QLatin1String("macro_action"))
        OpenMacroActionMenu(msg);
}

void CMainWnd::OnSetFocus(TNotifyUI& msg)
{
    if (msg.SenderName() == QLatin1String("keyset_keyboard_text_edit"))
        SendMessage(WM_TEXT_HOOK_MSG, 1, 0);
}

void CMainWnd::StopWorkers()
{
    trace("退出测试");
    ShowWindow(false, false);
    // A game light still shown gives the keyboard's profile its own mode back before the end.
    if (gameLightDevice_) {
        RestoreGameLight(gameLightDevice_.data());
        gameLightDevice_.clear();
    }
    LeaveGameModeForExit();
    workers_->stopAll();
}

void CMainWnd::SendWorkToolInfo()
{
    if (!dbus_ || !dbus_->workToolPresent())
        return;
    const std::vector<WorkToolDeviceRow> rows = DeviceTypeRows();
    const auto block = BuildWorkToolBlock(rows);
    dbus_->sendWorkToolData(COPYDATA_WORKTOOL, QByteArray(reinterpret_cast<const char*>(block.data()),
                                                          static_cast<int>(block.size())));
}

} // namespace orvid

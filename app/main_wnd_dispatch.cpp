// CMainWnd: the notification entry and the routing of every control's notification to the
// operation that serves it (the rows are in app/dispatch_table.cpp).
#include "app/main_wnd.h"

#include "app/device_api_service.h"
#include "app/dispatch_table.h"
#include "app/page_rows.h"

#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "pages/device_key_button.h"
#include "pages/device_profile_ui.h"
#include "pages/macro_control.h"
#include "platform/trace.h"
#include "platform/window_messages.h"

#include <QAbstractButton>
#include <QTextEdit>

namespace orvid {
using namespace platform;

namespace detail {
// When set, this hook is called with each row's operation and argument just before RunDispatchOp
// runs it; when empty, dispatch goes on without it.
std::function<void(DispatchOp op, int arg)> g_dispatchReached;
} // namespace detail

namespace {

// Rows that follow a choice among options: only the option that became selected acts (its group
// reports the one it unchecked as well).
bool ActsOnSelectionOnly(DispatchOp op)
{
    // For a select notification whose wParam is 0, DispatchRows skips the rows listed here, so a
    // group reporting both the option it unchecked and the one it checked acts once. Any other
    // operation runs for both reports.
    switch (op) {
    case DispatchOp::PollingRate:
    case DispatchOp::RepeatDelay:
    case DispatchOp::MouseSettingsPage:
    case DispatchOp::DpiStageSelect:
    case DispatchOp::ShootGun:
    case DispatchOp::ShootBullet:
    case DispatchOp::MagicVoice:
    case DispatchOp::HeadsetEqPreset:
    case DispatchOp::PageTab:
    case DispatchOp::LightDirection:
        return true;
    default:
        return false;
    }
}

// Rows listed here reach RunMouseSettingsOp only when the current device is a mouse. For any other
// device they are dropped, and no change is noted with the API service.
bool IsMouseSettingsOp(DispatchOp op)
{
    switch (op) {
    case DispatchOp::DpiStageEnable:
    case DispatchOp::DpiStageSelect:
    case DispatchOp::MouseSettingsPage:
    case DispatchOp::PointerPrecision:
    case DispatchOp::ScrollByPages:
    case DispatchOp::DpiStageValue:
    case DispatchOp::PointerSpeed:
    case DispatchOp::ScrollSpeed:
    case DispatchOp::DoubleClickTime:
    case DispatchOp::LiveDpiStage:
    case DispatchOp::DpiStageTyped:
        return true;
    default:
        return false;
    }
}

// These rows go to RouteToLightPage whatever the current device is. RunDispatchOp tests the
// headset and shoot groups first, so a row in one of those groups never gets here.
bool IsLightPageOp(DispatchOp op)
{
    switch (op) {
    case DispatchOp::TakeCollectedColour:
    case DispatchOp::TakeMusicCollectedColour:
    case DispatchOp::CloseMusicBackgroundColour:
    case DispatchOp::LightDirection:
    case DispatchOp::LightColourful:
    case DispatchOp::MusicColourful:
    case DispatchOp::MusicColourTarget:
    case DispatchOp::LightBrightness:
    case DispatchOp::LightSpeed:
    case DispatchOp::LightMode:
    case DispatchOp::CustomLightMode:
    case DispatchOp::LightGroupMode:
    case DispatchOp::MusicStyle:
    case DispatchOp::LightColour:
    case DispatchOp::MusicColour:
    case DispatchOp::LightChannelTyped:
    case DispatchOp::MusicChannelTyped:
        return true;
    default:
        return false;
    }
}

} // namespace

// Item activation and focus return at once, so the base window's Notify never sees them. Clicks go
// to OnClick first, and only reach the rows when it declines them.
void CMainWnd::Notify(TNotifyUI& msg)
{
    const QString& type = msg.sType;
    // The route is worked out once from the type and decides tracing, handling and passing on.
    const NotifyRoute route = RouteOfType(type);
    // Timer notifications are not traced.
    if (route != NotifyRoute::Timer)
        trace(type + QLatin1Char(' ') + msg.SenderName());
    // These two have handlers of their own.
    if (type == QLatin1String(notify::kItemActivate)) {
        OnItemActivate(msg);
        return;
    }
    if (type == QLatin1String(notify::kSetFocus)) {
        OnSetFocus(msg);
        return;
    }
    switch (route) {
    case NotifyRoute::WindowInit:
        OnWindowInit();
        break;
    case NotifyRoute::WindowSize:
        OnWindowSize();
        break;
    case NotifyRoute::Click:
        // OnClick returns false for names it does not serve and for "nodevice_ok_btn", so the
        // dispatch table still sees those clicks.
        if (!OnClick(msg))
            DispatchRows(route, msg);
        break;
    case NotifyRoute::Timer:
    case NotifyRoute::Ignored:
    case NotifyRoute::Swallowed:
    case NotifyRoute::Unknown:
        break;
    // Every other route, such as Select, is served only by the dispatch rows.
    default:
        DispatchRows(route, msg);
        break;
    }
    // The base window handles the notification after this window, for each route PassedOn accepts.
    if (PassedOn(route))
        WindowImplBase::Notify(msg);
}

// With no current device the class is 0, and KindMeets measures each row's need against that.
int CMainWnd::CurrentDeviceClass() const
{
    CCorvaneUSBDevice* device = CurrentDevice();
    return device ? device->ClassKind() : 0;
}

void CMainWnd::DispatchRows(NotifyRoute route, TNotifyUI& msg)
{
    // All rows matching the route and sender name run in table order, so one notification can
    // start several operations.
    for (const DispatchHit& hit : MatchDispatch(route, msg.SenderName())) {
        // A None row, or a row whose device-class need the current device does not meet, is passed
        // over without stopping the loop.
        if (hit.op == DispatchOp::None || !KindMeets(hit.needs, CurrentDeviceClass()))
            continue;
        if (route == NotifyRoute::Select && ActsOnSelectionOnly(hit.op) && msg.wParam == 0)
            continue;
        if (detail::g_dispatchReached)
            detail::g_dispatchReached(hit.op, hit.arg);
        RunDispatchOp(hit, msg);
    }
}

// Groups are tried in a fixed order: headset, shoot page, light page, mouse settings, then the
// single operations below. `keyboard` is null unless the current device is a keyboard.
void CMainWnd::RunDispatchOp(const DispatchHit& hit, TNotifyUI& msg)
{
    CCorvaneUSBDevice* device = CurrentDevice();
    auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(device);
    // The headset route is given the window's DPI, and any change is noted with the API service
    // afterwards.
    if (IsHeadsetRow(hit.op)) {
        RouteToHeadset(device, hit, msg, this, GetDPI());
        api_->NoteChanges();
        return;
    }
    // The shoot page opens or saves its files through the window's picker, passed in as a
    // callback.
    if (IsShootPageOp(hit.op)) {
        RouteToShootPage(device, hit, [this](bool save) { return PickShootingFile(save); });
        return;
    }
    if (IsLightPageOp(hit.op)) {
        RouteToLightPage(device, hit, msg);
        return;
    }
    if (IsMouseSettingsOp(hit.op)) {
        if (auto* mouse = qobject_cast<CCorvaneMouseDevice*>(device)) {
            // The row's argument is the stage number from the control's name, and wParam is the
            // notification's value.
            RunMouseSettingsOp(*mouse, hit.op, hit.arg, static_cast<int>(msg.wParam));
            api_->NoteChanges();
        }
        return;
    }
    switch (hit.op) {
    case DispatchOp::KeyClick:
        KeyClickFlow(device, hit.arg);
        break;
    case DispatchOp::OpenControlPanel:
        OpenControlPanel(hit.arg);
        break;
    case DispatchOp::CustomLightColour:
        if (keyboard)
            keyboard->SetCustomColourChoice(hit.arg);
        break;
    case DispatchOp::OpenDpiPalette:
        OpenDpiPalette(hit.arg);
        break;
    case DispatchOp::RestoreDefaults:
        RestoreDeviceDefaults();
        break;
    case DispatchOp::ClearRepeatTest:
        if (auto* box = device->findChild<QTextEdit*>(QStringLiteral("repeat_input_richedit")))
            box->clear();
        break;
    case DispatchOp::ProfileAdd:
    case DispatchOp::ProfileDelete:
    case DispatchOp::ProfileCopy:
    case DispatchOp::ProfileExport:
    case DispatchOp::ProfileImport:
    case DispatchOp::DeviceReset:
    case DispatchOp::ProfileRename:
    case DispatchOp::ProfileFunctionPanel:
        RunProfileRow(hit.op);
        break;
    // A chosen profile is not applied here; the timer kTimerProfileApply applies it 400 ms later.
    case DispatchOp::ProfileChosen:
        SetTimer(kTimerProfileApply, 400);
        break;
    // The key page applies every choice itself the moment it is made (the key save flow) and
    // keeps its write button's state; the window gives the device selection back.
    case DispatchOp::KeySave:
    case DispatchOp::KeyDefault:
    case DispatchOp::KeySaveAfterChange:
    case DispatchOp::KeyCombination:
        // The save rows release the device tabs and profile page with `enabled` false, while
        // cancel passes true.
        LockDeviceSelection(false, false);
        break;
    case DispatchOp::KeyCancel:
        LockDeviceSelection(false, true);
        break;
    // These rows match controls whose pages act for themselves, so the window has nothing to do
    // for them.
    case DispatchOp::KeyWriteAll:
    case DispatchOp::KeyFunctionGroup:
    case DispatchOp::KeyMacroEndMode:
    case DispatchOp::OnScreenKeyboard:
        break;
    // The macro editor handles its own buttons and list; it asks, tells, picks files and locks the
    // device selection through the window (BindMacroEditors).
    case DispatchOp::MacroRecordStart:
    case DispatchOp::MacroRecordStop:
    case DispatchOp::MacroAdd:
    case DispatchOp::MacroDelete:
    case DispatchOp::MacroRename:
    case DispatchOp::MacroSave:
    case DispatchOp::MacroCancel:
    case DispatchOp::MacroExport:
    case DispatchOp::MacroImport:
    case DispatchOp::MacroInsertHorizontalMove:
    case DispatchOp::MacroInsertVerticalMove:
    case DispatchOp::MacroChosen:
        break;
    // Moving a macro action releases the device selection in the same way a key save does.
    case DispatchOp::MacroMoveAction:
        LockDeviceSelection(false, false);
        break;
    // The pause click is handed to the first macro editor among the device's children, with the
    // notification's type and sender.
    case DispatchOp::MacroPauseLeft:
        if (auto* editor = device->findChild<CMacroControlUI*>())
            editor->Notify(msg.sType, msg.pSender);
        break;
    // SameMode reports whether anything changed, but that result is not used here.
    case DispatchOp::SameMode:
        SameMode();
        break;
    // Device step and tab notifications belong to the device list. Before the list exists, they
    // are dropped.
    case DispatchOp::DeviceStep:
    case DispatchOp::DeviceTabs:
        if (deviceList_)
            deviceList_->HandleNotify(msg);
        break;
    case DispatchOp::OpenMusicStyles:
        OpenMusicWindow();
        break;
    // This row only acts on selection, so only the newly checked rate gets here. A keyboard stores
    // the rate and then writes its settings block, while a mouse passes the rate to its settings
    // page.
    case DispatchOp::PollingRate:
        if (keyboard) {
            keyboard->SetPollingRate(hit.arg);
            keyboard->WriteSettings(0, 0);
            api_->NoteChanges();
        } else if (auto* mouse = qobject_cast<CCorvaneMouseDevice*>(device)) {
            mouse->SettingsPage().OnPollingRate(hit.arg);
            api_->NoteChanges();
        }
        break;
    case DispatchOp::RepeatDelay:
        if (keyboard) {
            keyboard->SetRepeatDelay(hit.arg);
            api_->NoteChanges();
        }
        break;
    // wParam non-zero turns the flag on. `keyboard` is passed even when it is null.
    case DispatchOp::KeyboardFlag:
        SetKeyboardFlag(keyboard, hit.arg, msg.wParam != 0);
        break;
    // Unlike the repeat delay, the repeat rate comes from the notification's wParam rather than
    // the row's argument.
    case DispatchOp::RepeatRate:
        if (keyboard) {
            keyboard->SetRepeatRate(static_cast<int>(msg.wParam));
            api_->NoteChanges();
        }
        break;
    case DispatchOp::PageTab:
        ShowPageTab(device, hit.arg);
        break;
    case DispatchOp::ColourChannelLabel:
        ShowColourChannel(hit.arg, static_cast<int>(msg.wParam));
        break;
    case DispatchOp::LiveDpiEdit:
        ShowDpiInEdit(hit.arg, static_cast<int>(msg.wParam));
        break;
    case DispatchOp::DpiEditTyped:
        TakeTypedDpi(msg.pSender, hit.arg);
        break;
    // Leaving the key text edit sends wParam 0; OnSetFocus on "keyset_keyboard_text_edit" sends 1.
    case DispatchOp::KeyTextLeft:
        SendMessage(WM_TEXT_HOOK_MSG, 0, 0);
        break;
    case DispatchOp::PictureSelection:
        // The picture marked the keys its band covered. A keyboard's lighting page in the custom
        // mode colours them; a selection nothing uses loses its outline at once.
        if (keyboard)
            keyboard->PaintSelectedKeys();
        else if (device)
            for (CDeviceKeyButtonUI* button : device->findChildren<CDeviceKeyButtonUI*>())
                button->SetRubberSelected(0);
        break;
    default:
        break;
    }
}

// `stage` picks the DPI stage or the settings tab. `value` is only read by LiveDpiStage.
void CMainWnd::RunMouseSettingsOp(CCorvaneMouseDevice& mouse, DispatchOp op, int stage, int value)
{
    MouseSettingsPage& page = mouse.SettingsPage();
    switch (op) {
    case DispatchOp::DpiStageEnable:
        page.OnEnableChanged(stage);
        break;
    case DispatchOp::DpiStageSelect:
        page.OnSelectChanged(stage);
        break;
    case DispatchOp::MouseSettingsPage:
        page.ShowSettingsPage(stage);
        break;
    case DispatchOp::PointerPrecision:
        page.OnPointerPrecision();
        break;
    case DispatchOp::ScrollByPages:
        page.OnScrollByPages();
        break;
    // The release of a stage slider is the step that stores the value and sends it to the mouse.
    case DispatchOp::DpiStageValue:
        page.OnSliderReleased(stage);
        break;
    case DispatchOp::PointerSpeed:
        page.OnPointerSpeed();
        break;
    case DispatchOp::ScrollSpeed:
        page.OnScrollSpeed();
        break;
    case DispatchOp::DoubleClickTime:
        page.OnDoubleClickTime();
        break;
    case DispatchOp::LiveDpiStage:
        // While the slider is dragged the page only shows; the release stores and sends.
        page.OnSliderMoved(stage, value);
        break;
    case DispatchOp::DpiStageTyped:
        page.OnEditTyped(stage);
        break;
    default:
        break;
    }
}

} // namespace orvid

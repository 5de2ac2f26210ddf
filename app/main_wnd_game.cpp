// CMainWnd: game mode (the title bar's "gamemodebtn") and the game light effect (the game messages
// Game_Start, Game_End, Game_Kill and Game_Death from other programs).
#include "app/main_wnd.h"

#include "devices/corvane_keyboard_device.h"
#include "platform/trace.h"

#include <QAbstractButton>

#include <array>
#include <chrono>
#include <cstring>
#include <type_traits>

namespace orvid {

namespace {

// How long the end of the program waits for the keyboards to take their own settings back.
constexpr std::chrono::milliseconds kExitWriteWait{1000};

// The light modes a keyboard's record can hold (its lighting page's list).
constexpr std::intptr_t kKeyboardLightModes = 31;

using LightRecordBytes = std::array<std::uint8_t, 14>;
static_assert(sizeof(LightInfo) == sizeof(LightRecordBytes) && std::is_trivially_copyable_v<LightInfo>);

LightRecordBytes BytesOf(const LightInfo& light)
{
    LightRecordBytes bytes;
    std::memcpy(bytes.data(), &light, bytes.size());
    return bytes;
}

LightInfo LightOf(const LightRecordBytes& bytes)
{
    LightInfo light;
    std::memcpy(&light, bytes.data(), bytes.size());
    return light;
}

// The game light works on a device whose lighting is its own (a keyboard).
CCorvaneKeyboardDevice* GameLightKeyboard(CCorvaneUSBDevice* device)
{
    return device && device->HasOwnLighting() ? qobject_cast<CCorvaneKeyboardDevice*>(device) : nullptr;
}

} // namespace

// --- game mode ---

void CMainWnd::SetGameMode(bool on)
{
    gameMode_ = on;
    if (auto* button = qobject_cast<QAbstractButton*>(gameModeBtn_))
        button->setChecked(on);
    platform::trace(on ? QStringLiteral("game mode on") : QStringLiteral("game mode off"));
    HandGameModeToKeyboards();
}

void CMainWnd::HandGameModeToKeyboards()
{
    if (!deviceList_)
        return;
    for (CCorvaneUSBDevice* device : deviceList_->Devices().Snapshot(DeviceClass::Keyboard)) {
        if (auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(device))
            keyboard->SetGameMode(gameMode_);
    }
}

void CMainWnd::LeaveGameModeForExit()
{
    if (!gameMode_ || !deviceList_)
        return;
    // Each keyboard gets its own Windows-key setting back before the program ends: left locked, the
    // next start would read the lock as the user's own. The writes are waited for, within a bound.
    SetGameMode(false);
    const auto deadline = std::chrono::steady_clock::now() + kExitWriteWait;
    for (CCorvaneUSBDevice* device : deviceList_->Devices().Snapshot(DeviceClass::Keyboard)) {
        auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(device);
        if (!keyboard)
            continue;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (const auto write = keyboard->LastSettingsBlockWrite(); write && left.count() > 0)
            write->done.wait(left);
    }
}

// --- game light effect ---

void CMainWnd::GameLightEffect(std::uintptr_t w, std::intptr_t mode)
{
    CCorvaneUSBDevice* device = CurrentDevice();
    if (!device)
        return;
    // An effect still shown on another device (the page changed meanwhile) ends there first, so
    // that no device keeps a game light.
    if (gameLightDevice_ && gameLightDevice_.data() != device)
        RestoreGameLight(gameLightDevice_.data());
    ApplyGameLight(device, w, mode);
    gameLightDevice_ = device;
    SetTimer(kTimerGameLight, 5000);
}

void CMainWnd::ApplyGameLight(CCorvaneUSBDevice* device, std::uintptr_t w, std::intptr_t mode)
{
    CCorvaneKeyboardDevice* keyboard = GameLightKeyboard(device);
    if (!keyboard)
        return;
    // The game light takes the keyboard out of synchronised lighting.
    keyboard->SetLightSync(0);
    // The mode comes from another program: one the keyboard does not have changes nothing.
    if (mode < 0 || mode >= kKeyboardLightModes) {
        platform::tracef("game light: mode %ld refused", long(mode));
        return;
    }
    LightRecordBytes record = BytesOf(keyboard->ProfileData().GetLightInfo());
    if (!ApplyGameLightToRecord(record, w, mode))
        return;
    keyboard->StoreLightInfo(LightOf(record), true, false);
    keyboard->ShowLightOnPage();
}

void CMainWnd::RestoreGameLight(CCorvaneUSBDevice* device)
{
    CCorvaneKeyboardDevice* keyboard = GameLightKeyboard(device);
    if (!keyboard)
        return;
    keyboard->SetLightSync(0);
    LightRecordBytes record = BytesOf(keyboard->ProfileData().GetLightInfo());
    if (!RestoreGameLightRecord(record))
        return;
    keyboard->StoreLightInfo(LightOf(record), true, false);
    keyboard->ShowLightOnPage();
}

} // namespace orvid

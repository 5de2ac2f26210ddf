// The main window's routing of control notifications: per notification type, the control names
// (whole, or a prefix numbered by a suffix) with the operation they reach and the kind of current
// device the operation needs. The window (app/main_wnd_dispatch.cpp) carries the operations out.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

namespace orvid {

// What the notification types lead to, in the order the window tests them.
enum class NotifyRoute : std::uint8_t
{
    Timer,      // nothing (and not traced)
    WindowInit,
    WindowSize,
    Colour,     // colour rows
    Click,      // the window's own buttons, then the click rows
    Ignored,    // no action; passed on
    Select,     // selection rows (options, check boxes)
    Value,      // slider rows
    LiveValue,  // slider rows while dragged
    Item,       // combo box and list rows
    Swallowed,  // no action, and not passed on
    Edit,       // edit rows (focus left)
    Return,     // return rows (Enter in an edit)
    SelectEnd,  // rubber-band selection of the pictures
    Unknown,    // a type of no row: passed on
};
NotifyRoute RouteOfType(const QString& type);
// Whether the window passes the notification on to the UI layer's own handler afterwards.
bool PassedOn(NotifyRoute route);

// The current device a row needs; without it the row does nothing.
enum class Needs : std::uint8_t
{
    Nothing,
    Device,
    Keyboard,
    Mouse,
    KeyboardOrMouse,
    Headset,
};

enum class DispatchOp : std::uint16_t
{
    None,
    // click
    KeyClick,
    TakeCollectedColour,
    TakeMusicCollectedColour,
    OpenControlPanel,
    OpenDpiPalette,
    RestoreDefaults,
    ClearRepeatTest,
    ProfileAdd,
    ProfileDelete,
    ProfileExport,
    ProfileImport,
    ProfileCopy,
    DeviceReset,
    ProfileRename,
    KeySave,
    KeyDefault,
    KeyCancel,
    KeyWriteAll,
    MacroRecordStart,
    MacroRecordStop,
    MacroAdd,
    MacroDelete,
    MacroRename,
    MacroSave,
    MacroCancel,
    MacroExport,
    MacroImport,
    MacroMoveAction,
    ShootSave,
    ShootReset,
    ShootImport,
    ShootExport,
    BulletStep,
    CustomLightColour,
    SameMode,
    HeadsetEqSave,
    HeadsetEqDelete,
    ProfileFunctionPanel,
    MacroInsertHorizontalMove,
    MacroInsertVerticalMove,
    DeviceStep,
    CloseMusicBackgroundColour,
    OpenMusicStyles,
    OnScreenKeyboard,
    // selectchanged
    DpiStageEnable,
    DpiStageSelect,
    PollingRate,
    RepeatDelay,
    MouseSettingsPage,
    ShootGun,
    ShootBullet,
    MagicVoice,
    HeadsetEqPreset,
    KeyCombination,
    PointerPrecision,
    ScrollByPages,
    KeyboardFlag,
    DeviceTabs,
    PageTab,
    LightDirection,
    LightColourful,
    BulletCompensation,
    MagicVoiceEnable,
    MicrophoneSwitch,
    MusicColourful,
    MusicColourTarget,
    // valuechanged
    DpiStageValue,
    HeadsetEqBand,
    PointerSpeed,
    ScrollSpeed,
    DoubleClickTime,
    RepeatRate,
    LightBrightness,
    LightSpeed,
    MicrophoneLevel,
    ColourChannelLabel,
    // movevaluechanged
    LiveDpiEdit,
    LiveDpiStage,
    // itemselect
    ProfileChosen,
    LightMode,
    CustomLightMode,
    KeyFunctionGroup,
    KeyMacroEndMode,
    MacroChosen,
    HeadsetCustomEq,
    LightGroupMode,
    MusicStyle,
    // colorchanged
    LightColour,
    MusicColour,
    // killfocus
    DpiEditTyped,
    DpiStageTyped,
    LightChannelTyped,
    MusicChannelTyped,
    KeyTextLeft,
    BulletValueTyped,
    MacroPauseLeft,
    // click_select_end
    PictureSelection,
    // follows some item and edit rows of the key page
    KeySaveAfterChange,
};

// The operation's name, for traces and tests.
const char* DispatchOpName(DispatchOp op);

// One operation a notification reaches: the row's operation, its argument (the number of an
// indexed name, or the row's fixed value) and what it needs.
struct DispatchHit
{
    DispatchOp op = DispatchOp::None;
    int arg = 0;
    Needs needs = Needs::Nothing;
};

// The rows a notification of `route` from control `name` reaches, in order (at most one row of the
// type's table, then the key save that follows some key page rows). The window's own buttons
// ("closebtn" … "setbtn") are not rows here.
std::vector<DispatchHit> MatchDispatch(NotifyRoute route, const QString& name);

// Device classes as the rows need them: 1 keyboard, 2 mouse, 3 mouse pad, 7 headset.
bool KindMeets(Needs needs, int deviceClass);

} // namespace orvid

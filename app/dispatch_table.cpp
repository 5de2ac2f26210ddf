/*
 * Routes a control notification in two steps. RouteOfType turns the notification's type string
 * into a NotifyRoute, and MatchDispatch looks the control's name up in that route's table of rows.
 * Each Row pairs a name with an operation, the kind of current device it needs and a fixed
 * argument; the name is matched whole or as the prefix of an indexed name. MatchDispatch returns
 * at most one row's hit, plus a trailing key save for some key page names. KindMeets tells the
 * caller whether the current device satisfies a hit's Needs, and DispatchOpName turns an op into
 * text for traces.
 */
#include "app/dispatch_table.h"

#include "app/indexed_name.h"

#include <iterator>
#include <span>

namespace orvid {

namespace {

enum class Match : std::uint8_t
{
    Exact,     // the whole name, ignoring case
    ExactCase, // the whole name, case-sensitive
    Indexed,   // the prefix of an indexed name, ignoring case; the argument is its number
};

// One table entry. For Indexed rows arg is never used, because the hit carries the number parsed
// from the control's name instead.
struct Row
{
    const char* name;
    Match match;
    // Not used in matching. It is copied into the hit, and the caller checks it with KindMeets
    // against the current device.
    Needs needs;
    DispatchOp op;
    int arg = 0; // the fixed argument of an exact row
};

using enum DispatchOp;
// One-letter aliases keep the many table rows on one line each.
constexpr Match I = Match::Indexed;
constexpr Match E = Match::Exact;
constexpr Match C = Match::ExactCase;

// Notification types, in the order they are tested.
struct TypeRoute
{
    const char* type;
    NotifyRoute route;
};
// RouteOfType scans these in order and returns the first equal type. A repeated type would reach
// only its first route, and a type found nowhere gives Unknown.
const TypeRoute kTypes[] = {
    {"timer", NotifyRoute::Timer},
    {"windowinit", NotifyRoute::WindowInit},
    {"windowsize", NotifyRoute::WindowSize},
    {"colorchanged", NotifyRoute::Colour},
    {"click", NotifyRoute::Click},
    {"msleave", NotifyRoute::Ignored},
    {"msenter", NotifyRoute::Ignored},
    {"selectchanged", NotifyRoute::Select},
    {"valuechanged", NotifyRoute::Value},
    {"movevaluechanged", NotifyRoute::LiveValue},
    {"itemselect", NotifyRoute::Item},
    {"itemclick", NotifyRoute::Ignored},
    {"textchanged", NotifyRoute::Ignored},
    {"click_wpremove", NotifyRoute::Swallowed},
    {"click_wpadd", NotifyRoute::Swallowed},
    {"click_wpedit", NotifyRoute::Swallowed},
    {"click_wpselect", NotifyRoute::Swallowed},
    {"killfocus", NotifyRoute::Edit},
    {"return", NotifyRoute::Return},
    {"click_select_end", NotifyRoute::SelectEnd},
};

// Clicks after the window's own buttons. Indexed rows first, as they are tested in that order.
const Row kClickRows[] = {
    {"key_", I, Needs::Device, KeyClick},
    {"color_option_", I, Needs::Device, TakeCollectedColour},
    {"audiocolor_option_", I, Needs::Nothing, TakeMusicCollectedColour},
    {"windowdeviceset_", I, Needs::Nothing, OpenControlPanel},
    {"DPI_color_option_", I, Needs::Nothing, OpenDpiPalette},
    {"default_btn", E, Needs::Device, RestoreDefaults},
    {"reset_repeat_btn", E, Needs::Keyboard, ClearRepeatTest},
    {"device_add_btn", E, Needs::Device, ProfileAdd},
    {"device_sub_btn", E, Needs::Device, ProfileDelete},
    {"device_export_btn", E, Needs::Device, ProfileExport},
    {"device_import_btn", E, Needs::Device, ProfileImport},
    {"device_copy_btn", E, Needs::Device, ProfileCopy},
    {"device_reset_btn", E, Needs::Nothing, DeviceReset},
    {"device_profile_edit_save_btn", E, Needs::Device, ProfileRename},
    {"key_butt_keysave", E, Needs::KeyboardOrMouse, KeySave},
    {"key_butt_keydefalut", E, Needs::KeyboardOrMouse, KeyDefault},
    {"key_butt_keycancel", E, Needs::KeyboardOrMouse, KeyCancel},
    {"key_butt_prosave", E, Needs::KeyboardOrMouse, KeyWriteAll},
    {"macro_btn_starredio", E, Needs::KeyboardOrMouse, MacroRecordStart},
    {"macro_btn_stopredio", E, Needs::KeyboardOrMouse, MacroRecordStop},
    {"macro_btn_name_add", E, Needs::KeyboardOrMouse, MacroAdd},
    {"macro_btn_name_sub", E, Needs::KeyboardOrMouse, MacroDelete},
    {"macro_btn_name_edit", E, Needs::KeyboardOrMouse, MacroRename},
    {"macro_btn_save", E, Needs::KeyboardOrMouse, MacroSave},
    {"macro_btn_cancel", E, Needs::KeyboardOrMouse, MacroCancel},
    {"macro_btn_export", E, Needs::KeyboardOrMouse, MacroExport},
    {"macro_btn_import", E, Needs::KeyboardOrMouse, MacroImport},
    {"macro_btn_up", E, Needs::KeyboardOrMouse, MacroMoveAction, 0},
    {"macro_btn_down", E, Needs::KeyboardOrMouse, MacroMoveAction, 1},
    {"macro_btn_uptop", E, Needs::KeyboardOrMouse, MacroMoveAction, 2},
    {"macro_btn_downbottom", E, Needs::KeyboardOrMouse, MacroMoveAction, 3},
    {"macro_btn_delete", E, Needs::KeyboardOrMouse, MacroMoveAction, 4},
    {"macro_btn_deleteall", E, Needs::KeyboardOrMouse, MacroMoveAction, 5},
    {"shootdate_save_btn", E, Needs::Mouse, ShootSave},
    {"shootdate_reset_btn", E, Needs::Mouse, ShootReset},
    {"shootdate_import_btn", E, Needs::Mouse, ShootImport},
    {"shootdate_export_btn", E, Needs::Mouse, ShootExport},
    {"bullet_selected_prev", E, Needs::Mouse, BulletStep, 0},
    {"bullet_selected_next", E, Needs::Mouse, BulletStep, 1},
    {"custom_bright_color_btn", E, Needs::Keyboard, CustomLightColour, 1},
    {"custom_off_color_btn", E, Needs::Keyboard, CustomLightColour, 0},
    {"deng_same_mode", E, Needs::Nothing, SameMode},
    {"hs_EQ_btn_save", E, Needs::Headset, HeadsetEqSave},
    {"hs_EQ_btn_delete", E, Needs::Headset, HeadsetEqDelete},
    {"profile_fun_spread_btn", E, Needs::Device, ProfileFunctionPanel},
    {"macro_inset_moveleftkey_btn", C, Needs::KeyboardOrMouse, MacroInsertHorizontalMove, 1},
    {"macro_inset_moverightkey_btn", C, Needs::KeyboardOrMouse, MacroInsertHorizontalMove, 0},
    {"macro_inset_moveupkey_btn", C, Needs::KeyboardOrMouse, MacroInsertVerticalMove, 1},
    {"macro_inset_movedownkey_btn", C, Needs::KeyboardOrMouse, MacroInsertVerticalMove, 0},
    {"device_select_prev", E, Needs::Nothing, DeviceStep, 0},
    {"device_select_next", E, Needs::Nothing, DeviceStep, 1},
    {"Close_bkColor_btn", E, Needs::Nothing, CloseMusicBackgroundColour},
    {"music_setting_btn", E, Needs::Nothing, OpenMusicStyles},
    {"key_fictitious_keyboard", E, Needs::Nothing, OnScreenKeyboard},
};

// Matching synchro_device_select still ends the search and yields a hit, but that hit's op is None
// with no device needed.
const Row kSelectRows[] = {
    {"DPI_enable_check_", I, Needs::Mouse, DpiStageEnable},
    {"DPI_select_check_", I, Needs::Mouse, DpiStageSelect},
    {"polling_rate_option_", I, Needs::KeyboardOrMouse, PollingRate},
    {"repeat_delay_check_", I, Needs::Keyboard, RepeatDelay},
    {"mouse_device_seting_option_", I, Needs::Mouse, MouseSettingsPage},
    {"shoot_gun_op_", I, Needs::Mouse, ShootGun},
    {"bullet_op_", I, Needs::Mouse, ShootBullet},
    {"magic_option_", I, Needs::Headset, MagicVoice},
    {"6533_eq_option_", I, Needs::Headset, HeadsetEqPreset},
    {"key_ComBox_check_", I, Needs::KeyboardOrMouse, KeyCombination},
    {"pointer_precision_check", E, Needs::Mouse, PointerPrecision},
    {"scrolls_page_check", E, Needs::Mouse, ScrollByPages},
    {"winlockflag_option", E, Needs::Keyboard, KeyboardFlag, 0},
    {"wflag_option", E, Needs::Keyboard, KeyboardFlag, 1},
    {"6flag_option", E, Needs::Keyboard, KeyboardFlag, 2},
    {"synchro_device_select", E, Needs::Nothing, None},
    {"device_select", E, Needs::Nothing, DeviceTabs},
    {"deng_Op_tab", E, Needs::Device, PageTab, 1},
    {"key_Op_tab", E, Needs::Device, PageTab, 2},
    {"macro_Op_tab", E, Needs::Device, PageTab, 3},
    {"system_Op_tab", E, Needs::Device, PageTab, 4},
    {"cursor_Op_tab", E, Needs::Device, PageTab, 5},
    {"6533_voice_Op_tab", E, Needs::Device, PageTab, 6},
    {"magic_Op_tab", E, Needs::Device, PageTab, 7},
    {"Virtual7.1_Op_tab", E, Needs::Device, PageTab, 8},
    {"deng_FXL_check", E, Needs::Device, LightDirection, 0},
    {"deng_FXR_check", E, Needs::Device, LightDirection, 1},
    {"deng_7color_check", E, Needs::Device, LightColourful},
    {"bullet_x_check", E, Needs::Mouse, BulletCompensation, 0},
    {"bullet_y_check", E, Needs::Mouse, BulletCompensation, 1},
    {"magic_enable_option", E, Needs::Headset, MagicVoiceEnable},
    {"6533_MicIn_option", E, Needs::Headset, MicrophoneSwitch, 0},
    {"6533_MicMoniter_option", E, Needs::Headset, MicrophoneSwitch, 1},
    {"deng_7audiocolor_check", E, Needs::Nothing, MusicColourful},
    {"audio_BkColor_check", E, Needs::Nothing, MusicColourTarget},
    {"audio_FgColor_check", E, Needs::Nothing, MusicColourTarget},
};

// The three colour channel sliders need no device and carry their channel in arg: R_light_slider
// 0, G_light_slider 1, B_light_slider 2.
const Row kValueRows[] = {
    {"DPI_slider_", I, Needs::Mouse, DpiStageValue},
    {"6533_eq_hz_slider_", I, Needs::Headset, HeadsetEqBand},
    {"pointer_speed_slider", E, Needs::Mouse, PointerSpeed},
    {"scroll_speed_slider", E, Needs::Mouse, ScrollSpeed},
    {"double_click_slider", E, Needs::Mouse, DoubleClickTime},
    {"repeat_rate_slider", E, Needs::Keyboard, RepeatRate},
    {"deng_light_slider", E, Needs::Device, LightBrightness},
    {"deng_speed_slider", E, Needs::Device, LightSpeed},
    {"6533_MicIn_slider", E, Needs::Headset, MicrophoneLevel, 0},
    {"6533_MicMoniter_slider", E, Needs::Headset, MicrophoneLevel, 1},
    {"R_light_slider", E, Needs::Nothing, ColourChannelLabel, 0},
    {"G_light_slider", E, Needs::Nothing, ColourChannelLabel, 1},
    {"B_light_slider", E, Needs::Nothing, ColourChannelLabel, 2},
};

// DPI_slider_ also has a row in kValueRows with a different op. A slider name therefore reaches
// LiveDpiStage on movevaluechanged and DpiStageValue on valuechanged.
const Row kLiveValueRows[] = {
    {"velto_DPI_slider_", I, Needs::Nothing, LiveDpiEdit},
    {"DPI_slider_", I, Needs::Mouse, LiveDpiStage},
};

// Only exact rows here. keyset_function_combo and keyset_macro_over_combo are also in
// kItemKeySaveNames, so each yields its own hit followed by KeySaveAfterChange.
const Row kItemRows[] = {
    {"device_profile_combo", E, Needs::Nothing, ProfileChosen},
    {"light_combo_modeSelect", E, Needs::Device, LightMode},
    {"light_combo_custommodeSelect", E, Needs::Keyboard, CustomLightMode},
    {"keyset_function_combo", E, Needs::KeyboardOrMouse, KeyFunctionGroup},
    {"keyset_macro_over_combo", E, Needs::KeyboardOrMouse, KeyMacroEndMode},
    {"macro_name_list", E, Needs::KeyboardOrMouse, MacroChosen},
    {"custom_eq_name_combo", E, Needs::Headset, HeadsetCustomEq},
    {"light_combo_ZZCCmodeSelect", E, Needs::Device, LightGroupMode},
    {"light_combo_audiomodeSelect", E, Needs::Nothing, MusicStyle},
};

// Key page controls whose change saves the key being edited (after their own row, if any).
const char* const kItemKeySaveNames[] = {
    "keyset_function_combo", "keyset_mousekey_combo", "keyset_mouseswing_combo", "keyset_mousewheel_combo",
    "keyset_mousedpi_combo", "keyset_media_combo",    "keyset_system_combo",     "keyset_macro_combo",
    "keyset_macro_over_combo", "keyset_gunkey_combo", "keyset_combokey_combo",
};
// Checked only on the Edit route, as kItemKeySaveNames is only checked on Item. None of these
// names has a row in kEditRows, so for them the key save is the only hit.
const char* const kEditKeySaveNames[] = {
    "keyset_mouseswing_num_edit",   "keyset_mouseswing_delay_edit",    "keyset_mouseswing_speed_edit",
    "keyset_mousewheel_num_edit",   "keyset_mousewheel_delay_edit",    "keyset_mousewheel_speed_edit",
    "keyset_mousefire_interval_edit", "keyset_mousefire_num_edit",     "keyset_macro_cycle_edit",
};

// Reached by colorchanged. The light palette needs a current device, while the music palette works
// with none.
const Row kColourRows[] = {
    {"deng_Color_Pallet", E, Needs::Device, LightColour},
    {"deng_audioColor_Pallet", E, Needs::Nothing, MusicColour},
};

// Enter in a colour field applies the value typed, as leaving the field does.
const Row kReturnRows[] = {
    {"DPI_edit_", I, Needs::Mouse, DpiStageTyped},
    {"deng_edit_R", E, Needs::Device, LightChannelTyped, 0},
    {"deng_edit_G", E, Needs::Device, LightChannelTyped, 1},
    {"deng_edit_B", E, Needs::Device, LightChannelTyped, 2},
    {"deng_audioedit_R", E, Needs::Nothing, MusicChannelTyped, 0},
    {"deng_audioedit_G", E, Needs::Nothing, MusicChannelTyped, 1},
    {"deng_audioedit_B", E, Needs::Nothing, MusicChannelTyped, 2},
};

// Holds every kReturnRows name with the same op and argument, so Enter and leaving the field act
// alike for them. velto_DPI_edit_ comes first and needs no device.
const Row kEditRows[] = {
    {"velto_DPI_edit_", I, Needs::Nothing, DpiEditTyped},
    {"DPI_edit_", I, Needs::Mouse, DpiStageTyped},
    {"deng_edit_R", E, Needs::Device, LightChannelTyped, 0},
    {"deng_edit_G", E, Needs::Device, LightChannelTyped, 1},
    {"deng_edit_B", E, Needs::Device, LightChannelTyped, 2},
    {"deng_audioedit_R", E, Needs::Nothing, MusicChannelTyped, 0},
    {"deng_audioedit_G", E, Needs::Nothing, MusicChannelTyped, 1},
    {"deng_audioedit_B", E, Needs::Nothing, MusicChannelTyped, 2},
    {"keyset_keyboard_text_edit", E, Needs::Nothing, KeyTextLeft},
    {"bullet_x_eidt", E, Needs::Mouse, BulletValueTyped, 0},
    {"bullet_y_eidt", E, Needs::Mouse, BulletValueTyped, 1},
    {"bullet_delay_eidt", E, Needs::Mouse, BulletValueTyped, 2},
    {"macro_delay", E, Needs::KeyboardOrMouse, MacroPauseLeft},
};

// The keyboard picture row carries arg 1 and needs a keyboard; the mouse picture row carries arg 2
// and needs a mouse.
const Row kSelectEndRows[] = {
    {"device_key_light", E, Needs::Keyboard, PictureSelection, 1},
    {"mouse_device_key_light", E, Needs::Mouse, PictureSelection, 2},
};

struct OpName
{
    DispatchOp op;
    const char* name;
};
// Stringizes the enumerator, so each traced name is exactly its spelling in DispatchOp.
#define ORVID_OP(x) {DispatchOp::x, #x}
const OpName kOpNames[] = {
    ORVID_OP(None), ORVID_OP(KeyClick), ORVID_OP(TakeCollectedColour), ORVID_OP(TakeMusicCollectedColour),
    ORVID_OP(OpenControlPanel), ORVID_OP(OpenDpiPalette), ORVID_OP(RestoreDefaults), ORVID_OP(ClearRepeatTest),
    ORVID_OP(ProfileAdd), ORVID_OP(ProfileDelete), ORVID_OP(ProfileExport), ORVID_OP(ProfileImport),
    ORVID_OP(ProfileCopy), ORVID_OP(DeviceReset), ORVID_OP(ProfileRename), ORVID_OP(KeySave),
    ORVID_OP(KeyDefault), ORVID_OP(KeyCancel), ORVID_OP(KeyWriteAll), ORVID_OP(MacroRecordStart),
    ORVID_OP(MacroRecordStop), ORVID_OP(MacroAdd), ORVID_OP(MacroDelete), ORVID_OP(MacroRename),
    ORVID_OP(MacroSave), ORVID_OP(MacroCancel), ORVID_OP(MacroExport), ORVID_OP(MacroImport),
    ORVID_OP(MacroMoveAction), ORVID_OP(ShootSave), ORVID_OP(ShootReset), ORVID_OP(ShootImport),
    ORVID_OP(ShootExport), ORVID_OP(BulletStep), ORVID_OP(CustomLightColour), ORVID_OP(SameMode),
    ORVID_OP(HeadsetEqSave), ORVID_OP(HeadsetEqDelete), ORVID_OP(ProfileFunctionPanel),
    ORVID_OP(MacroInsertHorizontalMove), ORVID_OP(MacroInsertVerticalMove), ORVID_OP(DeviceStep),
    ORVID_OP(CloseMusicBackgroundColour), ORVID_OP(OpenMusicStyles), ORVID_OP(OnScreenKeyboard),
    ORVID_OP(DpiStageEnable), ORVID_OP(DpiStageSelect), ORVID_OP(PollingRate), ORVID_OP(RepeatDelay),
    ORVID_OP(MouseSettingsPage), ORVID_OP(ShootGun), ORVID_OP(ShootBullet), ORVID_OP(MagicVoice),
    ORVID_OP(HeadsetEqPreset), ORVID_OP(KeyCombination), ORVID_OP(PointerPrecision), ORVID_OP(ScrollByPages),
    ORVID_OP(KeyboardFlag), ORVID_OP(DeviceTabs), ORVID_OP(PageTab), ORVID_OP(LightDirection),
    ORVID_OP(LightColourful), ORVID_OP(BulletCompensation), ORVID_OP(MagicVoiceEnable),
    ORVID_OP(MicrophoneSwitch), ORVID_OP(MusicColourful), ORVID_OP(MusicColourTarget),
    ORVID_OP(DpiStageValue), ORVID_OP(HeadsetEqBand), ORVID_OP(PointerSpeed), ORVID_OP(ScrollSpeed),
    ORVID_OP(DoubleClickTime), ORVID_OP(RepeatRate), ORVID_OP(LightBrightness), ORVID_OP(LightSpeed),
    ORVID_OP(MicrophoneLevel), ORVID_OP(ColourChannelLabel), ORVID_OP(LiveDpiEdit), ORVID_OP(LiveDpiStage),
    ORVID_OP(ProfileChosen), ORVID_OP(LightMode), ORVID_OP(CustomLightMode), ORVID_OP(KeyFunctionGroup),
    ORVID_OP(KeyMacroEndMode), ORVID_OP(MacroChosen), ORVID_OP(HeadsetCustomEq), ORVID_OP(LightGroupMode),
    ORVID_OP(MusicStyle), ORVID_OP(LightColour), ORVID_OP(MusicColour), ORVID_OP(DpiEditTyped),
    ORVID_OP(DpiStageTyped), ORVID_OP(LightChannelTyped), ORVID_OP(MusicChannelTyped), ORVID_OP(KeyTextLeft),
    ORVID_OP(BulletValueTyped), ORVID_OP(MacroPauseLeft), ORVID_OP(PictureSelection),
    ORVID_OP(KeySaveAfterChange),
};
#undef ORVID_OP

// Routes without a table (Timer, WindowInit, WindowSize, Ignored, Swallowed, Unknown) get an empty
// span, so MatchDispatch finds no row for them.
std::span<const Row> RowsOf(NotifyRoute route)
{
    switch (route) {
    case NotifyRoute::Click:
        return kClickRows;
    case NotifyRoute::Select:
        return kSelectRows;
    case NotifyRoute::Value:
        return kValueRows;
    case NotifyRoute::LiveValue:
        return kLiveValueRows;
    case NotifyRoute::Item:
        return kItemRows;
    case NotifyRoute::Colour:
        return kColourRows;
    case NotifyRoute::Edit:
        return kEditRows;
    case NotifyRoute::Return:
        return kReturnRows;
    case NotifyRoute::SelectEnd:
        return kSelectEndRows;
    default:
        return {};
    }
}

// Compares the whole name with the row's name, ignoring case unless told otherwise. A prefix or
// substring alone never matches.
bool Named(const QString& name, const char* row, Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    return name.compare(QLatin1String(row), cs) == 0;
}

} // namespace

NotifyRoute RouteOfType(const QString& type)
{
    for (const TypeRoute& t : kTypes) {
        // QString equality with QLatin1String is case-sensitive, so Click differs from click and
        // falls through to Unknown.
        if (type == QLatin1String(t.type))
            return t.route;
    }
    return NotifyRoute::Unknown;
}

bool PassedOn(NotifyRoute route)
{
    // Only Swallowed stops the notification. Timer, Unknown and every routed type are passed on as
    // well.
    return route != NotifyRoute::Swallowed;
}

const char* DispatchOpName(DispatchOp op)
{
    // Linear scan of kOpNames. An op missing from that table traces as ?, so each new DispatchOp
    // needs an entry there.
    for (const OpName& n : kOpNames) {
        if (n.op == op)
            return n.name;
    }
    return "?";
}

std::vector<DispatchHit> MatchDispatch(NotifyRoute route, const QString& name)
{
    std::vector<DispatchHit> hits;
    // An empty name reaches nothing, not even the key save.
    if (name.isEmpty())
        return hits;
    // Split once, before the loop. Only Indexed rows read the result, and they take split.number
    // as the hit's argument in place of row.arg.
    const IndexedName split = SplitIndexedName(name);
    // Indexed rows are tested first (they come first in every table), then the whole names.
    for (const Row& row : RowsOf(route)) {
        bool match = false;
        int arg = row.arg;
        switch (row.match) {
        case Match::Indexed:
            // Both conditions must hold. A name SplitIndexedName does not mark as indexed never
            // reaches an indexed row, whatever its prefix field holds.
            match = split.indexed && Named(split.prefix, row.name);
            arg = split.number;
            break;
        case Match::Exact:
            match = Named(name, row.name);
            break;
        case Match::ExactCase:
            match = Named(name, row.name, Qt::CaseSensitive);
            break;
        }
        // The first matching row wins and ends the search, so at most one row hit is produced. For
        // example, deng_FXR_check on Select skips every indexed row and the earlier exact rows,
        // then gives {LightDirection, 1, Device}.
        if (match) {
            hits.push_back({row.op, arg, row.needs});
            break;
        }
    }
    // Key saves apply only to Item and Edit. For other routes the span stays empty and the loop
    // adds nothing.
    std::span<const char* const> keySaves;
    if (route == NotifyRoute::Item)
        keySaves = kItemKeySaveNames;
    else if (route == NotifyRoute::Edit)
        keySaves = kEditKeySaveNames;
    for (const char* n : keySaves) {
        if (Named(name, n)) {
            // Appended after any row hit, so a caller handling hits in order runs the control's
            // own operation before the save. For example, keyset_function_combo on Item yields
            // KeyFunctionGroup, then KeySaveAfterChange.
            hits.push_back({KeySaveAfterChange, 0, Needs::KeyboardOrMouse});
            break;
        }
    }
    return hits;
}

// deviceClass 0 fails every need except Nothing. Device accepts any other value, including a mouse
// pad's.
bool KindMeets(Needs needs, int deviceClass)
{
    switch (needs) {
    case Needs::Nothing:
        return true;
    case Needs::Device:
        return deviceClass != 0;
    case Needs::Keyboard:
        return deviceClass == 1;
    case Needs::Mouse:
        return deviceClass == 2;
    case Needs::KeyboardOrMouse:
        return deviceClass == 1 || deviceClass == 2;
    case Needs::Headset:
        return deviceClass == 7;
    }
    // Reached only by a Needs value outside the enumerators.
    return false;
}

} // namespace orvid

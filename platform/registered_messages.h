#pragma once
// Registered window messages: a name maps to one number, the same for every caller in the process
// (names compare without regard to ASCII case), taken from 0xC000..0xFFFF in order of first
// registration. 0 when the range is used up or the name is empty.

#include "platform/window_messages.h"

#include <array>
#include <string_view>

namespace orvid::platform {

MessageId registerMessage(std::string_view name);
/// The number of `name` if it was registered, else 0. Registers nothing.
MessageId findRegisteredMessage(std::string_view name);

inline constexpr MessageId kFirstRegisteredMessage = 0xC000;
inline constexpr MessageId kLastRegisteredMessage = 0xFFFF;

// Names of the program's registered messages.
inline constexpr std::string_view kAppInstanceMessageName = "Orvid Sync"; ///< WM_APP_INSTANCE_MSG
inline constexpr std::string_view kUpdateStatusMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBF15}";
inline constexpr std::string_view kLightControlOutMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBF16}";
inline constexpr std::string_view kLightControlInMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBF17}";
inline constexpr std::string_view kWorkToolExportMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBF18}";
inline constexpr std::string_view kColorChannelMessageName = "{4695579F-999A-41d4-9FAF-EFFCE93EBE19}";

/// The five GUID messages in their order of registration.
inline constexpr std::array<std::string_view, 5> kGuidMessageNames = {
    kUpdateStatusMessageName, kLightControlOutMessageName, kLightControlInMessageName,
    kWorkToolExportMessageName, kColorChannelMessageName};

/// The twenty hook message variables in their order of registration. "UWM_MOUSERBUTTONDOWN_USER_MSG"
/// fills two of them, so both carry the same number.
inline constexpr std::array<std::string_view, 20> kHookMessageNames = {
    "WM_HOOK_KEY_SINGLEKEY_MSG",       "WM_HOOK_KEY_HITKEY_MSG",        "WM_HOOK_KEY_KBMACRO_MSG",
    "WM_HOOK_KEY_MSMACRO_MSG",         "WM_HOOK_KEY_KBMACROSINGLE_MSG", "WM_HOOK_KEY_KBMACROPREVIOUS_MSG",
    "WM_HOOK_KEY_KBMACROLATER_MSG",    "WM_HOOK_MOU_SINGLEKEY_MSG",     "WM_HOOK_MOU_HITKEY_MSG",
    "WM_HOOK_MOU_KBMACRO_MSG",         "WM_HOOK_MOU_MSMACRO_MSG",       "WM_HOOK_KEY_MSMACROSINGLE_MSG",
    "WM_HOOK_KEY_MSMACROPREVIOUS_MSG", "WM_HOOK_KEY_MSMACROLATER_MSG",  "UWM_MOUSERBUTTONDOWN_USER_MSG",
    "UWM_MOUSERBUTTONDOWN_USER_MSG",   "UWM_MOUSELBUTTONUP_USER_MSG",   "UWM_MOUSELBUTTONDOWN_USER_MSG",
    "UWM_MOUSERBUTTONUP_USER_MSG",     "UWM_MOUSEMOVE_USER_MSG"};

/// The four game messages.
inline constexpr std::array<std::string_view, 4> kGameMessageNames = {"Game_Start", "Game_End", "Game_Kill",
                                                                      "Game_Death"};

/// The program's registered numbers, registered on first use.
struct AppMessages
{
    MessageId instance;        ///< WM_APP_INSTANCE_MSG
    MessageId updateStatus;    ///< WM_UPDATE_STATUS_MSG
    MessageId lightControlOut; ///< WM_LIGHT_CONTROL_OUT_MSG
    MessageId lightControlIn;  ///< WM_LIGHT_CONTROL_IN_MSG
    MessageId workToolExport;  ///< WM_WORKTOOL_EXPORT_MSG
    MessageId colorChannel;    ///< WM_COLOR_CHANNEL_MSG
    std::array<MessageId, 20> hook;
    std::array<MessageId, 4> game; ///< Game_Start, Game_End, Game_Kill, Game_Death
};
const AppMessages& appMessages();

} // namespace orvid::platform

// The arguments of the device API as other programs send them: validated here, before anything
// reaches a device or a file. Every parser either gives the request or says what is wrong (the
// D-Bus error name and a message naming the argument and its range).
#pragma once

#include "pages/key_function_codec.h"
#include "platform/device_api.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvid {

struct ApiProblem
{
    const char* error = platform::api_error::kInvalidArgument;
    QString message;
};

// A refused argument as the API's answer.
inline platform::ApiReply FromProblem(const ApiProblem& problem)
{
    return platform::ApiReply::Error(problem.error, problem.message);
}

template <class T> struct Parsed
{
    std::optional<T> value;
    ApiProblem problem;
    bool ok() const { return value.has_value(); }
};

// Limits of the values the lighting and keyboard settings take.
struct ApiLimits
{
    static constexpr int kBrightnessMax = 9;
    static constexpr int kSpeedMax = 4;
    static constexpr int kRepeatRateMax = 100;
    static constexpr int kRepeatDelayMax = 3;
    static constexpr int kPollingMax = 3;
    static constexpr int kMaxTextLength = 256;
    static constexpr int kMaxPathLength = 4096;
};

// A whole decimal number in [min, max] (an optional sign, digits only, no spaces); none otherwise.
std::optional<int> ParseBoundedInt(const QString& text, int min, int max);
// "1"/"on"/"true"/"yes" and "0"/"off"/"false"/"no" (case ignored).
std::optional<bool> ParseFlag(const QString& text);
// "#rrggbb", "rrggbb" or "r,g,b" with each part 0-255: 0xRRGGBB.
std::optional<std::uint32_t> ParseColour(const QString& text);
QString ColourText(std::uint8_t red, std::uint8_t green, std::uint8_t blue);

// The lighting: "mode" (a mode number, or its language key with or without "light_mode_"),
// "brightness" 0-9, "speed" 0-4, "direction" 0/1, "colour" (or "color"), "colourful" (or
// "colorful") flag. `modeKeys` are the device's mode language keys by mode number, `visible` whether
// the page offers each; a hidden mode is refused like an unknown one.
struct LightRequest
{
    std::optional<int> mode, brightness, speed, direction, colourful;
    std::optional<std::uint32_t> colour;
};
// `brightnessMax`: the device's highest brightness level (the keyboard's 9, the others' 4).
Parsed<LightRequest> ParseLightArgs(const platform::ApiArgs& args, const std::vector<QString>& modeKeys,
                                    const std::vector<int>& visible,
                                    int brightnessMax = ApiLimits::kBrightnessMax);
// The mode number a name or number stands for, -1 when none.
int FindLightMode(const QString& text, const std::vector<QString>& modeKeys, const std::vector<int>& visible);

// The keyboard settings: "polling" (0-3, or 1000/500/250/125 Hz), "winlock", "wflag", "key6"
// flags, "repeat-rate" 0-100, "repeat-delay" 0-3 (or 250/500/750/1000 ms).
struct SettingsRequest
{
    std::optional<int> polling, winLock, wFlag, key6, repeatRate, repeatDelay;
};
Parsed<SettingsRequest> ParseSettingsArgs(const platform::ApiArgs& args);
// Polling option 0-3 as its rate in Hz.
int PollingRateHz(int option);

// A key position: its number 0-125 (positions written to the keyboard's table), or the key's
// name ("A", "F1", "keyboard_key_Esc", case ignored) among positions 0-125.
Parsed<int> ParseKeyPosition(const QString& text);
// The name of the key at a position ("" when it has none).
QString KeyPositionName(int position);

// A key function as the key page would build it: "function" (default, mouse, swing, wheel, dpi,
// fire, keyboard, media, system, macro, gun, shortcut, its number 0-11, or its name on the key page)
// with its fields:
//   mouse/dpi/media/system/gun/shortcut: "item" (its number, its name on the key page such as
//     "Volume up", or its name key such as "media_vol_add")
//   keyboard: "key" (a key name as for positions, or as the window shows it), "modifier"
//     none|ctrl|shift|alt|win
// Names are compared without regard to case, with "-" and "_" standing for spaces; the names the
// window shows count in the language in use and in English.
//   swing/wheel: "direction" 0/1, "count" 1-127, "pause" and "speed" 0-15
//   fire: "interval" 10-255, "shots" 0-255
//   macro: "macro" (its name or number below `macroNames.size()`), "mode" 0-3 or 4 with "repeat" 1-255
Parsed<KeyPageState> ParseKeyFunction(const platform::ApiArgs& args, const std::vector<QString>& macroNames);
// The function's name for a function number ("" when none).
QString KeyFunctionLabel(int function);

// A profile given by name (case ignored) or list number among `names`; -1 with a problem when none.
Parsed<int> ParseProfileChoice(const QString& text, const std::vector<QString>& names);
// A new profile name: not blank, at most kMaxTextLength characters, no control characters.
Parsed<QString> ParseProfileName(const QString& text);

// A file another program names for export (`forWrite`) or import: an absolute path, not too long,
// without control characters; it must not be a directory or anything but a regular file; for
// export an existing file is refused unless `force`. The answer is the cleaned absolute path.
Parsed<QString> CheckCallerFile(const QString& path, bool forWrite, bool force);

} // namespace orvid

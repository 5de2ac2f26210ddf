// The arguments of SetAudio (a headset's sound), validated before anything reaches the headset.
#pragma once

#include "app/device_api_args.h"

#include <QString>

#include <array>
#include <optional>

namespace orvid {

// "preset" 1-13 (13: the custom equaliser), "band0" … "band9" −20…20, "custom" (a custom
// equaliser's name: it is played), "save" (the bands are saved under this name), "delete" (a
// custom equaliser's name), "mic-level" / "monitor-level" 0-100, "mic-on" / "monitor-on" /
// "voice-on" flags, "voice-choice" 1-4. Names: 1-40 characters, no control characters.
struct AudioRequest
{
    std::optional<int> preset;
    std::array<std::optional<int>, 10> bands;
    std::optional<QString> custom, save, remove;
    std::optional<int> micLevel, monitorLevel, voiceChoice;
    std::optional<bool> micOn, monitorOn, voiceOn;
};
Parsed<AudioRequest> ParseAudioArgs(const platform::ApiArgs& args);

} // namespace orvid

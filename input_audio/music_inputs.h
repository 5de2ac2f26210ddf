#pragma once
// Starts and pauses the audio capture and the screen sampler for the music light. They run only
// while someone uses them: the capture while a device is in a music mode (keyboard 29, mouse 11),
// the sampler while a keyboard is in the screen colour mode (30). Each change is said in the trace.

#include "platform/audio_recorder.h"

#include <vector>

namespace orvid {

class CCorvaneUSBDevice;

struct MusicInputUse
{
    bool capture = false;
    bool sampler = false;
    bool operator==(const MusicInputUse&) const = default;
};

/// Keyboard light modes that follow the music and the screen, and the mouse's music mode.
inline constexpr int kKeyboardMusicMode = 29;
inline constexpr int kKeyboardScreenMode = 30;
inline constexpr int kMouseMusicMode = 11;

/// What the devices' light modes need.
MusicInputUse MusicInputsWanted(const std::vector<CCorvaneUSBDevice*>& keyboards,
                                const std::vector<CCorvaneUSBDevice*>& mice);

class MusicInputSwitch
{
public:
    explicit MusicInputSwitch(platform::CAudioRecorImpl& facade) : facade_(facade) {}

    /// Gives the facade its target window; nothing runs until Apply wants it.
    void Begin(platform::WindowHandle target);
    /// Starts what is wanted and pauses what is not.
    void Apply(const MusicInputUse& wanted);
    const MusicInputUse& Running() const { return running_; }

private:
    platform::CAudioRecorImpl& facade_;
    MusicInputUse running_;
    bool begun_ = false;
    bool traced_ = false;
};

} // namespace orvid

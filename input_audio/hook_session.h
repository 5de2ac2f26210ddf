// HookSession: one user of the desktop input hook (the macro editor's recorder, the key page's key
// capture). It owns the window the hook messages go to, so they reach exactly the object that
// started the hook; create it on the UI thread.
//
//   HookSession capture([&](MessageId msg, WParam w, LParam l) {
//       const auto& key = *reinterpret_cast<const platform::KeyHookRecord*>(l); // key messages
//       ...
//   }, [&](HookEnd why) { /* ended by itself: tell the user HookEndTextKey(why) */ });
//   if (HookFailure f = capture.Start(HOOK_SINGLEKEY, true, false); f != HookFailure::None)
//       /* tell the user HookFailureTextKey(f) */;
//   ...
//   capture.Stop();
#pragma once

#include "input_audio/device_hook.h"
#include "platform/message_target.h"

#include <functional>
#include <memory>

namespace orvid {

class HookSession
{
public:
    using MessageHandler = std::function<void(platform::MessageId, platform::WParam, platform::LParam)>;
    using EndHandler = std::function<void(HookEnd)>;

    HookSession(MessageHandler onMessage, EndHandler onEnded);
    ~HookSession();

    /// Installs the hook for this session (replacing any other); HookFailure::None on success.
    HookFailure Start(int mode, bool keyboard = true, bool mouse = true);
    /// Removes the hook when this session holds it.
    void Stop();
    /// True while the hook is installed for this session.
    bool Active() const;

private:
    MessageHandler onMessage_;
    EndHandler onEnded_;
    std::unique_ptr<platform::MessageTarget> target_;
    bool started_ = false;
};

} // namespace orvid

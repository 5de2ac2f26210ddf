/*
 * Gives each user of the hook its own message window, while all of them share one CDeviceHook.
 * Stop and Active compare CDeviceHook::Target with this session's window, so a session replaced by
 * another session's Start neither removes nor claims the newer hook.
 */
#include "input_audio/hook_session.h"

namespace orvid {
using namespace platform;

namespace {

// The sessions share one hook object; it is never destroyed, so that no session's end removes a
// hook another session holds.
CDeviceHook& sharedHook()
{
    static auto* hook = new CDeviceHook;
    return *hook;
}

} // namespace

HookSession::HookSession(MessageHandler onMessage, EndHandler onEnded)
    : onMessage_(std::move(onMessage)), onEnded_(std::move(onEnded))
{
    target_ = std::make_unique<MessageTarget>([this](MessageId message, WParam w, LParam l) -> LResult {
        if (message == WM_HOOK_ENDED_MSG) {
            // An end message always clears started_, even when no end handler is set.
            started_ = false;
            if (onEnded_)
                onEnded_(static_cast<HookEnd>(w));
        } else if (started_ && onMessage_) {
            // Hook messages are passed on only while this session counts as started.
            onMessage_(message, w, l);
        }
        return 0;
    });
}

HookSession::~HookSession()
{
    Stop();
}

HookFailure HookSession::Start(int mode, bool keyboard, bool mouse)
{
    started_ = sharedHook().Install(mode, target_->handle(), keyboard, mouse);
    return started_ ? HookFailure::None : CDeviceHook::LastFailure();
}

void HookSession::Stop()
{
    if (!started_)
        return;
    started_ = false;
    if (CDeviceHook::Target() == target_->handle())
        sharedHook().Remove();
}

bool HookSession::Active() const
{
    return started_ && CDeviceHook::Target() == target_->handle();
}

} // namespace orvid

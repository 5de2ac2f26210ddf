/*
 * Connects the loopback capture and the screen sampler to a target window. A process-wide
 * CAudioRecorImpl takes guarded operations, keeps the target handle and lazily creates one
 * CAudioManager and one ScreenSampler, both reading that same atomic handle. CAudioManager drives
 * the capture and receives its callbacks, turning each data packet into a spectrum that it sends
 * to the current target.
 */
#include "platform/audio_recorder.h"

#include "platform/screen_sampler.h"
#include "platform/trace.h"

#include <cstring>
#include <mutex>

namespace orvid::platform {

// ---- CAudioManager ----

CAudioManager::CAudioManager(const std::atomic<WindowHandle>& target) : target_(target) {}

CAudioManager::~CAudioManager()
{
    Stop();
}

bool CAudioManager::Start()
{
    // Starting a running capture succeeds without doing anything.
    if (capture_.IsRunning())
        return true;
    if (!capture_.Init(this))
        return false;
    return capture_.Start();
}

void CAudioManager::Stop()
{
    // A no-op before Init; otherwise the capture is stopped, torn down and its last format
    // forgotten.
    if (!capture_.IsInitialised())
        return;
    capture_.Stop();
    capture_.Teardown();
    format_.reset();
}

void CAudioManager::OnCaptureStarted(int) {}

void CAudioManager::OnCaptureStopped() {}

void CAudioManager::OnCaptureFormat(const WaveFormat& format)
{
    format_ = format;
}

void CAudioManager::OnCaptureData(const std::uint8_t* data, std::uint32_t byteCount)
{
    // The byte count is halved into a count of 16-bit samples: 960 bytes are 480 samples.
    transform_.AddPacket(data, byteCount / 2);
    transform_.Compute(spectrum_);
    sendCopyData(target_.load(), COPYDATA_SPECTRUM, spectrum_.data(), static_cast<std::uint32_t>(sizeof spectrum_));
    // Cleared after each send so the next packet's spectrum starts from zero.
    spectrum_.fill(0);
}

void CAudioManager::OnCaptureError()
{
    // The capture thread follows the server by itself; this restarts a capture that has ended.
    Start();
}

// ---- CAudioRecorImpl ----

CAudioRecorImpl& CAudioRecorImpl::Instance()
{
    static std::once_flag once;
    static CAudioRecorImpl* instance = nullptr;
    // call_once makes concurrent first calls create exactly one instance.
    std::call_once(once, [] { instance = new CAudioRecorImpl(); });
    return *instance;
}

CAudioRecorImpl::CAudioRecorImpl() = default;

CAudioRecorImpl::~CAudioRecorImpl()
{
    if (sampler_)
        sampler_->Stop();
    if (manager_)
        manager_->Stop();
}

CAudioManager& CAudioRecorImpl::Manager()
{
    if (!manager_)
        manager_ = std::make_unique<CAudioManager>(target_);
    return *manager_;
}

ScreenSampler& CAudioRecorImpl::Sampler()
{
    if (!sampler_)
        sampler_ = std::make_unique<ScreenSampler>(target_);
    return *sampler_;
}

bool CAudioRecorImpl::IsCaptureRunning() const
{
    return manager_ && manager_->IsRunning();
}

bool CAudioRecorImpl::IsSamplerRunning() const
{
    return sampler_ && sampler_->IsRunning();
}

void CAudioRecorImpl::SendToTarget(std::uintptr_t kind)
{
    sendCopyData(target_.load(), kind, nullptr, 2000);
}

void CAudioRecorImpl::Operate(int guard, int operation, std::uintptr_t value)
{
    // Calls with any other guard value are ignored.
    if (guard != kGuard)
        return;
    switch (operation) {
    case SetTarget:
        target_.store(static_cast<WindowHandle>(value));
        break;
    case StartCapture:
        // The target is notified before the capture starts or stops.
        SendToTarget(COPYDATA_CAPTURE_START);
        Manager().Start();
        break;
    case StopCapture:
        SendToTarget(COPYDATA_CAPTURE_STOP);
        Manager().Stop();
        break;
    case StartSampler:
        Sampler().Start();
        break;
    case StopSampler:
        Sampler().Stop();
        break;
    default:
        break;
    }
}

} // namespace orvid::platform

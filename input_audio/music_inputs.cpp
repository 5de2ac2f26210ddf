/*
 * Works out from the devices' light modes whether audio capture and the screen sampler are needed,
 * and switches them through the facade. Apply sends a command only when the wanted state differs
 * from running_, except on its first call, which sends the sampler command either way and traces
 * both.
 */
#include "input_audio/music_inputs.h"

#include "devices/corvane_usb_device.h"
#include "platform/trace.h"

namespace orvid {
using platform::CAudioRecorImpl;

MusicInputUse MusicInputsWanted(const std::vector<CCorvaneUSBDevice*>& keyboards,
                                const std::vector<CCorvaneUSBDevice*>& mice)
{
    MusicInputUse use;
    for (CCorvaneUSBDevice* k : keyboards) {
        // A null keyboard counts as mode 0 and asks for nothing.
        const int mode = k ? k->GetLightMode() : 0;
        use.capture = use.capture || mode == kKeyboardMusicMode;
        use.sampler = use.sampler || mode == kKeyboardScreenMode;
    }
    for (CCorvaneUSBDevice* m : mice)
        use.capture = use.capture || (m && m->GetLightMode() == kMouseMusicMode);
    return use;
}

void MusicInputSwitch::Begin(platform::WindowHandle target)
{
    facade_.Operate(CAudioRecorImpl::kGuard, CAudioRecorImpl::SetTarget, target);
    begun_ = true;
}

void MusicInputSwitch::Apply(const MusicInputUse& wanted)
{
    if (!begun_)
        return;
    if (wanted.sampler != running_.sampler || !traced_) {
        facade_.Operate(CAudioRecorImpl::kGuard,
                        wanted.sampler ? CAudioRecorImpl::StartSampler : CAudioRecorImpl::StopSampler, 0);
        platform::trace(wanted.sampler ? "屏幕取色：开始（有键盘处于屏幕颜色模式）"
                                       : "屏幕取色：暂停（没有设备使用屏幕颜色）");
    }
    if (wanted.capture != running_.capture || !traced_) {
        // On the first Apply with capture unwanted, no StopCapture is sent because none was
        // running; only the trace is written.
        if (wanted.capture || running_.capture)
            facade_.Operate(CAudioRecorImpl::kGuard,
                            wanted.capture ? CAudioRecorImpl::StartCapture : CAudioRecorImpl::StopCapture, 0);
        platform::trace(wanted.capture ? "音频采集：开始（有设备处于音乐模式）"
                                       : "音频采集：暂停（没有设备处于音乐模式）");
    }
    running_ = wanted;
    traced_ = true;
}

} // namespace orvid

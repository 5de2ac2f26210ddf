// CCorvaneMouseDevice: the mouse's event reports. They arrive on the event threads, which never
// touch the pages or the profile themselves: sync requests arm the tab's timer, the profile and DPI
// stage chosen with the mouse's own buttons are posted to the UI thread.
#include "devices/corvane_mouse_device.h"

#include "platform/trace.h"
#include "platform/ui_timers.h"

#include <QMetaObject>

namespace orvid {

void CCorvaneMouseDevice::OnDeviceEvent(CommandChannel::Mode way, uint32_t code)
{
    const uint32_t group = code & 0xFF00;
    if (code == kEventSettingsChanged || code == kEventProfileChanged) {
        if (code == kEventProfileChanged) {
            m_lastEvent.store(kEventProfileChanged);
        }
        if (QWidget* tab = m_tab.data()) {
            CControlTimers::SetTimer(tab, kSyncTimerId, kSyncTimerDelayMs);
        }
    } else if (code == kEventReactiveFlash) {
        // Only the cable's event interface reports button presses.
        if (way == CommandChannel::Wired) {
            TriggerReactiveFlash();
        }
    } else if ((group == 0x1000 || group == 0x1100) && IsOpen()) {
        QMetaObject::invokeMethod(
            this, [this, code] { ApplyProfileEvent(code); }, Qt::QueuedConnection);
    }
    // Every other code: nothing to do.
}

void CCorvaneMouseDevice::ApplyProfileEvent(uint32_t code)
{
    m_settings[mouse_byte::kProfile] = static_cast<uint8_t>(code & 0x0F);
    if ((code & 0xFF00) == 0x1100) {
        const int stage = static_cast<int>((code >> 4) & 0x0F);
        if (stage < kMouseDpiStages) {
            // The stage chosen on the mouse is the profile's from now on, so that the next settings
            // write does not undo it. A stage the mouse cannot have is ignored.
            SetActiveDpiStage(stage);
            StoreProfile(false);
        } else {
            platform::tracef("鼠标: DPI 档位 %d 超出范围", stage);
        }
    }
    ApplyProfileToPage();
}

void CCorvaneMouseDevice::TriggerReactiveFlash()
{
    FlashLights();
}

void CCorvaneMouseDevice::RunEventThread(CommandChannel::Mode way, platform::Event& stop)
{
    CCorvaneUSBDevice::RunEventThread(way, stop);
    platform::trace("MS 设备同步线程设定退出");
}

} // namespace orvid

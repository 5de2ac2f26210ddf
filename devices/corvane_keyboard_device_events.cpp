// CCorvaneKeyboardDevice: the keyboard's event reports. They arrive on the event threads, which
// never touch the pages or the profile themselves: sync requests arm the tab's timer, profile
// changes are posted to the UI thread, key presses go to the reactive light effects.
#include "devices/corvane_keyboard_device.h"

#include "platform/trace.h"
#include "platform/ui_timers.h"

#include <QMetaObject>

namespace orvid {

void CCorvaneKeyboardDevice::OnDeviceEvent(CommandChannel::Mode, uint32_t code)
{
    platform::trace("接收到自动添加设备的同步信息要求  TEST");
    const uint32_t group = code & 0xFF00;
    if (code == kEventSettingsChanged || code == kEventProfileChanged) {
        platform::trace("接收到自动添加设备的同步信息要求");
        if (code == kEventProfileChanged) {
            m_lastEvent.store(kEventProfileChanged);
        }
        if (QWidget* tab = m_tab.data()) {
            CControlTimers::SetTimer(tab, kSyncTimerId, kSyncTimerDelayMs);
        }
    } else if (group == 0x0500 || group == 0x0600) {
        int position;
        {
            std::lock_guard lock(m_mapLock);
            position = PositionOfKeyIndex(m_maps, static_cast<int>(code & 0xFF));
        }
        if (position >= 0) {
            TriggerReactiveLight(position, group == 0x0500 ? 1 : 2);
        }
    } else if (group == 0x1000 || group == 0x1100) {
        QMetaObject::invokeMethod(
            this, [this, code] { ApplyProfileEvent(code); }, Qt::QueuedConnection);
    }
    // 0x0404 and every other code: nothing to do.
}

void CCorvaneKeyboardDevice::ApplyProfileEvent(uint32_t code)
{
    m_settings[settings_byte::kProfile] = static_cast<uint8_t>(code & 0x0F);
    if ((code & 0xFF00) == 0x1100) {
        m_settings[settings_byte::kDeviceKept] = static_cast<uint8_t>((code >> 4) & 0x0F);
    }
    ApplyProfileToPage();
}

void CCorvaneKeyboardDevice::RunEventThread(CommandChannel::Mode way, platform::Event& stop)
{
    CCorvaneUSBDevice::RunEventThread(way, stop);
    platform::trace("MS 设备同步线程设定退出");
}

} // namespace orvid

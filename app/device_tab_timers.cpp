// The timers of a device tab. They run on the UI thread and drive the tab's device: the first load
// after attach (1001), the light frames (1000), a change made on the device itself (1002), the
// power status (1005) and the receiver link watch (1007). Each timer fires once per arming.
#include "app/device_option.h"

#include "devices/corvane_usb_device.h"
#include "platform/window_messages.h"

namespace orvid {
using namespace platform;

void CDeviceOptionUI::OnControlTimer(int id)
{
    CControlTimers::KillTimer(this, id);
    if (!m_device)
        return;
    switch (id) {
    case kTimerLightFrame:
        OnLightFrameTimer();
        break;
    case kTimerFirstLoad:
        OnFirstLoadTimer();
        break;
    case kTimerDeviceSync:
        m_device->OnDeviceSyncRequest();
        break;
    case kTimerPowerStatus:
        OnPowerTimer();
        break;
    case kTimerLinkWatch:
        OnLinkWatchTimer();
        break;
    default:
        break;
    }
}

void CDeviceOptionUI::RequestTab(bool show)
{
    sendMessage(m_window, WM_DEVICE_TAB_MSG, static_cast<WParam>(m_tabIndex), show ? 1 : 0);
}

void CDeviceOptionUI::OnLightFrameTimer()
{
    m_device->SendLightFrame();
    if (IsSelected() && m_device->GetWindowActive())
        m_device->update();
    if (m_device->IsOpen())
        CControlTimers::SetTimer(this, kTimerLightFrame,
                                 m_device->IsReceiverMode() ? kReceiverFramePeriodMs : kCableFramePeriodMs);
}

void CDeviceOptionUI::OnFirstLoadTimer()
{
    const bool receiver = m_device->IsReceiverMode();
    if (receiver && m_device->IsOpen()) {
        if (!m_device->IsLinked()) {
            m_linkFailures = (m_linkFailures + 1) % kLinkFailureWrap;
            if (IsShown())
                RequestTab(false);
            CControlTimers::SetTimer(this, kTimerFirstLoad, kLinkRetryMs);
            return;
        }
        RequestTab(true);
    }
    m_device->LoadFromDevice();
    m_linkFailures = 0;
    CControlTimers::SetTimer(this, kTimerLightFrame, kFrameDelayMs);
    if (m_device->GetWireless() && m_device->IsOpen())
        CControlTimers::SetTimer(this, kTimerPowerStatus, kPowerDelayMs);
    if (receiver)
        CControlTimers::SetTimer(this, kTimerLinkWatch, kLinkWatchDelayMs);
}

void CDeviceOptionUI::OnPowerTimer()
{
    m_device->QueryPowerStatus();
    if (m_device->GetWireless())
        CControlTimers::SetTimer(this, kTimerPowerStatus, kPowerPeriodMs);
}

void CDeviceOptionUI::OnLinkWatchTimer()
{
    if (!m_device->IsReceiverMode())
        return;
    const bool shown = IsShown();
    if (m_device->IsLinked()) {
        if (!shown) {
            RequestTab(true);
            if (m_device->GetWireless())
                m_device->QueryPowerStatus();
        }
    } else if (shown) {
        RequestTab(false);
    }
    if (m_device->IsReceiverMode())
        CControlTimers::SetTimer(this, kTimerLinkWatch, kLinkRetryMs);
}

} // namespace orvid

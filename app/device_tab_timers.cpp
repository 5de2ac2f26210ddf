// The timers of a device tab. They run on the UI thread and drive the tab's device: the first load
// after attach (1001), the light frames (1000), a change made on the device itself (1002), the
// power status (1005) and the receiver link watch (1007). Each timer fires once per arming.
//
// The UI thread never waits for the device: the link queries and the reads of a load run on the
// device's job queue, which posts the outcome to the tab's inbox; the tab then does the rest (the
// tab requests, LoadFromDevice, the next timers) on the UI thread.
#include "app/device_option.h"

#include "device_io/command_set.h"
#include "devices/corvane_usb_device.h"
#include "platform/trace.h"
#include "platform/window_messages.h"

namespace orvid {
using namespace platform;

static_assert(CDeviceOptionUI::kTimerLightFrame == CCorvaneUSBDevice::kLightFrameTimer);

namespace {

// lParam of WM_DEVICE_LOAD_READ_MSG.
constexpr LParam kLoadCheckedLink = 1; // the receiver's link was queried before the reads
constexpr LParam kLoadReceiver = 2;    // the device was in receiver mode when the load began

} // namespace

void CDeviceOptionUI::OnControlTimer(int id)
{
    // The frame timer runs on at its period while it has work (OnLightFrameTimer stops it); the
    // others fire once per arming.
    if (id != kTimerLightFrame || !m_device)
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

LResult CDeviceOptionUI::OnInboxMessage(MessageId message, WParam wParam, LParam lParam)
{
    if (message == WM_DEVICE_LOAD_READ_MSG) {
        m_loadPending = false;
        if (m_loadAgain) {
            // Attached again while the reads ran: they are read once more for the new link.
            m_loadAgain = false;
            if (m_device)
                OnFirstLoadTimer();
            return 0;
        }
        if (m_device)
            OnLoadRead(wParam != 0, (lParam & kLoadCheckedLink) != 0, (lParam & kLoadReceiver) != 0);
    } else if (message == WM_DEVICE_LINK_CHECKED_MSG) {
        m_linkCheckPending = false;
        if (m_device)
            OnLinkChecked(wParam != 0);
    } else if (message == WM_DEVICE_RECEIVER_READY_MSG) {
        m_loadPending = false;
        if (m_device)
            OnReceiverReady();
        if (m_loadAgain && m_device) {
            m_loadAgain = false;
            OnFirstLoadTimer();
        }
    }
    return 0;
}

void CDeviceOptionUI::RequestTab(bool show)
{
    sendMessage(m_window, WM_DEVICE_TAB_MSG, static_cast<WParam>(m_tabIndex), show ? 1 : 0);
}

bool CDeviceOptionUI::PictureShown() const
{
    if (!m_device || !IsSelected() || !m_device->GetWindowActive() || !m_device->isVisible())
        return false;
    const QWidget* top = m_device->window();
    return top && !top->isMinimized();
}

void CDeviceOptionUI::OnLightFrameTimer()
{
    // Runs on only while the device streams frames or its shown picture moves; a change that needs
    // it later arms it again (CCorvaneUSBDevice::WakeLightFrames). While it runs at the right period
    // it is left running rather than stopped and armed again at every tick.
    if (!m_device->LightFrameTick(PictureShown())) {
        CControlTimers::KillTimer(this, kTimerLightFrame);
        return;
    }
    // Frames go at the tab's pace; a picture that only moves is repainted at most once a tick of
    // the light clock, the fastest its colours change.
    const int period = m_device->IsReceiverMode()       ? kReceiverFramePeriodMs
                       : m_device->StreamsLightFrames() ? kCableFramePeriodMs
                                                        : kPicturePeriodMs;
    if (CControlTimers::ArmedPeriod(this, kTimerLightFrame) != period)
        CControlTimers::SetTimer(this, kTimerLightFrame, period);
}

void CDeviceOptionUI::OnFirstLoadTimer()
{
    if (m_loadPending) {
        m_loadAgain = true;
        return;
    }
    const bool receiver = m_device->IsReceiverMode();
    const bool checkLink = receiver && m_device->IsOpen();
    const LParam how = (checkLink ? kLoadCheckedLink : 0) | (receiver ? kLoadReceiver : 0);
    CCorvaneUSBDevice* device = m_device.data();
    const WindowHandle inbox = Inbox();
    // The job runs on the device's own queue, which the device stops before it goes.
    m_loadPending = device->PostDeviceJob([device, inbox, checkLink, how](Event&) {
        const bool linked = !checkLink || device->IsLinked();
        if (linked)
            device->ReadFromDevice();
        postMessage(inbox, WM_DEVICE_LOAD_READ_MSG, linked ? 1 : 0, how);
    });
}

void CDeviceOptionUI::OnLoadRead(bool linked, bool checkedLink, bool receiver)
{
    if (checkedLink) {
        if (!linked) {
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

void CDeviceOptionUI::LoadThroughReceiver()
{
    if (!m_device)
        return;
    CCorvaneUSBDevice* device = m_device.data();
    const bool wireless = device->GetWireless() != 0;
    const WindowHandle inbox = Inbox();
    const bool posted = device->PostDeviceJob([device, inbox, wireless](Event& stop) {
        CommandChannel& channel = device->GetCommandChannel();
        if (wireless) {
            for (int i = 0; i < kLinkQueryTries; ++i) {
                if (queryLink(channel))
                    break;
                trace("获取2.4G模式失败");
                if (stop.wait(std::chrono::milliseconds(kLinkQueryPauseMs)))
                    return;
            }
        }
        sendBegin(channel);
        device->ReadFromDevice();
        postMessage(inbox, WM_DEVICE_RECEIVER_READY_MSG, 1, 0);
    });
    if (posted)
        m_loadPending = true;
    CControlTimers::SetTimer(this, kTimerLinkWatch, kLinkWatchDelayMs);
}

void CDeviceOptionUI::OnReceiverReady()
{
    if (m_device->GetWireless())
        m_device->QueryPowerStatus();
    m_device->LoadFromDevice();
}

void CDeviceOptionUI::OnPowerTimer()
{
    m_device->QueryPowerStatus();
    if (m_device->GetWireless())
        CControlTimers::SetTimer(this, kTimerPowerStatus, kPowerPeriodMs);
}

void CDeviceOptionUI::OnLinkWatchTimer()
{
    if (!m_device->IsReceiverMode() || m_linkCheckPending)
        return; // a query on its way re-arms the watch when it comes back
    CCorvaneUSBDevice* device = m_device.data();
    const WindowHandle inbox = Inbox();
    m_linkCheckPending = device->PostDeviceJob([device, inbox](Event&) {
        postMessage(inbox, WM_DEVICE_LINK_CHECKED_MSG, device->IsLinked() ? 1 : 0, 0);
    });
}

void CDeviceOptionUI::OnLinkChecked(bool linked)
{
    if (!m_device->IsReceiverMode())
        return;
    const bool shown = IsShown();
    if (linked) {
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

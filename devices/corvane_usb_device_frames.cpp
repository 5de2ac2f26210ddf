// CCorvaneUSBDevice: the light frame timer of the device's tab, the repainting of the picture, and the
// job queue that runs device commands off the UI thread.
//
// The frame timer runs only while it has work. A tick that finds nothing to send and no colour moved
// on a shown picture lets the timer stop and marks it idle; whatever later needs it (a colour change
// while the picture is shown, a streamed mode, the picture shown again, light control given back)
// arms it again through WakeLightFrames, from any thread.
#include "devices/corvane_usb_device.h"

#include "pages/device_key_button.h"
#include "platform/ui_timers.h"

#include <QWidget>

namespace orvid {

bool CCorvaneUSBDevice::LightFrameTick(bool pictureShown)
{
    m_frameTimerIdle.store(false);
    // The light thread sleeps while nothing shows its colours: the picture shown from now on wakes
    // it (streaming begins with a wake of its own, see WakeLightFrames).
    if (!m_pictureShown.exchange(pictureShown) && pictureShown) {
        WakeLightThread();
    }
    SendLightFrame();
    const uint32_t generation = m_colourGeneration.load();
    const bool moved = generation != m_tickGeneration;
    m_tickGeneration = generation;
    if (pictureShown) {
        RefreshPicture();
    }
    if (!IsOpen()) {
        m_frameTimerIdle.store(true);
        return false;
    }
    if (StreamsLightFrames() || (pictureShown && moved)) {
        return true;
    }
    m_frameTimerIdle.store(true);
    // A change that came after the look above found the timer running and did not wake it: take
    // it now, unless a wake already did.
    const bool late = StreamsLightFrames() || (pictureShown && m_colourGeneration.load() != m_tickGeneration);
    return late && m_frameTimerIdle.exchange(false);
}

bool CCorvaneUSBDevice::StreamsLightFrames() const
{
    return m_lightControl.load() != 0 && (GetLightMode() == kStreamedLightMode || LightSynchronised());
}

void CCorvaneUSBDevice::SetLightSync(int flag)
{
    // The synchronised lighting wakes the frame timer once it has written its first colours, so the
    // first frame sent carries them rather than the device's own.
    const int before = m_channel.lightSyncFlag().exchange(flag);
    if ((before != 0) != (flag != 0)) {
        emit LightSyncChanged(flag != 0);
    }
}

void CCorvaneUSBDevice::WakeLightFrames()
{
    WakeLightThread();
    if (!m_frameTimerIdle.exchange(false)) {
        return; // it runs
    }
    if (QWidget* tab = m_tab.data()) {
        CControlTimers::SetTimer(tab, kLightFrameTimer, 0);
    } else {
        m_frameTimerIdle.store(true);
    }
}

void CCorvaneUSBDevice::NoteColoursChanged()
{
    m_colourGeneration.fetch_add(1);
    if (m_pictureShown.load()) {
        WakeLightFrames();
    }
}

int CCorvaneUSBDevice::RefreshPicture()
{
    int repainted = 0;
    for (const auto* buttons : {&m_lightButtons, &m_keyButtons}) {
        for (CDeviceKeyButtonUI* button : *buttons) {
            if (button && button->RepaintIfChanged()) {
                ++repainted;
            }
        }
    }
    return repainted;
}

void CCorvaneUSBDevice::SetWindowActive(int active)
{
    m_windowActive.store(active);
    if (active) {
        WakeLightFrames();
    } else {
        m_pictureShown.store(false);
    }
}

void CCorvaneUSBDevice::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    WakeLightFrames();
}

void CCorvaneUSBDevice::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    m_pictureShown.store(false);
}

// ---- device commands off the UI thread ----

bool CCorvaneUSBDevice::PostDeviceJob(DeviceJobQueue::Job job)
{
    return m_jobs.post(std::move(job));
}

void CCorvaneUSBDevice::StopDeviceJobs()
{
    // A job blocked in a transfer ends at once (the channel's transfers then fail until it is opened
    // again: this is for destruction and for deleting the device).
    m_jobs.stop(kJobQueueStopWait, [this] {
        if (m_jobs.pending() > 0) {
            m_channel.wiredInterface().abort();
            m_channel.receiverInterface().abort();
        }
    });
}

} // namespace orvid

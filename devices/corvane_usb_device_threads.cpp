// CCorvaneUSBDevice: the light thread, the event threads and the event interfaces.
//
// The light thread waits on its stop event between passes (no spinning); the event threads block in
// a read without a time-out, which closing the event interface ends. Stopping never terminates a
// thread: it sets the stop event, unblocks the thread and waits its bounded time before joining.
#include "devices/corvane_usb_device.h"

#include "platform/trace.h"

#include <QThread>

#include <algorithm>
#include <vector>

namespace orvid {

namespace {

// The light thread's step thresholds in ticks, by speed 0-4.
constexpr int kSpeedTicks[5] = {10, 8, 5, 3, 1};

} // namespace

// ---- light thread ----

bool CCorvaneUSBDevice::StartLightThread()
{
    if (m_lightWorker.hasThread()) {
        if (m_lightWorker.running()) {
            return true;
        }
        m_lightWorker.stop(kLightThreadStopWait);
    }
    return m_lightWorker.start([this](platform::Event& stop) { RunLightThread(stop); });
}

DeviceWorker::StopResult CCorvaneUSBDevice::StopLightThread()
{
    return m_lightWorker.stop(kLightThreadStopWait);
}

void CCorvaneUSBDevice::StopThreads()
{
    StopDeviceJobs();
    StopLightThread();
    CloseEventInterface(CommandChannel::Wired);
    CloseEventInterface(CommandChannel::Receiver);
}

bool CCorvaneUSBDevice::PauseLightThread(std::chrono::milliseconds pause)
{
    return m_lightWorker.stopEvent().wait(pause);
}

void CCorvaneUSBDevice::RunLightThread(platform::Event& stop)
{
    std::chrono::milliseconds wait{1};
    while (!stop.wait(wait)) {
        if (!m_channel.isOpen()) {
            wait = kClosedChannelPause;
            continue;
        }
        if (m_channel.lightSyncFlag().load() != 0) {
            // The main window's light synchronisation drives the lights; look again a tick later.
            wait = kLightTick;
            continue;
        }
        wait = LightThreadPass();
        if (!LightsSeen()) {
            if (SleepWhileUnseen(stop)) {
                break;
            }
            wait = std::chrono::milliseconds(0);
        }
    }
    platform::trace("灯光线程设定退出");
}

bool CCorvaneUSBDevice::SleepWhileUnseen(platform::Event& stop)
{
    // A wake given while the last pass ran is still set: it runs one more pass, which sees what
    // changed.
    platform::Event* const wakes[] = {&stop, &m_lightWake};
    return platform::Event::waitAny(wakes) == 0;
}

void CCorvaneUSBDevice::WakeLightThread()
{
    m_lightWake.set();
}

std::chrono::milliseconds CCorvaneUSBDevice::LightThreadPass()
{
    const DeviceLightState s = GetLightState();
    switch (s.mode) {
    case 4:
        StepSpectrum();
        break;
    case 5:
        StepBreathing();
        break;
    case 19:
        StepOff();
        break;
    case 23:
        StepBlink();
        break;
    case 26:
        StepBreathingFourColours();
        break;
    case 27:
        StepBlinkFourColours();
        break;
    default:
        StepStatic();
        break;
    }
    SendLightFrame();
    return kLightTick * kSpeedTicks[s.speed < 5 ? s.speed : 4];
}

// ---- event interfaces and threads ----

namespace {

std::mutex& SideLock(CommandChannel& events, CommandChannel::Mode way)
{
    // The event channel's own transactions are never used: its command lock guards the cable side,
    // its second lock the receiver side.
    return way == CommandChannel::Receiver ? events.secondLock() : events.commandLock();
}

} // namespace

bool CCorvaneUSBDevice::OpenEventInterface(CommandChannel::Mode way, const std::string& path)
{
    DeviceWorker& worker = way == CommandChannel::Receiver ? m_receiverEventWorker : m_wiredEventWorker;
    std::lock_guard lock(SideLock(m_eventChannel, way));
    HidInterface& hid = way == CommandChannel::Receiver ? m_eventChannel.receiverInterface()
                                                        : m_eventChannel.wiredInterface();
    if (hid.isOpen() && worker.running()) {
        return true;
    }
    worker.stop(kEventThreadStopWait, [&hid] { hid.close(); });
    if (!hid.open(path, true, false, true, false)) {
        platform::tracef("事件接口打开失败: %s", hid.lastError().c_str());
        return false;
    }
    return worker.start([this, way](platform::Event& stop) { RunEventThread(way, stop); });
}

void CCorvaneUSBDevice::CloseEventInterface(CommandChannel::Mode way)
{
    DeviceWorker& worker = way == CommandChannel::Receiver ? m_receiverEventWorker : m_wiredEventWorker;
    std::lock_guard lock(SideLock(m_eventChannel, way));
    HidInterface& hid = way == CommandChannel::Receiver ? m_eventChannel.receiverInterface()
                                                        : m_eventChannel.wiredInterface();
    worker.stop(kEventThreadStopWait, [&hid] { hid.abort(); });
    hid.close();
}

bool CCorvaneUSBDevice::IsEventInterfaceOpen(CommandChannel::Mode way)
{
    return way == CommandChannel::Receiver ? m_eventChannel.receiverInterface().isOpen()
                                           : m_eventChannel.wiredInterface().isOpen();
}

bool CCorvaneUSBDevice::IsEventThreadRunning(CommandChannel::Mode way) const
{
    return way == CommandChannel::Receiver ? m_receiverEventWorker.running() : m_wiredEventWorker.running();
}

void CCorvaneUSBDevice::RunEventThread(CommandChannel::Mode way, platform::Event& stop)
{
    HidInterface& hid = way == CommandChannel::Receiver ? m_eventChannel.receiverInterface()
                                                        : m_eventChannel.wiredInterface();
    const uint32_t length = std::max<uint32_t>(hid.caps().inputReportByteLength, 2);
    std::vector<uint8_t> report(length);
    std::vector<HidDataEntry>& entries = hid.entries(HidReportKind::Input);
    while (!stop.isSet()) {
        uint32_t got = 0;
        // No time-out: closing or aborting the interface ends the read.
        if (!hid.read(report.data(), length, &got, -1)) {
            break;
        }
        if (stop.isSet()) {
            break;
        }
        for (HidDataEntry& e : entries) {
            e.isDataSet = false;
        }
        if (got == 0 || entries.empty() || hid.unpackInputReport(report.data(), got) != HidStatus::Success) {
            continue;
        }
        const HidDataEntry& first = entries.front();
        if (!first.isDataSet) {
            continue;
        }
        const uint32_t code =
            first.isButton ? (first.usageList.empty() ? 0u : first.usageList.front()) : first.rawValue;
        OnDeviceEvent(way, code);
    }
    platform::trace(way == CommandChannel::Receiver ? "2.4G事件线程退出" : "有线事件线程退出");
}

void CCorvaneUSBDevice::OnDeviceEvent(CommandChannel::Mode, uint32_t) {}

} // namespace orvid

// CCorvaneUSBDevice: the base effect steps, the reactive-light buffer and the light frame.
#include "devices/corvane_usb_device.h"

#include "devices/light_rules.h"
#include "pages/device_key_button.h"

#include <QThread>

#include <algorithm>

namespace orvid {

namespace {

uint32_t Rgb(const DeviceLightState& s)
{
    return uint32_t(s.red) | uint32_t(s.green) << 8 | uint32_t(s.blue) << 16;
}

uint32_t WithFactor(uint32_t rgb, int factor)
{
    return (rgb & 0xFFFFFF) | uint32_t(factor & 0xFF) << 24;
}

} // namespace

// ---- effect steps ----

void CCorvaneUSBDevice::StepBreathing()
{
    const DeviceLightState s = GetLightState();
    m_effectPhase = static_cast<uint8_t>(CyclicCounter(1, 128, m_effectPhase, 1));
    if (m_effectPhase == 0) {
        m_effectColourIndex = static_cast<uint8_t>(CyclicCounter(1, 192, m_effectColourIndex, 14));
    }
    const uint32_t rgb = s.colourful ? ColourWheel(m_effectColourIndex) : Rgb(s);
    FillLights(WithFactor(rgb, BreathingFactor(s.level, BreathingCurve()[m_effectPhase])));
}

void CCorvaneUSBDevice::StepBreathingFourColours()
{
    const DeviceLightState s = GetLightState();
    m_effectPhase = static_cast<uint8_t>(CyclicCounter(1, 128, m_effectPhase, 1));
    if (m_effectPhase == 0) {
        m_effectColourIndex = static_cast<uint8_t>(CyclicCounter(1, 4, m_effectColourIndex, 1));
    }
    const uint32_t rgb = kFourColours[m_effectColourIndex % kFourColours.size()];
    FillLights(WithFactor(rgb, BreathingFactor(s.level, BreathingCurve()[m_effectPhase])));
}

void CCorvaneUSBDevice::StepStatic()
{
    const DeviceLightState s = GetLightState();
    FillLights(WithFactor(Rgb(s), BrightnessFactor(s.level)));
}

void CCorvaneUSBDevice::StepSpectrum()
{
    const DeviceLightState s = GetLightState();
    m_effectPhase = static_cast<uint8_t>(CyclicCounter(s.direction == 1 ? 1 : 0, 192, m_effectPhase, 1));
    FillLights(WithFactor(ColourWheel(m_effectPhase), BrightnessFactor(s.level)));
}

void CCorvaneUSBDevice::StepBlink()
{
    const DeviceLightState s = GetLightState();
    m_blinkState = m_blinkState ? 0 : 1;
    m_blinkTime = static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                            std::chrono::steady_clock::now().time_since_epoch())
                                            .count());
    const uint32_t rgb = s.colourful ? ColourWheel(m_effectColourIndex) : Rgb(s);
    if (m_blinkState && s.colourful) {
        m_effectColourIndex = static_cast<uint8_t>(CyclicCounter(1, 192, m_effectColourIndex, 14));
    }
    FillLights(m_blinkState ? WithFactor(rgb, BrightnessFactor(s.level)) : 0);
}

void CCorvaneUSBDevice::StepBlinkFourColours()
{
    const DeviceLightState s = GetLightState();
    m_blinkState = m_blinkState ? 0 : 1;
    if (m_blinkState) {
        m_effectColourIndex = static_cast<uint8_t>(CyclicCounter(1, 4, m_effectColourIndex, 1));
    }
    const uint32_t rgb = kFourColours[m_effectColourIndex % kFourColours.size()];
    FillLights(m_blinkState ? WithFactor(rgb, BrightnessFactor(s.level)) : 0);
}

void CCorvaneUSBDevice::StepOff()
{
    FillLights(0);
}

// ---- reactive-light buffer ----

int CCorvaneUSBDevice::DecayReactive(int light, int mode)
{
    if (light < 0 || light >= static_cast<int>(m_reactive.size())) {
        return 0;
    }
    int& v = m_reactive[static_cast<size_t>(light)];
    // Mode 0 fades slowly (about 64 steps from full), any other mode four times faster.
    const int step = mode == 0 ? 4 : 16;
    v = std::max(v - step, 0);
    return v;
}

void CCorvaneUSBDevice::RingToLights()
{
    std::fill_n(m_reactive.begin() + kReactiveLights, 9, 255);
}

void CCorvaneUSBDevice::RotateRing(int direction)
{
    RotateRingPart(direction, kRingSize);
}

void CCorvaneUSBDevice::RotateRingPart(int direction, int n)
{
    n = std::min(n, kRingSize);
    if (n < 2) {
        return;
    }
    auto first = m_reactive.begin() + kReactiveLights;
    if (direction == 1) {
        // Each position takes the value of the one below it; position 0 takes the old last one.
        std::rotate(first, first + (n - 1), first + n);
    } else {
        std::rotate(first, first + 1, first + n);
    }
}

void CCorvaneUSBDevice::ClearReactive()
{
    m_reactive.fill(0);
}

// ---- the light frame ----

int CCorvaneUSBDevice::SendLightFrame()
{
    if (m_lightControl.load() == 0) {
        return 0;
    }
    // The buttons are widgets: only the UI thread shows the colours on them.
    const bool onUiThread = QThread::currentThread() == thread();
    std::vector<uint32_t> colours;
    bool changed = false;
    {
        // A step that wrote the colours without SetLightColour or FillLights is noticed here.
        std::lock_guard lock(m_colourLock);
        colours = m_lightColours;
        if (m_seenColours != m_lightColours) {
            m_seenColours = m_lightColours;
            changed = true;
        }
    }
    if (changed) {
        NoteColoursChanged();
    }
    const int mode = GetLightMode();

    uint8_t frame[kFrameSize] = {};
    for (size_t i = 0; i < colours.size(); ++i) {
        const uint32_t e = colours[i];
        const uint8_t r = EntryRed(e), g = EntryGreen(e), b = EntryBlue(e), f = EntryFactor(e);
        if (onUiThread && i < m_lightButtons.size()) {
            CDeviceKeyButtonUI* button = m_lightButtons[i];
            if (button && button->isVisible()) {
                button->SetLight(uint32_t(r) | uint32_t(b) << 8 | uint32_t(g) << 16, f, true);
            }
        }
        if (static_cast<int>(i) != kFrameSkippedLight && i * 3 + 2 < kFrameSize) {
            frame[i * 3] = static_cast<uint8_t>(r * f >> 8);
            frame[i * 3 + 1] = static_cast<uint8_t>(g * f >> 8);
            frame[i * 3 + 2] = static_cast<uint8_t>(b * f >> 8);
        }
    }
    if (mode != kStreamedLightMode && !LightSynchronised()) {
        return 0;
    }
    if (onUiThread && std::chrono::steady_clock::now() < m_frameHoldUntil) {
        return 0;
    }
    const size_t lights = static_cast<size_t>(std::max(FrameLightCount(), 0));
    // A count beyond the frame (a device reporting more than 170 lights) sends the whole frame.
    const size_t length = std::min(3 * lights, kFrameSize);
    const int result = sendLightFrame(m_channel, frame, length);
    if (result != kResultOk) {
        // The UI thread must not sleep: it holds the next frames back instead.
        if (onUiThread) {
            m_frameHoldUntil = std::chrono::steady_clock::now() + kFailedFramePause;
        } else {
            PauseLightThread(kFailedFramePause);
        }
    }
    return result;
}

int CCorvaneUSBDevice::FrameLightCount() const
{
    // Every light of the device: a pad has no keys, a mouse more lights than keys.
    return m_lightCount;
}

} // namespace orvid

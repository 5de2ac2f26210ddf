// CCorvaneMouseDevice: lighting. The light thread runs the mouse's effect steps (MouseLightEngine)
// at the 64 Hz clock so that the picture follows what the mouse shows; in the music mode it
// computes every light's colour and the tab's frame timer streams them to the mouse. The picture
// has the light buttons on the mouse, a mirror strip of every light beside it and the logo.
#include "devices/corvane_mouse_device.h"

#include "devices/light_rules.h"
#include "pages/device_key_button.h"
#include "platform/trace.h"
#include "platform/ui_language.h"

#include <QThread>

#include <algorithm>

namespace orvid {

namespace {

// The clock the effects count: 64 ticks a second.
constexpr std::chrono::microseconds kTick{15625};
// The picture (lights, mirror strip, logo) is repainted at most this often.
constexpr std::chrono::milliseconds kPictureInterval{31};

quint32 ButtonColour(uint32_t entry)
{
    return CDeviceKeyButtonUI::PackLight(EntryRed(entry), EntryGreen(entry), EntryBlue(entry));
}

// The mirror strip's buttons are named "light_0_" and the light number.
constexpr const char* kMirrorPrefix = "light_0_";
// The logo button is the one whose tooltip is this language key.
constexpr const char* kLogoTip = "logo";

} // namespace

// ---- the picture ----

void CCorvaneMouseDevice::BindLightButtons()
{
    m_mirrorButtons.clear();
    m_mirrorPanel = nullptr;
    m_logoButton = nullptr;
    const QString mirror = QString::fromLatin1(kMirrorPrefix);
    for (CDeviceKeyButtonUI* button : findChildren<CDeviceKeyButtonUI*>()) {
        const QString name = button->objectName();
        if (name.startsWith(mirror)) {
            bool ok = false;
            const int light = name.mid(mirror.size()).toInt(&ok);
            if (!ok || light < 0 || light >= GetLightCount()) {
                continue;
            }
            if (size_t(light) >= m_mirrorButtons.size()) {
                m_mirrorButtons.resize(size_t(light) + 1);
            }
            m_mirrorButtons[size_t(light)] = button;
            if (!m_mirrorPanel) {
                m_mirrorPanel = button->parentWidget();
            }
            // A light starts blue, then white, at full brightness.
            button->SetLight(0x0000FF, 255, true);
            button->SetLight(0xFFFFFF, 255, true);
        } else if (!m_logoButton && (CResourceManager::ControlToolTipKey(button) == QLatin1String(kLogoTip) ||
                                     button->toolTip() == QLatin1String(kLogoTip))) {
            m_logoButton = button;
        }
    }
    m_shownMirror.assign(m_mirrorButtons.size(), ~0u);
    m_shownLogo = ~0u;
}

int CCorvaneMouseDevice::ShowLightsOnPicture(const std::vector<uint32_t>& colours)
{
    int shown = 0;
    for (size_t n = 0; n < colours.size(); ++n) {
        CDeviceKeyButtonUI* light = n < m_lightButtons.size() ? m_lightButtons[n] : nullptr;
        CDeviceKeyButtonUI* mirror = n < m_mirrorButtons.size() ? m_mirrorButtons[n].data() : nullptr;
        if (light && light->isVisible()) {
            light->SetLight(ButtonColour(colours[n]), EntryFactor(colours[n]), true);
        }
        if (mirror && mirror->isVisible() && m_shownMirror[n] != colours[n]) {
            m_shownMirror[n] = colours[n];
            mirror->SetLight(ButtonColour(colours[n]), EntryFactor(colours[n]), true);
            ++shown;
        }
    }
    const int logo = m_logoLight.load();
    if (m_logoButton && m_logoButton->isVisible() && logo >= 0 && size_t(logo) < colours.size() &&
        m_shownLogo != colours[size_t(logo)]) {
        m_shownLogo = colours[size_t(logo)];
        m_logoButton->SetLight(ButtonColour(m_shownLogo), EntryFactor(m_shownLogo), true);
        ++shown;
    }
    return shown;
}

int CCorvaneMouseDevice::RefreshMirror()
{
    int repainted = 0;
    for (const QPointer<CDeviceKeyButtonUI>& button : m_mirrorButtons) {
        if (button && button->RepaintIfChanged()) {
            ++repainted;
        }
    }
    if (m_logoButton && m_logoButton->RepaintIfChanged()) {
        ++repainted;
    }
    return repainted;
}

// ---- frames ----

int CCorvaneMouseDevice::SendLightFrame()
{
    if (m_lightControl.load() == 0) {
        return 0;
    }
    const std::vector<uint32_t> colours = GetLightColours();
    if (QThread::currentThread() == thread()) {
        // The picture follows at most every second tick of the light clock; colours held back
        // count as a change, so that the timer comes once more to show them.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_pictureShownAt >= kPictureInterval) {
            m_pictureShownAt = now;
            m_pictureColours = colours;
            ShowLightsOnPicture(colours);
            RefreshMirror();
        } else if (colours != m_pictureColours) {
            NoteColoursChanged();
        }
    }
    if (!StreamsLightFrames()) {
        return 0;
    }
    if (QThread::currentThread() == thread() && std::chrono::steady_clock::now() < m_frameHoldUntil) {
        return 0;
    }
    // Every light of the mouse goes into the frame (its key table may hold fewer entries than it has
    // lights).
    uint8_t frame[kFrameSize] = {};
    const size_t lights = std::min(colours.size(), kFrameSize / 3);
    for (size_t n = 0; n < lights; ++n) {
        const uint32_t e = colours[n];
        const int f = EntryFactor(e);
        frame[n * 3] = uint8_t(EntryRed(e) * f >> 8);
        frame[n * 3 + 1] = uint8_t(EntryGreen(e) * f >> 8);
        frame[n * 3 + 2] = uint8_t(EntryBlue(e) * f >> 8);
    }
    const int result = sendLightFrame(m_channel, frame, lights * 3);
    if (result != kResultOk) {
        if (QThread::currentThread() == thread()) {
            m_frameHoldUntil = std::chrono::steady_clock::now() + kFailedFramePause;
        } else {
            PauseLightThread(kFailedFramePause);
        }
    }
    return result;
}

// ---- the effects ----

MouseLightSettings CCorvaneMouseDevice::CurrentLightSettings() const
{
    const DeviceLightState s = GetLightState();
    const std::array<int, 3> triple = GetLightTriple();
    MouseLightSettings m;
    m.mode = s.mode;
    m.level = s.level;
    m.levels = kMouseMaxBrightness;
    m.speed = s.speed;
    m.fx = s.direction;
    m.colourful = s.colourful;
    m.red = s.red;
    m.green = s.green;
    m.blue = s.blue;
    m.tripleFirst = triple[0];
    m.tripleSecond = triple[1];
    return m;
}

void CCorvaneMouseDevice::FeedSpectrum(const int32_t* values, int count)
{
    m_lightEngine.FeedSpectrum(values, count);
}

bool CCorvaneMouseDevice::FlashLights()
{
    if (!m_lightEngine.Flash()) {
        return false;
    }
    WakeLightThread();
    return true;
}

void CCorvaneMouseDevice::RunLightThread(platform::Event& stop)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now() + kTick;
    int ticks = 1; // ticks from the last pass to the next
    for (;;) {
        const Clock::time_point now = Clock::now();
        const auto wait = next > now ? std::chrono::ceil<std::chrono::milliseconds>(next - now)
                                     : std::chrono::milliseconds(0);
        if (stop.wait(wait)) {
            break;
        }
        if (!m_channel.isOpen()) {
            if (stop.wait(kClosedChannelPause)) {
                break;
            }
            next = Clock::now() + kTick;
            ticks = 1;
            continue;
        }
        if (m_channel.lightSyncFlag().load() != 0) {
            next += kTick; // the light synchronisation drives the lights
            ticks = 1;
            continue;
        }
        LightTick(ticks);
        ticks = m_lightEngine.TicksUntilDue();
        next += kTick * ticks;
        if (next + std::chrono::seconds(1) < Clock::now()) {
            next = Clock::now() + kTick; // after a long stall, no burst of catching up
        }
        if (!LightsSeen()) {
            // Nothing shows the colours: the effect's clock stops until something does.
            if (SleepWhileUnseen(stop)) {
                break;
            }
            next = Clock::now();
            ticks = 0;
        }
    }
    platform::trace("MS灯光线程设定退出");
}

void CCorvaneMouseDevice::LightTick(int ticks)
{
    // The pages and the settings read change the light state; the effects follow it (a new mode
    // starts afresh in the engine).
    const MouseLightSettings settings = CurrentLightSettings();
    if (!(settings == m_lightEngine.Settings())) {
        m_lightEngine.SetSettings(settings);
    }
    if (ticks <= 0) {
        ticks = m_lightEngine.TicksUntilDue(); // woken: the step runs now
    }
    if (m_lightEngine.Tick(ticks) && TakeEffectColours()) {
        NoteColoursChanged();
    }
}

bool CCorvaneMouseDevice::TakeEffectColours()
{
    const MouseLightEngine::Colours colours = m_lightEngine.GetColours();
    std::lock_guard lock(m_colourLock);
    const size_t n = std::min(m_lightColours.size(), colours.size());
    const bool changed = !std::equal(colours.begin(), colours.begin() + n, m_lightColours.begin());
    std::copy_n(colours.begin(), n, m_lightColours.begin());
    return changed;
}

} // namespace orvid

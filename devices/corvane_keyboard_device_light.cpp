// CCorvaneKeyboardDevice: lighting. The light thread ticks the keyboard's effects at the 64 Hz
// clock; the device tab's timer shows the colours on the key buttons and, in the two music modes,
// streams them to the keyboard; the custom colours live in the keyboard's colour pages.
//
// Music input wakes the light thread between ticks: the effects show it at once and the light
// thread sends that frame itself, so that a sound reaches the keyboard without waiting for the
// clock or the tab timer. One lock keeps a single frame on its way.
#include "devices/corvane_keyboard_device.h"

#include "devices/device_notice.h"
#include "devices/light_rules.h"
#include "pages/device_key_button.h"
#include "platform/trace.h"

#include <QMetaObject>
#include <QThread>

#include <algorithm>
#include <memory>

namespace orvid {

namespace {

// The clock the effects count: 64 ticks a second.
constexpr std::chrono::microseconds kTick{15625};

bool StreamedMode(int mode)
{
    return mode == CCorvaneKeyboardDevice::kMusicMode || mode == CCorvaneKeyboardDevice::kMusicColourMode;
}

} // namespace

// ---- light state ----

KeyboardLightSettings CCorvaneKeyboardDevice::CurrentLightSettings() const
{
    const DeviceLightState s = GetLightState();
    KeyboardLightSettings k;
    k.mode = s.mode;
    k.level = s.level;
    k.speed = s.speed;
    k.fx = s.direction;
    k.colourful = s.colourful;
    k.red = s.red;
    k.green = s.green;
    k.blue = s.blue;
    k.musicStyle = GetLightTriple()[0];
    return k;
}

void CCorvaneKeyboardDevice::ApplyProfileLight()
{
    const LightInfo light = m_profile.GetLightInfo();
    int previousMode;
    {
        std::lock_guard lock(m_lightStateLock);
        previousMode = m_lightState.mode;
        m_lightState.mode = light.selectItem;
        m_lightState.level = light.light;
        m_lightState.speed = light.speed;
        m_lightState.direction = light.fx;
        m_lightState.colourful = light.multiColor;
        m_lightState.red = light.red;
        m_lightState.green = light.green;
        m_lightState.blue = light.blue;
        m_lightState.word = light.zzccLedMode;
        m_lightState.customSlot = light.customGroup;
    }
    const std::array<int, 3> triple = GetLightTriple();
    CCorvaneUSBDevice::SetLightTriple(m_profile.GetAudioLightInfo().audioMode, triple[1], triple[2]);
    m_profile.LoadLightConfig(GetLightConfigPath());
    m_lightEngine.SetEffectList(m_profile.GetEffectList());
    if (light.selectItem != previousMode || light.selectItem == kCustomMode) {
        PrepareLightMode(light.selectItem);
    } else {
        m_lightEngine.SetSettings(CurrentLightSettings());
    }
    // A music mode streams from now on; any other picture is brought up to date.
    WakeLightFrames();
}

void CCorvaneKeyboardDevice::PrepareLightMode(int mode)
{
    m_lightEngine.SetSettings(CurrentLightSettings());
    m_lightEngine.Prepare();
    if (mode == kCustomMode) {
        if (QThread::currentThread() != thread()) {
            ReadCustomColours();
            return;
        }
        // The UI thread never waits for the keyboard: the page is read on the job queue and taken
        // in back here.
        // A colour painted meanwhile is newer than the page read: the page is then not taken in.
        const int group = int(GetLightState().customSlot);
        const int edits = m_customEdits.load();
        PostDeviceJob([this, group, edits](platform::Event&) {
            auto page = std::make_shared<CustomPage>();
            const int result = ReadCustomPage(group, *page);
            if (result != kResultOk) {
                return;
            }
            QMetaObject::invokeMethod(
                this,
                [this, group, edits, page] {
                    if (m_customEdits.load() == edits) {
                        TakeCustomPage(group, *page);
                    }
                },
                Qt::QueuedConnection);
        });
    }
}

void CCorvaneKeyboardDevice::TriggerReactiveLight(int position, int kind)
{
    m_lightEngine.Trigger(position, kind);
}

void CCorvaneKeyboardDevice::FeedSpectrum(const int32_t* values, int count)
{
    if (m_lightEngine.FeedSpectrum(values, count)) {
        m_musicInput.set();
    }
}

void CCorvaneKeyboardDevice::FeedLevels(const int32_t* values, int count)
{
    if (m_lightEngine.FeedLevels(values, count)) {
        m_musicInput.set();
    }
}

// ---- light thread ----

void CCorvaneKeyboardDevice::RunLightThread(platform::Event& stop)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now() + kTick;
    int ticks = 1; // ticks from the last pass to the next
    platform::Event* const wakes[] = {&stop, &m_musicInput};
    for (;;) {
        const Clock::time_point now = Clock::now();
        const auto wait = next > now ? std::chrono::ceil<std::chrono::milliseconds>(next - now)
                                     : std::chrono::milliseconds(0);
        const int woke = platform::Event::waitAny(wakes, wait);
        if (woke == 0) {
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
            if (woke != 1) {
                next += kTick; // the light synchronisation drives the lights
                ticks = 1;
            }
            continue;
        }
        if (woke == 1) {
            ShowMusicInput(); // the clock's next tick stays where it was
            continue;
        }
        // The thread sleeps through the ticks that run no step; they are counted all the same.
        LightTick(ticks);
        ticks = m_lightEngine.TicksUntilDue();
        next += kTick * ticks;
        if (next + std::chrono::seconds(1) < Clock::now()) {
            next = Clock::now() + kTick; // after a long stall, no burst of catching up
        }
        if (!LightsSeen()) {
            // Nothing shows the effect's colours: its clock stops until something does.
            if (SleepWhileUnseen(stop)) {
                break;
            }
            // Woken: a step runs at once with what changed.
            next = Clock::now();
            ticks = 0;
        }
    }
    platform::trace("KB灯光线程设定退出");
}

void CCorvaneKeyboardDevice::LightTick(int ticks)
{
    // The pages and the settings change the light state; the effects follow it (a new mode is
    // prepared by the engine itself).
    const KeyboardLightSettings settings = CurrentLightSettings();
    if (!(settings == m_lightEngine.Settings())) {
        m_lightEngine.SetSettings(settings);
    }
    if (ticks <= 0) {
        ticks = m_lightEngine.TicksUntilDue(); // woken: the step runs now
    }
    if (m_lightEngine.Tick(ticks) && TakeEffectColours()) {
        // The frame timer repaints the picture where a colour changed (when it is shown) and, in
        // the streamed modes, sends the frame.
        NoteColoursChanged();
    }
}

void CCorvaneKeyboardDevice::ShowMusicInput()
{
    if (m_lightEngine.ShowMusicInput() && TakeEffectColours()) {
        NoteColoursChanged();
        SendStreamedFrame();
    }
}

bool CCorvaneKeyboardDevice::TakeEffectColours()
{
    const KeyboardLightEngine::Colours colours = m_lightEngine.GetColours();
    std::lock_guard lock(m_colourLock);
    const size_t n = std::min(m_lightColours.size(), colours.size());
    const bool changed = !std::equal(colours.begin(), colours.begin() + n, m_lightColours.begin());
    std::copy_n(colours.begin(), n, m_lightColours.begin());
    return changed;
}

void CCorvaneKeyboardDevice::SendStreamedFrame()
{
    // Through the receiver the link keeps the tab timer's slower pace.
    if (!StreamsLightFrames() || IsReceiverMode()) {
        return;
    }
    std::lock_guard sending(m_frameSendLock);
    // Counted before the colours are read: a change after it is not taken for shown.
    const uint32_t generation = m_colourGeneration.load();
    if (SendFrame(GetLightColours()) == kResultOk) {
        m_streamedGeneration.store(generation);
        m_streamedSinceTick.store(true);
    }
}

bool CCorvaneKeyboardDevice::StreamsLightFrames() const
{
    return m_lightControl.load() != 0 && (StreamedMode(GetLightMode()) || LightSynchronised());
}

// ---- frames and the picture ----

int CCorvaneKeyboardDevice::LightNumberOf(int position) const
{
    if (position < 0 || position >= kKeyboardKeyPositions) {
        return -1;
    }
    std::lock_guard lock(m_mapLock);
    const int light = m_maps.light[size_t(position)];
    // 255: no light; a light number from 170 on would not fit the 512-byte frame.
    return light < kFrameSkippedLight ? light : -1;
}

int CCorvaneKeyboardDevice::SendLightFrame()
{
    if (m_lightControl.load() == 0) {
        return 0;
    }
    const std::vector<uint32_t> colours = GetLightColours();
    const bool onUiThread = QThread::currentThread() == thread();
    // The picture: only while the page is shown, and only the keys whose colour changed.
    if (onUiThread && m_keyPanel && m_keyPanel->isVisible()) {
        // Each position's light button (the glow round the key) and its key button (the legend).
        m_shownLights.resize(colours.size(), ~0u);
        for (size_t p = 0; p < colours.size(); ++p) {
            const uint32_t e = colours[p];
            if (m_shownLights[p] == e) {
                continue;
            }
            m_shownLights[p] = e;
            const quint32 rgb = CDeviceKeyButtonUI::PackLight(EntryRed(e), EntryGreen(e), EntryBlue(e));
            for (CDeviceKeyButtonUI* button : {p < m_lightButtons.size() ? m_lightButtons[p] : nullptr,
                                               p < m_keyButtons.size() ? m_keyButtons[p] : nullptr}) {
                if (button) {
                    button->SetLight(rgb, EntryFactor(e), true);
                }
            }
        }
    }
    if (!StreamedMode(GetLightMode()) && !LightSynchronised()) {
        return 0;
    }
    // The light thread's frame since the last one here showed these colours already: it took this
    // one's place.
    if (m_streamedSinceTick.exchange(false) && m_colourGeneration.load() == m_streamedGeneration.load()) {
        return 0;
    }
    // A frame on its way from the light thread carries the newest colours.
    std::unique_lock sending(m_frameSendLock, std::try_to_lock);
    if (!sending.owns_lock()) {
        return 0;
    }
    return SendFrame(colours);
}

int CCorvaneKeyboardDevice::SendFrame(const std::vector<uint32_t>& colours)
{
    using Clock = std::chrono::steady_clock;
    if (Clock::now().time_since_epoch().count() < m_frameHeldUntil.load()) {
        return 0;
    }
    uint8_t frame[kFrameSize] = {};
    for (size_t p = 0; p < colours.size(); ++p) {
        const int light = LightNumberOf(int(p));
        if (light < 0) {
            continue;
        }
        const uint32_t e = colours[p];
        const int f = EntryFactor(e);
        frame[size_t(light) * 3] = uint8_t(EntryRed(e) * f >> 8);
        frame[size_t(light) * 3 + 1] = uint8_t(EntryGreen(e) * f >> 8);
        frame[size_t(light) * 3 + 2] = uint8_t(EntryBlue(e) * f >> 8);
    }
    const size_t length = std::min<size_t>(size_t(GetInfoBlock()[5]) * 3, kFrameSize);
    const int result = sendLightFrame(m_channel, frame, length);
    if (result != kResultOk) {
        m_frameHeldUntil.store(std::chrono::duration_cast<Clock::duration>(Clock::now().time_since_epoch() +
                                                                           kFailedFramePause)
                                   .count());
    }
    return result;
}

// ---- custom colours ----

int CCorvaneKeyboardDevice::ReadCustomColours()
{
    const int group = int(GetLightState().customSlot);
    CustomPage page;
    const int result = ReadCustomPage(group, page);
    if (result == kResultOk) {
        TakeCustomPage(group, page);
    }
    return result;
}

int CCorvaneKeyboardDevice::ReadCustomPage(int group, CustomPage& page)
{
    if (!IsOpen() || group < 0 || group >= kCustomPages) {
        return 0;
    }
    page.bytes.fill(0);
    page.length = std::min<size_t>(size_t(GetInfoBlock()[5]) * 3, kCustomPageSize);
    const int result = readColourPage(m_channel, page.bytes.data(), page.length, group, kCustomPageSize);
    if (result != kResultOk) {
        platform::tracef("键盘: 自定义灯光读取失败 (%d)", result);
    }
    return result;
}

void CCorvaneKeyboardDevice::TakeCustomPage(int group, const CustomPage& page)
{
    std::vector<uint32_t> colours(static_cast<size_t>(kblight::kPositions), 0);
    std::vector<CustomLightColor> stored(static_cast<size_t>(kblight::kPositions));
    for (int p = 0; p < kblight::kPositions; ++p) {
        const int light = LightNumberOf(p);
        if (light >= 0 && size_t(light) * 3 + 2 < page.length) {
            const uint8_t* c = page.bytes.data() + light * 3;
            colours[size_t(p)] = MakeLightEntry(c[0], c[1], c[2], 255);
            stored[size_t(p)] = {c[0], c[1], c[2], 255};
        }
    }
    {
        std::lock_guard lock(m_customLock);
        m_customColours = colours;
    }
    m_lightEngine.SetCustomColours(colours);
    m_profile.SetCustomLightColors(stored, group);
}

int CCorvaneKeyboardDevice::WriteCustomColours(bool scaled)
{
    return WriteCustomPage(int(GetLightState().customSlot), GetCustomColours(), scaled);
}

int CCorvaneKeyboardDevice::WriteCustomPage(int group, const std::vector<uint32_t>& colours, bool scaled)
{
    if (!IsOpen() || group < 0 || group >= kCustomPages) {
        return 0;
    }
    uint8_t page[kCustomPageSize] = {};
    for (size_t p = 0; p < colours.size(); ++p) {
        const int light = LightNumberOf(int(p));
        if (light < 0) {
            continue;
        }
        const uint32_t e = colours[p];
        const int f = scaled ? EntryFactor(e) : 256;
        page[size_t(light) * 3] = uint8_t(EntryRed(e) * f >> 8);
        page[size_t(light) * 3 + 1] = uint8_t(EntryGreen(e) * f >> 8);
        page[size_t(light) * 3 + 2] = uint8_t(EntryBlue(e) * f >> 8);
    }
    const size_t length = std::min<size_t>(size_t(GetInfoBlock()[5]) * 3, kCustomPageSize);
    const int result = writeColourPage(m_channel, page, length, group, kCustomPageSize);
    if (result != kResultOk) {
        platform::tracef("键盘: 自定义灯光写入失败 (%d)", result);
        if (QThread::currentThread() != thread()) {
            PauseLightThread(kFailedFramePause);
        }
    }
    return result;
}

std::vector<uint32_t> CCorvaneKeyboardDevice::GetCustomColours() const
{
    std::lock_guard lock(m_customLock);
    return m_customColours;
}

void CCorvaneKeyboardDevice::SetCustomColour(int position, uint32_t entry)
{
    SetCustomColours({position}, entry);
}

void CCorvaneKeyboardDevice::SetCustomColours(const std::vector<int>& positions, uint32_t entry)
{
    std::vector<uint32_t> colours;
    ++m_customEdits;
    {
        std::lock_guard lock(m_customLock);
        m_customColours.resize(size_t(kblight::kPositions), 0);
        bool changed = false;
        for (int position : positions) {
            if (position >= 0 && position < kblight::kPositions) {
                m_customColours[size_t(position)] = entry;
                changed = true;
            }
        }
        if (!changed) {
            return;
        }
        colours = m_customColours;
    }
    m_lightEngine.SetCustomColours(colours);
    const int group = int(GetLightState().customSlot);
    if (group >= 0 && group < kCustomPages) {
        std::vector<CustomLightColor> stored;
        for (uint32_t e : colours) {
            stored.push_back({EntryRed(e), EntryGreen(e), EntryBlue(e), EntryFactor(e)});
        }
        m_profile.SetCustomLightColors(stored, group);
    }
    if (GetLightMode() != kCustomMode) {
        return;
    }
    if (QThread::currentThread() != thread()) {
        WriteCustomColours();
        return;
    }
    // The UI thread never waits for the keyboard: the page is written on the job queue (each write
    // takes the colours as they are when it runs), and a keyboard that did not take it is told.
    if (!IsOpen() || group < 0 || group >= kCustomPages) {
        return; // a group beyond the keyboard's pages is not written
    }
    m_customColoursWrite = PostWrite(
        [this, group, colours](platform::Event&) { return WriteCustomPage(group, colours, false) == kResultOk; });
    WhenWritten(m_customColoursWrite, [this](bool failed) {
        if (failed) {
            ShowDeviceNotice(this, QString::fromLatin1(kCustomColoursRefusedText));
        }
    });
}

} // namespace orvid

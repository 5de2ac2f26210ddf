// CCorvaneMouseDevice: the settings block (light, polling rate, DPI stages, screen size and
// correction preset), read from the mouse's current profile and written as one job.
#include "devices/corvane_mouse_device.h"

#include "device_io/command_set.h"
#include "devices/device_notice.h"
#include "platform/trace.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <utility>

namespace orvid {

// Reads on the calling thread and only records the result under m_settingsReadLock.
// ApplySettingsRead takes it later.
void CCorvaneMouseDevice::ReadSettingsBlock()
{
    SetLightSync(0);
    // Only a block the mouse answered with is applied: a lost answer would otherwise be taken as an
    // all-zero block and saved into the profile.
    SettingsRead read;
    if (Reachable()) {
        // The current profile number is one byte read at address 0. Profile p's block starts at
        // kMouseSettingsStride * p.
        int result = readParameters(m_channel, &read.profile, 1, 0);
        if (result != kResultOk) {
            platform::tracef("鼠标: 读取当前配置号失败 (%d), 设置不变", result);
        } else if (read.profile >= 1024 / kMouseSettingsStride) {
            platform::tracef("鼠标: 配置号 %d 超出范围, 设置不变", read.profile);
            // A non-OK code here keeps valid false.
            result = kResultStatusFE;
        } else {
            result = readParameters(m_channel, read.block.data(), read.block.size(),
                                    static_cast<uint16_t>(kMouseSettingsStride * read.profile));
            if (result != kResultOk) {
                platform::tracef("鼠标: 读取设置失败 (%d), 设置不变", result);
            }
        }
        // When the mouse is unreachable, valid is not set here and read stays default-constructed,
        // replacing any earlier result.
        read.valid = result == kResultOk;
    }
    std::lock_guard lock(m_settingsReadLock);
    m_settingsRead = read;
}

void CCorvaneMouseDevice::ApplySettingsRead(bool intoProfile)
{
    SettingsRead read;
    {
        std::lock_guard lock(m_settingsReadLock);
        // exchange leaves a default SettingsRead behind, so each read is applied at most once.
        read = std::exchange(m_settingsRead, SettingsRead{});
    }
    if (!read.valid) {
        return;
    }
    // The mode list is needed to decode the block's mode, so it is loaded on demand.
    if (m_nameLists.defaultLightValues.empty()) {
        LoadLightLists();
    }
    const MouseSettingsView view = ViewOfMouseBlock(read.block, read.profile, m_nameLists.defaultLightValues);
    // m_settings takes the mouse's block, with the profile number and the decoded mode in their
    // bytes, whether or not intoProfile is set.
    m_settings = read.block;
    m_settings[mouse_byte::kProfile] = read.profile;
    if (view.hasMode) {
        m_settings[mouse_byte::kMode] = static_cast<uint8_t>(view.mode);
    }
    m_settings[9] = 0;
    // With intoProfile false, as when LoadFromDevice has awaited profile writes, the light record
    // and the profile stay as they were.
    if (!intoProfile) {
        return;
    }
    if (view.hasMode) {
        m_light.selectItem = static_cast<uint8_t>(view.mode);
    }
    m_light.light = view.level;
    m_light.speed = view.speed;
    m_light.multiColor = view.colourful;
    m_light.red = view.red;
    m_light.green = view.green;
    m_light.blue = view.blue;
    TakeLightIntoState();
    if (view.hasActiveStage) {
        m_profile.SetActiveDpiStage(view.activeStage);
    }
    m_profile.SetLightInfo(m_light);
    // Part of the load: a failed save is traced, the user is not interrupted.
    StoreProfile(false);
}

int CCorvaneMouseDevice::WriteSettings(int profile, int value, int third, int fourth, int fifth)
{
    if (m_nameLists.defaultLightValues.empty()) {
        LoadLightLists();
    }
    // Uses the same range as the read. Out of range, nothing is queued and m_settingsBlockWrite is
    // set finished with failure, so waiters see a failure.
    if (profile < 0 || profile >= 1024 / kMouseSettingsStride) {
        platform::tracef("鼠标: 配置号 %d 超出范围, 设置未写入", profile);
        m_settingsBlockWrite = QueuedWrite::Finished(true);
        return 0;
    }
    MouseBlockSource source;
    source.light = m_light;
    source.modeList = m_nameLists.defaultLightValues;
    source.reportStage = m_mouseSettings.reportStage;
    source.activeStage = m_profile.GetActiveDpiStage();
    source.stages = m_dpiStages;
    source.corrections = m_profile.GetCorrectList();
    source.value = value;
    source.third = third;
    source.screenWidth = fourth;
    source.screenHeight = fifth;
    QueueSettingsBlock(BuildMouseSettingsBlock(source), static_cast<uint16_t>(kMouseSettingsStride * profile));
    return 1;
}

void CCorvaneMouseDevice::SendSettings(bool tellUser)
{
    const QSize screen = ScreenSize();
    // Always targets profile 0, with value 0 and third 1, and passes the screen size into the
    // block.
    WriteSettings(0, 0, 1, screen.width(), screen.height());
    if (tellUser) {
        // Waits on the job that WriteSettings just recorded in m_settingsBlockWrite.
        WhenWritten(m_settingsBlockWrite, [this](bool failed) {
            if (failed) {
                ShowDeviceNotice(this, QString::fromLatin1(kSettingsRefusedText));
            }
        });
    }
}

void CCorvaneMouseDevice::QueueSettingsBlock(const MouseSettingsBlock& block, uint16_t address)
{
    if (!IsOpen()) {
        m_settingsBlockWrite = QueuedWrite::Finished(true);
        return;
    }
    // Replaces m_settingsBlockWrite with the new job, so later WhenWritten calls attach to this
    // write.
    m_settingsBlockWrite = PostWrite([this, block, address](platform::Event&) {
        if (!Reachable()) {
            platform::trace("鼠标: 无线连接不通, 设置未写入");
            return false;
        }
        const int begin = sendBegin(m_channel);
        const int write = writeParameters(m_channel, block.data(), block.size(), address);
        const int end = sendEnd(m_channel);
        if (begin == kResultOk && write == kResultOk && end == kResultOk) {
            return true;
        }
        // An answer can be lost although the mouse carried the command out: what it holds decides.
        // A mouse that answered none of the three is not asked again.
        const bool answeredAny = begin == kResultOk || write == kResultOk || end == kResultOk;
        MouseSettingsBlock held{};
        // Success is taken only when every read-back byte equals the block.
        if (answeredAny && readParameters(m_channel, held.data(), held.size(), address) == kResultOk &&
            held == block) {
            platform::tracef("鼠标: 设置块已在鼠标上 (%d, %d, %d)", begin, write, end);
            return true;
        }
        platform::tracef("鼠标: 写设置块失败 (%d, %d, %d)", begin, write, end);
        return false;
    });
}

QSize CCorvaneMouseDevice::ScreenSize() const
{
    // A stored size takes precedence. Otherwise a 1920x1080 logical screen at ratio 1.5 gives
    // 2880x1620.
    if (m_screenSize.isValid()) {
        return m_screenSize;
    }
    // The mouse works in the screen's own pixels, not the desktop's scaled ones.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const qreal ratio = screen->devicePixelRatio();
        return {static_cast<int>(std::lround(screen->geometry().width() * ratio)),
                static_cast<int>(std::lround(screen->geometry().height() * ratio))};
    }
    // With no primary screen the size is 0x0, and it is still passed on.
    return {0, 0};
}

// ---- DPI stages, options, light ----

void CCorvaneMouseDevice::SetDpiStages(const std::vector<DpiStage>& stages)
{
    // The device copy and the profile copy are kept equal. Nothing is saved or sent until a later
    // StoreProfile or SendSettings.
    m_dpiStages = stages;
    m_profile.SetDpiStages(stages);
}

void CCorvaneMouseDevice::SetActiveDpiStage(int stage)
{
    // Stages outside 0 to kMouseDpiStages-1 are ignored. A valid stage goes into the profile and
    // the held block byte, but is not sent here.
    if (stage < 0 || stage >= kMouseDpiStages) {
        return;
    }
    m_profile.SetActiveDpiStage(stage);
    m_settings[mouse_byte::kActiveStage] = static_cast<uint8_t>(stage);
}

void CCorvaneMouseDevice::SetMouseSettings(const MouseSettings& settings)
{
    m_mouseSettings = settings;
    m_profile.SetMouseSettings(settings);
}

void CCorvaneMouseDevice::SetLightInfo(const LightInfo& light)
{
    m_light = light;
    m_profile.SetLightInfo(light);
    TakeLightIntoState();
}

} // namespace orvid

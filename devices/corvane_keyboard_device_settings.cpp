// CCorvaneKeyboardDevice: the settings block, the keyboard options of the page and the power status.
#include "devices/corvane_keyboard_device.h"

#include "device_io/command_set.h"
#include "pages/mp_device_power.h"
#include "platform/desktop_key_repeat.h"
#include "platform/trace.h"
#include "platform/ui_language.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLabel>
#include <QMetaObject>
#include <QSignalBlocker>

#include <utility>

namespace orvid {

namespace {

// An option number at or past these counts is shown as option 0.
constexpr int kPollingRates = 4;
constexpr int kRepeatDelays = 4;

QString Indexed(const char* prefix, int n)
{
    // For example, prefix "polling_rate_option_" with 2 gives "polling_rate_option_2".
    return QString::fromLatin1(prefix) + QString::number(n);
}

void Check(QAbstractButton* button, bool on)
{
    if (button) {
        // Signals are blocked, so showing a stored value does not fire the button's handlers and
        // store it again. A missing button is skipped.
        const QSignalBlocker block(button);
        button->setChecked(on);
    }
}

} // namespace

// ---- settings block ----

int CCorvaneKeyboardDevice::ReadSettings()
{
    // This is the synchronous path: read, then apply into the profile. The result is always 1.
    ReadSettingsBlock();
    ApplySettingsRead();
    return 1;
}

// The current profile number is read as one byte at address 0, then that profile's block at
// `stride × profile`. For example, profile 2 is read at twice `kKeyboardSettingsStride`. A closed
// keyboard stores an invalid read in place of any read still pending.
void CCorvaneKeyboardDevice::ReadSettingsBlock()
{
    SetLightSync(0);
    // Only a block the keyboard answered with is applied: a lost answer would otherwise be taken
    // as an all-zero block and saved into the profile. A read that failed changes nothing.
    SettingsRead read;
    if (IsOpen()) {
        int result = readParameters(m_channel, &read.profile, 1, 0);
        if (result != kResultOk) {
            platform::tracef("键盘: 读取当前配置号失败 (%d), 设置不变", result);
        } else {
            result = readParameters(m_channel, read.block.data(), read.block.size(),
                                    static_cast<uint16_t>(kKeyboardSettingsStride * read.profile));
            if (result != kResultOk) {
                platform::tracef("键盘: 读取设置失败 (%d), 设置不变", result);
            }
        }
        // `result` holds the last read attempted, so the read is valid only when both reads
        // succeeded.
        read.valid = result == kResultOk;
    }
    std::lock_guard lock(m_settingsReadLock);
    m_settingsRead = read;
}

// The pending read is taken and emptied, so each read is applied at most once. With `intoProfile`
// false only `m_settings` changes. Otherwise the light state, the options and the profile's light
// record follow the block, and the profile is saved without telling the user.
void CCorvaneKeyboardDevice::ApplySettingsRead(bool intoProfile, bool rewriteGameLock)
{
    SettingsRead read;
    {
        std::lock_guard lock(m_settingsReadLock);
        read = std::exchange(m_settingsRead, SettingsRead{});
    }
    if (!read.valid) {
        return;
    }
    if (m_nameLists.defaultLightValues.empty()) {
        LoadLightLists();
    }
    m_settings = KeepReadBlock(read.block.data(), read.profile, m_nameLists.defaultLightValues);
    if (!intoProfile) {
        return;
    }
    const KeyboardSettingsView view = ViewOf(m_settings);

    int previousMode;
    int mode;
    {
        std::lock_guard lock(m_lightStateLock);
        previousMode = m_lightState.mode;
        // In music mode the light state keeps the mode it had.
        if (!view.music) {
            m_lightState.mode = static_cast<uint8_t>(view.mode);
        }
        m_lightState.level = view.level;
        m_lightState.speed = view.speed;
        m_lightState.direction = view.fx;
        m_lightState.colourful = view.colourful;
        m_lightState.red = view.red;
        m_lightState.green = view.green;
        m_lightState.blue = view.blue;
        m_lightState.word = view.groupMode;
        m_lightState.customSlot = view.customGroup;
        mode = m_lightState.mode;
    }
    if (mode != previousMode || mode == 20) {
        PrepareLightMode(mode);
    }
    WakeLightFrames();

    m_options.key6Flag = view.key6Flag;
    m_options.wFlag = view.wFlag;
    // In game mode the keyboard's lock is game mode's, not the user's: the profile keeps its own.
    if (!m_gameMode) {
        m_options.winFlag = view.winLock;
    }
    m_profile.SetKeyboardSettings(m_options);
    LightInfo light = m_profile.GetLightInfo();
    // In music mode this is the previous light-state mode, not the block's.
    light.selectItem = static_cast<uint8_t>(mode);
    light.light = view.level;
    light.speed = view.speed;
    light.fx = view.fx;
    light.multiColor = view.colourful;
    light.red = view.red;
    light.green = view.green;
    light.blue = view.blue;
    light.zzccLedMode = view.groupMode;
    light.customGroup = view.customGroup;
    m_profile.SetLightInfo(light);
    // Part of the load: a failed save is traced, the user is not interrupted.
    StoreProfile(false);
    // In game mode a block read with win lock 0 is written again, with `OptionsToWrite` forcing
    // the flag to 1. The read-back after a failed write passes false, so it does not start another
    // write.
    if (m_gameMode && view.winLock == 0 && rewriteGameLock) {
        WriteSettings(0, 0);
    }
}

// True only when a valid read is waiting. `QueueSettingsBlock` calls this after a failed write, to
// take in what the keyboard holds.
bool CCorvaneKeyboardDevice::TakeSettingsReadBack()
{
    {
        std::lock_guard lock(m_settingsReadLock);
        if (!m_settingsRead.valid) {
            return false;
        }
    }
    platform::trace("键盘: 设置块未写入, 已读回键盘的设置");
    ApplySettingsRead(true, false);
    ShowOptionsOnPage();
    ShowLightOnPage();
    return true;
}

// `profile` picks the block address at `stride × profile`, and `value` goes to `BlockToWrite`. The
// trailing arguments are unused. The result is always 1; the write's outcome comes through
// `m_settingsBlockWrite`.
int CCorvaneKeyboardDevice::WriteSettings(int profile, int value, int, int, int)
{
    if (m_nameLists.defaultLightValues.empty()) {
        LoadLightLists();
    }
    const KeyboardSettingsBlock block =
        BlockToWrite(m_settings, m_profile.GetLightInfo(), OptionsToWrite(), m_nameLists.defaultLightValues, value);
    QueueSettingsBlock(block, static_cast<uint16_t>(kKeyboardSettingsStride * profile));
    return 1;
}

// Game mode forces the win flag only in what is written; the profile keeps its own value.
KeyboardSettings CCorvaneKeyboardDevice::OptionsToWrite()
{
    KeyboardSettings options = m_profile.GetKeyboardSettings();
    if (m_gameMode) {
        options.winFlag = 1;
    }
    return options;
}

void CCorvaneKeyboardDevice::SetGameMode(bool on)
{
    if (m_gameMode == on) {
        return;
    }
    m_gameMode = on;
    // A keyboard still loading is written once its settings are read (ApplySettingsRead).
    if (m_loads > 0) {
        WriteSettings(0, 0);
    }
}

// ---- power status ----

void CCorvaneKeyboardDevice::QueryPowerStatus()
{
    // `exchange(true)` both tests and sets the pending flag, so only one query is in flight. The
    // flag is cleared on the UI thread, or at once when posting fails.
    if (!IsOpen() || GetPollingPaused() || m_powerQueryPending.exchange(true)) {
        return;
    }
    // The link query and the status read run on the job queue; the display is set on the UI thread.
    const bool posted = PostDeviceJob([this](platform::Event&) {
        std::array<uint8_t, kPowerStatusSize> status{};
        const bool read =
            queryLink(m_channel) && readStatus(m_channel, status.data(), status.size(), 0) == kResultOk;
        // Byte 3 is set from receiver mode whether or not the read succeeded.
        status[3] = IsReceiverMode() ? 1 : 0;
        QMetaObject::invokeMethod(
            this,
            [this, read, status] {
                m_powerQueryPending.store(false);
                // A failed read leaves the display as it was.
                if (read && m_power) {
                    m_power->ShowPowerStatus(status.data(), status.size());
                }
            },
            Qt::QueuedConnection);
    });
    if (!posted) {
        m_powerQueryPending.store(false);
    }
}

// ---- keyboard options of the page ----

void CCorvaneKeyboardDevice::ShowOptionsOnPage()
{
    // A stored rate past the option count is shown as option 0.
    const int polling = m_options.pollingRate < kPollingRates ? m_options.pollingRate : 0;
    for (int i = 0; i < kPollingRates; ++i) {
        Check(findChild<QAbstractButton*>(Indexed("polling_rate_option_", i)), i == polling);
    }
    Check(findChild<QAbstractButton*>(QStringLiteral("winlockflag_option")), m_options.winFlag != 0);
    Check(findChild<QAbstractButton*>(QStringLiteral("wflag_option")), m_options.wFlag != 0);
    Check(findChild<QAbstractButton*>(QStringLiteral("6flag_option")), m_options.key6Flag != 0);
    if (auto* slider = findChild<QAbstractSlider*>(QStringLiteral("repeat_rate_slider"))) {
        const QSignalBlocker block(slider);
        slider->setValue(m_options.repeat);
    }
    const int delay = m_options.repeatDelay < kRepeatDelays ? m_options.repeatDelay : 0;
    for (int i = 0; i < kRepeatDelays; ++i) {
        Check(findChild<QAbstractButton*>(Indexed("repeat_delay_check_", i)), i == delay);
    }
    if (auto* label = findChild<QLabel*>(QStringLiteral("repeat_delay_time_label1"))) {
        const CResourceManager& texts = CResourceManager::GetInstance();
        // The delay is shown as 250 ms steps starting at 250. For example, option 2 shows 750.
        label->setText(texts.GetText(QStringLiteral("Repeat_Delay_Time")) +
                       QString::number(delay * 250 + 250) +
                       texts.GetText(QStringLiteral("Repeat_Delay_Unit")));
    }
}

void CCorvaneKeyboardDevice::ShowInLanguage()
{
    ShowKeyFunctions();
    ShowOptionsOnPage();
}

namespace {

// The number of the checked option of a group, or `fallback` when the page has none checked.
int CheckedIndex(const QWidget* page, const char* prefix, int count, int fallback)
{
    // The first checked button in number order wins.
    for (int i = 0; i < count; ++i) {
        auto* button = page->findChild<QAbstractButton*>(Indexed(prefix, i));
        if (button && button->isChecked()) {
            return i;
        }
    }
    return fallback;
}

int CheckedFlag(const QWidget* page, const char* name, int fallback)
{
    auto* button = page->findChild<QAbstractButton*>(QString::fromLatin1(name));
    // A page without the button gives the stored value back.
    return button ? (button->isChecked() ? 1 : 0) : fallback;
}

} // namespace

// Each option setter stores the value, saves the profile telling the user on failure, and redraws
// the options. Nothing is sent to the keyboard here.
void CCorvaneKeyboardDevice::SetPollingRate(int rate)
{
    m_options.pollingRate = static_cast<uint16_t>(rate);
    m_profile.SetKeyboardSettings(m_options);
    SaveProfile();
    ShowOptionsOnPage();
}

int CCorvaneKeyboardDevice::GetPollingRate() const
{
    return CheckedIndex(this, "polling_rate_option_", kPollingRates, m_options.pollingRate);
}

void CCorvaneKeyboardDevice::SetWinLock(int flag)
{
    m_options.winFlag = static_cast<uint16_t>(flag);
    m_profile.SetKeyboardSettings(m_options);
    SaveProfile();
    ShowOptionsOnPage();
}

int CCorvaneKeyboardDevice::GetWinLock() const
{
    return CheckedFlag(this, "winlockflag_option", m_options.winFlag);
}

void CCorvaneKeyboardDevice::SetWFlag(int flag)
{
    m_options.wFlag = static_cast<uint16_t>(flag);
    m_profile.SetKeyboardSettings(m_options);
    SaveProfile();
    ShowOptionsOnPage();
}

int CCorvaneKeyboardDevice::GetWFlag() const
{
    return CheckedFlag(this, "wflag_option", m_options.wFlag);
}

void CCorvaneKeyboardDevice::SetKey6Flag(int flag)
{
    m_options.key6Flag = static_cast<uint16_t>(flag);
    m_profile.SetKeyboardSettings(m_options);
    SaveProfile();
    ShowOptionsOnPage();
}

int CCorvaneKeyboardDevice::GetKey6Flag() const
{
    return CheckedFlag(this, "6flag_option", m_options.key6Flag);
}

void CCorvaneKeyboardDevice::SetRepeatRate(int rate)
{
    m_options.repeat = static_cast<uint16_t>(rate);
    m_profile.SetKeyboardSettings(m_options);
    SaveProfile();
    ShowOptionsOnPage();
    ApplyRepeatToDesktop();
}

int CCorvaneKeyboardDevice::GetRepeatRate() const
{
    auto* slider = findChild<QAbstractSlider*>(QStringLiteral("repeat_rate_slider"));
    // Without the slider the stored rate is given.
    return slider ? slider->value() : m_options.repeat;
}

void CCorvaneKeyboardDevice::SetRepeatDelay(int delay)
{
    m_options.repeatDelay = static_cast<uint16_t>(delay);
    m_profile.SetKeyboardSettings(m_options);
    SaveProfile();
    ShowOptionsOnPage();
    ApplyRepeatToDesktop();
}

bool CCorvaneKeyboardDevice::ApplyRepeatToDesktop() const
{
    // No command carries the repeat to the keyboard: the desktop repeats the keys it holds down.
    return platform::SetDesktopKeyRepeat(platform::KeyRepeatOfSettings(m_options.repeatDelay, m_options.repeat));
}

void CCorvaneKeyboardDevice::ShowDesktopRepeatHint()
{
    if (auto* hint = findChild<QWidget*>(QStringLiteral("repeat_desktop_hint"))) {
        // The hint shows when the desktop's key repeat cannot be set.
        hint->setVisible(!platform::DesktopKeyRepeatSettable());
    }
}

// The profile is saved without telling the user. The desktop repeat is set only when the rate or
// delay changed, and the result is whether the save succeeded.
bool CCorvaneKeyboardDevice::StoreOptions(const KeyboardSettings& options)
{
    const bool repeatChanged = options.repeat != m_options.repeat || options.repeatDelay != m_options.repeatDelay;
    m_options = options;
    m_profile.SetKeyboardSettings(m_options);
    const bool saved = StoreProfile(false);
    ShowOptionsOnPage();
    if (repeatChanged) {
        ApplyRepeatToDesktop();
    }
    return saved;
}

int CCorvaneKeyboardDevice::GetRepeatDelay() const
{
    return CheckedIndex(this, "repeat_delay_check_", kRepeatDelays, m_options.repeatDelay);
}

} // namespace orvid

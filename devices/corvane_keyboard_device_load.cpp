// CCorvaneKeyboardDevice: the load from the keyboard, the profile and the name lists.
#include "devices/corvane_keyboard_device.h"

#include "device_io/command_set.h"
#include "macros/macro_store.h"
#include "pages/device_profile_ui.h"
#include "platform/trace.h"
#include "platform/ui_message_box.h"
#include "platform/ui_window.h"
#include "platform/window_messages.h"
#include "profiles/json_file_helper.h"
#include "profiles/profile_document.h"
#include "profiles/profile_list_file.h"

#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace orvid {

// On a failed read the caller still gets the block held from before, and the held block stays as
// it was. Only a successful read replaces both the held block and `info`.
bool CCorvaneKeyboardDevice::ReadInfo(std::array<uint8_t, kInfoBlockSize>& info)
{
    info = GetInfoBlock();
    std::array<uint8_t, kInfoBlockSize> read{};
    const int result = readInfoBlock(m_channel, read.data());
    if (result != kResultOk) {
        platform::tracef("键盘: 读取信息块失败 (%d)", result);
        return false;
    }
    SetInfoBlock(read.data());
    info = read;
    return true;
}

// The info block and both key tables are read inside one begin/end pair. Each table replaces the
// held one only if its own read succeeded, so one failed read leaves that table as it was. The
// result reports the info block read only, not the tables.
bool CCorvaneKeyboardDevice::ReadKeyTables()
{
    if (!IsOpen()) {
        return false;
    }
    sendBegin(m_channel);
    std::array<uint8_t, kInfoBlockSize> info{};
    const bool infoRead = ReadInfo(info);
    // When the info read failed, this key count comes from the previously held block. The
    // channel's block length is set to three bytes per key, so 100 keys give 300.
    const int keyCount = info[5];
    // 3 bytes per key index in a 512-byte table: a keyboard reporting more than 170 keys (or none)
    // keeps the tables it had.
    if (!KeyCountFits(keyCount) || !m_channel.setMaxBlockLength(static_cast<uint16_t>(3 * keyCount))) {
        platform::tracef("键盘: 按键数 %d 不合适, 不读按键表", keyCount);
        // The end is sent here too, so the begin above is always closed.
        sendEnd(m_channel);
        return infoRead;
    }
    // Both buffers take the full table size whatever the key count, zero-filled, so a short answer
    // cannot leave stale bytes.
    std::vector<uint8_t> keys(kKeyTableBufferSize, 0);
    std::vector<uint8_t> lights(kKeyTableBufferSize, 0);
    const int keyResult = readKeyTable(m_channel, keys.data());
    const int lightResult = readKeyLightTable(m_channel, lights.data());
    sendEnd(m_channel);

    // The map lock is taken only after the channel reads, so threads reading the tables wait for
    // the swap and not for the keyboard's answers.
    std::lock_guard lock(m_mapLock);
    if (keyResult == kResultOk) {
        m_keyTable = std::move(keys);
    } else {
        platform::tracef("键盘: 读取按键表失败 (%d)", keyResult);
    }
    if (lightResult == kResultOk) {
        m_keyLightTable = std::move(lights);
    } else {
        platform::tracef("键盘: 读取按键灯表失败 (%d)", lightResult);
    }
    // The held tables, new or kept, must cover the key count before the maps are rebuilt. For
    // example, 104 keys need 312 bytes of key table and 104 of light table.
    if (m_keyTable.size() >= 3u * keyCount && m_keyLightTable.size() >= static_cast<size_t>(keyCount)) {
        m_tableKeyCount = keyCount;
        BuildMapsLocked();
    }
    return infoRead;
}

// Callers hold `m_mapLock`. A key count or table size that does not fit leaves `m_maps` as it was.
// A remembered index is otherwise passed to `BuildPositionMaps` as a guide, and it is used alone
// only when it covers every key and the last write is marked unfinished.
void CCorvaneKeyboardDevice::BuildMapsLocked()
{
    const int keyCount = m_tableKeyCount;
    if (!KeyCountFits(keyCount) || m_keyTable.size() < 3u * keyCount ||
        m_keyLightTable.size() < static_cast<size_t>(keyCount)) {
        return;
    }
    const std::optional<RememberedIndices> remembered =
        RememberedKeyIndices(m_keyMemory, m_keyLightTable.data(), keyCount);
    if (remembered && remembered->whole && m_keyMemory->writeUnfinished) {
        // The table may hold codes of two writes: it tells nothing about where the keys are.
        m_maps = MapsFromKeyIndices(remembered->keyIndex, m_keyLightTable.data(), keyCount);
        return;
    }
    m_maps = BuildPositionMaps(m_keyTable.data(), m_keyLightTable.data(), keyCount, m_tableRecords,
                               remembered ? &remembered->keyIndex : nullptr);
}

// False when no key memory has been read or learnt yet.
bool CCorvaneKeyboardDevice::KeyWriteUnfinished() const
{
    std::lock_guard lock(m_mapLock);
    return m_keyMemory && m_keyMemory->writeUnfinished;
}

// The memory is copied under the map lock and written under a separate file lock. The maps are
// therefore never held during file I/O, and two writers cannot interleave in the file. Without any
// memory nothing is written, and a failed write is only traced.
void CCorvaneKeyboardDevice::StoreKeyMemory(const QString& folder)
{
    if (folder.isEmpty()) {
        return;
    }
    std::lock_guard file(m_keyMemoryFileLock);
    std::optional<KeyIndexMemory> memory;
    {
        std::lock_guard lock(m_mapLock);
        memory = m_keyMemory;
    }
    JsonFileHelper json;
    QString error;
    if (memory && !json.WriteJsonFile(folder + QString::fromLatin1(kKeyIndexMemoryFile),
                                      KeyIndexMemoryToJson(*memory), &error)) {
        platform::trace(QStringLiteral("键盘: 按键位置写入失败: ") + error);
    }
}

// The mark is set and written once. With no memory, or a mark already set, the file is not
// touched, so repeated calls during one write cost nothing.
void CCorvaneKeyboardDevice::MarkKeyWriteUnfinished(const QString& folder)
{
    {
        std::lock_guard lock(m_mapLock);
        if (!m_keyMemory || m_keyMemory->writeUnfinished) {
            return;
        }
        m_keyMemory->writeUnfinished = true;
    }
    StoreKeyMemory(folder);
}

void CCorvaneKeyboardDevice::BeginKeyWrite()
{
    // Paired with `EndKeyWrite`, and the count spans every key write of one batch.
    ++m_keyWritesOpen;
}

void CCorvaneKeyboardDevice::EndKeyWrite(bool took)
{
    // An end without a matching begin cannot drive the count below zero.
    m_keyWritesOpen = std::max(0, m_keyWritesOpen - 1);
    // A failure of any write in the batch is kept until the batch closes.
    m_keyWriteFailed = m_keyWriteFailed || !took;
    // `exchange` reads the failure and clears it for the next batch. For example, with two writes
    // open, a failed first end leaves the count at 1. The second end reaches 0, finds the failure,
    // returns without learning, and the mark stays.
    if (m_keyWritesOpen > 0 || std::exchange(m_keyWriteFailed, false)) {
        // Still under way, or cut: a mark stays, and the next open writes the keys again.
        return;
    }
    {
        std::lock_guard lock(m_mapLock);
        if (!KeyCountFits(m_tableKeyCount) || m_keyLightTable.size() < static_cast<size_t>(m_tableKeyCount)) {
            return;
        }
        // The learnt memory is the current light table's first `m_tableKeyCount` bytes and the
        // current key index. An equal memory returns before any file write.
        KeyIndexMemory learnt;
        learnt.lights.assign(m_keyLightTable.begin(), m_keyLightTable.begin() + m_tableKeyCount);
        learnt.keyIndex = m_maps.keyIndex;
        if (m_keyMemory == learnt) {
            return;
        }
        m_keyMemory = learnt;
    }
    StoreKeyMemory(GetUserDataFolder());
}

// The memory file is read once per device object. The key list and macro count are recorded for
// the map build, and the maps are rebuilt. The memory then takes the current positions, unless a
// key write is still marked unfinished.
void CCorvaneKeyboardDevice::LearnKeyPositions()
{
    const QString folder = GetUserDataFolder();
    const QString path = folder.isEmpty() ? QString() : folder + QString::fromLatin1(kKeyIndexMemoryFile);
    JsonFileHelper json;
    bool mayWrite = !path.isEmpty();
    std::optional<KeyIndexMemory> stored;
    // Later calls keep the memory already held in `m_keyMemory`, and `mayWrite` can be turned off
    // by the read.
    if (!m_keyMemoryRead && mayWrite) {
        // A file that cannot be used is kept as ".bak" before it is replaced.
        stored = KeyIndexMemoryFromJson(ReadJsonForUpdate(json, path, &mayWrite));
    }
    CMacroStore macros;
    macros.SetFolder(folder);
    const int macroCount = macros.Count();
    KeyIndexMemory learnt;
    {
        std::lock_guard lock(m_mapLock);
        // The file is read outside the lock, and only its result is taken in here.
        if (!m_keyMemoryRead) {
            m_keyMemory = stored;
            m_keyMemoryRead = true;
        }
        // The records are set before the key count check, so a later `ReadKeyTables` builds its
        // maps with them.
        m_tableRecords = {m_keyList, macroCount};
        if (!KeyCountFits(m_tableKeyCount)) {
            return;
        }
        BuildMapsLocked();
        if (m_keyMemory && m_keyMemory->writeUnfinished) {
            // Learnt again once the keys were written whole (EndKeyWrite).
            return;
        }
        learnt.lights.assign(m_keyLightTable.begin(), m_keyLightTable.begin() + m_tableKeyCount);
        learnt.keyIndex = m_maps.keyIndex;
        if (m_keyMemory == learnt) {
            return;
        }
        m_keyMemory = learnt;
    }
    if (mayWrite) {
        StoreKeyMemory(folder);
    }
}

void CCorvaneKeyboardDevice::ReadFromDevice()
{
    // The settings block read next waits in `m_settingsRead` until `ApplySettingsRead` takes it.
    const bool infoRead = ReadKeyTables();
    ReadSettingsBlock();
    std::array<uint8_t, kInfoBlockSize> info = GetInfoBlock();
    if (IsOpen() && infoRead && info[7] == 0) {
        // The keyboard learns that this program has taken it over. Only a block read from it in
        // this load goes back: anything else would overwrite its key count and capacity.
        info[7] = 1;
        const int result = writeInfoBlock(m_channel, info.data());
        if (result == kResultOk) {
            SetInfoBlock(info.data());
        } else {
            platform::tracef("键盘: 写信息块失败 (%d)", result);
        }
    }
}

// `LoadProfile` runs first because it sets the key list that `LearnKeyPositions` records for the
// map build. The waiting profile writes run last, after `m_loads` has been counted.
void CCorvaneKeyboardDevice::LoadFromDevice()
{
    LoadProfile();
    LearnKeyPositions();
    // The rewrite waits while a key write is open, so a write still under way is not repeated.
    if (KeyWriteUnfinished() && m_keyWritesOpen == 0) {
        // The last key write was cut (the program stopped, the keyboard went away, it did not
        // answer): the keyboard may hold a new macro area with the old table, or part of a table.
        // The profile's keys go to it again, on the indices remembered from before.
        platform::trace("键盘: 上次按键写入未完成, 重新写入");
        CommitAssignments(false);
    }
    // A profile chosen while the load was on its way goes to the keyboard as it is: the keyboard's
    // block is still another profile's.
    std::vector<AwaitedProfileWrite> awaited = std::move(m_profileWritesAwaitingLoad);
    // After the move the vector is cleared, so it is known to be empty for profiles chosen from
    // here on.
    m_profileWritesAwaitingLoad.clear();
    // With profiles waiting, the read block is kept for the writes, but it is not taken into the
    // profile.
    ApplySettingsRead(awaited.empty());
    ApplyProfileToPage();
    StartLightThread();
    const std::array<uint8_t, kInfoBlockSize> info = GetInfoBlock();
    if (auto* window = qobject_cast<WindowImplBase*>(m_mainWnd.data())) {
        window->SendMessage(platform::WM_DEVICE_STATUS_MSG, info[7], 0);
    }
    // Counted before the writes, since `WriteProfileToDevice` would put them back on the waiting
    // list while `m_loads` is 0.
    ++m_loads;
    if (!awaited.empty()) {
        // The user is told if any waiting caller asked to be. Each caller's callback gets the one
        // shared outcome.
        bool tellUser = false;
        for (const AwaitedProfileWrite& w : awaited) {
            tellUser = tellUser || w.tellUser;
        }
        WriteProfileToDevice(tellUser, [awaited](const AssignmentWriteOutcome& outcome) {
            for (const AwaitedProfileWrite& w : awaited) {
                if (w.then) {
                    w.then(outcome);
                }
            }
        });
    }
}

void CCorvaneKeyboardDevice::OnDeviceSyncRequest()
{
    // The settings are read on the job queue; the profile and the page follow on the UI thread.
    const bool posted = PostDeviceJob([this](platform::Event&) {
        ReadSettingsBlock();
        QMetaObject::invokeMethod(
            this,
            [this] {
                // `exchange` clears the event as it reads it, so one profile change reloads the
                // list and profile once.
                if (m_lastEvent.exchange(0) == kEventProfileChanged) {
                    ReloadProfileList();
                    LoadProfile();
                    ShowKeyFunctions();
                }
                ApplySettingsRead();
                ApplyProfileToPage();
            },
            Qt::QueuedConnection);
    });
    // Nothing is read or applied when the job could not be queued.
    if (!posted) {
        platform::trace("键盘: 同步请求未能排队");
    }
}

// ---- profile ----

void CCorvaneKeyboardDevice::ReloadProfileList()
{
    // Without a profile control there is no list to reload.
    auto* profiles = qobject_cast<CDeviceProfileUI*>(m_profileControl.data());
    if (!profiles) {
        return;
    }
    const ProfileOutcome outcome = profiles->InitProfileList();
    if (!outcome.ok()) {
        platform::trace(QStringLiteral("键盘: 配置列表读取失败: ") + outcome.file);
    }
}

void CCorvaneKeyboardDevice::SetProfilePaths()
{
    const QString folder = GetUserDataFolder();
    if (folder.isEmpty()) {
        return;
    }
    ProfileListFile list(folder, GetDefaultProfilePath());
    QString error;
    // A failed write of the list is only traced; the paths below are still set.
    if (!list.EnsureFirstProfile(&error)) {
        platform::trace(QStringLiteral("键盘: 配置列表写入失败: ") + error);
    }
    const std::string id = list.SelectedProfileId();
    // An empty selection keeps the file name already held.
    if (!id.empty()) {
        m_profileFileName = QString::fromStdString(id);
    }
    m_profile.SetDefaultProfilePath(GetDefaultProfilePath());
    m_profile.SetProfilePath(GetProfilePath());
    m_profile.SetLightConfigPath(GetLightConfigPath());
}

// With no profile path, the profile already in memory still supplies the key list, options and
// light. The result is always 1.
int CCorvaneKeyboardDevice::LoadProfile()
{
    SetProfilePaths();
    const QString path = GetProfilePath();
    if (!path.isEmpty()) {
        m_profile.LoadProfile(path);
    }
    SetKeyList(m_profile.GetKeyList());
    m_options = m_profile.GetKeyboardSettings();
    ApplyProfileLight();
    return 1;
}

QString CCorvaneKeyboardDevice::GetProfileName()
{
    return m_profile.GetProfileName();
}

bool CCorvaneKeyboardDevice::StoreProfile(bool tellUser)
{
    // Without a path nothing is saved and the user is not told.
    if (m_profile.GetProfilePath().isEmpty()) {
        return false;
    }
    if (m_profile.Save()) {
        return true;
    }
    platform::trace(QStringLiteral("键盘: 配置保存失败: ") + m_profile.LastWriteError());
    if (tellUser) {
        ShowSaveFailed(this, m_profile.GetProfilePath(), 96, m_profile.LastWriteError());
    }
    return false;
}

void CCorvaneKeyboardDevice::SaveProfile()
{
    StoreProfile(true);
}

void CCorvaneKeyboardDevice::ReloadProfile()
{
    // The loaded profile is saved back before the page shows it.
    LoadProfile();
    SaveProfile();
    ApplyProfileToPage();
}

void CCorvaneKeyboardDevice::ApplyProfileToPage()
{
    ++m_pageRefreshes;
    // The name lists are loaded first, so the option, key and light views below use the current
    // lists.
    LoadLightLists();
    ShowOptionsOnPage();
    ShowKeyFunctions();
    ShowLightModesOnPage();
    ShowLightOnPage();
}

void CCorvaneKeyboardDevice::LoadLightLists()
{
    const QString folder = GetUserDataFolder();
    // With no user folder the name lists stay as they were, and the macro names are not shown
    // again.
    if (folder.isEmpty()) {
        return;
    }
    ReadLightNameLists(GetDeviceSlot(), folder, GetDefaultDataFolder(), &m_nameLists);
    ShowMacroNamesOnKeyPage();
}

} // namespace orvid

// CCorvaneMouseDevice: the buttons. The mouse knows them by key indices; each of the 11 positions
// finds its index by the code it holds: its default code, or the code the program last wrote it
// (the keyboard's claim rules, keyboard_key_map.h), helped by the indices remembered from the last
// load ("keyindex.config" in the mouse's data folder). The key table and the macro area the buttons
// use are written as whole jobs.
#include "devices/corvane_mouse_device.h"

#include "device_io/command_set.h"
#include "devices/device_notice.h"
#include "devices/keyboard_macro_area.h"
#include "macros/macro_store.h"
#include "platform/trace.h"
#include "profiles/json_file_helper.h"
#include "profiles/profile_document.h"

#include <algorithm>
#include <utility>

namespace orvid {

namespace {

// Each caller builds a fresh store on the folder, so the macro count and events are read as the
// folder stands at the time of the call.
CMacroStore MacroStoreOf(const QString& folder)
{
    CMacroStore store;
    store.SetFolder(folder);
    return store;
}

// The mouse reads no key-light table: its remembered indices are told apart by the key count alone.
std::vector<uint8_t> NoLights(int keyCount)
{
    // A negative count gives an empty vector rather than a huge size; 11 keys give 11 zeros.
    return std::vector<uint8_t>(static_cast<std::size_t>(std::max(keyCount, 0)), 0);
}

// True only for kResultOk; any other result is traced with the step's name and code, and the
// caller gives up.
bool Took(const char* what, int result)
{
    if (result != kResultOk) {
        platform::tracef("鼠标: %s 失败 (%d)", what, result);
        return false;
    }
    return true;
}

} // namespace

// Starts from the default records for the mouse's positions and overwrites them in order, up to
// the shorter of the two lists. A list of 8 leaves the last 3 of 11 defaults in place, and a list
// of 14 drops its last 3. m_keyList and the profile then hold the same records.
void CCorvaneMouseDevice::SetKeyList(const std::vector<KeyListEntry>& list)
{
    std::vector<KeyListEntry> records = DefaultKeyList(kMousePositionSet);
    for (std::size_t p = 0; p < records.size() && p < list.size(); ++p) {
        records[p] = list[p];
    }
    m_keyList = records;
    m_profile.SetKeyList(records);
}

KeyPositionMaps CCorvaneMouseDevice::GetPositionMaps() const
{
    // Returns a copy taken under m_mapLock, so a caller on another thread never sees maps half
    // rebuilt by a write job.
    std::lock_guard lock(m_mapLock);
    return m_maps;
}

std::vector<uint8_t> CCorvaneMouseDevice::GetDeviceKeyTable() const
{
    std::lock_guard lock(m_mapLock);
    return m_keyTable;
}

// The caller holds m_mapLock. The table needs 3 bytes per key (11 keys need 33 bytes); with a
// count that does not fit or a short table, m_maps keeps its old value.
void CCorvaneMouseDevice::BuildMapsLocked()
{
    const int keyCount = m_tableKeyCount;
    if (!KeyCountFits(keyCount) || m_keyTable.size() < 3u * keyCount) {
        return;
    }
    const std::vector<uint8_t> lights = NoLights(keyCount);
    const std::optional<RememberedIndices> remembered =
        RememberedKeyIndices(m_keyMemory, lights.data(), keyCount, kMousePositionSet);
    if (remembered && remembered->whole && m_keyMemory->writeUnfinished) {
        // The table may hold codes of two writes: it tells nothing about where the buttons are.
        m_maps = MapsFromKeyIndices(remembered->keyIndex, lights.data(), keyCount);
        return;
    }
    // The remembered indices only help the table's codes here, and none are passed when nothing
    // was remembered.
    m_maps = BuildPositionMaps(m_keyTable.data(), lights.data(), keyCount, m_tableRecords,
                               remembered ? &remembered->keyIndex : nullptr, kMousePositionSet);
}

// m_keyMemoryFileLock keeps two writers of the file apart. The memory is copied under m_mapLock
// and written after releasing it, so file I/O never holds up the maps. No memory means no file,
// and a failed write is only traced.
void CCorvaneMouseDevice::StoreKeyMemory(const QString& folder)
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
        platform::trace(QStringLiteral("鼠标: 按键位置写入失败: ") + error);
    }
}

// Sets the mark once and saves it before the job sends anything, so a write cut short is still
// known at the next load. Without a memory, or with the mark already set, nothing is saved.
void CCorvaneMouseDevice::MarkKeyWriteUnfinished(const QString& folder)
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

// A failure sticks until the last open job ends. For example, with two jobs open, the first fails
// (1 open, failed set) and the second succeeds. At 0 open, std::exchange returns the failure and
// clears it, so the mark stays. While jobs remain, the || stops before exchange, keeping the
// failure.
void CCorvaneMouseDevice::KeyWriteEnded(bool took)
{
    m_keyWritesOpen = std::max(0, m_keyWritesOpen - 1);
    m_keyWriteFailed = m_keyWriteFailed || !took;
    if (m_keyWritesOpen > 0 || std::exchange(m_keyWriteFailed, false)) {
        // Still under way, or cut: the mark stays, and the next load writes the buttons again.
        return;
    }
    {
        std::lock_guard lock(m_mapLock);
        if (!KeyCountFits(m_tableKeyCount)) {
            return;
        }
        // The indices the maps now hold become the memory; when they equal the stored one, the
        // file is not rewritten.
        KeyIndexMemory learnt;
        learnt.lights = NoLights(m_tableKeyCount);
        learnt.keyIndex = m_maps.keyIndex;
        if (m_keyMemory == learnt) {
            return;
        }
        m_keyMemory = learnt;
    }
    StoreKeyMemory(GetUserDataFolder());
}

bool CCorvaneMouseDevice::KeyWriteUnfinished() const
{
    std::lock_guard lock(m_mapLock);
    return m_keyMemory && m_keyMemory->writeUnfinished;
}

// The memory file is read only on the first call, outside m_mapLock. ReadJsonForUpdate may clear
// mayWrite, and then the learnt memory stays in memory only.
void CCorvaneMouseDevice::LearnKeyPositions()
{
    const QString folder = GetUserDataFolder();
    const QString path = folder.isEmpty() ? QString() : folder + QString::fromLatin1(kKeyIndexMemoryFile);
    JsonFileHelper json;
    bool mayWrite = !path.isEmpty();
    std::optional<KeyIndexMemory> stored;
    if (!m_keyMemoryRead && mayWrite) {
        // A file that cannot be used is kept as ".bak" before it is replaced.
        stored = KeyIndexMemoryFromJson(ReadJsonForUpdate(json, path, &mayWrite));
    }
    const int macroCount = MacroStoreOf(folder).Count();
    {
        std::lock_guard lock(m_mapLock);
        if (!m_keyMemoryRead) {
            m_keyMemory = stored;
            m_keyMemoryRead = true;
        }
        // The records describe what the table was written with, so that BuildMapsLocked can tell
        // the buttons apart by their codes.
        m_tableRecords = {m_keyList, macroCount};
        if (!KeyCountFits(m_tableKeyCount)) {
            return;
        }
        BuildMapsLocked();
        // With a write unfinished, the remembered memory is kept as it is, so the next table write
        // learns afresh.
        if (m_keyMemory && m_keyMemory->writeUnfinished) {
            return;
        }
        KeyIndexMemory learnt;
        learnt.lights = NoLights(m_tableKeyCount);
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

std::vector<int> CCorvaneMouseDevice::CollectMacroIndices()
{
    // The macro count is read from the folder before taking m_mapLock, so no file access happens
    // under it.
    const int macroCount = MacroStoreOf(GetUserDataFolder()).Count();
    std::lock_guard lock(m_mapLock);
    return CollectMacroNumbers(m_maps, m_keyList, macroCount, kMousePositionSet);
}

// m_lastTableWrite is the job that later WhenWritten calls chain onto; the pending count drops
// when it ends, whatever the outcome.
void CCorvaneMouseDevice::TrackTableWrite(const std::shared_ptr<QueuedWrite>& write)
{
    m_lastTableWrite = write;
    ++m_tableWritesPending;
    WhenWritten(write, [this](bool) { --m_tableWritesPending; });
}

int CCorvaneMouseDevice::WriteKeyTable(int profile, const std::vector<KeyListEntry>& assignments)
{
    if (!IsOpen()) {
        // Returns 0 without posting anything. An already finished job is recorded so that chains
        // on m_lastTableWrite still run.
        TrackTableWrite(QueuedWrite::Finished(true));
        return 0;
    }
    const int macroCount = MacroStoreOf(GetUserDataFolder()).Count();
    // Paired with the KeyWriteEnded chained at the end; the count rises before the job can run.
    ++m_keyWritesOpen;
    TrackTableWrite(PostWrite([this, profile, assignments, macroCount,
                               folder = GetUserDataFolder()](platform::Event&) {
        if (!Reachable()) {
            platform::trace("鼠标: 无线连接不通, 按键表未写入");
            return false;
        }
        std::array<uint8_t, kInfoBlockSize> info{};
        if (!Took("读取信息块", readInfoBlock(m_channel, info.data()))) {
            return false;
        }
        SetInfoBlock(info.data());
        const int keyCount = info[5];
        // Each key takes 3 bytes of the table, so 11 keys set the block length to 33.
        if (!KeyCountFits(keyCount) || !m_channel.setMaxBlockLength(static_cast<uint16_t>(3 * keyCount))) {
            platform::tracef("鼠标: 按键数 %d 不合适, 不写按键表", keyCount);
            return false;
        }
        KeyTableBuild build;
        {
            std::lock_guard lock(m_mapLock);
            if (m_tableKeyCount != keyCount || m_keyTable.size() < 3u * keyCount) {
                // The mouse's own table was never read (or no longer fits what it reports): writing
                // would replace the buttons no position knows with zeros.
                platform::trace("鼠标: 按键表未读取, 不写按键表");
                return false;
            }
            // The build starts from the mouse's own bytes, so entries no position claims keep what
            // they hold.
            const std::vector<uint8_t> start(m_keyTable.begin(), m_keyTable.begin() + 3 * keyCount);
            build = BuildKeyTable(start, m_maps, assignments, macroCount, kMousePositionSet);
        }
        MarkKeyWriteUnfinished(folder);
        const bool written =
            SendWhole("鼠标: 写按键表", [&] { return writeKeyTable(m_channel, build.table.data(), profile); });
        if (written) {
            // A load that reads the table back finds the buttons by what they were written with.
            std::lock_guard lock(m_mapLock);
            // Only a table that was actually sent changes the records that loads match against.
            m_tableRecords = {assignments, macroCount};
        }
        return written;
    }));
    // Chains on the job just posted, which TrackTableWrite stored in m_lastTableWrite.
    WhenWritten(m_lastTableWrite, [this](bool failed) { KeyWriteEnded(!failed); });
    return 1;
}

int CCorvaneMouseDevice::WriteCurrentKeyTable(int profile)
{
    const int result = WriteKeyTable(profile, m_keyList);
    // Runs after the job is queued; references it reverts reach the mouse only with a later write.
    RepairMacroReferences();
    return result;
}

// Returns the overflow from MacroAreaOverflow, so nonzero means the area is too large. queued
// turns true only when a job is recorded. Numbers outside the store give empty event lists that
// still keep their place in the area.
int CCorvaneMouseDevice::QueueMacros(const std::vector<int>& macroIndices, bool& queued)
{
    queued = false;
    const CMacroStore store = MacroStoreOf(GetUserDataFolder());
    const int macroCount = store.Count();
    if (macroCount == 0 || macroIndices.empty()) {
        return 0;
    }
    std::vector<MacroEventList> macros;
    macros.reserve(macroIndices.size());
    for (int number : macroIndices) {
        MacroEventList events;
        if (number >= 0 && number < macroCount) {
            for (const MacroEvent& event : store.LoadEventsAt(number)) {
                events.push_back(event.DeviceForm());
            }
        }
        macros.push_back(std::move(events));
    }
    const std::size_t length = MacroAreaLength(macros);
    if (HasInfoBlock()) {
        // Checked here against the cached info block when there is one, then checked again in the
        // job against the block read fresh from the mouse.
        const std::size_t capacity = kMacroAreaUnit * GetInfoBlock()[6];
        if (const int overflow = MacroAreaOverflow(length, capacity)) {
            platform::tracef("鼠标: 宏数据 %zu 字节, 超出容量 %zu 字节", length, capacity);
            return overflow;
        }
    }
    m_writtenMacros = macroIndices;
    if (!IsOpen()) {
        TrackTableWrite(QueuedWrite::Finished(true));
        queued = true;
        return 0;
    }
    ++m_keyWritesOpen;
    TrackTableWrite(PostWrite([this, area = BuildMacroArea(macros), folder = GetUserDataFolder()](platform::Event&) {
        if (!Reachable()) {
            platform::trace("鼠标: 无线连接不通, 宏未写入");
            return false;
        }
        std::array<uint8_t, kInfoBlockSize> info{};
        if (!Took("读取信息块", readInfoBlock(m_channel, info.data()))) {
            return false;
        }
        SetInfoBlock(info.data());
        const std::size_t capacity = kMacroAreaUnit * info[6];
        if (MacroAreaOverflow(area.size(), capacity) != 0) {
            platform::tracef("鼠标: 宏数据 %zu 字节, 超出容量 %zu 字节", area.size(), capacity);
            return false;
        }
        MarkKeyWriteUnfinished(folder);
        return SendWhole("鼠标: 写宏", [&] { return writeMacroArea(m_channel, area.data(), area.size()); });
    }));
    WhenWritten(m_lastTableWrite, [this](bool failed) { KeyWriteEnded(!failed); });
    queued = true;
    return 0;
}

int CCorvaneMouseDevice::WriteMacros(const std::vector<int>& macroIndices)
{
    bool queued = false;
    const int result = QueueMacros(macroIndices, queued);
    if (!queued) {
        // Without a queued job, a finished one is recorded that counts as failed exactly when the
        // macros overflowed, so chains still have a job to wait on.
        TrackTableWrite(QueuedWrite::Finished(result != 0));
    }
    return result;
}

// The macro count comes from the name list. With 3 macros, a macro assignment whose a1 is 3 or
// more reverts to its default. The profile is saved and the page redrawn only if something
// changed.
void CCorvaneMouseDevice::RepairMacroReferences()
{
    LoadLightLists();
    const int macroCount = static_cast<int>(m_nameLists.macroNames.size());
    bool changed = false;
    for (KeyListEntry& record : m_keyList) {
        if (IsMacroAssignment(record.current) && record.current.a1 >= macroCount) {
            record.current = record.defaultAssignment;
            changed = true;
        }
    }
    if (!changed) {
        return;
    }
    m_profile.SetKeyList(m_keyList);
    SaveProfile();
    ApplyProfileToPage();
}

void CCorvaneMouseDevice::CommitAssignments(bool tellUser, std::function<void(const AssignmentWriteOutcome&)> then)
{
    auto finish = [this, tellUser, then = std::move(then)](const AssignmentWriteOutcome& outcome) {
        if (tellUser && outcome.result == AssignmentWrite::Refused) {
            ShowDeviceNotice(this, QString::fromLatin1(kTableRefusedText));
        }
        if (then) {
            then(outcome);
        }
    };
    bool macrosQueued = false;
    // The macros are queued first. On overflow, nothing else is saved or written.
    const int overflow = QueueMacros(CollectMacroIndices(), macrosQueued);
    if (overflow > 0) {
        if (tellUser) {
            ShowDeviceNotice(this, QStringLiteral("message_text_16"), overflow);
        }
        finish({AssignmentWrite::MacrosOverflow, overflow});
        return;
    }
    // Taken before the table's write replaces m_lastTableWrite; without queued macros, a finished
    // job that did not fail takes its place.
    const std::shared_ptr<QueuedWrite> macroWrite = macrosQueued ? m_lastTableWrite : QueuedWrite::Finished(false);
    m_profile.SetKeyList(m_keyList);
    const bool saved = StoreProfile(tellUser);
    // A result of 0 means no table job was posted.
    if (WriteCurrentKeyTable(0) == 0) {
        finish({AssignmentWrite::Refused, 0});
        return;
    }
    // The macro area's job ran before the table's: both outcomes are known when the table's is.
    WhenWritten(m_lastTableWrite, [macroWrite, saved, finish](bool tableFailed) {
        if (tableFailed || macroWrite->failed.load()) {
            finish({AssignmentWrite::Refused, 0});
        } else {
            finish({saved ? AssignmentWrite::Written : AssignmentWrite::SaveFailed, 0});
        }
    });
}

} // namespace orvid

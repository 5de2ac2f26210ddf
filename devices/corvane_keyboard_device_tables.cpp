// CCorvaneKeyboardDevice: the key tables and the macros the keys use.
//
// Macro keys carry a macro number of the macro list "macro.config". On the keyboard a key carries
// the macro's place in the macro area instead: the numbers the keys use, in order of first use,
// are the area's macros, and each macro key is written with its number's place in that list.
// CollectMacroIndices and WriteKeyTable build the same list in the same order.
#include "devices/corvane_keyboard_device.h"

#include "device_io/command_set.h"
#include "devices/device_notice.h"
#include "devices/keyboard_macro_area.h"
#include "macros/macro_store.h"
#include "platform/trace.h"

namespace orvid {

namespace {

CMacroStore MacroStoreOf(const QString& folder)
{
    CMacroStore store;
    store.SetFolder(folder);
    return store;
}

} // namespace

namespace {

// Traces a failed command of a table write; true when the keyboard took it.
bool Took(const char* what, int result)
{
    if (result != kResultOk) {
        platform::tracef("键盘: %s 失败 (%d)", what, result);
        return false;
    }
    return true;
}

// Begin, the table or area, end: true when the keyboard took all three.
template <typename Write> bool WholeWrite(CommandChannel& channel, const char* what, Write write)
{
    const bool begun = Took("开始", sendBegin(channel));
    const bool written = Took(what, write());
    const bool ended = Took("结束", sendEnd(channel));
    return begun && written && ended;
}

} // namespace

std::vector<int> CCorvaneKeyboardDevice::CollectMacroIndices()
{
    const int macroCount = MacroStoreOf(GetUserDataFolder()).Count();
    std::lock_guard lock(m_mapLock);
    return CollectMacroNumbers(m_maps, m_keyList, macroCount);
}

int CCorvaneKeyboardDevice::PrepareTableWrite(const char* tableName, bool& infoRead)
{
    std::array<uint8_t, kInfoBlockSize> info{};
    infoRead = ReadInfo(info);
    const int keyCount = info[5];
    if (!KeyCountFits(keyCount) || !m_channel.setMaxBlockLength(static_cast<uint16_t>(3 * keyCount))) {
        // 3 bytes per key index do not fit the 512-byte table: nothing is written.
        platform::tracef("键盘: 按键数 %d 不合适, 不写%s", keyCount, tableName);
        return -1;
    }
    return keyCount;
}

void CCorvaneKeyboardDevice::TrackTableWrite(const std::shared_ptr<QueuedWrite>& write)
{
    m_lastTableWrite = write;
    ++m_tableWritesPending;
    WhenWritten(write, [this](bool failed) {
        --m_tableWritesPending;
        m_tableWriteFailed = failed;
    });
}

int CCorvaneKeyboardDevice::WriteKeyTable(int profile, const std::vector<KeyListEntry>& assignments)
{
    if (!IsOpen()) {
        return 0;
    }
    const int macroCount = MacroStoreOf(GetUserDataFolder()).Count();
    BeginKeyWrite();
    // The whole write is one job: the information block, the table built from the keyboard's own
    // table, begin, the table, end.
    TrackTableWrite(PostWrite([this, profile, assignments, macroCount,
                               folder = GetUserDataFolder()](platform::Event&) {
        bool infoRead = false;
        const int keyCount = PrepareTableWrite("按键表", infoRead);
        if (keyCount < 0) {
            return false;
        }
        KeyTableBuild build;
        {
            std::lock_guard lock(m_mapLock);
            if (m_keyTable.size() < 3u * keyCount) {
                // The keyboard's own table was never read: writing would replace the keys no
                // position knows with zeros.
                platform::trace("键盘: 按键表未读取, 不写按键表");
                return false;
            }
            const std::vector<uint8_t> start(m_keyTable.begin(), m_keyTable.begin() + 3 * keyCount);
            build = BuildKeyTable(start, m_maps, assignments, macroCount);
        }
        MarkKeyWriteUnfinished(folder);
        const bool written = WholeWrite(m_channel, "写按键表", [&] {
            return writeKeyTable(m_channel, build.table.data(), profile);
        });
        if (written) {
            // A load that reads the table back finds the keys by what they were written with.
            std::lock_guard lock(m_mapLock);
            m_tableRecords = {assignments, macroCount};
        }
        return infoRead && written;
    }));
    WhenWritten(m_lastTableWrite, [this](bool failed) { EndKeyWrite(!failed); });
    return 1;
}

int CCorvaneKeyboardDevice::WriteCurrentKeyTable(int profile)
{
    const int result = WriteKeyTable(profile, m_keyList);
    RepairMacroReferences();
    return result;
}

int CCorvaneKeyboardDevice::WriteSecondKeyTable(int profile, const std::vector<KeyListEntry>& assignments)
{
    if (!IsOpen()) {
        return 0;
    }
    // The table is kept and filled on the job queue (it holds what the keyboard was given last); the
    // records of keys left at their default take what it holds for them, and come back to the UI
    // thread when they were the device's own second list.
    auto records = std::make_shared<std::vector<KeyListEntry>>(assignments);
    const int selected = m_selectedSecondKey;
    std::shared_ptr<QueuedWrite> write = PostWrite([this, profile, records, selected](platform::Event&) {
        bool infoRead = false;
        const int keyCount = PrepareTableWrite("第二按键表", infoRead);
        if (keyCount < 0) {
            return false;
        }
        const KeyPositionMaps maps = GetPositionMaps();
        std::vector<uint8_t>& table = m_secondTable;
        for (int p = 0; p < kKeyboardWritablePositions; ++p) {
            const uint8_t k = maps.keyIndex[static_cast<size_t>(p)];
            if (k == kNoKeyIndex || k >= keyCount) {
                continue;
            }
            uint8_t* at = table.data() + 3 * k;
            if (p < static_cast<int>(records->size())) {
                KeyListEntry& record = (*records)[static_cast<size_t>(p)];
                if (p != selected && record.current.Packed() == record.defaultAssignment.Packed()) {
                    // A key left at its default keeps what the table holds for it.
                    record.current.a2 = at[0];
                    record.current.a1 = at[1];
                    record.current.a0 = at[2];
                    continue;
                }
                at[0] = record.current.a2;
                at[1] = record.current.a1;
                at[2] = record.current.a0;
            } else {
                const KeyCode& code = kDefaultKeyCodes[static_cast<size_t>(p)];
                at[0] = code.type;
                at[1] = code.data1;
                at[2] = code.data2;
            }
        }
        const bool written = WholeWrite(m_channel, "写第二按键表", [&] {
            return writeSecondKeyTable(m_channel, table.data(), profile);
        });
        return infoRead && written;
    });
    if (&assignments == &m_secondKeyList) {
        WhenWritten(write, [this, records](bool) { m_secondKeyList = *records; });
    }
    TrackTableWrite(write);
    return 1;
}

int CCorvaneKeyboardDevice::WriteCurrentSecondKeyTable(int profile)
{
    return WriteSecondKeyTable(profile, m_secondKeyList);
}

int CCorvaneKeyboardDevice::QueueMacros(const std::vector<int>& macroIndices, bool& queued, bool keyWrite)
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
        // A number beyond the list, or a macro file that is missing or not valid, plays nothing.
        MacroEventList events;
        if (number >= 0 && number < macroCount) {
            for (const MacroEvent& event : store.LoadEventsAt(number)) {
                events.push_back(event.DeviceForm());
            }
        }
        macros.push_back(std::move(events));
    }
    // The capacity the keyboard reported last (its load, or the last table write): an area that
    // does not fit is refused here with the overflow number, and nothing is written. The job reads
    // the information block again and writes nothing when the keyboard now holds less.
    const size_t length = MacroAreaLength(macros);
    if (HasInfoBlock()) {
        const size_t capacity = kMacroAreaUnit * GetInfoBlock()[6];
        if (const int overflow = MacroAreaOverflow(length, capacity)) {
            platform::tracef("键盘: 宏数据 %zu 字节, 超出容量 %zu 字节", length, capacity);
            return overflow;
        }
    }
    m_writtenMacros = macroIndices;
    if (!IsOpen()) {
        return 0;
    }
    if (keyWrite) {
        BeginKeyWrite();
    }
    const QString folder = keyWrite ? GetUserDataFolder() : QString();
    TrackTableWrite(PostWrite([this, area = BuildMacroArea(macros), folder](platform::Event&) {
        std::array<uint8_t, kInfoBlockSize> info{};
        const bool infoRead = ReadInfo(info);
        const size_t capacity = kMacroAreaUnit * info[6];
        if (MacroAreaOverflow(area.size(), capacity) != 0) {
            platform::tracef("键盘: 宏数据 %zu 字节, 超出容量 %zu 字节", area.size(), capacity);
            return false;
        }
        if (!folder.isEmpty()) {
            MarkKeyWriteUnfinished(folder);
        }
        const bool written = WholeWrite(m_channel, "写宏", [&] {
            return writeMacroArea(m_channel, area.data(), area.size());
        });
        return infoRead && written;
    }));
    if (keyWrite) {
        WhenWritten(m_lastTableWrite, [this](bool failed) { EndKeyWrite(!failed); });
    }
    queued = true;
    return 0;
}

int CCorvaneKeyboardDevice::WriteMacros(const std::vector<int>& macroIndices)
{
    bool queued = false;
    const int result = QueueMacros(macroIndices, queued);
    if (!queued) {
        // Nothing goes to the keyboard: the outcome is known now.
        TrackTableWrite(QueuedWrite::Finished(false));
    }
    return result;
}

void CCorvaneKeyboardDevice::RepairMacroReferences()
{
    const int macroCount = MacroStoreOf(GetUserDataFolder()).Count();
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
    ShowKeyFunctions();
}

void CCorvaneKeyboardDevice::WriteAssignments(std::function<void(bool written)> then)
{
    CommitAssignments(true, [then = std::move(then)](const AssignmentWriteOutcome& outcome) {
        if (then) {
            then(outcome.result == AssignmentWrite::Written || outcome.result == AssignmentWrite::SaveFailed);
        }
    });
}

void CCorvaneKeyboardDevice::CommitAssignments(bool tellUser, std::function<void(const AssignmentWriteOutcome&)> then)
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
    const int macros = QueueMacros(CollectMacroIndices(), macrosQueued, true);
    if (macros > 0) {
        if (tellUser) {
            ShowDeviceNotice(this, QStringLiteral("message_text_16"), macros);
        }
        finish({AssignmentWrite::MacrosOverflow, macros});
        return;
    }
    const std::shared_ptr<QueuedWrite> macroWrite = macrosQueued ? m_lastTableWrite : QueuedWrite::Finished(false);
    m_profile.SetKeyList(m_keyList);
    const bool saved = StoreProfile(tellUser);
    if (WriteCurrentKeyTable(0) == 0) {
        m_tableWriteFailed = true;
        finish({AssignmentWrite::Refused, 0});
        return;
    }
    // The macro area's job ran before the table's: both outcomes are known when the table's is.
    WhenWritten(m_lastTableWrite, [this, macroWrite, saved, finish](bool tableFailed) {
        const bool failed = tableFailed || macroWrite->failed.load();
        m_tableWriteFailed = failed;
        if (failed) {
            finish({AssignmentWrite::Refused, 0});
        } else {
            finish({saved ? AssignmentWrite::Written : AssignmentWrite::SaveFailed, 0});
        }
    });
}

} // namespace orvid

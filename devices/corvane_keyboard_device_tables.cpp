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

void CCorvaneKeyboardDevice::TraceFailure(const char* what, int result)
{
    if (result != kResultOk) {
        m_tableWriteFailed = true;
        platform::tracef("键盘: %s 失败 (%d)", what, result);
    }
}

std::vector<int> CCorvaneKeyboardDevice::CollectMacroIndices()
{
    const int macroCount = MacroStoreOf(GetUserDataFolder()).Count();
    std::lock_guard lock(m_mapLock);
    return CollectMacroNumbers(m_maps, m_keyList, macroCount);
}

int CCorvaneKeyboardDevice::PrepareTableWrite(const char* tableName)
{
    m_tableWriteFailed = false;
    std::array<uint8_t, kInfoBlockSize> info{};
    if (!ReadInfo(info)) {
        m_tableWriteFailed = true;
    }
    const int keyCount = info[5];
    if (!KeyCountFits(keyCount) || !m_channel.setMaxBlockLength(static_cast<uint16_t>(3 * keyCount))) {
        // 3 bytes per key index do not fit the 512-byte table: nothing is written.
        platform::tracef("键盘: 按键数 %d 不合适, 不写%s", keyCount, tableName);
        m_tableWriteFailed = true;
        return -1;
    }
    return keyCount;
}

int CCorvaneKeyboardDevice::WriteKeyTable(int profile, const std::vector<KeyListEntry>& assignments)
{
    if (!IsOpen()) {
        return 0;
    }
    const int keyCount = PrepareTableWrite("按键表");
    if (keyCount < 0) {
        return 1;
    }
    const int macroCount = MacroStoreOf(GetUserDataFolder()).Count();
    KeyTableBuild build;
    {
        std::lock_guard lock(m_mapLock);
        if (m_keyTable.size() < 3u * keyCount) {
            // The keyboard's own table was never read: writing would replace the keys no
            // position knows with zeros.
            platform::trace("键盘: 按键表未读取, 不写按键表");
            m_tableWriteFailed = true;
            return 1;
        }
        const std::vector<uint8_t> start(m_keyTable.begin(), m_keyTable.begin() + 3 * keyCount);
        build = BuildKeyTable(start, m_maps, assignments, macroCount);
    }
    TraceFailure("开始", sendBegin(m_channel));
    TraceFailure("写按键表", writeKeyTable(m_channel, build.table.data(), profile));
    TraceFailure("结束", sendEnd(m_channel));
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
    const int keyCount = PrepareTableWrite("第二按键表");
    if (keyCount < 0) {
        return 1;
    }
    const KeyPositionMaps maps = GetPositionMaps();
    std::vector<KeyListEntry> records = assignments;
    std::vector<uint8_t>& table = m_secondTable;
    for (int p = 0; p < kKeyboardWritablePositions; ++p) {
        const uint8_t k = maps.keyIndex[static_cast<size_t>(p)];
        if (k == kNoKeyIndex || k >= keyCount) {
            continue;
        }
        uint8_t* at = table.data() + 3 * k;
        if (p < static_cast<int>(records.size())) {
            KeyListEntry& record = records[static_cast<size_t>(p)];
            if (p != m_selectedSecondKey && record.current.Packed() == record.defaultAssignment.Packed()) {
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
    if (&assignments == &m_secondKeyList) {
        m_secondKeyList = records;
    }
    TraceFailure("开始", sendBegin(m_channel));
    TraceFailure("写第二按键表", writeSecondKeyTable(m_channel, table.data(), profile));
    TraceFailure("结束", sendEnd(m_channel));
    return 1;
}

int CCorvaneKeyboardDevice::WriteCurrentSecondKeyTable(int profile)
{
    return WriteSecondKeyTable(profile, m_secondKeyList);
}

int CCorvaneKeyboardDevice::WriteMacros(const std::vector<int>& macroIndices)
{
    m_tableWriteFailed = false;
    std::array<uint8_t, kInfoBlockSize> info = GetInfoBlock();
    if (IsOpen() && !ReadInfo(info)) {
        m_tableWriteFailed = true;
    }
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
    const size_t length = MacroAreaLength(macros);
    const size_t capacity = kMacroAreaUnit * info[6];
    if (const int overflow = MacroAreaOverflow(length, capacity)) {
        platform::tracef("键盘: 宏数据 %zu 字节, 超出容量 %zu 字节", length, capacity);
        return overflow;
    }
    const std::vector<uint8_t> area = BuildMacroArea(macros);
    if (IsOpen()) {
        TraceFailure("开始", sendBegin(m_channel));
        TraceFailure("写宏", writeMacroArea(m_channel, area.data(), area.size()));
        TraceFailure("结束", sendEnd(m_channel));
    }
    m_writtenMacros = macroIndices;
    return 0;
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

bool CCorvaneKeyboardDevice::WriteAssignments()
{
    const AssignmentWrite result = CommitAssignments(true).result;
    return result == AssignmentWrite::Written || result == AssignmentWrite::SaveFailed;
}

CCorvaneKeyboardDevice::AssignmentWriteOutcome CCorvaneKeyboardDevice::CommitAssignments(bool tellUser)
{
    const int macros = WriteMacros(CollectMacroIndices());
    if (macros == -1) {
        if (tellUser) {
            ShowDeviceNotice(this, QStringLiteral("message_text_7"));
        }
        return {AssignmentWrite::NoMacroBuffer, 0};
    }
    if (macros > 0) {
        if (tellUser) {
            ShowDeviceNotice(this, QStringLiteral("message_text_16"), macros);
        }
        return {AssignmentWrite::MacrosOverflow, macros};
    }
    const bool macrosFailed = m_tableWriteFailed;
    m_profile.SetKeyList(m_keyList);
    const bool saved = StoreProfile(tellUser);
    if (WriteCurrentKeyTable(0) == 0 || m_tableWriteFailed || macrosFailed) {
        if (tellUser) {
            ShowDeviceNotice(this, QString::fromLatin1(kTableRefusedText));
        }
        return {AssignmentWrite::Refused, 0};
    }
    return {saved ? AssignmentWrite::Written : AssignmentWrite::SaveFailed, 0};
}

} // namespace orvid

#include "devices/keyboard_key_map.h"

#include <algorithm>
#include <cstring>

namespace orvid {

namespace {

KeyAssignmentBytes DefaultBytes(int position)
{
    const KeyCode& c = kDefaultKeyCodes[static_cast<std::size_t>(position)];
    return {static_cast<std::uint16_t>(position), c.type, c.data1, c.data2};
}

// The record of a position: the list's entry at that place, or its default.
KeyListEntry RecordOf(const std::vector<KeyListEntry>& assignments, int position)
{
    if (position < static_cast<int>(assignments.size())) {
        return assignments[static_cast<std::size_t>(position)];
    }
    return {DefaultBytes(position), DefaultBytes(position)};
}

} // namespace

KeyPositionMaps BuildPositionMaps(const uint8_t* keyTable, const uint8_t* keyLightTable, int keyCount)
{
    KeyPositionMaps maps;
    if (!KeyCountFits(keyCount) || keyTable == nullptr || keyLightTable == nullptr) {
        return maps;
    }
    for (int p = 0; p < kKeyboardKeyPositions; ++p) {
        const KeyCode& code = kDefaultKeyCodes[static_cast<std::size_t>(p)];
        for (int k = 0; k < keyCount; ++k) {
            const uint8_t* entry = keyTable + 3 * k;
            if (entry[0] == code.type && entry[1] == code.data1 && entry[2] == code.data2) {
                maps.keyIndex[static_cast<std::size_t>(p)] = static_cast<uint8_t>(k);
                maps.light[static_cast<std::size_t>(p)] = keyLightTable[k];
                break;
            }
        }
    }
    return maps;
}

int PositionOfKeyIndex(const KeyPositionMaps& maps, int keyIndex)
{
    if (keyIndex < 0 || keyIndex >= kMaxKeyIndices) {
        return -1;
    }
    for (int p = 0; p < kKeyboardKeyPositions; ++p) {
        if (maps.keyIndex[static_cast<std::size_t>(p)] == keyIndex) {
            return p;
        }
    }
    return -1;
}

std::vector<KeyListEntry> DefaultKeyList()
{
    std::vector<KeyListEntry> list;
    list.reserve(kKeyboardKeyPositions);
    for (int p = 0; p < kKeyboardKeyPositions; ++p) {
        list.push_back({DefaultBytes(p), DefaultBytes(p)});
    }
    return list;
}

KeyTableBuild BuildKeyTable(const std::vector<uint8_t>& deviceTable, const KeyPositionMaps& maps,
                            const std::vector<KeyListEntry>& assignments, int macroCount)
{
    KeyTableBuild build;
    build.table = deviceTable;
    for (int p = 0; p < kKeyboardWritablePositions; ++p) {
        const uint8_t k = maps.keyIndex[static_cast<std::size_t>(p)];
        if (k == kNoKeyIndex || 3u * k + 3 > build.table.size()) {
            continue;
        }
        KeyListEntry record = RecordOf(assignments, p);
        if (IsMacroAssignment(record.current)) {
            const int number = record.current.a1;
            if (number < macroCount) {
                auto it = std::find(build.macroNumbers.begin(), build.macroNumbers.end(), number);
                if (it == build.macroNumbers.end()) {
                    build.macroNumbers.push_back(number);
                    it = build.macroNumbers.end() - 1;
                }
                record.current.a1 = static_cast<uint8_t>(it - build.macroNumbers.begin());
            } else {
                record.current = record.defaultAssignment;
                build.resetPositions.push_back(p);
            }
        }
        uint8_t* at = build.table.data() + 3 * k;
        at[0] = record.current.a2;
        at[1] = record.current.a1;
        at[2] = record.current.a0;
    }
    return build;
}

std::vector<int> CollectMacroNumbers(const KeyPositionMaps& maps,
                                     const std::vector<KeyListEntry>& assignments, int macroCount)
{
    std::vector<int> numbers;
    for (int p = 0; p < kKeyboardWritablePositions; ++p) {
        if (maps.keyIndex[static_cast<std::size_t>(p)] == kNoKeyIndex) {
            continue;
        }
        const KeyListEntry record = RecordOf(assignments, p);
        if (IsMacroAssignment(record.current) && record.current.a1 < macroCount &&
            std::find(numbers.begin(), numbers.end(), record.current.a1) == numbers.end()) {
            numbers.push_back(record.current.a1);
        }
    }
    return numbers;
}

} // namespace orvid

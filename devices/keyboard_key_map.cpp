#include "devices/keyboard_key_map.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace orvid {

namespace {

KeyAssignmentBytes DefaultBytes(const KeyPositionSet& set, int position)
{
    const KeyCode& c = set.defaults[position];
    return {static_cast<std::uint16_t>(position), c.type, c.data1, c.data2};
}

// The record of a position: the list's entry at that place, or its default.
KeyListEntry RecordOf(const KeyPositionSet& set, const std::vector<KeyListEntry>& assignments, int position)
{
    if (position < static_cast<int>(assignments.size())) {
        return assignments[static_cast<std::size_t>(position)];
    }
    return {DefaultBytes(set, position), DefaultBytes(set, position)};
}

// The assignment a record is written to the key table with. A macro's number becomes its place
// in `places`: found there, or the next place when `addPlace` (the number is then added). A macro
// beyond the macro list is written with the record's default.
KeyAssignmentBytes WrittenAssignment(const KeyListEntry& record, int macroCount, std::vector<int>& places,
                                     bool addPlace, bool* reset = nullptr)
{
    KeyAssignmentBytes a = record.current;
    if (!IsMacroAssignment(a)) {
        return a;
    }
    const int number = a.a1;
    if (number >= macroCount) {
        if (reset) {
            *reset = true;
        }
        return record.defaultAssignment;
    }
    auto it = std::find(places.begin(), places.end(), number);
    a.a1 = static_cast<uint8_t>(it - places.begin());
    if (it == places.end() && addPlace) {
        places.push_back(number);
    }
    return a;
}

using Code3 = std::array<uint8_t, 3>;

Code3 CodeOf(const KeyAssignmentBytes& a)
{
    return {a.a2, a.a1, a.a0};
}

Code3 DefaultCode(const KeyPositionSet& set, int position)
{
    const KeyCode& c = set.defaults[position];
    return {c.type, c.data1, c.data2};
}

} // namespace

KeyPositionMaps BuildPositionMaps(const uint8_t* keyTable, const uint8_t* keyLightTable, int keyCount,
                                  const WrittenKeyRecords& written, const KeyIndexList* remembered,
                                  const KeyPositionSet& set)
{
    KeyPositionMaps maps;
    if (!KeyCountFits(keyCount) || keyTable == nullptr || keyLightTable == nullptr) {
        return maps;
    }
    const auto holds = [&](int k, const Code3& code) {
        return std::memcmp(keyTable + 3 * k, code.data(), 3) == 0;
    };
    const auto held = [&](const Code3& code) {
        for (int k = 0; k < keyCount; ++k) {
            if (holds(k, code)) {
                return true;
            }
        }
        return false;
    };
    std::array<bool, kMaxKeyIndices> claimed{};

    // Round 1: the codes the positions were written with, where they differ from the default and
    // are in the table. Macro places are given in position order, as the write gave them.
    std::array<std::optional<Code3>, kKeyboardKeyPositions> writtenCode;
    std::vector<int> places;
    for (int p = 0; p < set.writable && p < static_cast<int>(written.records.size()); ++p) {
        const KeyListEntry& record = written.records[static_cast<std::size_t>(p)];
        const Code3 code = CodeOf(WrittenAssignment(record, written.macroCount, places, false));
        if (code == DefaultCode(set, p) || !held(code)) {
            continue;
        }
        const int k = remembered ? (*remembered)[static_cast<std::size_t>(p)] : kNoKeyIndex;
        if (k < keyCount && !holds(k, code)) {
            // The index this key had holds something else: the table was not written with it.
            continue;
        }
        WrittenAssignment(record, written.macroCount, places, true);
        writtenCode[static_cast<std::size_t>(p)] = code;
    }
    // A table that still holds a key's default code where no other key can have put it was not
    // written with that key's record (a keyboard back at its own table, a write that never came):
    // the key keeps its default. Each key left out can leave out another.
    for (bool again = true; again;) {
        again = false;
        for (int p = 0; p < set.writable; ++p) {
            const Code3 own = DefaultCode(set, p);
            if (!writtenCode[static_cast<std::size_t>(p)] || !held(own)) {
                continue;
            }
            bool explained = false;
            for (int q = 0; q < set.positions && !explained; ++q) {
                explained =
                    q != p && (DefaultCode(set, q) == own || (q < set.writable &&
                                                         writtenCode[static_cast<std::size_t>(q)] == own));
            }
            if (!explained) {
                writtenCode[static_cast<std::size_t>(p)].reset();
                again = true;
            }
        }
    }
    const auto claim = [&](int p, int k) {
        maps.keyIndex[static_cast<std::size_t>(p)] = static_cast<uint8_t>(k);
        claimed[static_cast<std::size_t>(k)] = true;
    };
    if (remembered != nullptr) {
        for (int p = 0; p < set.writable; ++p) {
            const auto& code = writtenCode[static_cast<std::size_t>(p)];
            const int k = (*remembered)[static_cast<std::size_t>(p)];
            if (code && k < keyCount && !claimed[static_cast<std::size_t>(k)]) {
                claim(p, k);
            }
        }
    }
    for (int p = 0; p < set.writable; ++p) {
        const auto& code = writtenCode[static_cast<std::size_t>(p)];
        if (!code || maps.keyIndex[static_cast<std::size_t>(p)] != kNoKeyIndex) {
            continue;
        }
        for (int k = 0; k < keyCount; ++k) {
            if (!claimed[static_cast<std::size_t>(k)] && holds(k, *code)) {
                claim(p, k);
                break;
            }
        }
    }

    // Round 2: the default codes, at the indices round 1 left.
    for (int p = 0; p < set.positions; ++p) {
        if (maps.keyIndex[static_cast<std::size_t>(p)] != kNoKeyIndex) {
            continue;
        }
        const Code3 code = DefaultCode(set, p);
        for (int k = 0; k < keyCount; ++k) {
            if (!claimed[static_cast<std::size_t>(k)] && holds(k, code)) {
                maps.keyIndex[static_cast<std::size_t>(p)] = static_cast<uint8_t>(k);
                break;
            }
        }
    }
    for (int p = 0; p < set.positions; ++p) {
        const uint8_t k = maps.keyIndex[static_cast<std::size_t>(p)];
        if (k != kNoKeyIndex) {
            maps.light[static_cast<std::size_t>(p)] = keyLightTable[k];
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

std::vector<KeyListEntry> DefaultKeyList(const KeyPositionSet& set)
{
    std::vector<KeyListEntry> list;
    list.reserve(set.positions);
    for (int p = 0; p < set.positions; ++p) {
        list.push_back({DefaultBytes(set, p), DefaultBytes(set, p)});
    }
    return list;
}

KeyTableBuild BuildKeyTable(const std::vector<uint8_t>& deviceTable, const KeyPositionMaps& maps,
                            const std::vector<KeyListEntry>& assignments, int macroCount,
                            const KeyPositionSet& set)
{
    KeyTableBuild build;
    build.table = deviceTable;
    for (int p = 0; p < set.writable; ++p) {
        const uint8_t k = maps.keyIndex[static_cast<std::size_t>(p)];
        if (k == kNoKeyIndex || 3u * k + 3 > build.table.size()) {
            continue;
        }
        bool reset = false;
        const KeyAssignmentBytes a =
            WrittenAssignment(RecordOf(set, assignments, p), macroCount, build.macroNumbers, true, &reset);
        if (reset) {
            build.resetPositions.push_back(p);
        }
        uint8_t* at = build.table.data() + 3 * k;
        at[0] = a.a2;
        at[1] = a.a1;
        at[2] = a.a0;
    }
    return build;
}

std::vector<int> CollectMacroNumbers(const KeyPositionMaps& maps,
                                     const std::vector<KeyListEntry>& assignments, int macroCount,
                            const KeyPositionSet& set)
{
    std::vector<int> numbers;
    for (int p = 0; p < set.writable; ++p) {
        if (maps.keyIndex[static_cast<std::size_t>(p)] == kNoKeyIndex) {
            continue;
        }
        const KeyListEntry record = RecordOf(set, assignments, p);
        if (IsMacroAssignment(record.current) && record.current.a1 < macroCount &&
            std::find(numbers.begin(), numbers.end(), record.current.a1) == numbers.end()) {
            numbers.push_back(record.current.a1);
        }
    }
    return numbers;
}

} // namespace orvid

/*
 * Turns the key-index memory to and from JSON and turns it back into position maps.
 * KeyIndexMemoryFromJson accepts only a value whose key count, light list and 170 indices are all
 * in range. RememberedKeyIndices uses that memory only when its lights equal the keyboard's
 * current key-light table, then drops indices that KeepKeysApart finds shared across different
 * default codes. MapsFromKeyIndices gives each remaining position its index and that index's
 * light.
 */
#include "devices/keyboard_key_memory.h"

#include "profiles/json_values.h"

#include <algorithm>

namespace orvid {

namespace {

// Written only when true; when reading, a missing member counts as false.
constexpr char kUnfinishedMember[] = "KeyWriteUnfinished";

bool SameDefault(const KeyPositionSet& set, int p, int q)
{
    const KeyCode& a = set.defaults[p];
    const KeyCode& b = set.defaults[q];
    return a.type == b.type && a.data1 == b.data1 && a.data2 == b.data2;
}

// Takes the index from every position that shares it with a position of another default code.
bool KeepKeysApart(KeyIndexList& keyIndex, const KeyPositionSet& set)
{
    std::array<bool, kMaxKeyIndices> joined{};
    std::array<int, kMaxKeyIndices> owner;
    owner.fill(-1);
    for (int p = 0; p < set.positions; ++p) {
        const uint8_t k = keyIndex[static_cast<std::size_t>(p)];
        // Skips 255 (no index); it also keeps k inside the two 170-entry arrays.
        if (k >= kMaxKeyIndices) {
            continue;
        }
        // The first position seen with k owns it. Later positions are compared only with that
        // owner.
        if (owner[k] < 0) {
            owner[k] = p;
        } else if (!SameDefault(set, owner[k], p)) {
            joined[k] = true;
        }
    }
    bool whole = true;
    // Clears every position on a joined index, the owner too. Example: positions 3 and 7 with
    // different defaults both on index 12 both become 255.
    for (uint8_t& k : keyIndex) {
        if (k < kMaxKeyIndices && joined[k]) {
            k = kNoKeyIndex;
            whole = false;
        }
    }
    return whole;
}

// A number 0..limit from the file.
std::optional<int> SmallNumber(const Json::Value& value, int limit)
{
    const std::optional<std::int64_t> n = CheckedInt(value, 0, limit, kKeyIndexMemoryFile);
    return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

} // namespace

Json::Value KeyIndexMemoryToJson(const KeyIndexMemory& memory)
{
    Json::Value value(Json::objectValue);
    // The key count is taken from the light list, so reading back finds the sizes equal.
    value["KeyCount"] = static_cast<int>(memory.lights.size());
    Json::Value& lights = value["Lights"] = Json::Value(Json::arrayValue);
    for (uint8_t light : memory.lights) {
        lights.append(light);
    }
    Json::Value& indices = value["KeyIndex"] = Json::Value(Json::arrayValue);
    for (uint8_t k : memory.keyIndex) {
        indices.append(k);
    }
    if (memory.writeUnfinished) {
        value[kUnfinishedMember] = true;
    }
    return value;
}

std::optional<KeyIndexMemory> KeyIndexMemoryFromJson(const Json::Value& value)
{
    if (!value.isObject()) {
        return std::nullopt;
    }
    const std::optional<int> keyCount = SmallNumber(value["KeyCount"], kMaxKeyIndices);
    const Json::Value& lights = value["Lights"];
    const Json::Value& indices = value["KeyIndex"];
    // SmallNumber lets 0 through, so KeyCountFits also rejects a key count of 0. There must be one
    // light per key and exactly 170 indices.
    if (!keyCount || !KeyCountFits(*keyCount) || !lights.isArray() || !indices.isArray() ||
        lights.size() != static_cast<Json::ArrayIndex>(*keyCount) ||
        indices.size() != static_cast<Json::ArrayIndex>(kKeyboardKeyPositions)) {
        return std::nullopt;
    }
    KeyIndexMemory memory;
    for (const Json::Value& light : lights) {
        const std::optional<int> n = SmallNumber(light, 255);
        if (!n) {
            return std::nullopt;
        }
        memory.lights.push_back(static_cast<uint8_t>(*n));
    }
    for (Json::ArrayIndex p = 0; p < indices.size(); ++p) {
        const std::optional<int> k = SmallNumber(indices[p], kNoKeyIndex);
        // With a key count of 100, indices 100-254 make the whole memory invalid; only 255 or 0-99
        // pass.
        if (!k || (*k != kNoKeyIndex && *k >= *keyCount)) {
            return std::nullopt;
        }
        memory.keyIndex[p] = static_cast<uint8_t>(*k);
    }
    // Anything but false counts as a write under way: the indices are then used as they are.
    const Json::Value& unfinished = value[kUnfinishedMember];
    memory.writeUnfinished = !unfinished.isNull() && !(unfinished.isBool() && !JsonToBool(unfinished));
    return memory;
}

std::optional<RememberedIndices> RememberedKeyIndices(const std::optional<KeyIndexMemory>& memory,
                                                      const uint8_t* keyLightTable, int keyCount,
                                                      const KeyPositionSet& set)
{
    // The memory counts as this keyboard's only when the light lists match in length and in every
    // byte.
    if (!memory || keyLightTable == nullptr || !KeyCountFits(keyCount) ||
        memory->lights.size() != static_cast<size_t>(keyCount) ||
        !std::equal(memory->lights.begin(), memory->lights.end(), keyLightTable)) {
        return std::nullopt;
    }
    RememberedIndices remembered{memory->keyIndex};
    remembered.whole = KeepKeysApart(remembered.keyIndex, set);
    return remembered;
}

KeyPositionMaps MapsFromKeyIndices(const KeyIndexList& keyIndex, const uint8_t* keyLightTable, int keyCount)
{
    KeyPositionMaps maps;
    if (keyLightTable == nullptr || !KeyCountFits(keyCount)) {
        return maps;
    }
    for (int p = 0; p < kKeyboardKeyPositions; ++p) {
        const uint8_t k = keyIndex[static_cast<std::size_t>(p)];
        // This also rules out 255, so positions without a valid index keep kNoKeyIndex in both
        // maps.
        if (k < keyCount) {
            maps.keyIndex[static_cast<std::size_t>(p)] = k;
            maps.light[static_cast<std::size_t>(p)] = keyLightTable[k];
        }
    }
    return maps;
}

} // namespace orvid

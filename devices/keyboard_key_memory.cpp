#include "devices/keyboard_key_memory.h"

#include <algorithm>

namespace orvid {

namespace {

// A number 0..limit from the file.
std::optional<int> SmallNumber(const Json::Value& value, int limit)
{
    if (!value.isInt()) {
        return std::nullopt;
    }
    const int n = value.asInt();
    if (n < 0 || n > limit) {
        return std::nullopt;
    }
    return n;
}

} // namespace

Json::Value KeyIndexMemoryToJson(const KeyIndexMemory& memory)
{
    Json::Value value(Json::objectValue);
    value["KeyCount"] = static_cast<int>(memory.lights.size());
    Json::Value& lights = value["Lights"] = Json::Value(Json::arrayValue);
    for (uint8_t light : memory.lights) {
        lights.append(light);
    }
    Json::Value& indices = value["KeyIndex"] = Json::Value(Json::arrayValue);
    for (uint8_t k : memory.keyIndex) {
        indices.append(k);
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
        if (!k || (*k != kNoKeyIndex && *k >= *keyCount)) {
            return std::nullopt;
        }
        memory.keyIndex[p] = static_cast<uint8_t>(*k);
    }
    return memory;
}

const KeyIndexList* RememberedKeyIndices(const std::optional<KeyIndexMemory>& memory,
                                         const uint8_t* keyLightTable, int keyCount)
{
    if (!memory || keyLightTable == nullptr || !KeyCountFits(keyCount) ||
        memory->lights.size() != static_cast<size_t>(keyCount) ||
        !std::equal(memory->lights.begin(), memory->lights.end(), keyLightTable)) {
        return nullptr;
    }
    return &memory->keyIndex;
}

} // namespace orvid

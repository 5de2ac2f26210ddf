// The key indices a keyboard's positions had at its last load, kept in the keyboard's data folder.
//
// A key table the program wrote can hold one code at several key indices: a key given the code of
// another key, two keys given the same code. The table alone cannot tell such keys apart; the
// indices they had before can. They are only taken from a keyboard with the same key-light table
// (the keyboard's own numbering of its lights, which no table write changes).
//
// A key write sends the macro area first and the key table second; cut in between or within, the
// keyboard holds codes of two writes. The memory is marked before such a write sends anything and
// unmarked once the keyboard took all of it: while it is marked, the positions keep the indices it
// holds (they were learnt from a table the program knew complete), and the next open writes the
// keys again.
#pragma once

#include "devices/keyboard_key_map.h"

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace orvid {

// The file in the keyboard's data folder.
inline constexpr char kKeyIndexMemoryFile[] = "keyindex.config";

struct KeyIndexMemory
{
    std::vector<uint8_t> lights; // the key-light table: one light per key index, 1-170 of them
    KeyIndexList keyIndex{};     // per position: its key index below the key count, or 255
    bool writeUnfinished = false; // a key write was begun since, and not seen through
    bool operator==(const KeyIndexMemory&) const = default;
};

// {"KeyCount": n, "Lights": [n numbers], "KeyIndex": [170 numbers]}, and "KeyWriteUnfinished": true
// while a key write is under way.
Json::Value KeyIndexMemoryToJson(const KeyIndexMemory& memory);

// The memory the value holds; none unless it has exactly that shape with numbers in range.
std::optional<KeyIndexMemory> KeyIndexMemoryFromJson(const Json::Value& value);

// The remembered indices when `memory` was learnt from a keyboard whose key-light table of
// `keyCount` lights is `keyLightTable`; none otherwise. Only keys coded alike can be one key: where
// positions with different default codes share an index, none of them keeps it (255), and `whole`
// is false.
struct RememberedIndices
{
    KeyIndexList keyIndex{};
    bool whole = true;
};
std::optional<RememberedIndices> RememberedKeyIndices(const std::optional<KeyIndexMemory>& memory,
                                                      const uint8_t* keyLightTable, int keyCount,
                                                      const KeyPositionSet& set = kKeyboardPositionSet);

// The maps the remembered indices give: each position its index, and the light the key-light
// table gives that index.
KeyPositionMaps MapsFromKeyIndices(const KeyIndexList& keyIndex, const uint8_t* keyLightTable, int keyCount);

} // namespace orvid

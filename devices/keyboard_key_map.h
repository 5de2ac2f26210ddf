// The keyboard's key layout as the device reports it, and the key table the program writes back.
//
// The device knows its keys by N key indices: its key table holds the 3-byte code of each index,
// its key-light table the light number of each index. The program knows 170 key positions, each
// with a default code (default_key_table.h). A position finds its key index by its default code.
#pragma once

#include "devices/default_key_table.h"
#include "macros/macro_assignments.h"
#include "profiles/profile_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvid {

// The key tables are read into 512-byte buffers: at most 170 key indices of 3 bytes.
constexpr std::size_t kKeyTableBufferSize = 512;
constexpr int kMaxKeyIndices = 170;
// A position without a key index or without a light.
constexpr uint8_t kNoKeyIndex = 255;

struct KeyPositionMaps
{
    std::array<uint8_t, kKeyboardKeyPositions> keyIndex;
    std::array<uint8_t, kKeyboardKeyPositions> light;
    KeyPositionMaps()
    {
        keyIndex.fill(kNoKeyIndex);
        light.fill(kNoKeyIndex);
    }
};

// Whether a keyboard reporting `keyCount` key indices fits the tables (1..170).
constexpr bool KeyCountFits(int keyCount)
{
    return keyCount > 0 && keyCount <= kMaxKeyIndices;
}

// Position p gets the first key index k < keyCount whose 3 bytes in `keyTable` equal p's default
// code, and then the light number at index k of `keyLightTable`. A key count that does not fit
// gives empty maps.
KeyPositionMaps BuildPositionMaps(const uint8_t* keyTable, const uint8_t* keyLightTable, int keyCount);

// The position whose key index is k; -1 when none.
int PositionOfKeyIndex(const KeyPositionMaps& maps, int keyIndex);

// The record list of positions 0-169 with every record at its default code.
std::vector<KeyListEntry> DefaultKeyList();

// What writing the main key table made of the assignments.
struct KeyTableBuild
{
    std::vector<uint8_t> table;      // 3 × key count bytes
    std::vector<int> macroNumbers;   // the macro numbers in the order their places were given
    std::vector<int> resetPositions; // positions whose macro is beyond the list: back to default
};

// Starts from `deviceTable` (3 × key count bytes) and writes the record of every position 0-125
// that has a key index at 3 × its index. A macro record (type 0x70/0x71) whose macro number is below
// `macroCount` is written with its place in the macro-number list (places are given in order of
// first use); one whose number is not is written with its default code and listed in
// `resetPositions`. Positions without a record in `assignments` are written with their default code.
KeyTableBuild BuildKeyTable(const std::vector<uint8_t>& deviceTable, const KeyPositionMaps& maps,
                            const std::vector<KeyListEntry>& assignments, int macroCount);

// The macro numbers the assignments of positions 0-125 with a key index use, below `macroCount`,
// in order of first use, each once.
std::vector<int> CollectMacroNumbers(const KeyPositionMaps& maps,
                                     const std::vector<KeyListEntry>& assignments, int macroCount);

} // namespace orvid

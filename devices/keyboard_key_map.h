// The keyboard's key layout as the device reports it, and the key table the program writes back.
//
// The device knows its keys by N key indices: its key table holds the 3-byte code of each index,
// its key-light table the light number of each index. The program knows 170 key positions, each
// with a default code (default_key_table.h). A position finds its key index by its default code,
// or, once the program wrote it another code, by the code it was written.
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

// A device's key positions: the default code of each, and how many of them, from position 0 on, a
// key table write covers (the keyboard: 170 positions, 126 written; the mouse: 11 buttons, all
// written).
struct KeyPositionSet
{
    const KeyCode* defaults;
    int positions;
    int writable;
};
inline constexpr KeyPositionSet kKeyboardPositionSet{kDefaultKeyCodes.data(), kKeyboardKeyPositions,
                                                     kKeyboardWritablePositions};

// Whether a keyboard reporting `keyCount` key indices fits the tables (1..170).
constexpr bool KeyCountFits(int keyCount)
{
    return keyCount > 0 && keyCount <= kMaxKeyIndices;
}

// What the program last wrote to the key table: the main list's records and the number of macros
// in the macro list then (BuildKeyTable).
struct WrittenKeyRecords
{
    std::vector<KeyListEntry> records;
    int macroCount = 0;
};

using KeyIndexList = std::array<uint8_t, kKeyboardKeyPositions>;

// The key table the keyboard reads back is the one the program wrote, so a key given another code
// no longer holds its default code. The positions find their key indices in two rounds:
// 1. A position 0-125 whose record was written as something other than its default code (a macro
//    as its place in the macro area, as BuildKeyTable writes it) looks for that code, unless the
//    table shows it was not written: the code is in no entry, the index `remembered` for the
//    position holds something else, or the table holds the position's default code where no
//    other position's default or written code can be. It claims its remembered index, else the
//    first unclaimed index holding the code; each index is claimed once.
// 2. Every other position gets the first index not claimed in round 1 whose bytes equal its default
//    code. Positions that share a default code share that index.
// Each position with an index then gets the light number at that index of `keyLightTable`. With
// every record at its default (or no records) this is the first index holding the default code. A
// key count that does not fit gives empty maps. `remembered` (may be null) holds the key index each
// position had at the last load of the same keyboard.
KeyPositionMaps BuildPositionMaps(const uint8_t* keyTable, const uint8_t* keyLightTable, int keyCount,
                                  const WrittenKeyRecords& written = {},
                                  const KeyIndexList* remembered = nullptr,
                                  const KeyPositionSet& set = kKeyboardPositionSet);

// The position whose key index is k; -1 when none.
int PositionOfKeyIndex(const KeyPositionMaps& maps, int keyIndex);

// The record list of the set's positions (the keyboard: 0-169) with every record at its default code.
std::vector<KeyListEntry> DefaultKeyList(const KeyPositionSet& set = kKeyboardPositionSet);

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
                            const std::vector<KeyListEntry>& assignments, int macroCount,
                            const KeyPositionSet& set = kKeyboardPositionSet);

// The macro numbers the assignments of positions 0-125 with a key index use, below `macroCount`,
// in order of first use, each once.
std::vector<int> CollectMacroNumbers(const KeyPositionMaps& maps,
                                     const std::vector<KeyListEntry>& assignments, int macroCount,
                            const KeyPositionSet& set = kKeyboardPositionSet);

} // namespace orvid

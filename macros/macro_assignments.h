// Key assignments that play a macro refer to it by its number in the macro list, so deleting a
// macro changes them: keys that played the deleted macro return to their default function, keys
// that played a later macro follow it down by one.
#pragma once

#include "profiles/profile_records.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace orvid {

class CBasicProfiledata;

// The two key kinds whose first data byte is a macro number.
inline constexpr std::uint8_t kKeyKindMacro = 0x70;
inline constexpr std::uint8_t kKeyKindMacroRepeat = 0x71;

inline bool IsMacroAssignment(const KeyAssignmentBytes& a)
{
    return a.a2 == kKeyKindMacro || a.a2 == kKeyKindMacroRepeat;
}

// True when a key of the list plays macro `number`.
bool KeyListUsesMacro(const std::vector<KeyListEntry>& list, int number);

// Applies the deletion of macro `deleted` to a key list. Returns true when an entry changed.
bool RemoveMacroFromKeyList(std::vector<KeyListEntry>* list, int deleted);

// Applies it to the key lists of the profile files at `paths` (the profiles that are not active),
// through `data`'s other section, and writes back each profile that changed. Returns false when a
// changed profile could not be written.
bool RemoveMacroFromProfiles(CBasicProfiledata* data, const std::vector<QString>& paths, int deleted);

} // namespace orvid

/*
 * Applies the deletion of a macro to key assignments. An entry plays a macro when its kind byte a2
 * is one of the two macro kinds, and then a1 holds the macro number. RemoveMacroFromProfiles loads
 * each profile through the other-profile section of CBasicProfiledata, edits its key list with
 * RemoveMacroFromKeyList, and saves only the profiles that changed.
 */
#include "macros/macro_assignments.h"

#include "profiles/basic_profiledata.h"

namespace orvid {

bool KeyListUsesMacro(const std::vector<KeyListEntry>& list, int number)
{
    for (const KeyListEntry& e : list) {
        if (IsMacroAssignment(e.current) && e.current.a1 == number)
            return true;
    }
    return false;
}

bool RemoveMacroFromKeyList(std::vector<KeyListEntry>* list, int deleted)
{
    // a1 is one byte, so a number outside 0-255 can match nothing and is refused without changes.
    if (deleted < 0 || deleted > 0xFF)
        return false;
    bool changed = false;
    for (KeyListEntry& e : *list) {
        if (!IsMacroAssignment(e.current))
            continue;
        if (e.current.a1 == deleted) {
            // All three bytes are restored, so the key also leaves the macro kind.
            e.current.a2 = e.defaultAssignment.a2;
            e.current.a1 = e.defaultAssignment.a1;
            e.current.a0 = e.defaultAssignment.a0;
            changed = true;
        } else if (e.current.a1 > deleted) {
            --e.current.a1;
            changed = true;
        }
    }
    return changed;
}

bool RemoveMacroFromProfiles(CBasicProfiledata* data, const std::vector<QString>& paths, int deleted)
{
    bool ok = true;
    for (const QString& path : paths) {
        data->LoadOtherProfile(path);
        std::vector<KeyListEntry> keys = data->GetOtherKeyList();
        if (RemoveMacroFromKeyList(&keys, deleted)) {
            data->SetOtherKeyList(keys);
            // The save is evaluated before `ok`, so a failed profile does not stop the later ones
            // from being written.
            ok = data->SaveOtherSection(path) && ok;
        }
    }
    return ok;
}

} // namespace orvid

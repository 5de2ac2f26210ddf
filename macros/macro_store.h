// CMacroStore: the macros of one device type, kept in its data folder.
//
// The folder holds the macro list "macro.config" and one event file per macro:
//   macro.config   {"MacroInfo": [{"MacroName": name, "Guid": identity}, ...]}
//   <identity>.mac {"MacroName": name, "Guid": identity, "Events": [MacroEvent...], "Version": 64}
// A macro's number is its place in "MacroInfo"; key assignments refer to macros by number. The
// identity is the creation time stamp and names the event file; it never changes.
//
// Every write is atomic. A macro list that exists but cannot be used is kept as ".bak" before a
// new one replaces it. Identities read from the list name files only when they are plain file
// stems, so no list can make the store touch a file outside its folder.
//
// The store shows nothing itself: each operation tells its caller the language key of the message
// to show.
#pragma once

#include "macros/macro_event.h"

#include <QString>

#include <string>
#include <vector>

namespace orvid {

inline constexpr const char* kMacroIndexFileName = "macro.config";
inline constexpr const char* kMacroFileSuffix = ".mac";
inline constexpr int kMacroFileVersion = 64;
// Imported file names: at most this many characters with the extension, and without it.
inline constexpr int kMaxImportFileNameLength = 14;
inline constexpr int kMaxImportFileTitleLength = 10;

struct MacroInfo
{
    QString name;     // display name
    std::string guid; // identity and event file stem; may be unusable in a damaged list
    bool operator==(const MacroInfo&) const = default;
};

struct MacroStoreResult
{
    bool ok = false;
    int number = -1;    // the macro concerned
    QString name;       // its name after the operation (for a refused rename: its current name)
    QString messageKey; // language key of the message to show, "" when there is none
};

class CMacroStore
{
public:
    // The folder (with or without a trailing "/") and the name of its macro list.
    void SetFolder(const QString& folder,
                   const QString& indexFileName = QString::fromLatin1(kMacroIndexFileName));
    QString Folder() const { return folder_; }
    QString IndexPath() const;

    // Names and identities in list order; empty when no folder is set or the list is missing or
    // unusable.
    std::vector<MacroInfo> List() const;
    std::vector<QString> Names() const;
    int Count() const { return static_cast<int>(List().size()); }

    // The event file of an identity; "" when the identity is not a plain file stem.
    QString EventFilePath(const std::string& guid) const;

    // A new macro "macro_" N with the smallest free N (names compared ignoring case) and a fresh
    // identity, appended to the list. No event file is made until its first save. At the limit of
    // kMaxMacros: "message_text_30", nothing changed.
    MacroStoreResult Create();

    // Gives macro `number` a new name. Refused, with the current name in the result, when the
    // name begins with a space ("message_text_5_2"), is blank ("message_text_5_1") or is the name
    // of another macro ignoring case ("message_text_5").
    MacroStoreResult Rename(int number, const QString& name);

    // Deletes macro `number`'s event file and its list entry; later macros move down by one.
    MacroStoreResult Delete(int number);

    // The actions of a macro; empty when its file is missing, unreadable, invalid or has none.
    std::vector<MacroEvent> LoadEvents(const std::string& guid) const;
    std::vector<MacroEvent> LoadEventsAt(int number) const;

    // Rewrites macro `number`'s event file with the list name `name` and the actions. More than
    // kMaxMacroEvents actions: the first ones are kept and "message_text_17" is given.
    MacroStoreResult SaveEvents(int number, const QString& name, const std::vector<MacroEvent>& events);

    // Copies macro `number`'s event file byte for byte to `target`. A macro that has no event
    // file yet is refused and the target is left as it was.
    MacroStoreResult Export(int number, const QString& target) const;

    // Adds the macro of file `source` under the file's title (made unique by appending "_1",
    // "_2", ... as often as needed) and a fresh identity, and copies the file as its event file.
    // The file is checked first: a name that is too long, a list at its limit, or contents that
    // are not a valid macro are refused with their message and nothing is imported.
    MacroStoreResult Import(const QString& source);

private:
    QString folder_;
    QString indexFileName_ = QString::fromLatin1(kMacroIndexFileName);
};

} // namespace orvid

// The profile operations of one device: create, copy, import, export, rename, delete, reset and
// select, on the list file "ProfileList.ini" and the profile files of the device's data folder.
//
// The list file on disk is authoritative: every operation reads it again first. Identities read
// from it are used for a file name only when they have the time-stamp form of MakeTimeStampName;
// a list that cannot be used (not JSON, no array, no entry with a valid identity) is kept as ".bak"
// and rebuilt from the profile files found in the folder, so no profile is ever orphaned.
#pragma once

#include "profiles/json_file_helper.h"
#include "profiles/profile_list_file.h"

#include <json/value.h>

#include <QString>

#include <string>
#include <vector>

namespace orvid {

enum class ProfileResult
{
    Done,
    Nothing,     // nothing to do (no entry, the last profile)
    Limit,       // the list holds kMaxProfiles already
    NameTaken,   // another profile has that name (case ignored)
    NameBlank,   // empty or white space only
    NameRefused, // holds control, bidirectional or other invisible format characters
    NotAProfile, // the file to import is not a profile document
    ReadFailed,  // a file that had to be read could not be
    WriteFailed, // a file could not be written; nothing was reported as done
};

struct ProfileOutcome
{
    ProfileResult result = ProfileResult::Done;
    QString file;   // the file that could not be read or written
    int index = -1; // the entry the operation made or selected, where it has one
    bool ok() const { return result == ProfileResult::Done; }
};

class ProfileManager
{
public:
    static constexpr int kMaxProfiles = 50;
    // kMaxProfileBytes of profile_schema.h: the largest profile the program stores.
    static constexpr qint64 kMaxImportBytes = 8 * 1024 * 1024;

    // `dataFolder` ends with a separator; `deviceKind` 7 (headset) keeps custom equalisers on reset.
    ProfileManager(QString dataFolder, QString defaultProfilePath, int deviceKind);

    // Reads the list and makes it usable: a missing or empty list gets its first profile
    // ("profile1"); an unusable one is rebuilt from the folder's profile files. The outcome's index
    // is the selected entry (the first one when the stored selection names none).
    ProfileOutcome Load();

    const std::vector<ProfileListEntry>& Entries() const { return m_entries; }
    int SelectedIndex() const { return m_selected; }
    std::string SelectedId() const;

    ProfileOutcome Select(int index);
    // New profile "profileN" (smallest free N) from the default profile; it becomes the selection.
    ProfileOutcome Add();
    // Copy of entry `source` named "<name> copy" (" copy" added again while the name is taken).
    ProfileOutcome Copy(int source);
    // Profile from a file, named after `title` ("(k)" added while the name is taken).
    ProfileOutcome Import(const QString& path, const QString& title);
    // Entry `index`'s profile document, unchanged, to `path` (the caller asked about overwriting).
    ProfileOutcome Export(int index, const QString& path);
    ProfileOutcome Rename(int index, const QString& name);
    // Removes entry `index` and its file; the outcome's index is the new selection.
    ProfileOutcome Delete(int index);
    // Entry `index`'s file from the default profile (a headset keeps its custom equalisers).
    ProfileOutcome Reset(int index);

    // Entry count of the list file as stored now, and entry i's profile file of that read.
    int CountOnDisk();
    QString CountedProfilePath(int index) const;

    QString ProfilePath(const std::string& id) const;
    QString ListPath() const { return m_list.Path(); }

    static bool IsTimeStampId(const std::string& id);
    // An object with "profilename" and "profileUUID" present and not null, whose "Device", when
    // present, is an array.
    static bool IsProfileDocument(const Json::Value& document);
    static QString FirstFreeName(const std::vector<ProfileListEntry>& entries);
    static QString CopyName(const QString& source, const std::vector<ProfileListEntry>& entries);
    static QString ImportName(const QString& title, const std::vector<ProfileListEntry>& entries);
    static bool NameUsed(const QString& name, const std::vector<ProfileListEntry>& entries, int except = -1);

private:
    Json::Value ListDocument() const;
    ProfileOutcome WriteList(ProfileOutcome outcome);
    ProfileOutcome WriteProfile(const std::string& id, const Json::Value& document, ProfileOutcome outcome);
    ProfileOutcome Append(const QString& name, Json::Value document, bool select);
    Json::Value DefaultDocument() const;
    bool RebuildFromFolder();

    QString m_folder;
    QString m_defaultProfilePath;
    int m_kind;
    ProfileListFile m_list;
    JsonFileHelper m_json;
    std::vector<ProfileListEntry> m_entries;
    int m_selected = 0;
    std::vector<std::string> m_counted;
};

} // namespace orvid

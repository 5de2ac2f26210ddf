// "ProfileList.ini": the list of a device's profiles in its data folder. Despite its name the file is
// a JSON document:
//   {"profilelist": [{"profilename": …, "profileUUID": …, "profileislink": 0,
//                     "profilelinkmame": ""}, …],
//    "profileselect": index of the selected profile}
// Each profile's file is the data folder + its identity ("profileUUID") + ".Json".
//
// The file on disk is authoritative: every operation reads it again before it changes it. A list
// file that exists but cannot be used is kept as ".bak" before a fresh list replaces it.
#pragma once

#include "profiles/json_file_helper.h"

#include <json/value.h>

#include <QString>

#include <string>
#include <vector>

namespace orvid {

struct ProfileListEntry
{
    QString name;     // "profilename"
    std::string uuid; // "profileUUID": identity and stem of the profile file
};

class ProfileListFile
{
public:
    static constexpr const char* kFileName = "ProfileList.ini";
    static constexpr const char* kFirstProfileName = "profile1";

    // `dataFolder` ends with a separator; `defaultProfilePath` is the device's shipped profile.
    ProfileListFile(QString dataFolder, QString defaultProfilePath);

    QString Path() const { return m_folder + QLatin1String(kFileName); }
    QString DataFolder() const { return m_folder; }

    // The list document as stored; null when the file is missing or unusable.
    Json::Value Read() const;
    // The entries of a list document, one per element of "profilelist", in list order (members
    // that are missing or of another type read as "").
    static std::vector<ProfileListEntry> Entries(const Json::Value& list);
    // "profileselect" when it names an entry of `list`, otherwise 0.
    static int SelectedIndex(const Json::Value& list);

    // When the list file is missing, unusable or holds no entry, creates the first profile
    // ("profile1" with a new time-stamp identity, selected) and its profile file, a copy of the
    // default profile with "profilename" and "profileUUID" added. False when a file could not be
    // written; `error` then says why.
    bool EnsureFirstProfile(QString* error = nullptr);

    // The selected profile's identity; when that one names no file of the folder, the first entry's
    // that does; "" when there is none.
    std::string SelectedProfileId() const;

    // data folder + identity + ".Json"; "" for an identity that is not a plain file stem.
    QString ProfileFilePath(const std::string& uuid) const;

    // Writes the list document; false (with `error`) when it could not be written.
    bool Write(const Json::Value& list, QString* error = nullptr) const;
    // A list element with the two fixed members filled in.
    static Json::Value MakeEntry(const QString& name, const std::string& uuid);
    // Writes a new profile file: the default profile document with the two name members set.
    bool WriteProfileFromDefault(const QString& name, const std::string& uuid,
                                 QString* error = nullptr) const;

private:
    QString m_folder;
    QString m_defaultProfilePath;
    JsonFileHelper m_json;
};

} // namespace orvid

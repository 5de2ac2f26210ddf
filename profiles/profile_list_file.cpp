/*
 * Implements ProfileListFile over the JSON list document. The static helpers (Entries,
 * SelectedIndex, MakeEntry) read or build a list document in memory, while Read, Write and
 * WriteProfileFromDefault go through the JsonFileHelper member. EnsureFirstProfile reads the list
 * through ReadJsonForUpdate, which keeps an unparsable file as a backup; it then writes a fresh
 * one-entry list, followed by that profile's file. SelectedProfileId reads the file on every call
 * and falls back to the first entry whose identity passes IsPlainFileStem.
 */
#include "profiles/profile_list_file.h"

#include "profiles/basic_profiledata.h"
#include "profiles/json_values.h"
#include "profiles/profile_document.h"

#include <utility>

namespace orvid {

namespace {

const char* const kListMember = "profilelist";
const char* const kSelectMember = "profileselect";

// An identity counts only when IsPlainFileStem accepts it, the same test ProfileFilePath applies
// before it builds a path.
bool PlainId(const std::string& uuid)
{
    return IsPlainFileStem(QString::fromStdString(uuid));
}

// A list with at least one entry whose identity names a file in the folder.
bool UsableList(const Json::Value& list)
{
    for (const ProfileListEntry& entry : ProfileListFile::Entries(list)) {
        if (PlainId(entry.uuid)) {
            return true;
        }
    }
    return false;
}

} // namespace

ProfileListFile::ProfileListFile(QString dataFolder, QString defaultProfilePath)
    : m_folder(std::move(dataFolder)), m_defaultProfilePath(std::move(defaultProfilePath))
{
}

Json::Value ProfileListFile::Read() const
{
    return m_json.ReadJsonFile(Path());
}

std::vector<ProfileListEntry> ProfileListFile::Entries(const Json::Value& list)
{
    std::vector<ProfileListEntry> entries;
    // A list that is not an object, or whose "profilelist" is missing or not an array, gives no
    // entries.
    if (!list.isObject() || !list.isMember(kListMember) || !list[kListMember].isArray()) {
        return entries;
    }
    for (const Json::Value& element : list[kListMember]) {
        // Each element, whatever its type, yields exactly one entry, so entry indices match
        // "profilelist" indices; SelectedIndex and SelectedProfileId rely on that.
        Json::Value copy = element;
        const std::string uuid = JsonToText(ReadMember(copy, "profileUUID"));
        entries.push_back({JsonFileHelper::Utf8ToWide(JsonToText(ReadMember(copy, "profilename"))), uuid});
    }
    return entries;
}

int ProfileListFile::SelectedIndex(const Json::Value& list)
{
    const auto count = static_cast<std::int64_t>(Entries(list).size());
    // The upper bound is the last entry's index, so with three entries a stored "profileselect" of
    // 5 lies outside 0..2.
    return static_cast<int>(StoredInt(MemberOf(list, kSelectMember), 0, count - 1, 0, kFileName));
}

Json::Value ProfileListFile::MakeEntry(const QString& name, const std::string& uuid)
{
    Json::Value entry(Json::objectValue);
    entry["profilename"] = JsonFileHelper::WideToUtf8(name);
    entry["profileUUID"] = uuid;
    // "profileislink" and "profilelinkmame" are always written with these same fixed values.
    entry["profileislink"] = 0;
    entry["profilelinkmame"] = "";
    return entry;
}

bool ProfileListFile::Write(const Json::Value& list, QString* error) const
{
    return m_json.WriteJsonFile(Path(), list, error);
}

QString ProfileListFile::ProfileFilePath(const std::string& uuid) const
{
    const QString stem = QString::fromStdString(uuid);
    // An identity that is not a plain stem gives an empty path, and callers must treat that as no
    // file.
    if (!IsPlainFileStem(stem)) {
        return QString();
    }
    return m_folder + stem + QStringLiteral(".Json");
}

bool ProfileListFile::WriteProfileFromDefault(const QString& name, const std::string& uuid,
                                              QString* error) const
{
    // A missing or non-object default profile becomes an empty object, so the new file then holds
    // only the two name members.
    Json::Value document = m_json.ReadJsonFile(m_defaultProfilePath);
    if (!document.isObject()) {
        document = Json::Value(Json::objectValue);
    }
    document["profilename"] = JsonFileHelper::WideToUtf8(name);
    document["profileUUID"] = uuid;
    return m_json.WriteJsonFile(ProfileFilePath(uuid), document, error);
}

bool ProfileListFile::EnsureFirstProfile(QString* error)
{
    bool mayWrite = true;
    // An unparsable list has already been kept as ".bak" by this read; `mayWrite` false means that
    // copy failed.
    const Json::Value current = ReadJsonForUpdate(m_json, Path(), &mayWrite);
    if (UsableList(current)) {
        return true;
    }
    if (!mayWrite) {
        if (error) {
            *error = QStringLiteral("the unusable profile list could not be kept as a backup");
        }
        return false;
    }
    if (!current.isNull()) {
        // A parsable list without a usable entry is kept too before it is replaced.
        KeepBackupCopy(Path());
    }
    // The identity is made against the data folder and the ".Json" suffix that ProfileFilePath
    // uses.
    const std::string uuid = JsonFileHelper::MakeTimeStampName(m_folder, QStringLiteral(".Json"));
    const QString name = QString::fromLatin1(kFirstProfileName);
    Json::Value list(Json::objectValue);
    list[kListMember] = Json::Value(Json::arrayValue);
    list[kListMember].append(MakeEntry(name, uuid));
    list[kSelectMember] = 0;
    // The list is written first, and the profile file only when that succeeds; `error` is filled
    // by whichever write failed.
    return Write(list, error) && WriteProfileFromDefault(name, uuid, error);
}

std::string ProfileListFile::SelectedProfileId() const
{
    const Json::Value list = Read();
    const std::vector<ProfileListEntry> entries = Entries(list);
    if (entries.empty()) {
        return std::string();
    }
    // SelectedIndex stays within 0..count-1, and `entries` is not empty here, so the index is in
    // range.
    const std::string& selected = entries[static_cast<size_t>(SelectedIndex(list))].uuid;
    if (PlainId(selected)) {
        return selected;
    }
    // An edited entry whose identity names no file of the folder: the first usable one instead.
    for (const ProfileListEntry& entry : entries) {
        if (PlainId(entry.uuid)) {
            return entry.uuid;
        }
    }
    return std::string();
}

} // namespace orvid

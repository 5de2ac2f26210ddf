/*
 * Implements ProfileManager, which holds an in-memory copy of the profile list (m_entries,
 * m_selected) and writes both the list file and the profile files in the data folder. Select, Add,
 * Copy, Import, Export, Rename, Delete and Reset each begin with Load. Load rereads
 * ProfileList.ini and keeps only entries with time-stamp identities, up to kMaxProfiles. When what
 * was stored cannot be used as it is, Load rewrites the list, rebuilds it from the folder's files,
 * or creates a first profile. Append, Rename and Delete undo their in-memory change when the list
 * write fails. Results come back as ProfileOutcome, whose `file` names the path that failed.
 */
#include "profiles/profile_manager.h"

#include "profiles/json_values.h"
#include "profiles/name_text.h"
#include "profiles/profile_document.h"
#include "profiles/profile_schema.h"

#include "platform/trace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <utility>

namespace orvid {

// Ties the size an import accepts to the size a stored profile may reach, so both use one limit.
static_assert(ProfileManager::kMaxImportBytes == static_cast<qint64>(kMaxProfileBytes));

namespace {

const char* const kListMember = "profilelist";
const char* const kSelectMember = "profileselect";
const char* const kNameMember = "profilename";
const char* const kIdMember = "profileUUID";

bool Blank(const QString& name)
{
    return name.trimmed().isEmpty();
}

// Only the result and the failing path are set; every other field keeps ProfileOutcome's defaults.
ProfileOutcome Failed(ProfileResult result, const QString& file)
{
    ProfileOutcome outcome;
    outcome.result = result;
    outcome.file = file;
    return outcome;
}

} // namespace

ProfileManager::ProfileManager(QString dataFolder, QString defaultProfilePath, int deviceKind)
    : m_folder(std::move(dataFolder)), m_defaultProfilePath(std::move(defaultProfilePath)),
      m_kind(deviceKind), m_list(m_folder, m_defaultProfilePath)
{
}

bool ProfileManager::IsTimeStampId(const std::string& id)
{
    // The pattern is compiled once. "1_02_03_04_05_06_789" matches (one to six digits, five
    // two-digit groups, three digits); "1_2_03_04_05_06_789" does not.
    static const QRegularExpression form(
        QStringLiteral("^\\d{1,6}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{2}_\\d{3}$"));
    return form.match(QString::fromStdString(id)).hasMatch();
}

// Both name members must be present and non-null, of any type; "Device" must be absent or an
// array.
bool ProfileManager::IsProfileDocument(const Json::Value& document)
{
    if (!document.isObject()) {
        return false;
    }
    for (const char* member : {kNameMember, kIdMember}) {
        if (!document.isMember(member) || document[member].isNull()) {
            return false;
        }
    }
    return !document.isMember("Device") || document["Device"].isArray();
}

bool ProfileManager::NameUsed(const QString& name, const std::vector<ProfileListEntry>& entries, int except)
{
    for (size_t i = 0; i < entries.size(); ++i) {
        // Names are compared without regard to case, and the entry at `except` is skipped, so
        // Rename can keep a profile's own name with different case.
        if (static_cast<int>(i) != except && entries[i].name.compare(name, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

QString ProfileManager::FirstFreeName(const std::vector<ProfileListEntry>& entries)
{
    // The loop always ends: among entries.size() + 1 candidates at least one is free. With
    // "profile1" and "Profile2" taken, the result is "profile3".
    for (int n = 1;; ++n) {
        const QString name = QStringLiteral("profile%1").arg(n);
        if (!NameUsed(name, entries)) {
            return name;
        }
    }
}

QString ProfileManager::CopyName(const QString& source, const std::vector<ProfileListEntry>& entries)
{
    // With "A copy" taken, the source "A" gives "A copy copy".
    QString name = source + QStringLiteral(" copy");
    while (NameUsed(name, entries)) {
        name += QStringLiteral(" copy");
    }
    return name;
}

QString ProfileManager::ImportName(const QString& fileTitle, const std::vector<ProfileListEntry>& entries)
{
    // A file's title may hold what a typed name may not: those characters are left out.
    const QString title = WithoutRefusedNameCharacters(fileTitle);
    if (Blank(title)) {
        return FirstFreeName(entries);
    }
    QString name = title;
    // Suffixes pile up: with "T" and "T(1)" taken, the result is "T(1)(2)".
    for (int k = 1; NameUsed(name, entries); ++k) {
        name += QStringLiteral("(%1)").arg(k);
    }
    return name;
}

QString ProfileManager::ProfilePath(const std::string& id) const
{
    // Only time-stamp identities get a path, a stricter test than ProfileListFile's; any other
    // identity gives "", which WriteProfile reports as a failed write on the folder.
    return IsTimeStampId(id) ? m_folder + QString::fromStdString(id) + QStringLiteral(".Json") : QString();
}

std::string ProfileManager::SelectedId() const
{
    if (m_selected < 0 || m_selected >= static_cast<int>(m_entries.size())) {
        return std::string();
    }
    return m_entries[static_cast<size_t>(m_selected)].uuid;
}

Json::Value ProfileManager::ListDocument() const
{
    Json::Value list(Json::objectValue);
    list[kListMember] = Json::Value(Json::arrayValue);
    for (const ProfileListEntry& entry : m_entries) {
        list[kListMember].append(ProfileListFile::MakeEntry(entry.name, entry.uuid));
    }
    list[kSelectMember] = m_selected;
    return list;
}

ProfileOutcome ProfileManager::WriteList(ProfileOutcome outcome)
{
    QString error;
    // The error text is dropped; the outcome carries only the list's path.
    if (!m_list.Write(ListDocument(), &error)) {
        return Failed(ProfileResult::WriteFailed, ListPath());
    }
    return outcome;
}

ProfileOutcome ProfileManager::WriteProfile(const std::string& id, const Json::Value& document,
                                            ProfileOutcome outcome)
{
    const QString path = ProfilePath(id);
    // WriteStoredProfile may change the document to what was stored, so it works on a copy; `true`
    // keeps the old file as ".bak" when something is left out.
    Json::Value stored = document;
    if (path.isEmpty() || !WriteStoredProfile(m_json, path, stored, true)) {
        return Failed(ProfileResult::WriteFailed, path.isEmpty() ? m_folder : path);
    }
    return outcome;
}

Json::Value ProfileManager::DefaultDocument() const
{
    Json::Value document = m_json.ReadJsonFile(m_defaultProfilePath);
    return document.isObject() ? document : Json::Value(Json::objectValue);
}

bool ProfileManager::RebuildFromFolder()
{
    // Files are listed sorted by name, which gives a rebuilt list a fixed order.
    QStringList files = QDir(m_folder).entryList(QDir::Files, QDir::Name);
    m_entries.clear();
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (info.suffix().compare(QLatin1String("json"), Qt::CaseInsensitive) != 0) {
            continue;
        }
        const std::string id = info.completeBaseName().toStdString();
        // Files without a time-stamp stem are skipped, and so is any file past kMaxProfiles;
        // non-object documents are skipped after they are read.
        if (!IsTimeStampId(id) || static_cast<int>(m_entries.size()) >= kMaxProfiles) {
            continue;
        }
        const Json::Value document = m_json.ReadJsonFile(m_folder + file);
        if (!document.isObject()) {
            continue;
        }
        QString name;
        if (document.isMember(kNameMember) && document[kNameMember].isString()) {
            name = JsonFileHelper::Utf8ToWide(document[kNameMember].asString());
        }
        // Blank or repeated names are replaced by the first free "profileN", so names stay unique
        // without regard to case.
        if (Blank(name) || NameUsed(name, m_entries)) {
            name = FirstFreeName(m_entries);
        }
        m_entries.push_back({name, id});
    }
    m_selected = 0;
    return !m_entries.empty();
}

ProfileOutcome ProfileManager::Load()
{
    bool mayWrite = true;
    // When an unusable list could not be backed up, Load fails and leaves the file alone.
    const Json::Value list = ReadJsonForUpdate(m_json, ListPath(), &mayWrite);
    if (!mayWrite) {
        return Failed(ProfileResult::ReadFailed, ListPath());
    }
    const std::vector<ProfileListEntry> stored = ProfileListFile::Entries(list);
    const int storedSelection = ProfileListFile::SelectedIndex(list);
    m_entries.clear();
    m_selected = 0;
    // The stored selection is mapped to its new position among the entries kept. With [bad, A, B]
    // and selection 2, the kept list is [A, B] and m_selected is 1. When the selected entry itself
    // is dropped, m_selected stays 0.
    for (size_t i = 0; i < stored.size() && m_entries.size() < static_cast<size_t>(kMaxProfiles); ++i) {
        if (!IsTimeStampId(stored[i].uuid)) {
            continue;
        }
        if (static_cast<int>(i) == storedSelection) {
            m_selected = static_cast<int>(m_entries.size());
        }
        m_entries.push_back(stored[i]);
    }
    // True when any entry was dropped, for its identity or by the kMaxProfiles cap.
    const bool changed = m_entries.size() != stored.size();
    // The raw "profileselect" is compared with the index SelectedIndex settled on; when the two
    // differ, the list is written again with the corrected index.
    const bool storedSelectionValid =
        CheckedInt(MemberOf(list, kSelectMember), 0, kMaxProfiles, ProfileListFile::kFileName) ==
        std::int64_t(storedSelection);
    ProfileOutcome outcome;
    // Only when nothing had to change does Load return without writing.
    if (!m_entries.empty() && !changed && storedSelectionValid) {
        outcome.index = m_selected;
        return outcome;
    }
    if (!list.isNull() && (changed || m_entries.empty())) {
        // A parsable list with entries that cannot be used is kept before it is replaced (an
        // unparsable one was kept by the read).
        KeepBackupCopy(ListPath());
    }
    // A rebuild from the folder happens only when no stored entry survived; otherwise the filtered
    // entries are written back.
    if (m_entries.empty() && !RebuildFromFolder()) {
        // Nothing to rebuild from: the first profile, from the default profile.
        const std::string id = JsonFileHelper::MakeTimeStampName(m_folder, QStringLiteral(".Json"));
        const QString name = QString::fromLatin1(ProfileListFile::kFirstProfileName);
        Json::Value document = DefaultDocument();
        document[kNameMember] = JsonFileHelper::WideToUtf8(name);
        document[kIdMember] = id;
        outcome = WriteProfile(id, document, outcome);
        if (!outcome.ok()) {
            return outcome;
        }
        m_entries.push_back({name, id});
        m_selected = 0;
    }
    outcome.index = m_selected;
    // Every path past the early return writes the list, including after a rebuild or a new first
    // profile.
    return WriteList(outcome);
}

ProfileOutcome ProfileManager::Select(int index)
{
    ProfileOutcome outcome = Load();
    if (!outcome.ok()) {
        return outcome;
    }
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        // An index out of range selects the first profile instead of failing.
        index = 0;
    }
    m_selected = index;
    outcome.index = index;
    return WriteList(outcome);
}

ProfileOutcome ProfileManager::Append(const QString& name, Json::Value document, bool select)
{
    const std::string id = JsonFileHelper::MakeTimeStampName(m_folder, QStringLiteral(".Json"));
    document[kNameMember] = JsonFileHelper::WideToUtf8(name);
    document[kIdMember] = id;
    // The profile file is written before the list, so the list never names a file that was not
    // written.
    ProfileOutcome outcome = WriteProfile(id, document, ProfileOutcome());
    if (!outcome.ok()) {
        return outcome;
    }
    // Kept so that a failed list write can restore the selection.
    const int previous = m_selected;
    m_entries.push_back({name, id});
    outcome.index = static_cast<int>(m_entries.size()) - 1;
    if (select) {
        m_selected = outcome.index;
    }
    outcome = WriteList(outcome);
    if (!outcome.ok()) {
        // The list does not know the new file: it goes again, so nothing is left half made.
        m_entries.pop_back();
        m_selected = previous;
        QFile::remove(ProfilePath(id));
    }
    return outcome;
}

ProfileOutcome ProfileManager::Add()
{
    ProfileOutcome outcome = Load();
    if (!outcome.ok()) {
        return outcome;
    }
    if (static_cast<int>(m_entries.size()) >= kMaxProfiles) {
        return Failed(ProfileResult::Limit, QString());
    }
    // Only Add selects the new profile; Copy and Import leave the selection as it was.
    return Append(FirstFreeName(m_entries), DefaultDocument(), true);
}

ProfileOutcome ProfileManager::Copy(int source)
{
    ProfileOutcome outcome = Load();
    if (!outcome.ok()) {
        return outcome;
    }
    if (source < 0 || source >= static_cast<int>(m_entries.size())) {
        return Failed(ProfileResult::Nothing, QString());
    }
    if (static_cast<int>(m_entries.size()) >= kMaxProfiles) {
        return Failed(ProfileResult::Limit, QString());
    }
    const QString sourcePath = ProfilePath(m_entries[static_cast<size_t>(source)].uuid);
    // The source identity passed Load's time-stamp test, so ProfilePath gives a real path here.
    Json::Value document = m_json.ReadJsonFile(sourcePath);
    if (!document.isObject()) {
        return Failed(ProfileResult::ReadFailed, sourcePath);
    }
    return Append(CopyName(m_entries[static_cast<size_t>(source)].name, m_entries), document, false);
}

ProfileOutcome ProfileManager::Import(const QString& path, const QString& title)
{
    ProfileOutcome outcome = Load();
    if (!outcome.ok()) {
        return outcome;
    }
    if (static_cast<int>(m_entries.size()) >= kMaxProfiles) {
        return Failed(ProfileResult::Limit, QString());
    }
    // The reader opens without blocking and reads only a regular file, whatever the name showed
    // before; the size seen here only spares reading a file that is too large.
    if (QFileInfo(path).size() > kMaxImportBytes) {
        return Failed(ProfileResult::NotAProfile, path);
    }
    Json::Value document = m_json.ReadJsonFile(path);
    if (!IsProfileDocument(document)) {
        return Failed(ProfileResult::NotAProfile, path);
    }
    // Every member the program reads is checked before anything is stored: a key assignment that
    // is not a number would otherwise reach the keyboard as 00 00 00.
    if (const std::string problem = ProfileSchemaProblem(document); !problem.empty()) {
        platform::tracef("import of %s refused: %s\n", path.toUtf8().constData(), problem.c_str());
        return Failed(ProfileResult::NotAProfile, path);
    }
    // Stored as the program writes it, the profile must be one that can be imported again.
    if (!FitsWhenStored(document, static_cast<std::size_t>(kMaxImportBytes))) {
        platform::tracef("import of %s refused: larger than %lld bytes once stored\n", path.toUtf8().constData(),
                         static_cast<long long>(kMaxImportBytes));
        return Failed(ProfileResult::NotAProfile, path);
    }
    return Append(ImportName(title, m_entries), document, false);
}

ProfileOutcome ProfileManager::Export(int index, const QString& path)
{
    ProfileOutcome outcome = Load();
    if (!outcome.ok()) {
        return outcome;
    }
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        return Failed(ProfileResult::Nothing, QString());
    }
    const ProfileListEntry& entry = m_entries[static_cast<size_t>(index)];
    const QString sourcePath = ProfilePath(entry.uuid);
    Json::Value document = m_json.ReadJsonFile(sourcePath);
    if (!document.isObject()) {
        return Failed(ProfileResult::ReadFailed, sourcePath);
    }
    // A profile the program repaired may have lost its names: the list's are written with it, so
    // that the export is a profile that imports.
    if (!document.isMember(kNameMember) || document[kNameMember].isNull()) {
        document[kNameMember] = JsonFileHelper::WideToUtf8(entry.name);
    }
    if (!document.isMember(kIdMember) || document[kIdMember].isNull()) {
        document[kIdMember] = entry.uuid;
    }
    // Written as it would be stored, so that the export is a profile that imports again.
    bool leftOut = false;
    // Nothing has to be kept as ".bak" for an export, so `leftOut` is not used; an empty text
    // counts as a failed write.
    const std::string text = StoredProfileText(&document, kMaxProfileBytes, &leftOut);
    if (text.empty() || !m_json.WriteStyledText(path, text)) {
        return Failed(ProfileResult::WriteFailed, path);
    }
    outcome.index = index;
    return outcome;
}

ProfileOutcome ProfileManager::Rename(int index, const QString& name)
{
    ProfileOutcome outcome = Load();
    if (!outcome.ok()) {
        return outcome;
    }
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        return Failed(ProfileResult::Nothing, QString());
    }
    if (Blank(name)) {
        return Failed(ProfileResult::NameBlank, QString());
    }
    if (HasRefusedNameCharacters(name)) {
        return Failed(ProfileResult::NameRefused, QString());
    }
    if (NameUsed(name, m_entries, index)) {
        return Failed(ProfileResult::NameTaken, QString());
    }
    ProfileListEntry& entry = m_entries[static_cast<size_t>(index)];
    const QString previous = entry.name;
    // The list is written first; the old name is restored only when that write fails. A later
    // failure of the profile write is returned with the list already renamed.
    entry.name = name;
    outcome.index = index;
    outcome = WriteList(outcome);
    if (!outcome.ok()) {
        entry.name = previous;
        return outcome;
    }
    const QString path = ProfilePath(entry.uuid);
    Json::Value document = m_json.ReadJsonFile(path);
    // A missing or unreadable profile file is written again holding only its identity and the new
    // name.
    if (!document.isObject()) {
        document = Json::Value(Json::objectValue);
        document[kIdMember] = entry.uuid;
    }
    document[kNameMember] = JsonFileHelper::WideToUtf8(name);
    return WriteProfile(entry.uuid, document, outcome);
}

ProfileOutcome ProfileManager::Delete(int index)
{
    ProfileOutcome outcome = Load();
    if (!outcome.ok()) {
        return outcome;
    }
    // The last remaining profile cannot be deleted.
    if (index < 0 || index >= static_cast<int>(m_entries.size()) || m_entries.size() <= 1) {
        return Failed(ProfileResult::Nothing, QString());
    }
    const std::vector<ProfileListEntry> before = m_entries;
    const int previous = m_selected;
    const std::string id = m_entries[static_cast<size_t>(index)].uuid;
    m_entries.erase(m_entries.begin() + index);
    // The selection moves to the entry before the deleted one, or to the first, whatever was
    // selected before. Deleting index 2 of 4 gives selection 1.
    m_selected = index == 0 ? 0 : index - 1;
    outcome.index = m_selected;
    outcome = WriteList(outcome);
    if (!outcome.ok()) {
        m_entries = before;
        m_selected = previous;
        return outcome;
    }
    // The file is removed only after the list no longer names it.
    QFile::remove(ProfilePath(id));
    return outcome;
}

ProfileOutcome ProfileManager::Reset(int index)
{
    ProfileOutcome outcome = Load();
    if (!outcome.ok()) {
        return outcome;
    }
    if (index < 0 || index >= static_cast<int>(m_entries.size())) {
        return Failed(ProfileResult::Nothing, QString());
    }
    const ProfileListEntry& entry = m_entries[static_cast<size_t>(index)];
    Json::Value document = DefaultDocument();
    document[kNameMember] = JsonFileHelper::WideToUtf8(entry.name);
    document[kIdMember] = entry.uuid;
    if (m_kind == 7) {
        // The user's own equalisers survive a reset of a headset profile.
        const Json::Value current = m_json.ReadJsonFile(ProfilePath(entry.uuid));
        // `current` and `defaults` are const, so their operator[] only reads and adds no members
        // during the checks below.
        const Json::Value& defaults = document;
        // The equaliser members are carried over only when both the current and the default
        // documents have an object at "Device"[0]; otherwise the reset is the plain default.
        if (current.isObject() && current["Device"].isArray() && current["Device"].size() > 0 &&
            current["Device"][0].isObject() && defaults["Device"].isArray() &&
            defaults["Device"].size() > 0 && defaults["Device"][0].isObject()) {
            for (const char* member : {"CustomEQNameInfo", "CustomEQHzValueInfo"}) {
                if (current["Device"][0].isMember(member)) {
                    document["Device"][0][member] = current["Device"][0][member];
                }
            }
        }
    }
    outcome.index = index;
    return WriteProfile(entry.uuid, document, outcome);
}

int ProfileManager::CountOnDisk()
{
    // Reads the list file directly, without Load's filtering, so a counted identity may fail the
    // time-stamp test; CountedProfilePath then gives "".
    m_counted.clear();
    for (const ProfileListEntry& entry : ProfileListFile::Entries(m_list.Read())) {
        m_counted.push_back(entry.uuid);
    }
    return static_cast<int>(m_counted.size());
}

QString ProfileManager::CountedProfilePath(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_counted.size())) {
        return QString();
    }
    return ProfilePath(m_counted[static_cast<size_t>(index)]);
}

} // namespace orvid

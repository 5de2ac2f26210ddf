/*
 * Keeps a device type's macro list file and one event file per macro in a single folder, and adds,
 * renames, deletes, saves, exports and imports macros. Operations that take a macro number first
 * call List(), which reads the list file afresh. Changes then read the list again through
 * ReadIndexForUpdate, edit the JSON document and write it back whole. A list that exists but
 * cannot be parsed, or has the wrong shape, is kept by KeepBackupCopy and rebuilt from the event
 * files; nothing is written when that backup fails. Identities reach the file system only through
 * EventFilePath's character check.
 */
#include "macros/macro_store.h"

#include "macros/file_bytes.h"
#include "platform/trace.h"
#include "profiles/json_file_helper.h"
#include "profiles/json_values.h"
#include "profiles/name_text.h"
#include "profiles/profile_document.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace orvid {

namespace {

// Language keys returned in MacroStoreResult::messageKey; the store only passes them on and shows
// nothing.
const char* const kMessageLimit = "message_text_30";
const char* const kMessageTooManyEvents = "message_text_17";
const char* const kMessageNameTooLong = "message_text_32";
const char* const kMessageNameTaken = "message_text_5";
const char* const kMessageNameBlank = "message_text_5_1";
const char* const kMessageNameLeadingSpace = "message_text_5_2";
const char* const kMessageWriteFailed = "message_text_macro_write";
const char* const kMessageReadFailed = "message_text_macro_read";
const char* const kMessageNoFile = "message_text_macro_no_file";

// Longest identity that EventFilePath accepts and that a rebuild keeps; longer file stems are
// skipped.
constexpr int kMaxGuidLength = 64;

// Builds a failed result. An empty key means no message; number -1 with an empty name means no
// macro is concerned.
MacroStoreResult Refused(const char* key, int number = -1, const QString& name = QString())
{
    MacroStoreResult r;
    r.number = number;
    r.name = name;
    r.messageKey = QString::fromLatin1(key);
    return r;
}

// Builds a success result. A key is given only when the operation went through with a change, as
// SaveEvents does when it drops actions.
MacroStoreResult Done(int number, const QString& name, const char* key = "")
{
    MacroStoreResult r;
    r.ok = true;
    r.number = number;
    r.name = name;
    r.messageKey = QString::fromLatin1(key);
    return r;
}

// Names are compared ignoring case, so "Macro_1" and "macro_1" clash in Create, Rename, Import and
// the rebuild.
bool SameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// `except` is the list position to skip, so renaming a macro to its own name, or to another case
// of it, is not refused as taken.
bool NameTaken(const std::vector<MacroInfo>& list, const QString& name, int except = -1)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (static_cast<int>(i) != except && SameName(list[i].name, name))
            return true;
    }
    return false;
}

// The macro list as read from disk. `usable` is false when the file exists but is not a list this
// store can keep: it must then be backed up before it is replaced.
struct IndexDocument
{
    // Starts as an empty object, as Missing and Empty files leave it: List then reports no macros,
    // and an update writes a fresh list.
    Json::Value document{Json::objectValue};
    bool usable = true;
    // False only for a missing file, so a missing list is never backed up.
    bool exists = false;
};

IndexDocument ReadIndex(const QString& path)
{
    IndexDocument index;
    JsonReadStatus status = JsonReadStatus::Ok;
    Json::Value value = JsonFileHelper().ReadJsonFile(path, &status);
    // Empty and unreadable files count as existing; only Missing leaves exists false.
    index.exists = status != JsonReadStatus::Missing;
    switch (status) {
    case JsonReadStatus::Missing:
    // An empty file is treated like a missing one: usable, with no macros and no backup.
    case JsonReadStatus::Empty:
        return index;
    // These leave `document` as the empty object, so the caller must back up before replacing the
    // file.
    case JsonReadStatus::Unreadable:
    case JsonReadStatus::Unparseable:
        index.usable = false;
        return index;
    case JsonReadStatus::Ok:
        break;
    }
    const Json::Value& info = MemberOf(value, "MacroInfo");
    // A root that is not an object, or a "MacroInfo" that is neither absent, null nor an array,
    // makes the whole list unusable.
    if (!value.isObject() || !(info.isNull() || info.isArray())) {
        index.usable = false;
        return index;
    }
    index.document = std::move(value);
    return index;
}

// Turns each "MacroInfo" entry into a name and identity in list order; any "MacroInfo" that is not
// an array gives no macros.
std::vector<MacroInfo> ListOf(const Json::Value& document)
{
    std::vector<MacroInfo> list;
    const Json::Value& info = MemberOf(document, "MacroInfo");
    if (!info.isArray())
        return list;
    list.reserve(info.size());
    for (const Json::Value& entry : info) {
        list.push_back({JsonFileHelper::Utf8ToWide(JsonToText(MemberOf(entry, "MacroName"))),
                        JsonToText(MemberOf(entry, "Guid"))});
    }
    return list;
}

// Declared here because List uses it before its definition further down.
IndexDocument ReadIndexForUpdate(const QString& path, bool* mayWrite);

} // namespace

// The slash is added so that paths can be formed by plain concatenation: "data" gives
// "data/macro.config".
void CMacroStore::SetFolder(const QString& folder, const QString& indexFileName)
{
    folder_ = folder;
    if (!folder_.isEmpty() && !folder_.endsWith(QLatin1Char('/')))
        folder_ += QLatin1Char('/');
    indexFileName_ = indexFileName;
}

QString CMacroStore::IndexPath() const
{
    // An empty folder gives an empty path; List, Create and Import then act as if there were no
    // store.
    return folder_.isEmpty() ? QString() : folder_ + indexFileName_;
}

// Although const, this may write files: an unusable list is backed up and rebuilt, and the rebuild
// is written only when the backup succeeded.
std::vector<MacroInfo> CMacroStore::List() const
{
    if (folder_.isEmpty())
        return {};
    const IndexDocument index = ReadIndex(IndexPath());
    if (index.usable)
        return ListOf(index.document);
    // A damaged list hides no macro: it is kept as ".bak" and rebuilt from the event files.
    bool mayWrite = false;
    const IndexDocument rebuilt = ReadIndexForUpdate(IndexPath(), &mayWrite);
    if (mayWrite && !JsonFileHelper().WriteJsonFile(IndexPath(), rebuilt.document))
        platform::tracef("the rebuilt macro list could not be written\n");
    return ListOf(rebuilt.document);
}

std::vector<QString> CMacroStore::Names() const
{
    std::vector<QString> names;
    for (const MacroInfo& info : List()) {
        names.push_back(info.name);
    }
    return names;
}

// Returns "" rather than a path for any identity that could name something other than a file
// directly in folder_.
QString CMacroStore::EventFilePath(const std::string& guid) const
{
    // Rejects an empty stem, one over 64 characters and one starting with '.', so "." and ".."
    // never form a path.
    if (folder_.isEmpty() || guid.empty() || guid.size() > static_cast<std::size_t>(kMaxGuidLength) ||
        guid.front() == '.')
        return QString();
    // Only ASCII letters, digits, '_', '-' and '.' pass. Any '/' or '\\' gives "", so "a/b" is
    // refused and "abc-1" gives folder_ + "abc-1.mac".
    for (const char c : guid) {
        const bool plain = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                           c == '_' || c == '-' || c == '.';
        if (!plain)
            return QString();
    }
    return folder_ + QString::fromLatin1(guid.data(), static_cast<qsizetype>(guid.size())) +
           QString::fromLatin1(kMacroFileSuffix);
}

namespace {

// A list made from the event files of the list's folder, in the order of their identities (the
// time of their creation, the order the list had): each macro under the name its file holds.
Json::Value IndexFromEventFiles(const QString& indexPath)
{
    const QDir folder = QFileInfo(indexPath).absoluteDir();
    Json::Value document(Json::objectValue);
    Json::Value& info = ArrayMember(document, "MacroInfo");
    std::vector<MacroInfo> made;
    // File names are sorted by name, which fixes the numbers the rebuilt list gives.
    const QStringList files =
        folder.entryList({QStringLiteral("*") + QString::fromLatin1(kMacroFileSuffix)}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        // At most kMaxMacros (50) macros are rebuilt; later files stay on disk but are not listed.
        if (static_cast<int>(made.size()) >= kMaxMacros)
            break;
        // completeBaseName keeps everything before the last dot: "abc.def.mac" gives "abc.def".
        const std::string guid = QFileInfo(file).completeBaseName().toStdString();
        if (guid.empty() || guid.size() > static_cast<std::size_t>(kMaxGuidLength))
            continue;
        std::string bytes;
        // Files that are unreadable or over kMaxMacroFileBytes are skipped; their "Events" are not
        // checked here.
        if (platform::ReadWholeFile(folder.filePath(file), kMaxMacroFileBytes, &bytes) != platform::FileReadStatus::Ok)
            continue;
        Json::Value macro;
        if (!JsonFileHelper::ParseJsonText(bytes, &macro) || !macro.isObject())
            continue;
        const Json::Value& stored = MemberOf(macro, "MacroName");
        QString name = WithoutRefusedNameCharacters(stored.isString() ? JsonFileHelper::Utf8ToWide(JsonToText(stored))
                                                                      : QString());
        // A blank name, or one with a leading space, becomes "macro_" plus its place: the third
        // kept file becomes "macro_3".
        if (name.trimmed().isEmpty() || name.startsWith(QLatin1Char(' ')))
            name = QStringLiteral("macro_%1").arg(made.size() + 1);
        const QString base = name;
        // Clashing names get "_1", "_2", ... after the file's name until one is free: "Fire" and
        // then "fire" give "Fire" and "fire_1".
        for (int k = 1; NameTaken(made, name); ++k)
            name = base + QStringLiteral("_%1").arg(k);
        made.push_back({name, guid});
        // Entries are appended in the same order as `made`, so numbers and names stay aligned.
        Json::Value& entry = ObjectElement(info, info.size());
        entry["MacroName"] = JsonFileHelper::WideToUtf8(name);
        entry["Guid"] = guid;
    }
    platform::tracef("macro list rebuilt from %d event files\n", static_cast<int>(made.size()));
    return document;
}

// Reads the list for a change. A list that cannot be kept is backed up first and rebuilt from the
// event files; when even the backup fails, `mayWrite` is false and the file must be left alone.
IndexDocument ReadIndexForUpdate(const QString& path, bool* mayWrite)
{
    IndexDocument index = ReadIndex(path);
    *mayWrite = true;
    // Only an existing list that cannot be used is replaced; a missing or usable list is kept as
    // read.
    if (!index.usable && index.exists) {
        const QString backup = KeepBackupCopy(path);
        platform::tracef("macro list kept as %s\n", backup.toUtf8().constData());
        *mayWrite = !backup.isEmpty();
        index.document = IndexFromEventFiles(path);
    }
    return index;
}

// Retries until the time-stamp name is not an identity already in `list`.
std::string FreshGuid(const QString& folder, const std::vector<MacroInfo>& list)
{
    for (;;) {
        std::string guid = JsonFileHelper::MakeTimeStampName(folder, QString::fromLatin1(kMacroFileSuffix));
        bool taken = false;
        for (const MacroInfo& m : list)
            taken = taken || m.guid == guid;
        if (!taken)
            return guid;
    }
}

// Appends {name, guid} to the list and writes it. Returns the new number, or -1.
int AppendToIndex(const QString& path, const QString& name, const std::string& guid)
{
    bool mayWrite = false;
    IndexDocument index = ReadIndexForUpdate(path, &mayWrite);
    // No change is made when the backup of a damaged list failed.
    if (!mayWrite)
        return -1;
    Json::Value& info = ArrayMember(index.document, "MacroInfo");
    // The new macro's number is the old list size: a list of 3 macros gives number 3.
    const Json::ArrayIndex k = info.size();
    Json::Value& entry = ObjectElement(info, k);
    entry["MacroName"] = JsonFileHelper::WideToUtf8(name);
    entry["Guid"] = guid;
    if (!JsonFileHelper().WriteJsonFile(path, index.document))
        return -1;
    return static_cast<int>(k);
}

} // namespace

MacroStoreResult CMacroStore::Create()
{
    if (folder_.isEmpty())
        return Refused("");
    const std::vector<MacroInfo> list = List();
    // At kMaxMacros (50) nothing is written and the limit key is returned.
    if (static_cast<int>(list.size()) >= kMaxMacros)
        return Refused(kMessageLimit);
    QString name;
    // Smallest free N: with "macro_1" and "MACRO_3" taken, this gives "macro_2".
    for (int n = 1;; ++n) {
        name = QStringLiteral("macro_%1").arg(n);
        if (!NameTaken(list, name))
            break;
    }
    // Only the list is written; LoadEvents finds no file, and so no actions, until SaveEvents
    // runs.
    const int number = AppendToIndex(IndexPath(), name, FreshGuid(folder_, list));
    if (number < 0)
        return Refused(kMessageWriteFailed);
    return Done(number, name);
}

MacroStoreResult CMacroStore::Rename(int number, const QString& name)
{
    const std::vector<MacroInfo> list = List();
    if (number < 0 || number >= static_cast<int>(list.size()))
        return Refused("");
    const QString current = list[static_cast<std::size_t>(number)].name;
    // The leading-space check runs first, so " " gets the leading-space key rather than the blank
    // key.
    if (name.startsWith(QLatin1Char(' ')))
        return Refused(kMessageNameLeadingSpace, number, current);
    if (name.trimmed().isEmpty())
        return Refused(kMessageNameBlank, number, current);
    // Refused characters share the taken-name key.
    if (NameTaken(list, name, number) || HasRefusedNameCharacters(name)) // "exists or is not valid"
        return Refused(kMessageNameTaken, number, current);

    // The list is read again for writing; the size check below covers a list that has become
    // shorter than `number`.
    bool mayWrite = false;
    IndexDocument index = ReadIndexForUpdate(IndexPath(), &mayWrite);
    Json::Value& info = ArrayMember(index.document, "MacroInfo");
    if (!mayWrite || static_cast<int>(info.size()) <= number)
        return Refused(kMessageWriteFailed, number, current);
    // Only the list entry changes; the event file keeps its stored "MacroName" until the next
    // SaveEvents.
    ObjectElement(info, static_cast<Json::ArrayIndex>(number))["MacroName"] =
        JsonFileHelper::WideToUtf8(name);
    if (!JsonFileHelper().WriteJsonFile(IndexPath(), index.document))
        return Refused(kMessageWriteFailed, number, current);
    return Done(number, name);
}

MacroStoreResult CMacroStore::Delete(int number)
{
    const std::vector<MacroInfo> list = List();
    if (number < 0 || number >= static_cast<int>(list.size()))
        return Refused("");
    bool mayWrite = false;
    IndexDocument index = ReadIndexForUpdate(IndexPath(), &mayWrite);
    Json::Value& info = ArrayMember(index.document, "MacroInfo");
    if (!mayWrite || static_cast<int>(info.size()) <= number)
        return Refused(kMessageWriteFailed, number);
    Json::Value removed;
    // Later macros move down by one, so number-based references to them now point one place lower.
    info.removeIndex(static_cast<Json::ArrayIndex>(number), &removed);
    if (!JsonFileHelper().WriteJsonFile(IndexPath(), index.document))
        return Refused(kMessageWriteFailed, number);
    // The list no longer names the file, so a failure here leaves only an unused file behind.
    const QString file = EventFilePath(list[static_cast<std::size_t>(number)].guid);
    if (!file.isEmpty())
        QFile::remove(file);
    // The name comes from the list read before the change.
    return Done(number, list[static_cast<std::size_t>(number)].name);
}

std::vector<MacroEvent> CMacroStore::LoadEvents(const std::string& guid) const
{
    const QString path = EventFilePath(guid);
    if (path.isEmpty())
        return {};
    std::string text;
    // A missing, too large or unreadable file gives no actions.
    if (ReadFileBytes(path, kMaxMacroFileBytes, &text) != FileBytes::Ok)
        return {};
    std::vector<MacroEvent> events;
    // Parsing is strict: one invalid action rejects the whole file, which is traced with its error
    // key.
    const MacroFileError error = MacroEventsFromText(text, &events);
    if (error != MacroFileError::None) {
        platform::tracef("macro file %s not used: %s\n", path.toUtf8().constData(), MacroFileErrorKey(error));
        return {};
    }
    return events;
}

std::vector<MacroEvent> CMacroStore::LoadEventsAt(int number) const
{
    const std::vector<MacroInfo> list = List();
    if (number < 0 || number >= static_cast<int>(list.size()))
        return {};
    return LoadEvents(list[static_cast<std::size_t>(number)].guid);
}

MacroStoreResult CMacroStore::SaveEvents(int number, const QString& name,
                                         const std::vector<MacroEvent>& events)
{
    const std::vector<MacroInfo> list = List();
    if (number < 0 || number >= static_cast<int>(list.size()))
        return Refused("");
    // The reference stays valid because `list` lives until the end of the function.
    const std::string& guid = list[static_cast<std::size_t>(number)].guid;
    const QString path = EventFilePath(guid);
    if (path.isEmpty())
        return Refused(kMessageWriteFailed, number, name);
    Json::Value document(Json::objectValue);
    // The name is stored only in the event file; the list entry is not changed here.
    document["MacroName"] = JsonFileHelper::WideToUtf8(name);
    document["Guid"] = guid;
    // More than 250 actions are cut to the first 250: 300 give 250 written and the too-many-events
    // key.
    const std::size_t kept = std::min(events.size(), static_cast<std::size_t>(kMaxMacroEvents));
    // With no actions, "Events" is left out, which still reads back as a macro without actions.
    if (kept > 0) {
        Json::Value& list_ = document["Events"];
        list_ = Json::Value(Json::arrayValue);
        for (std::size_t i = 0; i < kept; ++i)
            list_.append(events[i].ToJson());
    }
    document["Version"] = kMacroFileVersion;
    if (!JsonFileHelper().WriteJsonFile(path, document))
        return Refused(kMessageWriteFailed, number, name);
    return Done(number, name, kept < events.size() ? kMessageTooManyEvents : "");
}

MacroStoreResult CMacroStore::Export(int number, const QString& target) const
{
    const std::vector<MacroInfo> list = List();
    if (number < 0 || number >= static_cast<int>(list.size()))
        return Refused("");
    const MacroInfo& macro = list[static_cast<std::size_t>(number)];
    const QString source = EventFilePath(macro.guid);
    std::string bytes;
    // An identity that EventFilePath refuses is reported like a missing event file.
    const FileBytes read = source.isEmpty() ? FileBytes::Missing : ReadFileBytes(source, kMaxMacroFileBytes, &bytes);
    if (read == FileBytes::Missing)
        return Refused(kMessageNoFile, number, macro.name);
    if (read != FileBytes::Ok)
        return Refused(kMessageReadFailed, number, macro.name);
    // The target is written only after the source was read completely.
    if (!WriteFileBytes(target, bytes))
        return Refused(kMessageWriteFailed, number, macro.name);
    return Done(number, macro.name);
}

MacroStoreResult CMacroStore::Import(const QString& source)
{
    if (folder_.isEmpty())
        return Refused("");
    const QString title = JsonFileHelper::GetFileTitle(source);
    // The name with its extension may have at most 14 characters and the title at most 10:
    // "abcdefghijk.mac" is refused.
    if (QFileInfo(source).fileName().size() > kMaxImportFileNameLength ||
        title.size() > kMaxImportFileTitleLength)
        return Refused(kMessageNameTooLong);
    const std::vector<MacroInfo> list = List();
    if (static_cast<int>(list.size()) >= kMaxMacros)
        return Refused(kMessageLimit);

    std::string bytes;
    switch (ReadFileBytes(source, kMaxMacroFileBytes, &bytes)) {
    case FileBytes::Ok:
        break;
    case FileBytes::TooLarge:
        // A file that is too large gets the same key as a macro file the validator refuses for
        // size.
        return Refused(MacroFileErrorKey(MacroFileError::TooLarge));
    case FileBytes::Missing:
    case FileBytes::Unreadable:
        return Refused(kMessageReadFailed);
    }
    std::vector<MacroEvent> events;
    // The events are parsed only to check the file; the bytes themselves are copied unchanged.
    if (const MacroFileError error = MacroEventsFromText(bytes, &events); error != MacroFileError::None)
        return Refused(MacroFileErrorKey(error));

    // A file's title may hold what a typed name may not: those characters are left out.
    const QString cleanTitle = WithoutRefusedNameCharacters(title);
    if (cleanTitle.trimmed().isEmpty())
        return Refused(kMessageNameBlank);
    QString name = cleanTitle;
    // Each try appends "_k" to the current name until no macro holds it, ignoring case.
    for (int k = 1; NameTaken(list, name); ++k)
        name += QStringLiteral("_%1").arg(k);

    // The event file first: a list entry never names a file that is not there.
    const std::string guid = FreshGuid(folder_, list);
    // A fresh identity always passes EventFilePath here unless the time-stamp name contains
    // refused characters.
    const QString eventFile = EventFilePath(guid);
    if (eventFile.isEmpty() || !WriteFileBytes(eventFile, bytes))
        return Refused(kMessageWriteFailed);
    const int number = AppendToIndex(IndexPath(), name, guid);
    if (number < 0) {
        // The new event file is removed so that a failed list write leaves no file that no entry
        // names.
        QFile::remove(eventFile);
        return Refused(kMessageWriteFailed);
    }
    return Done(number, name);
}

} // namespace orvid

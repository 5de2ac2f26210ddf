#include "profiles/profile_document.h"

#include "platform/file_read.h"
#include "platform/trace.h"
#include "profiles/profile_schema.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

namespace orvid {

namespace {

// Stored files are far smaller; one larger cannot be kept and is left alone.
constexpr std::size_t kMaxBackupBytes = 64 * 1024 * 1024;

bool IsTimeStampName(const QString& text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^\\d{4,}_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\d$"));
    return pattern.match(text).hasMatch();
}

// A new document holding what could be saved of an unusable file's names.
Json::Value RecoveredDocument(const JsonFileHelper& helper, const QString& path)
{
    Json::Value document(Json::objectValue);
    const std::string text = helper.ReadFileText(path);
    std::string value;
    if (RecoverStringMember(text, "profilename", &value)) {
        document["profilename"] = value;
    }
    if (RecoverStringMember(text, "profileUUID", &value)) {
        document["profileUUID"] = value;
    } else {
        // The identity is also the file's stem.
        const QString stem = JsonFileHelper::GetFileTitle(path);
        if (IsTimeStampName(stem)) {
            document["profileUUID"] = stem.toStdString();
        }
    }
    return document;
}

} // namespace

bool RecoverStringMember(const std::string& text, const char* member, std::string* value)
{
    const std::string key = std::string("\"") + member + "\"";
    std::size_t pos = 0;
    while ((pos = text.find(key, pos)) != std::string::npos) {
        std::size_t i = pos + key.size();
        pos = i;
        auto skipSpace = [&] {
            while (i < text.size() &&
                   (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n')) {
                ++i;
            }
        };
        skipSpace();
        if (i >= text.size() || text[i] != ':') {
            continue;
        }
        ++i;
        skipSpace();
        if (i >= text.size() || text[i] != '"') {
            continue;
        }
        const std::size_t start = i++;
        while (i < text.size() && text[i] != '"') {
            i += text[i] == '\\' ? 2 : 1;
        }
        if (i >= text.size()) {
            return false;
        }
        Json::Value parsed;
        if (JsonFileHelper::ParseJsonText(text.substr(start, i + 1 - start), &parsed) && parsed.isString()) {
            *value = parsed.asString();
            return true;
        }
    }
    return false;
}

ProfileDocument ReadProfileDocument(const JsonFileHelper& helper, const QString& path,
                                    Json::ArrayIndex deviceIndex)
{
    ProfileDocument result;
    JsonReadStatus status;
    result.document = helper.ReadJsonFile(path, &status);
    if (status == JsonReadStatus::Missing || status == JsonReadStatus::Empty) {
        result.document = Json::Value();
        return result;
    }
    if (status != JsonReadStatus::Ok || !result.document.isObject()) {
        result.discardsContent = true;
        result.document = RecoveredDocument(helper, path);
        return result;
    }
    Json::Value& document = result.document;
    // A file larger or deeper than an import accepts (stored before that limit, or put there by
    // another program) is read as it will be stored: what the program does not read and makes it
    // so is left out, and the file is kept as ".bak" before it is replaced.
    if (MayOutgrowAnImport(document, static_cast<std::size_t>(std::max<qint64>(QFileInfo(path).size(), 0)))) {
        bool leftOut = false;
        StoredProfileText(&document, kMaxProfileBytes, &leftOut);
        result.discardsContent = leftOut;
    }
    if (document.isMember("Device")) {
        Json::Value& devices = document["Device"];
        if (!devices.isNull() && !devices.isArray()) {
            result.discardsContent = true;
            document.removeMember("Device");
        } else if (devices.isArray() && deviceIndex < devices.size()) {
            Json::Value& section = devices[deviceIndex];
            if (!section.isNull() && !section.isObject()) {
                result.discardsContent = true;
                section = Json::Value();
            }
        }
    }
    return result;
}

bool WriteStoredProfile(const JsonFileHelper& helper, const QString& path, Json::Value& document,
                        bool backUpWhatIsLeftOut, QString* error)
{
    bool leftOut = false;
    const std::string text = StoredProfileText(&document, kMaxProfileBytes, &leftOut);
    if (text.empty()) {
        if (error) {
            *error = QStringLiteral("%1 would be larger than %2 bytes").arg(path).arg(kMaxProfileBytes);
        }
        return false;
    }
    if (leftOut) {
        platform::tracef("members the program does not read were left out of %s: it would have grown beyond "
                         "what an import accepts\n",
                         path.toUtf8().constData());
        if (backUpWhatIsLeftOut && QFileInfo::exists(path) && KeepBackupCopy(path).isEmpty()) {
            if (error) {
                *error = QStringLiteral("%1 could not be kept as a backup; it was not replaced").arg(path);
            }
            return false;
        }
    }
    return helper.WriteStyledText(path, text, error);
}

Json::Value ReadJsonForUpdate(const JsonFileHelper& helper, const QString& path, bool* mayWrite)
{
    JsonReadStatus status;
    Json::Value value = helper.ReadJsonFile(path, &status);
    *mayWrite = true;
    if (status == JsonReadStatus::Unreadable || status == JsonReadStatus::Unparseable) {
        *mayWrite = !KeepBackupCopy(path).isEmpty();
    }
    return value;
}

QString KeepBackupCopy(const QString& path)
{
    // Read without blocking and only when it is a regular file: a FIFO in a stored file's place
    // must not stop the program, and what cannot be read whole cannot be kept (nor replaced).
    std::string bytes;
    if (platform::ReadWholeFile(path, kMaxBackupBytes, &bytes) != platform::FileReadStatus::Ok) {
        return QString();
    }
    // One backup per damage: a file kept already (the same bytes) is not kept again at every read.
    QString backup = path + QStringLiteral(".bak");
    for (int n = 1;; ++n) {
        std::string kept;
        const platform::FileReadStatus status = platform::ReadWholeFile(backup, kMaxBackupBytes, &kept);
        if (status == platform::FileReadStatus::Missing) {
            break;
        }
        if (status == platform::FileReadStatus::Ok && kept == bytes) {
            return backup;
        }
        if (n > 1000) {
            return QString();
        }
        backup = path + QStringLiteral(".%1.bak").arg(n);
    }
    QFile file(backup);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
        !file.flush()) {
        file.remove();
        return QString();
    }
    return backup;
}

} // namespace orvid

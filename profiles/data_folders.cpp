/*
 * Works out the program's folders and creates the user folders. The program data folder is taken,
 * in order, from ORVID_DATA_DIR, from the value given to `SetProgramDataFolder` (guarded by a
 * mutex), and from an installed layout beside the executable. The DefaultData and user folders are
 * built on top of it, and `ReadOrSeedUserFile` copies a DefaultData file into the user folder when
 * the user's copy cannot be read. Folder functions return their path even when they cannot create
 * it.
 */
#include "profiles/data_folders.h"

#include "platform/trace.h"
#include "profiles/json_file_helper.h"
#include "profiles/profile_document.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <mutex>

namespace orvid {

namespace {

std::mutex g_folderMutex;
QString g_programDataFolder;

// An empty folder stays empty instead of becoming "/"; "a" becomes "a/", and "a/" is left as it
// is.
QString WithSlash(QString folder)
{
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/'))) {
        folder += QLatin1Char('/');
    }
    return folder;
}

// Refuses separators and the names "." and "..", so a device folder always sits directly inside
// the user data folder.
bool IsPlainFolderName(const QString& name)
{
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           name != QLatin1String(".") && name != QLatin1String("..");
}

} // namespace

void SetProgramDataFolder(const QString& folder)
{
    const std::lock_guard<std::mutex> lock(g_folderMutex);
    g_programDataFolder = WithSlash(folder);
}

// Tries, in order: share/orvid-sync beside the executable's folder, the source data folder, then
// the install folder. Each of the first two counts only when it has a "DefaultData" folder; the
// install folder is returned without any check.
QString FindProgramDataFolder(const QString& sourceDataDir, const QString& installDataDir)
{
    const QString sub = QStringLiteral("/DefaultData");
    if (QCoreApplication::instance()) {
        const QString beside =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/orvid-sync");
        if (QFileInfo(beside + sub).isDir()) {
            return WithSlash(QDir::cleanPath(beside));
        }
    }
    if (!sourceDataDir.isEmpty() && QFileInfo(sourceDataDir + sub).isDir()) {
        return WithSlash(sourceDataDir);
    }
    return WithSlash(installDataDir);
}

QString ProgramDataFolder()
{
    // The environment variable is read on every call and wins over `SetProgramDataFolder`.
    const QString overridden = qEnvironmentVariable("ORVID_DATA_DIR");
    if (!overridden.isEmpty()) {
        return WithSlash(overridden);
    }
    {
        const std::lock_guard<std::mutex> lock(g_folderMutex);
        if (!g_programDataFolder.isEmpty()) {
            return g_programDataFolder;
        }
    }
    // Not set: an installed layout beside the executable (bin/../share/orvid-sync).
    if (QCoreApplication::instance()) {
        const QString installed =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/orvid-sync");
        if (QFileInfo::exists(installed + QStringLiteral("/DefaultData"))) {
            return WithSlash(QDir::cleanPath(installed));
        }
    }
    // With nothing found, `DefaultDataFolder` becomes the relative "DefaultData/", which is
    // resolved against the working directory.
    return QString();
}

QString DefaultDataFolder()
{
    return ProgramDataFolder() + QStringLiteral("DefaultData/");
}

QString UserDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, just like an unset one.
    if (base.isEmpty() || !QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    const QString folder = WithSlash(base) + QStringLiteral("Orvid Sync/");
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder)) {
        platform::tracef("cannot create %s\n", folder.toUtf8().constData());
    }
    return folder;
}

QString DeviceDataFolder(const QString& deviceFolderName)
{
    if (!IsPlainFolderName(deviceFolderName)) {
        return QString();
    }
    const QString folder = UserDataFolder() + deviceFolderName + QLatin1Char('/');
    if (!QFileInfo::exists(folder) && !QDir().mkpath(folder)) {
        platform::tracef("cannot create %s\n", folder.toUtf8().constData());
    }
    return folder;
}

QString DefaultProfilePath(const QString& deviceFolderName)
{
    return DefaultDataFolder() + deviceFolderName + QStringLiteral(".Json");
}

Json::Value ReadOrSeedUserFile(const QString& fileName, bool* written)
{
    const JsonFileHelper json;
    const QString userPath = UserDataFolder() + fileName;
    JsonReadStatus status;
    Json::Value document = json.ReadJsonFile(userPath, &status);
    // Anything other than a read status of Ok, including an unusable file, makes the DefaultData
    // copy take the user file's place.
    bool inPlace = status == JsonReadStatus::Ok;
    if (!inPlace) {
        document = json.ReadJsonFile(DefaultDataFolder() + fileName);
        bool mayWrite = true;
        ReadJsonForUpdate(json, userPath, &mayWrite); // keeps an unusable user file as ".bak"
        // `written` is false when there is no DefaultData copy, when `mayWrite` forbids the write,
        // or when the write fails. Even then the DefaultData document is returned.
        inPlace = !document.isNull() && mayWrite && json.WriteJsonFile(userPath, document);
    }
    if (written) {
        *written = inPlace;
    }
    return document;
}

bool SeedUserData()
{
    bool ok = QFileInfo(UserDataFolder()).isDir();
    for (const char* name :
         {kKeyboardFolderName, kMouseFolderName, kMousePadFolderName, kHeadsetFolderName}) {
        // `ok` is put last so each device folder is still created after an earlier failure.
        ok = QFileInfo(DeviceDataFolder(QString::fromLatin1(name))).isDir() && ok;
    }
    for (const char* file : {"AudioFile.json", "color_option_info.config"}) {
        bool written = false;
        ReadOrSeedUserFile(QString::fromLatin1(file), &written);
        ok = written && ok;
    }
    return ok;
}

} // namespace orvid

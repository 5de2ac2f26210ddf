#include "platform/settings_store.h"

#include "platform/file_read.h"
#include "platform/trace.h"

#include <QFile>
#include <QStandardPaths>

#include <QSettings>
#include <cerrno>
#include <limits>
#include <sys/stat.h>

#ifndef ORVID_VERSION
#define ORVID_VERSION "0.0.0"
#endif

namespace orvid::platform {

namespace {
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QString::fromUtf8(kSettingsOrganisation),
                     QString::fromUtf8(kSettingsApplication));
}

// The file QSettings keeps the store in: "<organisation>/<application>.conf" in the user's
// configuration folder.
QString StoreFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') +
           QString::fromUtf8(kSettingsOrganisation) + QLatin1Char('/') + QString::fromUtf8(kSettingsApplication) +
           QStringLiteral(".conf");
}

// QSettings reads its file when it is made, and opens it blocking: a FIFO or a device in the file's
// place would stop the program. The store is made only while its file is absent or a regular file
// of a sane size.
bool StoreFileUsable()
{
    const QString path = StoreFilePath();
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return errno == ENOENT;
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) <= kMaxDataFileBytes)
        return true;
    trace(QStringLiteral("settings store: %1 is not a regular file of a settings store").arg(path));
    return false;
}
} // namespace

std::optional<std::uint32_t> readLanguageId()
{
    if (!StoreFileUsable())
        return std::nullopt;
    const QSettings settings = store();
    const QVariant value = settings.value(QString::fromUtf8(kLanguageKey));
    if (!value.isValid())
        return std::nullopt;
    bool ok = false;
    const qulonglong number = value.toULongLong(&ok);
    if (!ok || number > std::numeric_limits<std::uint32_t>::max()) {
        trace(QStringLiteral("settings store: LANGUAGE is not a 32-bit number; its default is used"));
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(number);
}

bool saveLanguageId(std::uint32_t id)
{
    if (!StoreFileUsable())
        return false;
    QSettings settings = store();
    settings.setValue(QString::fromUtf8(kLanguageKey), static_cast<qulonglong>(id));
    settings.sync();
    if (settings.status() != QSettings::NoError) {
        trace("settings store: LANGUAGE could not be written");
        return false;
    }
    trace("写成功！");
    return true;
}

QString settingsFileName()
{
    return StoreFilePath();
}

QString installedVersion()
{
    return QStringLiteral(ORVID_VERSION);
}

} // namespace orvid::platform

/*
 * Picks the first of three candidate folders that holds a "skin" subfolder and returns it as a
 * cleaned absolute path, or an empty string when none does.
 */
#include "app/data_folder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace orvid {
namespace {
bool HoldsSkin(const QString& folder)
{
    // An unset environment variable gives an empty candidate, which is skipped here.
    return !folder.isEmpty() && QFileInfo(QDir(folder).filePath(QStringLiteral("skin"))).isDir();
}
} // namespace

QString FindProgramDataFolder()
{
    const QString candidates[] = {
        qEnvironmentVariable("ORVID_DATA_DIR"),
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/orvid-sync"),
        QStringLiteral(ORVID_SOURCE_DATA_DIR),
    };
    for (const QString& folder : candidates) {
        if (HoldsSkin(folder))
            return QDir::cleanPath(QDir(folder).absolutePath());
    }
    return {};
}

} // namespace orvid

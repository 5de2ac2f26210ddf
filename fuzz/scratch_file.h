// Writing an input's bytes into a file of the run's scratch folder, where the code under test
// expects to find it.
#pragma once

#include "fuzz/scratch_folder.h"

#include <QFile>
#include <QString>

#include <cstddef>
#include <string>

namespace orvid::fuzz {

// "<scratch folder>/", as the targets build their paths.
inline QString ScratchFolderPath(const char* stem)
{
    return QString::fromStdString(ScratchFolder(stem)) + QLatin1Char('/');
}

inline void PutFile(const QString& path, const char* bytes, std::size_t size)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes, static_cast<qint64>(size));
}

inline void PutFile(const QString& path, const std::string& bytes)
{
    PutFile(path, bytes.data(), bytes.size());
}

} // namespace orvid::fuzz

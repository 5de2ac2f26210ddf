#pragma once
// Whole small files of the macro folders (macro lists, event files, gun files): read with a size
// limit through the program's one file reader, and replaced whole through a temporary file, so
// that a cut write leaves the old file as it was.

#include "platform/file_read.h"

#include <QSaveFile>
#include <QString>

#include <cstddef>
#include <string>

namespace orvid {

enum class FileBytes
{
    Ok,
    Missing,
    TooLarge,
    Unreadable, // also a folder, FIFO, socket or device in the file's place
};

inline FileBytes ReadFileBytes(const QString& path, std::size_t limit, std::string* out)
{
    switch (platform::ReadWholeFile(path, limit, out)) {
    case platform::FileReadStatus::Ok:
        return FileBytes::Ok;
    case platform::FileReadStatus::Missing:
        return FileBytes::Missing;
    case platform::FileReadStatus::TooLarge:
        return FileBytes::TooLarge;
    case platform::FileReadStatus::NotAFile:
    case platform::FileReadStatus::Unreadable:
        break;
    }
    return FileBytes::Unreadable;
}

inline bool WriteFileBytes(const QString& path, const std::string& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace orvid

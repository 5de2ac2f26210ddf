#pragma once
// The one way the program reads a whole file. The file is opened without blocking (O_NONBLOCK), so
// that a FIFO, a socket or a device put in a file's place never stops the caller, and the opened
// descriptor (not the name, which may have changed since it was looked at) must be a regular file.
// At most `limit` bytes are read: a longer file is refused, however large it says it is.

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <string>

namespace orvid::platform {

enum class FileReadStatus
{
    Ok,
    Missing,    // no such file
    NotAFile,   // a folder, FIFO, socket or device
    TooLarge,   // more than the limit
    Unreadable, // no permission, or the read failed
};

FileReadStatus ReadWholeFile(const QString& path, std::size_t limit, std::string* bytes);

// The program's own data files (layouts, style sheet, menus, language files) are small.
inline constexpr std::size_t kMaxDataFileBytes = 16 * 1024 * 1024;

// The bytes of such a file; false when it could not be read whole.
bool ReadDataFile(const QString& path, QByteArray* bytes, std::size_t limit = kMaxDataFileBytes);

} // namespace orvid::platform

/*
 * Reads a whole file into memory through one opened descriptor. The path is encoded to a local
 * name and opened without blocking. fstat then checks that it is a regular file within the limit,
 * and it is read to end of file into a buffer that grows toward limit + 1 bytes. ReadDataFile
 * wraps ReadWholeFile for callers that want a QByteArray and only success or failure.
 */
#include "platform/file_read.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orvid::platform {

FileReadStatus ReadWholeFile(const QString& path, std::size_t limit, std::string* bytes)
{
    bytes->clear();
    const QByteArray native = QFile::encodeName(path);
    if (native.isEmpty()) {
        return FileReadStatus::Missing;
    }
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // A missing file or a missing folder on the way counts as Missing; any other open failure,
        // such as refused permission, is Unreadable.
        return errno == ENOENT || errno == ENOTDIR ? FileReadStatus::Missing : FileReadStatus::Unreadable;
    }
    struct stat st
    {
    };
    FileReadStatus status = FileReadStatus::Ok;
    if (::fstat(fd, &st) != 0) {
        status = FileReadStatus::Unreadable;
    } else if (!S_ISREG(st.st_mode)) {
        status = FileReadStatus::NotAFile;
    } else if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > limit) {
        status = FileReadStatus::TooLarge;
    } else {
        // The size said is not trusted (the file may grow, or be a kernel file that tells 0 or 4096):
        // read to the end, one byte beyond the limit at most.
        std::string data;
        // A stated size gets one spare byte, so growth past it is caught. Size 0 starts at limit +
        // 1, capped at 4096: with limit 100 that is 101 bytes, and a 200-byte kernel file fills
        // them and is TooLarge.
        data.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) + 1 : std::min<std::size_t>(limit + 1, 4096));
        std::size_t got = 0;
        for (;;) {
            if (got == data.size()) {
                if (data.size() > limit) {
                    status = FileReadStatus::TooLarge;
                    break;
                }
                // Doubles up to limit + 1, for example 4096 to 8192, so the last size leaves room
                // for the byte that proves the file too long.
                data.resize(std::min(data.size() * 2, limit + 1));
            }
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                status = FileReadStatus::Unreadable;
                break;
            }
            if (n == 0) {
                break;
            }
            got += static_cast<std::size_t>(n);
        }
        if (status == FileReadStatus::Ok && got > limit) {
            status = FileReadStatus::TooLarge;
        }
        if (status == FileReadStatus::Ok) {
            data.resize(got);
            *bytes = std::move(data);
        }
    }
    ::close(fd);
    return status;
}

bool ReadDataFile(const QString& path, QByteArray* bytes, std::size_t limit)
{
    std::string data;
    if (ReadWholeFile(path, limit, &data) != FileReadStatus::Ok) {
        return false;
    }
    *bytes = QByteArray(data.data(), static_cast<qsizetype>(data.size()));
    return true;
}

} // namespace orvid::platform

/*
 * Parses the layouts' image strings, resolves their file names against one process-wide image
 * folder, and draws the result. ParseImageString yields the file and the optional source and dest
 * rectangles. LoadImage reads the file's bytes through platform::ReadDataFile and keeps the
 * pixmaps in QPixmapCache. DrawImageString combines the two and clips the source to the image.
 */
#include "pages/image_string.h"

#include "platform/file_read.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPixmapCache>
#include <QRegularExpression>

namespace orvid {

namespace {

// A function-local static shared by SetImageFolder, ImageFolder and LoadImage; LoadImage returns
// null until it is set.
QString& folderRef()
{
    static QString folder;
    return folder;
}

// "l,t,r,b" as a rectangle; null when malformed or empty.
QRect parseRect(const QString& value)
{
    const QStringList parts = value.split(QLatin1Char(','));
    if (parts.size() != 4)
        return {};
    int v[4];
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        v[i] = parts[i].trimmed().toInt(&ok);
        if (!ok)
            return {};
    }
    if (v[2] <= v[0] || v[3] <= v[1])
        return {};
    // Right and bottom are exclusive: "0,0,120,100" becomes a 120 x 100 rectangle from (0,0) to
    // (119,99). Zero or negative sizes come back null, which means the whole image or the whole
    // control.
    return QRect(QPoint(v[0], v[1]), QPoint(v[2] - 1, v[3] - 1));
}

} // namespace

ImageString ParseImageString(const QString& text)
{
    ImageString result;
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return result;
    if (!trimmed.contains(QLatin1Char('='))) {
        result.file = trimmed;
        result.valid = true;
        return result;
    }
    // Values are single-quoted and keys are case-insensitive. A key may repeat, and the last one
    // wins; "res" is a second name for "file", and unknown keys are ignored.
    static const QRegularExpression pair(QStringLiteral(R"((\w+)\s*=\s*'([^']*)')"));
    auto it = pair.globalMatch(trimmed);
    while (it.hasNext()) {
        const auto m = it.next();
        const QString key = m.captured(1).toLower();
        const QString value = m.captured(2);
        if (key == QLatin1String("file") || key == QLatin1String("res"))
            result.file = value;
        else if (key == QLatin1String("source"))
            result.source = parseRect(value);
        else if (key == QLatin1String("dest"))
            result.dest = parseRect(value);
    }
    result.valid = !result.file.isEmpty();
    return result;
}

void SetImageFolder(const QString& folder)
{
    folderRef() = folder;
}

QString ImageFolder()
{
    return folderRef();
}

QPixmap LoadImage(const QString& file)
{
    if (file.isEmpty() || folderRef().isEmpty())
        return {};
    const QString clean = QDir::cleanPath(file);
    // Absolute names are refused, and so are names that start with ".." after cleaning, such as
    // "a/../../b.png".
    if (QDir::isAbsolutePath(clean) || clean.startsWith(QLatin1String("..")))
        return {};
    const QString path = QDir(folderRef()).filePath(clean);
    QPixmap pixmap;
    // Pixmaps are cached by their full path; an evicted entry is simply read again.
    if (QPixmapCache::find(path, &pixmap))
        return pixmap;
    QByteArray bytes;
    if (!platform::ReadDataFile(path, &bytes) || !pixmap.loadFromData(bytes))
        return {};
    QPixmapCache::insert(path, pixmap);
    return pixmap;
}

bool DrawImageString(QPainter& painter, const QRect& rect, const QString& text)
{
    const ImageString image = ParseImageString(text);
    if (!image.valid)
        return false;
    const QPixmap pixmap = LoadImage(image.file);
    if (pixmap.isNull())
        return false;
    QRect source = image.source.isNull() ? pixmap.rect() : image.source;
    // A source reaching past the image is cut at the image's size.
    source = source.intersected(pixmap.rect());
    if (source.isEmpty())
        return false;
    const QRect dest = image.dest.isNull() ? rect : image.dest.translated(rect.topLeft());
    painter.drawPixmap(dest, pixmap, source);
    return true;
}

} // namespace orvid

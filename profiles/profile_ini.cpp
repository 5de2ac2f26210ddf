/*
 * Reads and rewrites "[section]" and "key=value" files one line at a time. ReadLines loads the
 * whole file as UTF-8, drops CRs and splits on LF, and SectionOf and KeyOf sort each line into a
 * heading, a key line or neither. WriteProfileString edits that line list in memory and writes all
 * of it back through QSaveFile with CR LF endings. ReadProfileString scans the same list. Nothing
 * is kept between calls, so each call reads the file again.
 */
#include "profiles/profile_ini.h"

#include "platform/file_read.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

namespace orvid {
namespace {

// When ReadDataFile fails the result is no lines, so a write then builds the file from nothing.
// Dropping one trailing empty piece keeps the final line break from coming back as a blank line:
// "a\r\nb\r\n" becomes "a\nb\n", splits to ["a","b",""] and returns ["a","b"].
QStringList ReadLines(const QString& path)
{
    QByteArray bytes;
    if (!platform::ReadDataFile(path, &bytes))
        return {};
    QString text = QString::fromUtf8(bytes);
    text.remove(QLatin1Char('\r'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// The section name of a "[name]" line, or a null string.
QString SectionOf(const QString& line)
{
    const QString t = line.trimmed();
    if (t.size() >= 2 && t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']')))
        return t.mid(1, t.size() - 2).trimmed();
    return QString();
}

// The key of a "key=value" line, or a null string.
QString KeyOf(const QString& line)
{
    // A line with no "=" or one that starts with "=" has no key; the key is trimmed, so "Name = x"
    // has the key "Name".
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    return eq > 0 ? line.left(eq).trimmed() : QString();
}

} // namespace

bool WriteProfileString(const QString& path, const QString& section, const QString& key, const QString& value)
{
    QString clean = value;
    // Line breaks become spaces so the value stays on its own line and cannot start a new key or
    // section.
    clean.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString entry = key + QLatin1Char('=') + clean;
    QStringList lines = ReadLines(path);
    // `end` becomes the index of the first heading after the matched section, or the line count
    // when that section is last; the loop stops there, so only the first section with the name is
    // edited.
    qsizetype sectionAt = -1, end = lines.size();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString name = SectionOf(lines[i]);
        if (name.isNull())
            continue;
        if (sectionAt >= 0) {
            end = i;
            break;
        }
        if (name.compare(section, Qt::CaseInsensitive) == 0)
            sectionAt = i;
    }
    if (sectionAt < 0) {
        // A missing section is added at the end of the file together with its one entry.
        lines << QLatin1Char('[') + section + QLatin1Char(']') << entry;
    } else {
        qsizetype found = -1;
        for (qsizetype i = sectionAt + 1; i < end && found < 0; ++i) {
            if (KeyOf(lines[i]).compare(key, Qt::CaseInsensitive) == 0)
                found = i;
        }
        if (found >= 0) {
            lines[found] = entry;
        } else {
            // After the section's last value, before the blank lines that part it from the next.
            qsizetype at = end;
            // Example: ["[A]","x=1","","[B]"] with sectionAt 0 and end 3; `at` steps back to 2,
            // and the insert gives ["[A]","x=1","y=2","","[B]"].
            while (at > sectionAt + 1 && lines[at - 1].trimmed().isEmpty())
                --at;
            lines.insert(at, entry);
        }
    }
    // QSaveFile replaces the target only on commit, so a failed write leaves the old file in
    // place.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QString& line : lines)
        file.write(line.toUtf8() + "\r\n");
    return file.commit();
}

QString ReadProfileString(const QString& path, const QString& section, const QString& key, const QString& fallback)
{
    bool inSection = false;
    for (const QString& line : ReadLines(path)) {
        const QString name = SectionOf(line);
        if (!name.isNull()) {
            // Every section with a matching name is searched, not only the first, and the first
            // matching key wins.
            inSection = name.compare(section, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (inSection && KeyOf(line).compare(key, Qt::CaseInsensitive) == 0)
            return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
    }
    return fallback;
}

} // namespace orvid

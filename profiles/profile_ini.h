// Small files in the profile format of "key=value" lines under "[section]" headings (main.ini):
// one value is written at a time, the rest of the file kept as it is. Lines end in CR LF; a file
// with LF only is read as well. Sections and keys are matched without regard to case.
#pragma once

#include <QString>

namespace orvid {

// Sets `key` of `section` to `value` (line breaks in it become spaces), adding the section or key
// when missing. The file is replaced atomically; false when it could not be written.
bool WriteProfileString(const QString& path, const QString& section, const QString& key, const QString& value);

// The value of `key` in `section`, or `fallback`.
QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& fallback = QString());

} // namespace orvid

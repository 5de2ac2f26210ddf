// Numbers and names put into translated texts. A translation is never used as a format: one token
// is replaced and everything else stays as the translator wrote it, so no text can break the
// program whatever it holds.
#pragma once

#include <QString>

namespace orvid {

// The text with its first "%d" replaced by `number`.
QString FillNumber(const QString& text, long long number);
// The text with its first "%1" replaced by `value` (a "%1" inside the value stays as it is).
QString FillText(const QString& text, const QString& value);

} // namespace orvid

/*
 * Only the first token is replaced, so a translation may hold any other text, including more
 * tokens, without being read as a format.
 */
#include "app/text_fill.h"

namespace orvid {

namespace {

QString ReplaceFirst(const QString& text, const QString& token, const QString& value)
{
    const qsizetype at = text.indexOf(token);
    // With no token the text comes back unchanged and the number or value is dropped.
    if (at < 0) {
        return text;
    }
    QString result = text;
    result.replace(at, token.size(), value);
    return result;
}

} // namespace

QString FillNumber(const QString& text, long long number)
{
    return ReplaceFirst(text, QStringLiteral("%d"), QString::number(number));
}

QString FillText(const QString& text, const QString& value)
{
    return ReplaceFirst(text, QStringLiteral("%1"), value);
}

} // namespace orvid

/*
 * Splits a numbered control name at its last underscore, reading the digits after it.
 */
#include "app/indexed_name.h"

#include <limits>

namespace orvid {

IndexedName SplitIndexedName(const QString& name)
{
    IndexedName split;
    const qsizetype cut = name.lastIndexOf(QLatin1Char('_'));
    if (cut < 0)
        return split;
    split.indexed = true;
    split.prefix = name.left(cut + 1);
    constexpr int kMax = std::numeric_limits<int>::max();
    for (qsizetype i = cut + 1; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            break;
        const int digit = c.unicode() - '0';
        // Saturates before overflow: with number 214748364, digit 8 exceeds (kMax - 8) / 10 =
        // 214748363 and gives kMax, while digit 7 still fits as 2147483647.
        split.number = split.number > (kMax - digit) / 10 ? kMax : split.number * 10 + digit;
    }
    return split;
}

} // namespace orvid

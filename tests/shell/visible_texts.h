// What counts as a visible text, a language key and a foreign word, for the checks of the skin's
// layouts and of the pages built from them.
#pragma once

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

namespace orvid::test {

// A text with no letter (digits, signs, arrows, the title bar's symbol buttons) reads the same in
// every language and needs no key.
inline bool NeedsNoKey(const QString& text)
{
    for (QChar c : text) {
        if (c.isLetter())
            return false;
    }
    return true;
}

// Latin words a Chinese text may hold:
//   "Orvid", "Sync"  the program's name;
//   "English"        the language list names each language in its own script;
//   "DPI", "Hz"      units, written so in Chinese too;
//   "Win"            the key as its key cap names it.
// A single letter is not a word ("2.4G", the keys W, A, S, D). Key-cap legends ("legend_" keys) are
// shown as printed on the keys, in every language, and are not checked.
inline const QSet<QString>& LatinWordsAllowedInChinese()
{
    static const QSet<QString> allowed = {QStringLiteral("Orvid"),   QStringLiteral("Sync"),
                                          QStringLiteral("English"), QStringLiteral("DPI"),
                                          QStringLiteral("Hz"),      QStringLiteral("Win")};
    return allowed;
}

inline bool IsLegendKey(const QString& key)
{
    return key.startsWith(QLatin1String("legend_"));
}

// The Latin words of a text that a Chinese window may not show.
inline QStringList ForeignWordsInChinese(const QString& text)
{
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{2,}"));
    QStringList out;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QString w = it.next().captured();
        if (!LatinWordsAllowedInChinese().contains(w))
            out << w;
    }
    return out;
}

} // namespace orvid::test

#include "profiles/name_text.h"

#include <QChar>
#include <QList>
#include <QStringView>

namespace orvid {

bool IsRefusedNameCharacter(char32_t c)
{
    if (c == 0x200C || c == 0x200D) {
        return false; // zero-width non-joiner and joiner: parts of emoji and of some scripts
    }
    switch (QChar::category(c)) {
    case QChar::Other_Control:       // C0, DEL, C1
    case QChar::Other_Format:        // bidirectional controls, zero-width space, BOM, ...
    case QChar::Separator_Line:      // U+2028
    case QChar::Separator_Paragraph: // U+2029
        return true;
    default:
        return false;
    }
}

bool HasRefusedNameCharacters(const QString& name)
{
    for (const char32_t c : QStringView(name).toUcs4()) {
        if (IsRefusedNameCharacter(c)) {
            return true;
        }
    }
    return false;
}

QString WithoutRefusedNameCharacters(const QString& name)
{
    QList<uint> kept;
    for (const char32_t c : QStringView(name).toUcs4()) {
        if (!IsRefusedNameCharacter(c)) {
            kept.push_back(c);
        }
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size());
}

} // namespace orvid

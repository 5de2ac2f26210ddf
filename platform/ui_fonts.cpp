/*
 * Holds one shared id-to-font table, builds DPI-scaled QFonts from it and sets them on every
 * widget of a tree through each widget's "fontId" property. PrivateFont ties the registration of
 * one application font file to the lifetime of an object.
 */
#include "platform/ui_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QVariant>

namespace orvid {

CFontTable& CFontTable::Shared()
{
    // A function-local static, so every caller shares the one table, built on first use.
    static CFontTable table;
    return table;
}

void CFontTable::AddFont(int id, const QString& face, int size, bool bold, bool underline, bool italic)
{
    fonts_[id] = FontEntry{face, size, bold, underline, italic};
}

void CFontTable::SetDefaultFont(const QString& face, int size, bool bold, bool underline, bool italic)
{
    AddFont(kDefaultFontId, face, size, bold, underline, italic);
}

const FontEntry* CFontTable::Entry(int id) const
{
    auto it = fonts_.find(id);
    return it == fonts_.end() ? nullptr : &it->second;
}

QFont CFontTable::GetFont(int id, int dpi) const
{
    const FontEntry* e = Entry(id);
    // Unknown ids fall back to the default entry; when neither exists, a plain default QFont is
    // returned.
    if (!e)
        e = Entry(kDefaultFontId);
    QFont font;
    if (!e)
        return font;
    if (!e->face.isEmpty())
        font.setFamily(e->face);
    // The scale truncates: size 14 at DPI 120 gives 1680 / 96 = 17 px. The max keeps the size at
    // least 1 px.
    font.setPixelSize(std::max(1, e->size * dpi / 96));
    font.setBold(e->bold);
    font.setUnderline(e->underline);
    font.setItalic(e->italic);
    return font;
}

void CFontTable::ApplyFonts(QWidget* root, int dpi) const
{
    if (!root)
        return;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    // findChildren lists only descendants, so the root is added to get its own font too.
    all.prepend(root);
    for (QWidget* w : all) {
        const QVariant id = w->property("fontId");
        w->setFont(GetFont(id.isValid() ? id.toInt() : kDefaultFontId, dpi));
    }
}

PrivateFont::~PrivateFont()
{
    if (id_ >= 0)
        QFontDatabase::removeApplicationFont(id_);
}

bool PrivateFont::Load(const QString& folder, const QString& relative)
{
    if (id_ >= 0)
        return true;
    const QString path = QDir(folder).filePath(relative);
    if (!QFileInfo::exists(path))
        return false;
    // A failed add returns -1, which leaves the object unloaded and gives the destructor nothing
    // to remove.
    id_ = QFontDatabase::addApplicationFont(path);
    return id_ >= 0;
}

void InstallFontSubstitutions()
{
    const QStringList sans = {QStringLiteral("Noto Sans"), QStringLiteral("Noto Sans CJK SC"),
                              QStringLiteral("DejaVu Sans")};
    QFont::insertSubstitutions(QStringLiteral("Verdana Unicode MS"), sans);
    QFont::insertSubstitutions(QStringLiteral("Verdana"), sans);
    QFont::insertSubstitutions(QStringLiteral("Microsoft YaHei"), sans);
}

} // namespace orvid

/*
 * Shows open and save dialogs for three file kinds and takes each kind's extension, filter text
 * and titles from its kKinds row. PickSaveFile adds the kind's extension when the chosen path
 * lacks it and asks before replacing an existing file. It returns an empty string when the dialog
 * is cancelled or the question is declined. PickedName turns a path into a bare file name. Setting
 * detail::g_filePicker replaces both dialogs with its own result.
 */
#include "app/file_pickers.h"

#include "app/text_fill.h"
#include "platform/ui_language.h"
#include "platform/ui_message_box.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace orvid {

namespace detail {
// When set, it is called with the kind and whether this is a save, in place of a dialog. A save
// path it returns still gets its extension and the overwrite question.
std::function<QString(FileKind kind, bool save)> g_filePicker;
} // namespace detail

namespace {

struct KindRow
{
    FileKind kind;
    const char* extension;
    const char* filterKey; // language key of the filter's name
    const char* openKey;   // title of the open dialog
    const char* saveKey;   // title of the save dialog
    const char* added;     // the extension as a save adds it (the gun files are ".Shoot")
};

const KindRow kKinds[] = {
    {FileKind::Macro, "mac", "macro_file_filter", "macro_import_title", "macro_export_title", "mac"},
    {FileKind::Shoot, "shoot", "shoot_file_filter", "shoot_import_title", "shoot_export_title", "Shoot"},
    {FileKind::Profile, "json", "profile_file_filter", "profile_import_title", "profile_export_title", "json"},
};

const KindRow& RowOf(FileKind kind)
{
    for (const KindRow& row : kKinds) {
        if (row.kind == kind)
            return row;
    }
    // A kind with no row falls back to the Macro row.
    return kKinds[0];
}

QString Text(const char* key)
{
    return CResourceManager::GetInstance().GetText(QString::fromLatin1(key));
}

} // namespace

QString FileKindExtension(FileKind kind)
{
    return QString::fromLatin1(RowOf(kind).extension);
}

QString FileKindFilter(FileKind kind)
{
    const QString extension = FileKindExtension(kind);
    const QString added = QString::fromLatin1(RowOf(kind).added);
    QString patterns = QStringLiteral("*.") + extension.toLower();
    // Example: Shoot has extension shoot and added Shoot, so the patterns are *.shoot *.Shoot
    // *.SHOOT. Macro's added mac equals the lower case, so only *.mac *.MAC are listed.
    if (added != extension.toLower() && added != extension.toUpper())
        patterns += QStringLiteral(" *.") + added;
    patterns += QStringLiteral(" *.") + extension.toUpper();
    return Text(RowOf(kind).filterKey) + QStringLiteral(" (") + patterns + QLatin1Char(')');
}

QString PickOpenFile(QWidget* owner, FileKind kind)
{
    if (detail::g_filePicker)
        return detail::g_filePicker(kind, false);
    return QFileDialog::getOpenFileName(owner, Text(RowOf(kind).openKey), QDir::homePath(), FileKindFilter(kind));
}

QString PickSaveFile(QWidget* owner, FileKind kind, int dpi)
{
    // The question about replacing a file is asked below, in the program's own window, after the
    // extension has been added.
    QString path = detail::g_filePicker
                       ? detail::g_filePicker(kind, true)
                       : QFileDialog::getSaveFileName(owner, Text(RowOf(kind).saveKey), QDir::homePath(),
                                                      FileKindFilter(kind), nullptr,
                                                      QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty())
        return {};
    const QString extension = FileKindExtension(kind);
    // The suffix test ignores case. a.SHOOT is kept as it is, while a.txt becomes a.txt.Shoot.
    if (QFileInfo(path).suffix().compare(extension, Qt::CaseInsensitive) != 0)
        path += QLatin1Char('.') + QString::fromLatin1(RowOf(kind).added);
    // Returns empty unless the message box returns 1, so only that answer replaces the existing
    // file.
    if (QFileInfo::exists(path) &&
        ShowMessageBox(owner, QString(), FillText(Text("message_text_overwrite"), QDir::toNativeSeparators(path)),
                       dpi, true) != 1)
        return {};
    return path;
}

QString PickedName(const QString& path)
{
    // Both separators are checked. With neither present, slash is -1 and the whole path is kept.
    const qsizetype slash = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
    QString name = path.mid(slash + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // The dot is searched only after the last separator, and dot > 0 leaves a name like .mac
    // whole. For example, C:\x\a.b.json gives a.b.
    if (dot > 0)
        name.truncate(dot);
    return name;
}

} // namespace orvid

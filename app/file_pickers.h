// The file pickers of the main window: open and save dialogs for macro, shooting and profile files.
// The dialogs start in the home folder; their filters match the extension in lower and upper case;
// a save adds a missing extension and never replaces an existing file without asking in the
// program's message window.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace orvid {

enum class FileKind
{
    Macro,   // *.mac
    Shoot,   // *.shoot
    Profile, // *.json
};

// The extension of a kind, without its dot ("mac").
QString FileKindExtension(FileKind kind);
// The dialog's filter: the kind's translated name with the extension in lower and upper case, and
// as a save adds it where that differs ("Macro files (*.mac *.MAC)", "... (*.shoot *.Shoot *.SHOOT)").
QString FileKindFilter(FileKind kind);

// The file the user chose to open, or "" when cancelled.
QString PickOpenFile(QWidget* owner, FileKind kind);
// The file to save to, or "" when cancelled or when the user would not replace an existing file.
// The kind's extension is added when the name lacks it (in any case): ".mac", ".Shoot", ".json".
QString PickSaveFile(QWidget* owner, FileKind kind, int dpi);

// A chosen file's name without folder and without extension: the text after the last "\" or "/",
// cut before its last "." unless that dot is its first character.
QString PickedName(const QString& path);

namespace detail {
// Answers the dialog in place of the user (tests): the path typed or chosen, "" for cancel. Empty
// in normal runs.
extern std::function<QString(FileKind kind, bool save)> g_filePicker;
} // namespace detail

} // namespace orvid

// Language files and text reload. A control's text (and tooltip) may be a language key: when the
// language in use has a text for it, the control shows that text, and shows the new language's
// text after every reload.
//
// Language file format (UTF-8 XML, in the skin folder):
//   <Language name="English">
//     <Text id="kb_device_name_text">Keyboard</Text>
//   </Language>
// A later <Text> with the same id replaces the earlier one; anything else in the file is ignored.
#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QComboBox;

namespace orvid {

// Parses a language file's bytes into its id -> text table. Returns false (table left empty) when
// the bytes are not a well-formed language file.
bool ParseLanguageFile(const QByteArray& bytes, QHash<QString, QString>& table, QString* name = nullptr);

class CResourceManager
{
public:
    static CResourceManager& GetInstance();

    void SetLanguage(const QString& name) { language_ = name; }
    QString GetLanguage() const { return language_; }

    // Loads a language file (relative to the resource folder or absolute); its texts replace the
    // table in use. A file that can't be read or parsed leaves the table as it is.
    bool LoadLanguage(const QString& file);
    // Replaces the table (tests, built-in texts).
    void SetTexts(QHash<QString, QString> table) { texts_ = std::move(table); }

    // The text of a key in the language in use, or the key itself when it has none.
    QString GetText(const QString& key) const { return texts_.value(key, key); }
    bool HasText(const QString& key) const { return texts_.contains(key); }

    // Sets a control's text from a key (or plain text) and remembers the key for reloads.
    static void SetControlText(QWidget* control, const QString& keyOrText);
    static void SetControlToolTip(QWidget* control, const QString& keyOrText);
    // The key a control's text (tooltip) was set from; a control is found by its key, never by
    // the text shown, which depends on the language.
    static QString ControlTextKey(QWidget* control);
    static QString ControlToolTipKey(QWidget* control);
    // The accessible name from a key; a layout's accessible names are keys as well.
    static void SetControlAccessibleName(QWidget* control, const QString& keyOrText);
    // Appends a combo item whose text is a key (kept in kItemTextKeyRole for reloads); the items a
    // layout gives a combo are keys too.
    static void AddComboItem(QComboBox* combo, const QString& keyOrText, const QVariant& data = {});
    static constexpr int kItemTextKeyRole = Qt::UserRole + 0x4B;

    // Remembers the texts of a freshly built tree as keys and shows them in the language in use.
    void BindTexts(QWidget* root) const;
    // Shows every remembered key of the tree in the language in use.
    void ReloadText(QWidget* root) const;
    // All top-level windows of the program.
    void ReloadText() const;
    void Release()
    {
        texts_.clear();
        language_.clear();
    }

private:
    void ApplyText(QWidget* control) const;

    QString language_;
    QHash<QString, QString> texts_;
};

} // namespace orvid

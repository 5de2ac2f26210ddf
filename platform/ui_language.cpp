/*
 * Loads language tables from XML and shows their texts on widgets. The key each text, tooltip,
 * accessible name and combo item came from is kept in dynamic properties. BindTexts records a
 * fresh tree's texts as keys, and SetControl* and AddComboItem record keys for texts set later.
 * ReloadText re-reads those keys after LoadLanguage or SetTexts, so windows follow the new table.
 */
#include "platform/ui_language.h"

#include "platform/file_read.h"
#include "platform/ui_builder.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVariant>
#include <QXmlStreamReader>

namespace orvid {
namespace {
// These are property names for the stored keys. A widget counts as bound when the property is
// present, whatever its value.
constexpr const char* kTextKey = "orvid_text_key";
constexpr const char* kTipKey = "orvid_tip_key";
constexpr const char* kAccessibleKey = "orvid_accessible_key";

// Uses the same order of casts as WriteText, so a key read from one slot is written back to the
// same slot. A line edit's key is its placeholder, never its typed text.
QString ReadText(QWidget* w)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w))
        return button->text();
    if (auto* box = qobject_cast<QGroupBox*>(w))
        return box->title();
    if (auto* edit = qobject_cast<QLineEdit*>(w))
        return edit->placeholderText();
    if (w->isWindow())
        return w->windowTitle();
    return {};
}

void WriteText(QWidget* w, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(w))
        label->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(w))
        button->setText(text);
    else if (auto* box = qobject_cast<QGroupBox*>(w))
        box->setTitle(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(w))
        edit->setPlaceholderText(text);
    else if (w->isWindow())
        w->setWindowTitle(text);
}
} // namespace

bool ParseLanguageFile(const QByteArray& bytes, QHash<QString, QString>& table, QString* name)
{
    QHash<QString, QString> result;
    QXmlStreamReader xml(bytes);
    // The root must be <Language>; otherwise the caller's table is emptied, not kept.
    if (!xml.readNextStartElement() || xml.name() != QLatin1String("Language")) {
        table.clear();
        return false;
    }
    if (name)
        *name = xml.attributes().value(QLatin1String("name")).toString();
    while (xml.readNextStartElement()) {
        if (xml.name() == QLatin1String("Text")) {
            const QString id = xml.attributes().value(QLatin1String("id")).toString();
            // IncludeChildElements keeps the text of nested elements instead of failing. An empty
            // id is dropped, and a repeated id overwrites the earlier one through insert.
            const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
            if (!id.isEmpty())
                result.insert(id, text);
        } else {
            xml.skipCurrentElement();
        }
    }
    if (xml.hasError()) {
        table.clear();
        return false;
    }
    // The result is built aside and replaces the caller's table only after an error-free parse, so
    // an error late in the file never leaves half a table.
    table = std::move(result);
    return true;
}

CResourceManager& CResourceManager::GetInstance()
{
    static CResourceManager manager;
    return manager;
}

bool CResourceManager::LoadLanguage(const QString& file)
{
    if (file.isEmpty())
        return false;
    // Language files are small; anything far larger is not one.
    QByteArray bytes;
    if (!platform::ReadDataFile(CDialogBuilder::ResolvePath(file), &bytes))
        return false;
    QHash<QString, QString> table;
    // The parse goes into a local table, so a failed file leaves texts_ as it was.
    if (!ParseLanguageFile(bytes, table))
        return false;
    texts_ = std::move(table);
    return true;
}

void CResourceManager::SetControlText(QWidget* control, const QString& keyOrText)
{
    if (!control)
        return;
    // The key is stored before the text is shown, so later reloads find it. GetText returns the
    // key itself when the language has no text for it, so plain text passes through unchanged.
    control->setProperty(kTextKey, keyOrText);
    WriteText(control, GetInstance().GetText(keyOrText));
}

void CResourceManager::SetControlToolTip(QWidget* control, const QString& keyOrText)
{
    if (!control)
        return;
    control->setProperty(kTipKey, keyOrText);
    control->setToolTip(GetInstance().GetText(keyOrText));
}

void CResourceManager::SetControlAccessibleName(QWidget* control, const QString& keyOrText)
{
    if (!control)
        return;
    control->setProperty(kAccessibleKey, keyOrText);
    control->setAccessibleName(GetInstance().GetText(keyOrText));
}

void CResourceManager::AddComboItem(QComboBox* combo, const QString& keyOrText, const QVariant& data)
{
    if (!combo)
        return;
    combo->addItem(GetInstance().GetText(keyOrText), data);
    // The key sits in a role of its own on the new last item, so a reload rewrites the item text
    // without touching `data`.
    combo->setItemData(combo->count() - 1, keyOrText, kItemTextKeyRole);
}

QString CResourceManager::ControlTextKey(QWidget* control)
{
    return control ? control->property(kTextKey).toString() : QString();
}

QString CResourceManager::ControlToolTipKey(QWidget* control)
{
    return control ? control->property(kTipKey).toString() : QString();
}

void CResourceManager::BindTexts(QWidget* root) const
{
    if (!root)
        return;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        // Only widgets without a stored key take their current text as the key. A second
        // BindTexts, or one after SetControlText, therefore keeps the keys already set.
        if (!w->property(kTextKey).isValid()) {
            const QString text = ReadText(w);
            if (!text.isEmpty())
                w->setProperty(kTextKey, text);
        }
        if (!w->property(kTipKey).isValid() && !w->toolTip().isEmpty())
            w->setProperty(kTipKey, w->toolTip());
        if (!w->property(kAccessibleKey).isValid() && !w->accessibleName().isEmpty())
            w->setProperty(kAccessibleKey, w->accessibleName());
        // A combo's items from a layout carry their keys as their texts.
        if (auto* combo = qobject_cast<QComboBox*>(w)) {
            for (int i = 0; i < combo->count(); ++i) {
                if (!combo->itemData(i, kItemTextKeyRole).isValid())
                    combo->setItemData(i, combo->itemText(i), kItemTextKeyRole);
            }
        }
        ApplyText(w);
    }
}

void CResourceManager::ApplyText(QWidget* w) const
{
    const QVariant key = w->property(kTextKey);
    if (key.isValid())
        WriteText(w, GetText(key.toString()));
    const QVariant tip = w->property(kTipKey);
    if (tip.isValid())
        w->setToolTip(GetText(tip.toString()));
    const QVariant accessible = w->property(kAccessibleKey);
    if (accessible.isValid())
        w->setAccessibleName(GetText(accessible.toString()));
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        for (int i = 0; i < combo->count(); ++i) {
            const QVariant key = combo->itemData(i, kItemTextKeyRole);
            if (key.isValid())
                combo->setItemText(i, GetText(key.toString()));
        }
    }
}

void CResourceManager::ReloadText(QWidget* root) const
{
    if (!root)
        return;
    // This only re-reads stored keys and records none. Widgets never bound or set through
    // SetControl* are left as they are.
    ApplyText(root);
    for (QWidget* w : root->findChildren<QWidget*>())
        ApplyText(w);
}

void CResourceManager::ReloadText() const
{
    for (QWidget* w : QApplication::topLevelWidgets())
        ReloadText(w);
}

} // namespace orvid

/*
 * Walks a built widget tree once. Text boxes hand Tab on, and each button not marked kNoTabStop
 * gets Tab focus and auto-default. An unnamed button is named from the language key its text or
 * tooltip was set from.
 */
#include "platform/ui_keyboard_access.h"

#include "platform/ui_language.h"

#include <QAbstractButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

namespace orvid {
namespace {
bool HasLetter(const QString& text)
{
    for (QChar c : text) {
        if (c.isLetter())
            return true;
    }
    return false;
}
} // namespace

void MakeButtonsKeyboardReachable(QWidget* root)
{
    if (!root)
        return;
    for (QTextEdit* box : root->findChildren<QTextEdit*>())
        box->setTabChangesFocus(true);
    for (QPlainTextEdit* box : root->findChildren<QPlainTextEdit*>())
        box->setTabChangesFocus(true);
    for (QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (button->property(kNoTabStop).toBool())
            continue;
        // Only NoFocus is raised, so a button that already has a stronger policy keeps it.
        if (button->focusPolicy() == Qt::NoFocus)
            button->setFocusPolicy(Qt::TabFocus);
        if (auto* push = qobject_cast<QPushButton*>(button))
            push->setAutoDefault(true); // Enter presses the button that has the focus
        if (!button->accessibleName().isEmpty())
            continue;
        const QString textKey = CResourceManager::ControlTextKey(button);
        // A text without letters names nothing, so the tooltip's key is used instead; with no
        // stored key the button stays unnamed.
        const QString key = HasLetter(button->text()) ? textKey : CResourceManager::ControlToolTipKey(button);
        if (!key.isEmpty())
            CResourceManager::SetControlAccessibleName(button, key);
    }
}

} // namespace orvid

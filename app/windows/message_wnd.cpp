/*
 * Shows a text from the language files in a modal QDialog built on the stack, with a confirm
 * button and, on request, a cancel button. It returns 1 when the dialog is accepted and 0
 * otherwise. When detail::g_messageAnswer is set, it answers instead and no dialog is built.
 * FillNumber and FillText put a value into a text by plain search and replace, never by
 * formatting.
 */
#include "app/windows/message_wnd.h"

#include "platform/ui_language.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace orvid {

namespace detail {
std::function<int(const QString& text, bool withCancel)> g_messageAnswer;
} // namespace detail

namespace {

QString Text(const char* key)
{
    return CResourceManager::GetInstance().GetText(QString::fromLatin1(key));
}

QString ReplaceFirst(const QString& text, const QString& token, const QString& value)
{
    // Only the first occurrence is replaced: FillNumber("%d of %d", 3) gives "3 of %d".
    const qsizetype at = text.indexOf(token);
    if (at < 0) {
        // A text without the token is returned unchanged.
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

int ShowMessageBox(QWidget* parent, const QString& key, bool withCancel)
{
    return ShowMessageText(parent, CResourceManager::GetInstance().GetText(key), withCancel);
}

int ShowMessageText(QWidget* parent, const QString& text, bool withCancel)
{
    if (detail::g_messageAnswer) {
        // The hook's answer is returned as it is.
        return detail::g_messageAnswer(text, withCancel);
    }
    // The dialog is parented to the top-level window that contains parent. A null parent gives an
    // unparented dialog.
    QDialog dialog(parent ? parent->window() : nullptr);
    dialog.setObjectName(QStringLiteral("MessageWnd"));
    dialog.setWindowTitle(Text("app_name"));
    dialog.setAccessibleName(Text("message_window_name"));
    dialog.setModal(true);
    // The layouts and widgets are owned by the dialog and freed with it when the function returns.
    auto* box = new QVBoxLayout(&dialog);
    auto* label = new QLabel(text, &dialog);
    label->setObjectName(QStringLiteral("MessageText"));
    label->setAccessibleName(Text("message_window_name"));
    label->setWordWrap(true);
    label->setMinimumWidth(280);
    box->addWidget(label);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* confirm = new QPushButton(Text("message_confirm"), &dialog);
    confirm->setObjectName(QStringLiteral("confirm_btn"));
    confirm->setAccessibleName(Text("message_confirm"));
    // As the default button, confirm is pressed by Return.
    confirm->setDefault(true);
    QObject::connect(confirm, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(confirm);
    if (withCancel) {
        auto* cancel = new QPushButton(Text("message_cancel"), &dialog);
        cancel->setObjectName(QStringLiteral("cancel_btn"));
        cancel->setAccessibleName(Text("message_cancel"));
        QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
        buttons->addWidget(cancel);
    }
    box->addLayout(buttons);
    // Cancel, or closing the dialog any other way, rejects it and gives 0.
    return dialog.exec() == QDialog::Accepted ? 1 : 0;
}

} // namespace orvid

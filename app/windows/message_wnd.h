// The program's message window: a small modal window that shows one text of the language files
// with a confirm button, and a cancel button when the caller asks something.
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace orvid {

// Shows the text of language key `key` modal over `parent`; returns 1 when the user confirms.
int ShowMessageBox(QWidget* parent, const QString& key, bool withCancel = false);

// The same with a text already made from a language text (a file name or a number put in).
int ShowMessageText(QWidget* parent, const QString& text, bool withCancel = false);

// A language text with its first "%d" replaced by `number`; the text is never used as a format,
// so a translation cannot break the program whatever it holds.
QString FillNumber(const QString& text, long long number);
// A language text with its first "%1" replaced by `value`, the same way.
QString FillText(const QString& text, const QString& value);

namespace detail {
// When set, a message window is not shown: the function gets the text and gives the answer.
// Tests use it to answer and to read what the user would have been told.
extern std::function<int(const QString& text, bool withCancel)> g_messageAnswer;
} // namespace detail

} // namespace orvid

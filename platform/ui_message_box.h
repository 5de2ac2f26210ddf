// The program's message window: a modal window with a title, a text and a confirm button (and a
// cancel button when asked), built from the layout "XML_MSG" of the skin folder. It belongs to the
// UI layer so that every folder (profiles, devices, pages, the windows) can tell the user something.
//
// Texts are language keys, shown in the language in use; a text that is no key is shown as it
// stands. The window's controls: "MessageTitle", "MessageText", "confirm_btn", "cancel_btn",
// "closebtn".
#pragma once

#include <QString>
#include <QWidget>

#include <functional>

namespace orvid {

// Shows the message window modal over `parent` (which may be none) at `dpi` (one of the accepted
// values; any other is traced "MSG_WND DPI SET ERROR" and taken as 96). An empty title leaves the
// layout's. Returns 1 after "confirm_btn", 0 after "cancel_btn" or "closebtn".
int ShowMessageBox(QWidget* parent, const QString& title, const QString& text, int dpi, bool withCancel);

// Tells the user that a file they saved could not be written: the text of the language key
// "message_text_save_failed" with the file's path in place of "%1", and the reason in the trace.
void ShowSaveFailed(QWidget* parent, const QString& path, int dpi = 96, const QString& reason = QString());

namespace detail {
// Called with each message window once it is shown, before it waits for the user. Tests use it to
// read the window and press its buttons. Empty in normal runs.
extern std::function<void(QWidget* window)> g_messageBoxShown;
} // namespace detail

} // namespace orvid

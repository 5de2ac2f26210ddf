// The control classes of the layouts: the classes registered with the control factory at start-up
// and the element names the main window's control-creation callback resolves.
#pragma once

#include <QString>
#include <QWidget>

namespace orvid {

class IDialogBuilderCallback;

// Registers the program's control classes, in the order of the registration table.
void RegisterControlClasses();
int RegisteredControlCount();

// The main window's control-creation callback: a new control for an element name (compared
// without regard to case), built from its layout file where the table names one, or none so that
// the UI library creates its own control. A layout file is built with `callback` (the window's own;
// none: this table), so that the page elements inside it resolve as they do in the window.
QWidget* CreateMainWindowControl(const QString& element, QWidget* parent,
                                 IDialogBuilderCallback* callback = nullptr);

// Element names of the main window's table (tests walk them).
int MainWindowElementCount();
QString MainWindowElementName(int i);
// The layout file of an element built from a file, or empty.
QString MainWindowElementLayout(const QString& element);

} // namespace orvid

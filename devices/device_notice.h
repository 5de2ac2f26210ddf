// Notices a device shows the user about its own work (a table the device did not take, macros that
// do not fit). The text is a language key; a number, when given, fills its "%d".
// By default the program's message window shows them over the device's window; tests (and a caller
// that gathers notices) may install their own handler.
#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace orvid {

using DeviceNoticeHandler = std::function<void(QWidget* device, const QString& languageKey, int number)>;

void ShowDeviceNotice(QWidget* device, const QString& languageKey, int number = 0);
// Replaces the handler (an empty one restores the default); returns the previous one.
DeviceNoticeHandler SetDeviceNoticeHandler(DeviceNoticeHandler handler);

// The text of a notice: the language text with "%d" replaced by the number.
QString DeviceNoticeText(const QString& languageKey, int number);

} // namespace orvid

// The custom control classes the layouts name, by element name, for the layout loader's
// control-creation callback. Element names compare without regard to case.
#pragma once

#include <QString>
#include <QWidget>
#include <span>

namespace orvid {

struct CustomControlEntry
{
    const char* elementName;
    QWidget* (*create)(QWidget* parent);
};

std::span<const CustomControlEntry> CustomControlTable();

// A new control for the element name, or nullptr when the name is not a custom control.
QWidget* CreateCustomControl(const QString& elementName, QWidget* parent);

} // namespace orvid

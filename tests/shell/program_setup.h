// Readies a test program to build the main window: the QApplication, the program data folder
// (the source tree), the skin's resource index and the control classes. Done once per process.
#pragma once

#include "app/control_factory.h"
#include "platform/ui_builder.h"
#include "profiles/data_folders.h"
#include "tests/shell/qt_app.h"

#include <gtest/gtest.h>

#include <QDir>

namespace orvid::test {

inline void SetUpProgram()
{
    static bool done = false;
    EnsureApp();
    if (done)
        return;
    done = true;
    const QString src = qEnvironmentVariable("ORVID_SOURCE_DIR");
    SetProgramDataFolder(src);
    CDialogBuilder::SetResourcePath(QDir(src).filePath(QStringLiteral("skin")));
    ASSERT_TRUE(CDialogBuilder::LoadResource(QStringLiteral("res.xml")));
    RegisterControlClasses();
}

} // namespace orvid::test

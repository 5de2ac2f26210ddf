// A macro folder in a temporary directory, with helpers to write fixtures and look at the files.
#pragma once

#include "macros/macro_store.h"

#include "test_files.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orvid::test {

class MacroFolderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("keyboard")));
        store.SetFolder(Folder());
    }

    QString Folder() const { return dir.path() + QStringLiteral("/keyboard/"); }
    QString IndexPath() const { return Folder() + QStringLiteral("macro.config"); }
    QString OutsidePath(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }

    // Writes a macro list with these names; identities "g0", "g1", ...
    void WriteList(const std::vector<std::string>& names) const
    {
        Json::Value doc(Json::objectValue);
        doc["MacroInfo"] = Json::Value(Json::arrayValue);
        for (std::size_t i = 0; i < names.size(); ++i) {
            Json::Value e(Json::objectValue);
            e["MacroName"] = names[i];
            e["Guid"] = "g" + std::to_string(i);
            doc["MacroInfo"].append(e);
        }
        ASSERT_TRUE(JsonFileHelper().WriteJsonFile(IndexPath(), doc));
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const MacroInfo& m : store.List())
            names.push_back(m.name.toStdString());
        return names;
    }

    // The files of the macro folder, sorted.
    QStringList Files() const { return QDir(Folder()).entryList(QDir::Files, QDir::Name); }

    QTemporaryDir dir;
    CMacroStore store;
};

} // namespace orvid::test

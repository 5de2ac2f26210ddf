// Small helpers for tests that work on real files in a temporary folder.
#pragma once

#include "profiles/json_file_helper.h"

#include <json/value.h>

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

namespace orvid::test {

// Opens with truncation so a shorter write leaves nothing of an earlier file behind. The ASSERTs
// return only from this helper, so a failed write is recorded but the calling test carries on.
inline void WriteBytes(const QString& path, const std::string& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes.data(), static_cast<qint64>(bytes.size())), static_cast<qint64>(bytes.size()));
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
inline std::string ReadBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::string();
    }
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// A parse failure is recorded together with the text, and the value is returned as it stands.
inline Json::Value Parse(const std::string& text)
{
    Json::Value value;
    EXPECT_TRUE(JsonFileHelper::ParseJsonText(text, &value)) << text;
    return value;
}

inline Json::Value ReadJson(const QString& path)
{
    return JsonFileHelper().ReadJsonFile(path);
}

} // namespace orvid::test

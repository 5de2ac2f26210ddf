// The update list's items from the firmware rows, and the date of the last check on disk.
#include "app/windows/update_items.h"

#include "profiles/json_file_helper.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace orvid;

namespace {

FirmwareUpdateRow Row(int kind, int version, const char* model, const char* type, const char* text)
{
    FirmwareUpdateRow row;
    row.deviceClass = kind;
    row.flag = 1;
    row.state = version;
    row.modelCode = model;
    row.typeCode = type;
    row.version = text;
    return row;
}

TEST(UpdateItems, OneItemPerRowWithAVersionInRowOrder)
{
    QTemporaryDir temp;
    const std::vector<FirmwareUpdateRow> rows = {
        Row(2, 0, "CM50EF", "MS", "V0100"),     // no mouse connected
        Row(1, 0x105, "CK5055", "KB", "V0100"), // keyboard with firmware 1.05
        Row(7, 0x1A2B, "CH1630", "HS", "V0100"),
        Row(0, 105, "ALL", "AP", "V1.0.5"), // the program, installed as 1.0.5
    };
    const std::vector<UpdateItemInfo> items = MakeUpdateItems(rows, temp.path());
    ASSERT_EQ(items.size(), 3u);
    const char* const expected[][2] = {{"KB", "V0105"}, {"HS", "V1a2b"}, {"AP", "V1.0.5"}};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].typeCode, QLatin1String(expected[i][0]));
        EXPECT_EQ(items[i].currentVersion, QLatin1String(expected[i][1]));
        EXPECT_EQ(items[i].state, kUpdateStateDone);
        EXPECT_TRUE(items[i].newVersion.isEmpty());
        EXPECT_EQ(items[i].updaterPath, temp.filePath(QStringLiteral("UpdateData/%1.exe").arg(items[i].typeCode)));
    }
    EXPECT_TRUE(QFileInfo(temp.filePath(QStringLiteral("UpdateData"))).isDir());
    EXPECT_STREQ(LookOfUpdateState(items[0].state).textKey, "UpdateOkText");

    // Without an installed version the program is not listed.
    EXPECT_TRUE(MakeUpdateItems({Row(0, 0, "ALL", "AP", "V")}, temp.path()).empty());
}

TEST(UpdateItems, StatesDecideClosingAndTicking)
{
    // state: may close, offers an update, check box enabled, progress shown
    const struct
    {
        std::uint32_t state;
        bool close, offers, check, progress;
    } cases[] = {
        {0, false, false, false, false}, {1, true, true, true, false},    {2, true, true, true, false},
        {3, false, false, false, false}, {4, false, false, false, true},  {5, false, false, false, false},
        {6, false, false, false, true},  {7, true, false, false, false},  {8, true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        EXPECT_EQ(UpdateStateLetsClose(c.state), c.close);
        EXPECT_EQ(UpdateStateOffersUpdate(c.state), c.offers);
        EXPECT_EQ(LookOfUpdateState(c.state).checkEnabled, c.check);
        EXPECT_EQ(LookOfUpdateState(c.state).progress, c.progress);
    }
    EXPECT_STREQ(LookOfUpdateState(99).textKey, "UpdateOkText"); // no state of the table
}

TEST(UpdateItems, LastCheckDateIsKeptOrWrittenAsToday)
{
    QTemporaryDir temp;
    const QString path = temp.filePath(QStringLiteral("updatetime.config"));
    const QDate today(2024, 3, 7);
    auto stored = [&] {
        const Json::Value v = JsonFileHelper().ReadJsonFile(path);
        return QString::fromStdString(v["updatelasttime"]["value"].asString());
    };

    // Missing: today is written without leading zeros.
    EXPECT_EQ(ReadOrWriteLastCheckDate(path, today), QLatin1String("2024-3-7"));
    EXPECT_EQ(stored(), QLatin1String("2024-3-7"));
    // Present: kept as it is on a later day.
    EXPECT_EQ(ReadOrWriteLastCheckDate(path, QDate(2025, 12, 1)), QLatin1String("2024-3-7"));

    // Not JSON: kept as ".bak", then today is written.
    for (const char* broken : {"{\"updatelasttime\": {\"value\": ", "[1, 2]"}) {
        SCOPED_TRACE(broken);
        QFile::remove(path + QStringLiteral(".bak"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(broken);
        file.close();
        EXPECT_EQ(ReadOrWriteLastCheckDate(path, QDate(2025, 12, 1)), QLatin1String("2025-12-1"));
        EXPECT_EQ(stored(), QLatin1String("2025-12-1"));
        QFile bak(path + QStringLiteral(".bak"));
        ASSERT_TRUE(bak.open(QIODevice::ReadOnly));
        EXPECT_EQ(bak.readAll(), QByteArray(broken));
    }
}

} // namespace

// Integers read from stored files: one checked reader for all of them (whole numbers within a
// range, anything else the default and a trace line), and no throwing jsoncpp accessor on file data.
#include "profiles/json_values.h"
#include "profiles/profile_list_file.h"
#include "profiles/profile_manager.h"
#include "tests/platform/trace_capture.h"
#include "tests/profiles/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cstdlib>
#include <limits>
#include <optional>

using namespace orvid;
using orvid::test::Parse;
using orvid::test::ReadJson;
using orvid::test::WriteBytes;

namespace {

// Numbers a hand-edited or hostile file may hold where an index or a byte belongs.
struct NumberCase
{
    const char* json;
    std::optional<std::int64_t> expected; // within 0..255
};

const NumberCase kNumbers[] = {
    {"7", 7},
    {"255", 255},
    {"7.0", 7},
    {"7e0", 7},
    {"0", 0},
    {"-0.0", 0},
    {"256", std::nullopt},
    {"-1", std::nullopt},
    {"7.5", std::nullopt},
    {"9223372036854775807", std::nullopt},
    {"9223372036854775808", std::nullopt},
    {"18446744073709551615", std::nullopt},
    {"-9223372036854775808", std::nullopt},
    {"1e300", std::nullopt},
    {"-1e300", std::nullopt},
    {"1e19", std::nullopt},
    {"\"7\"", std::nullopt},
    {"true", std::nullopt},
    {"[7]", std::nullopt},
    {"{\"a\":7}", std::nullopt},
    {"null", std::nullopt},
};

} // namespace

TEST(CheckedInt, TakesWholeNumbersInRangeAndRefusesEverythingElseWithATrace)
{
    for (const NumberCase& c : kNumbers) {
        const Json::Value value = Parse(std::string("[") + c.json + "]")[0];
        test::TraceCapture trace;
        EXPECT_EQ(CheckedInt(value, 0, 255, "case"), c.expected) << c.json;
        EXPECT_EQ(StoredInt(value, 0, 255, 42, "case"), c.expected.value_or(42)) << c.json;
        // A refused value says so; an absent one (null) is quietly the default.
        const bool traced = !trace.taken().filter(QStringLiteral("case")).isEmpty();
        EXPECT_EQ(traced, !c.expected && !value.isNull()) << c.json;
    }
    // The full 64-bit range is open to callers that keep the low bits themselves.
    constexpr auto lo = std::numeric_limits<std::int64_t>::min();
    constexpr auto hi = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(CheckedInt(Parse("[-9223372036854775808]")[0], lo, hi, "x"), lo);
    EXPECT_EQ(CheckedInt(Parse("[9223372036854775807]")[0], lo, hi, "x"), hi);
    EXPECT_EQ(CheckedInt(Parse("[9223372036854775808]")[0], lo, hi, "x"), std::nullopt);
    EXPECT_EQ(CheckedInt(Parse("[9.3e18]")[0], lo, hi, "x"), std::nullopt);
}

// "profileselect" of every odd form: the program starts (no exception), selects the first entry and
// writes a usable selection back.
TEST(StoredValues, ProfileListSelectionOfAnyFormStartsOnTheFirstProfile)
{
    const char* selections[] = {"9223372036854775808", "18446744073709551615", "1e300", "-1", "1.5",
                                "\"1\"", "[1]", "99"};
    for (const char* selection : selections) {
        QTemporaryDir tmp;
        const QString folder = tmp.path() + QStringLiteral("/");
        WriteBytes(folder + "default.Json", R"({"Device":[{}]})");
        WriteBytes(folder + "2024_03_09_17_05_41_000.Json", R"({"profilename":"a","profileUUID":"x"})");
        WriteBytes(folder + "2024_03_09_17_05_41_001.Json", R"({"profilename":"b","profileUUID":"y"})");
        WriteBytes(folder + "ProfileList.ini",
                   std::string(R"({"profilelist":[{"profilename":"a","profileUUID":"2024_03_09_17_05_41_000"},)"
                               R"({"profilename":"b","profileUUID":"2024_03_09_17_05_41_001"}],"profileselect":)") +
                       selection + "}");
        ProfileListFile list(folder, folder + "default.Json");
        EXPECT_EQ(ProfileListFile::SelectedIndex(list.Read()), 0) << selection;
        EXPECT_EQ(list.SelectedProfileId(), "2024_03_09_17_05_41_000") << selection;
        ProfileManager manager(folder, folder + "default.Json", 1);
        ProfileOutcome outcome;
        ASSERT_NO_THROW(outcome = manager.Load()) << selection;
        EXPECT_TRUE(outcome.ok()) << selection;
        EXPECT_EQ(outcome.index, 0) << selection;
        const Json::Value stored = ReadJson(folder + "ProfileList.ini");
        EXPECT_TRUE(stored["profileselect"].isInt()) << selection;
        EXPECT_EQ(JsonToInt(stored["profileselect"]), 0) << selection;
    }
}

// No accessor of jsoncpp that throws on a value of the wrong type or range is called by the program,
// the simulator, the benchmarks or the fuzz targets: numbers from files and from other programs' messages go through
// CheckedInt (or JsonToInt and its kin, or json_numbers.h outside the program), which look at the
// type first.
TEST(StoredValues, NoThrowingJsonAccessorInTheProgramsSources)
{
    const char* src = std::getenv("ORVID_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    static const QRegularExpression accessor(
        QStringLiteral(R"(\.\s*as(Int|UInt|Int64|UInt64|LargestInt|LargestUInt|Double|Float|Bool)\s*\()"));
    const QStringList readers = {QStringLiteral("profiles/json_values.cpp"), QStringLiteral("profiles/json_numbers.h")};
    QStringList found;
    for (const char* folder : {"app", "devices", "device_io", "profiles", "pages", "input_audio", "platform",
                               "macros", "tools", "bench", "fuzz"}) {
        QDirIterator it(QDir(QString::fromUtf8(src)).filePath(QString::fromUtf8(folder)),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString relative = QDir(QString::fromUtf8(src)).relativeFilePath(path);
            if (readers.contains(relative))
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            int number = 0;
            for (const QByteArray& line : file.readAll().split('\n')) {
                ++number;
                if (accessor.match(QString::fromUtf8(line)).hasMatch())
                    found << QStringLiteral("%1:%2: %3").arg(relative).arg(number).arg(QString::fromUtf8(line.trimmed()));
            }
        }
    }
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

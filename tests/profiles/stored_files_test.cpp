// Reading stored and imported files: one reader that never blocks on what is not a regular file and
// never reads more than its limit, one backup per damage, and imports checked member by member.
#include "platform/file_read.h"
#include "profiles/basic_profiledata.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/profile_document.h"
#include "profiles/profile_manager.h"
#include "profiles/profile_schema.h"
#include "tests/profiles/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace orvid;
using orvid::platform::FileReadStatus;
using orvid::test::ReadBytes;
using orvid::test::ReadJson;
using orvid::test::WriteBytes;

namespace {

// A FIFO at `path`. A reader that opens it blocking would wait for a writer: the test opens one
// after `release` so that such a reader ends (late, and the test says so) instead of hanging.
class Fifo
{
public:
    Fifo(const QString& path, std::chrono::milliseconds release) : m_path(QFile::encodeName(path))
    {
        m_made = ::mkfifo(m_path.constData(), 0600) == 0;
        m_writer = std::thread([this, release] {
            std::this_thread::sleep_for(release);
            const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        });
    }
    ~Fifo() { m_writer.join(); }
    bool made() const { return m_made; }

private:
    QByteArray m_path;
    bool m_made = false;
    std::thread m_writer;
};

constexpr std::chrono::milliseconds kRelease{2000};
constexpr qint64 kQuickMs = 1000;

} // namespace

TEST(FileRead, ReadsRegularFilesWithinTheLimitAndNothingElse)
{
    QTemporaryDir tmp;
    const QString dir = tmp.path();
    WriteBytes(dir + "/ten", "0123456789");
    WriteBytes(dir + "/empty", "");
    QDir().mkdir(dir + "/folder");
    QFile::link(dir + "/ten", dir + "/link");
    struct Case
    {
        const char* name;
        std::size_t limit;
        FileReadStatus status;
        const char* bytes;
    } cases[] = {
        {"ten", 10, FileReadStatus::Ok, "0123456789"},
        {"ten", 9, FileReadStatus::TooLarge, ""},
        {"empty", 10, FileReadStatus::Ok, ""},
        {"link", 10, FileReadStatus::Ok, "0123456789"}, // a link to a regular file is read
        {"missing", 10, FileReadStatus::Missing, ""},
        {"folder", 10, FileReadStatus::NotAFile, ""},
    };
    for (const Case& c : cases) {
        std::string bytes = "left over";
        EXPECT_EQ(platform::ReadWholeFile(dir + "/" + c.name, c.limit, &bytes), c.status) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
    }
    // A kernel file that tells a size unlike its content is read to its end.
    std::string status;
    EXPECT_EQ(platform::ReadWholeFile(QStringLiteral("/proc/self/status"), 1 << 20, &status), FileReadStatus::Ok);
    EXPECT_NE(status.find("Pid:"), std::string::npos);
    EXPECT_EQ(platform::ReadWholeFile(QStringLiteral("/dev/zero"), 1 << 20, &status), FileReadStatus::NotAFile);

    Fifo fifo(dir + "/fifo", kRelease);
    ASSERT_TRUE(fifo.made());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(platform::ReadWholeFile(dir + "/fifo", 10, &status), FileReadStatus::NotAFile);
    EXPECT_LT(clock.elapsed(), kQuickMs);
}

// A FIFO in the place of the profile list does not stop the start, nor one swapped in for a file to
// import stop the window: both are answered at once, and nothing is written.
TEST(FileRead, AFifoInPlaceOfAStoredOrImportedFileIsAnsweredAtOnce)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/keyboard/";
    QDir().mkpath(folder);
    WriteBytes(tmp.path() + "/default.Json", R"({"Device":[{}]})");
    {
        Fifo fifo(folder + "ProfileList.ini", kRelease);
        ASSERT_TRUE(fifo.made());
        ProfileManager profiles(folder, tmp.path() + "/default.Json", 1);
        QElapsedTimer clock;
        clock.start();
        const ProfileOutcome outcome = profiles.Load();
        EXPECT_LT(clock.elapsed(), kQuickMs);
        EXPECT_EQ(outcome.result, ProfileResult::ReadFailed);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("ProfileList.ini")});
        ProfileListFile list(folder, tmp.path() + "/default.Json");
        clock.restart();
        EXPECT_EQ(list.SelectedProfileId(), "");
        EXPECT_LT(clock.elapsed(), kQuickMs);
    }
    QFile::remove(folder + "ProfileList.ini");
    ProfileManager profiles(folder, tmp.path() + "/default.Json", 1);
    ASSERT_TRUE(profiles.Load().ok());
    Fifo fifo(tmp.path() + "/swapped.json", kRelease);
    ASSERT_TRUE(fifo.made());
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(profiles.Import(tmp.path() + "/swapped.json", "swapped").result, ProfileResult::NotAProfile);
    // The reader the import uses looks at what it opened, not at the name looked at before.
    JsonReadStatus status = JsonReadStatus::Ok;
    EXPECT_TRUE(JsonFileHelper().ReadJsonFile(tmp.path() + "/swapped.json", &status).isNull());
    EXPECT_EQ(status, JsonReadStatus::Unreadable);
    EXPECT_LT(clock.elapsed(), kQuickMs);
    EXPECT_EQ(profiles.Entries().size(), 1u);
}

// A damaged file is kept once per damage, not once per read; a new damage gets its own backup.
TEST(StoredFiles, OneBackupPerDamage)
{
    QTemporaryDir tmp;
    const QString folder = tmp.path() + "/keyboard/";
    QDir().mkpath(folder);
    WriteBytes(tmp.path() + "/default.Json", R"({"Device":[{}]})");
    const QString list = folder + "ProfileList.ini";
    auto backups = [&] {
        return QDir(folder).entryList({QStringLiteral("ProfileList.ini*.bak")}, QDir::Files, QDir::Name);
    };
    for (const char* damage : {"{ damaged", "{ damaged", "{ damaged again"}) {
        WriteBytes(list, damage);
        for (int read = 0; read < 3; ++read) {
            bool mayWrite = false;
            ReadJsonForUpdate(JsonFileHelper(), list, &mayWrite);
            EXPECT_TRUE(mayWrite);
        }
        ProfileManager profiles(folder, tmp.path() + "/default.Json", 1);
        EXPECT_TRUE(profiles.Load().ok()) << damage;
    }
    EXPECT_EQ(backups(), (QStringList{QStringLiteral("ProfileList.ini.1.bak"), QStringLiteral("ProfileList.ini.bak")}));
    EXPECT_EQ(ReadBytes(list + ".bak"), "{ damaged");
    EXPECT_EQ(ReadBytes(list + ".1.bak"), "{ damaged again");
}

// Every member the program reads is checked before an import is stored; the shipped profiles pass.
TEST(ProfileSchema, ImportsAreCheckedMemberByMember)
{
    const char* src = std::getenv("ORVID_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    for (const char* shipped : {"keyboard.Json", "mouse.Json", "MousePad.Json", "HD.Json"}) {
        const Json::Value document =
            ReadJson(QString::fromUtf8(src) + QStringLiteral("/DefaultData/") + QString::fromUtf8(shipped));
        ASSERT_TRUE(document.isObject()) << shipped;
        EXPECT_EQ(ProfileSchemaProblem(document), "") << shipped;
    }
    const std::string nested = std::string(40, '[') + std::string(40, ']');
    struct Case
    {
        const char* what;
        std::string section; // one element of "Device"
        bool accepted;
    } cases[] = {
        {"known members of the right types", R"({"KeyList":[{"Assignment":2097193,"DefaultAssignment":2097193}],
            "LightInfo":{"Light":4,"MultiColor":true},"Unknown":{"x":[1,"a",null]}})", true},
        {"null members count as absent", R"({"KeyList":[{"Assignment":null}],"LightInfo":null})", true},
        {"assignment text", R"({"KeyList":[{"Assignment":"A"}]})", false},
        {"assignment 2^64-1", R"({"KeyList":[{"Assignment":18446744073709551615}]})", false},
        {"assignment above 24 bits", R"({"KeyList":[{"Assignment":16777216}]})", false},
        {"assignment fraction", R"({"KeyList":[{"Assignment":1.5}]})", false},
        {"default assignment negative", R"({"KeyList":[{"DefaultAssignment":-1}]})", false},
        {"key list an object", R"({"KeyList":{"Assignment":1}})", false},
        {"key an array", R"({"KeyList":[[1]]})", false},
        {"brightness text", R"({"LightInfo":{"Light":"9"}})", false},
        {"colour 256", R"({"LightInfo":{"Red":256}})", false},
        {"polling rate 1e300", R"({"SystemStages":{"PollingRate":1e300}})", false},
        {"custom colours nested wrong", R"({"CustomLightMode":{"LightColorInfo":[{"Red":1}]}})", false},
        {"custom group 99", R"({"CustomLightMode":{"CustomLightModeGroupIndex":99}})", false},
        {"dpi stages", R"({"DPIStages":{"StageDPIs":[{"StageDPIX":70000}]}})", false},
        {"equaliser band text", R"({"EQHzValueInfo":[[{"value":"loud"}]]})", false},
        {"section not an object", R"("section")", false},
        {"unknown member nested deep", R"({"Unknown":)" + nested + "}", false},
    };
    for (const Case& c : cases) {
        Json::Value document;
        ASSERT_TRUE(JsonFileHelper::ParseJsonText(
            R"({"profilename":"a","profileUUID":"b","Device":[)" + c.section + "]}", &document))
            << c.what;
        EXPECT_EQ(ProfileSchemaProblem(document).empty(), c.accepted) << c.what << ": "
                                                                      << ProfileSchemaProblem(document);
    }
}

// A stored profile whose key entries are not numbers keeps each key's own function, never 0.
TEST(ProfileSchema, BadKeyEntriesFallBackToEachKeysDefault)
{
    Json::Value section;
    ASSERT_TRUE(JsonFileHelper::ParseJsonText(R"({"KeyList":[
        {"Assignment":"A","DefaultAssignment":2097193},
        {"Assignment":18446744073709551615,"DefaultAssignment":"x"},
        {"Assignment":[1],"DefaultAssignment":null},
        "not an entry",
        {"Assignment":0,"DefaultAssignment":2097211},
        {"Assignment":1048832,"DefaultAssignment":2097212}]})",
                                              &section));
    Json::Value defaults;
    ASSERT_TRUE(JsonFileHelper::ParseJsonText(R"({"KeyList":[
        {"Assignment":1,"DefaultAssignment":2097193},
        {"Assignment":2,"DefaultAssignment":2097210},
        {"Assignment":3},
        {"Assignment":4,"DefaultAssignment":2097220}]})",
                                              &defaults));
    const std::vector<KeyListEntry> list = ReadKeyList(section, defaults);
    ASSERT_EQ(list.size(), 6u);
    const std::uint32_t current[] = {2097193, 2097210, 3, 2097220, 0, 1048832};
    const std::uint32_t factory[] = {2097193, 2097210, 3, 2097220, 2097211, 2097212};
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].current.Packed(), current[i]) << i;
        EXPECT_EQ(list[i].defaultAssignment.Packed(), factory[i]) << i;
    }
}

// A stored profile the program rewrites stays one an import accepts: members it does not read are
// not written out expanded (a deep one is left out, a shallow one too large goes), what it reads is
// kept, and the file as it was is kept as ".bak".
TEST(StoredFiles, ARewrittenProfileStaysOneAnImportAccepts)
{
    const char* src = std::getenv("ORVID_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    // 25 kB nested 250 deep: written styled as it was, over 9 MB.
    const std::string deep =
        ReadBytes(QString::fromUtf8(src) + QStringLiteral("/tests/data/profiles/deep-unknown-member.Json"));
    ASSERT_FALSE(deep.empty());
    // 1.3 MB nested 5 deep (an import would take it): written styled, some 8.5 MB.
    std::string wide = R"({"profilename":"wide","profileUUID":"2026_01_02_03_04_05_007","Comment":"members the )"
                       R"(program does not read stay when they fit","Device":[{"LightInfo":{"Light":4},"KeyList":[)"
                       R"({"Assignment":2097193,"DefaultAssignment":2097193}],"History":[[0)";
    for (int i = 1; i < 650000; ++i)
        wide += ",0";
    wide += "]]}]}";
    struct Case
    {
        const char* what;
        std::string stored;
    } cases[] = {{"nested deep", deep}, {"too large", wide}};
    for (const Case& c : cases) {
        QTemporaryDir tmp;
        const QString path = tmp.path() + "/p.Json";
        WriteBytes(path, c.stored);
        CKeyboardProfiledata data;
        data.SetProfilePath(path);
        data.LoadProfile(path);
        LightInfo light = data.GetLightInfo();
        ASSERT_EQ(light.light, 4) << c.what;
        light.light = 2;
        data.SetLightInfo(light);
        ASSERT_TRUE(data.Save()) << c.what;

        const std::string written = ReadBytes(path);
        EXPECT_LE(written.size(), static_cast<std::size_t>(ProfileManager::kMaxImportBytes)) << c.what;
        Json::Value document;
        ASSERT_TRUE(JsonFileHelper::ParseJsonText(written, &document)) << c.what;
        EXPECT_EQ(ProfileSchemaProblem(document), "") << c.what;
        const Json::Value& section = document["Device"][0];
        EXPECT_FALSE(section.isMember("History")) << c.what;
        EXPECT_EQ(section["LightInfo"]["Light"].asInt(), 2) << c.what;
        EXPECT_EQ(section["KeyList"][0]["Assignment"].asInt(), 2097193) << c.what;
        EXPECT_EQ(document["Comment"].asString(), "members the program does not read stay when they fit") << c.what;
        EXPECT_EQ(ReadBytes(path + ".bak"), c.stored) << c.what;

        // Saved again, nothing more goes and no second backup is made.
        ASSERT_TRUE(data.Save()) << c.what;
        EXPECT_EQ(ReadBytes(path), written) << c.what;
        EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files).size(), 2) << c.what << ": "
                                                                      << QDir(tmp.path()).entryList(QDir::Files).join(" ").toStdString();

        // And it imports again.
        const QString folder = tmp.path() + "/profiles/";
        QDir().mkpath(folder);
        ProfileManager profiles(folder, path, 1);
        EXPECT_TRUE(profiles.Import(path, QStringLiteral("again")).ok()) << c.what;
    }
}

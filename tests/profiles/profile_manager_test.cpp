// The profile operations on real files: the list file, the profile files and what is left in the
// folder after each operation, with the limits, broken lists and hostile imports.
#include "profiles/profile_manager.h"
#include "tests/profiles/test_files.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

using namespace orvid;
using orvid::test::Parse;
using orvid::test::ReadBytes;
using orvid::test::ReadJson;
using orvid::test::WriteBytes;

namespace {

// The fixture builds a "keyboard/" profile folder and, beside it, a default profile whose
// Assignment is 1 and whose CustomEQNameInfo is "d". Tests look for these two values to tell
// content that came from the default.
class ProfileManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The trailing slash matters because tests append file names straight onto folder.
        folder = tmp.path() + QStringLiteral("/keyboard/");
        ASSERT_TRUE(QDir().mkpath(folder));
        // The default profile lies outside the profile folder, so it is never counted among the
        // folder's profile files.
        defaultPath = tmp.path() + QStringLiteral("/keyboard.Json");
        WriteBytes(defaultPath, R"({"Device":[{"KeyList":[{"Assignment":1}],"CustomEQNameInfo":["d"]}]})");
    }
    // kind is passed to the manager as given. The reset test uses 7 to get the behaviour that
    // keeps the custom equaliser members, and every other test uses 1.
    ProfileManager Make(int kind = 1) { return ProfileManager(folder, defaultPath, kind); }
    // The list file holds JSON despite its .ini name, so it is read as JSON.
    Json::Value List() { return ReadJson(folder + QStringLiteral("ProfileList.ini")); }
    // The profile names in list order, which is what the expectations compare against.
    std::vector<std::string> Names()
    {
        std::vector<std::string> names;
        const Json::Value list = List();
        for (const Json::Value& e : list["profilelist"])
            names.push_back(e["profilename"].asString());
        return names;
    }
    // The profile files of the folder, by stem.
    QStringList ProfileFiles()
    {
        QStringList stems;
        // ProfileList.ini does not match the filter, so the count covers profile files only.
        // completeBaseName strips just the last suffix, leaving the identity.
        for (const QString& f : QDir(folder).entryList({QStringLiteral("*.Json")}, QDir::Files, QDir::Name))
            stems << QFileInfo(f).completeBaseName();
        return stems;
    }
    // A list of `count` profiles named "p1"... whose files exist.
    void WriteProfiles(int count, int select = 0)
    {
        Json::Value list(Json::objectValue);
        for (int i = 0; i < count; ++i) {
            const std::string id =
                "2024_03_09_17_05_41_" + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')).toStdString();
            Json::Value entry;
            entry["profilename"] = "p" + std::to_string(i + 1);
            entry["profileUUID"] = id;
            list["profilelist"].append(entry);
            WriteBytes(folder + QString::fromStdString(id) + ".Json",
                       R"({"Device":[{"KeyList":[{"Assignment":)" + std::to_string(100 + i) +
                           "}]}],\"profilename\":\"p" + std::to_string(i + 1) + "\",\"profileUUID\":\"" + id +
                           "\"}");
        }
        list["profileselect"] = select;
        // The list goes through the program's own writer, so it starts out in the stored format.
        // An ASSERT here only leaves this helper, not the test.
        ASSERT_TRUE(JsonFileHelper().WriteJsonFile(folder + "ProfileList.ini", list));
    }

    QTemporaryDir tmp;
    QString folder;
    QString defaultPath;
};

} // namespace

TEST_F(ProfileManagerTest, FirstStartMakesProfile1FromTheDefaultProfile)
{
    // With no list file yet, Load builds profile1 from the default profile, gives it a time-stamp
    // identity, selects it and writes its name and identity into the profile file too.
    ProfileManager profiles = Make();
    const ProfileOutcome outcome = profiles.Load();
    ASSERT_TRUE(outcome.ok());
    const Json::Value list = List();
    ASSERT_EQ(list["profilelist"].size(), 1u);
    EXPECT_EQ(list["profilelist"][0]["profilename"].asString(), "profile1");
    const std::string id = list["profilelist"][0]["profileUUID"].asString();
    EXPECT_TRUE(ProfileManager::IsTimeStampId(id)) << id;
    EXPECT_EQ(list["profileselect"].asInt(), 0);
    const Json::Value profile = ReadJson(folder + QString::fromStdString(id) + ".Json");
    EXPECT_EQ(profile["profilename"].asString(), "profile1");
    EXPECT_EQ(profile["profileUUID"].asString(), id);
    EXPECT_EQ(profile["Device"][0]["KeyList"][0]["Assignment"].asInt(), 1);
    EXPECT_EQ(profiles.SelectedId(), id);
}

TEST_F(ProfileManagerTest, NamesOfNewCopiedAndImportedProfiles)
{
    // Every entry shares one identity, since naming looks only at the names.
    auto entries = [](std::initializer_list<const char*> names) {
        std::vector<ProfileListEntry> list;
        for (const char* n : names)
            list.push_back({QString::fromUtf8(n), "2024_01_01_00_00_00_000"});
        return list;
    };
    struct Case
    {
        const char* what;
        QString got;
        const char* expected;
    };
    // FirstFreeName skips names taken regardless of case: profile1 and PROFILE2 are used, so the
    // gap at 3 is chosen before 5. CopyName keeps adding " copy" because "WORK copy" already
    // blocks "work copy". ImportName adds a counter, and a blank or format-only title falls back
    // to the first free profile name.
    const Case cases[] = {
        {"new", ProfileManager::FirstFreeName(entries({"profile1", "PROFILE2", "profile4"})), "profile3"},
        {"new in empty", ProfileManager::FirstFreeName({}), "profile1"},
        {"copy", ProfileManager::CopyName("work", entries({"work", "WORK copy"})), "work copy copy"},
        {"copy free", ProfileManager::CopyName("work", entries({"work"})), "work copy"},
        {"import", ProfileManager::ImportName("gaming", entries({"gaming", "Gaming(1)"})), "gaming(1)(2)"},
        {"import free", ProfileManager::ImportName("fps", entries({"gaming"})), "fps"},
        {"import blank title", ProfileManager::ImportName("  ", entries({"profile1"})), "profile2"},
        // A file's title with characters a typed name may not hold: they are left out.
        {"import bidi title", ProfileManager::ImportName(QStringLiteral("evil\u202Egnp"), entries({})), "evilgnp"},
        {"import format-only title", ProfileManager::ImportName(QStringLiteral("\u2066\u200B"), entries({})),
         "profile1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got.toStdString(), c.expected) << c.what;
}

TEST_F(ProfileManagerTest, AddCopyDeleteAndSelectOnDisk)
{
    // Three profiles with p3 (index 2) selected. Add appends at index 3, selects it, names it
    // profile1 because no p-name blocks that, and fills it from the default (Assignment 1).
    WriteProfiles(3, 2);
    ProfileManager profiles = Make();
    // A new profile is stored as the selection, from the default profile.
    ProfileOutcome added = profiles.Add();
    ASSERT_TRUE(added.ok());
    EXPECT_EQ(added.index, 3);
    EXPECT_EQ(List()["profileselect"].asInt(), 3);
    EXPECT_EQ(Names(), (std::vector<std::string>{"p1", "p2", "p3", "profile1"}));
    const std::string newId = List()["profilelist"][3]["profileUUID"].asString();
    EXPECT_EQ(
        ReadJson(folder + QString::fromStdString(newId) + ".Json")["Device"][0]["KeyList"][0]["Assignment"]
            .asInt(),
        1);

    // A copy takes the source's device sections; the selection stays.
    ASSERT_TRUE(profiles.Copy(1).ok());
    EXPECT_EQ(List()["profileselect"].asInt(), 3);
    const Json::Value copyEntry = List()["profilelist"][4];
    EXPECT_EQ(copyEntry["profilename"].asString(), "p2 copy");
    const Json::Value copy =
        ReadJson(folder + QString::fromStdString(copyEntry["profileUUID"].asString()) + ".Json");
    EXPECT_EQ(copy["Device"][0]["KeyList"][0]["Assignment"].asInt(), 101);
    EXPECT_EQ(copy["profilename"].asString(), "p2 copy");
    EXPECT_EQ(copy["profileUUID"].asString(), copyEntry["profileUUID"].asString());

    // Deleting the first entry selects entry 0 and removes its file.
    const QString firstFile = folder + "2024_03_09_17_05_41_000.Json";
    // After deleting index 0 the list reads p2, p3, profile1, p2 copy, and the deleted entry's
    // file is gone.
    ProfileOutcome deleted = profiles.Delete(0);
    ASSERT_TRUE(deleted.ok());
    EXPECT_EQ(deleted.index, 0);
    EXPECT_EQ(List()["profileselect"].asInt(), 0);
    EXPECT_FALSE(QFile::exists(firstFile));
    EXPECT_EQ(Names(), (std::vector<std::string>{"p2", "p3", "profile1", "p2 copy"}));
    // Deleting a later one selects the one before it.
    deleted = profiles.Delete(2);
    EXPECT_EQ(deleted.index, 1);
    EXPECT_EQ(profiles.SelectedId(), "2024_03_09_17_05_41_002");
    EXPECT_EQ(ProfileFiles().size(), 3);

    // Index 2 is now "p2 copy", so its identity becomes the selection.
    ASSERT_TRUE(profiles.Select(2).ok());
    EXPECT_EQ(List()["profileselect"].asInt(), 2);
    EXPECT_EQ(profiles.SelectedId(), copyEntry["profileUUID"].asString());
}

TEST_F(ProfileManagerTest, TheLastProfileIsNeverDeleted)
{
    // With a single profile, Delete reports Nothing and the list file keeps every byte.
    WriteProfiles(1);
    const std::string before = ReadBytes(folder + "ProfileList.ini");
    ProfileManager profiles = Make();
    EXPECT_EQ(profiles.Delete(0).result, ProfileResult::Nothing);
    EXPECT_EQ(ReadBytes(folder + "ProfileList.ini"), before);
    EXPECT_EQ(ProfileFiles().size(), 1);
}

TEST_F(ProfileManagerTest, FiftyProfilesRefuseAddCopyAndImport)
{
    // A folder already at kMaxProfiles. Add, Copy and Import all report Limit without writing the
    // list or adding a file.
    WriteProfiles(ProfileManager::kMaxProfiles);
    const QString import = tmp.path() + "/gaming.json";
    WriteBytes(import, R"({"profilename":"x","profileUUID":"y","Device":[]})");
    const std::string before = ReadBytes(folder + "ProfileList.ini");
    ProfileManager profiles = Make();
    EXPECT_EQ(profiles.Add().result, ProfileResult::Limit);
    EXPECT_EQ(profiles.Copy(0).result, ProfileResult::Limit);
    EXPECT_EQ(profiles.Import(import, "gaming").result, ProfileResult::Limit);
    EXPECT_EQ(ReadBytes(folder + "ProfileList.ini"), before);
    EXPECT_EQ(ProfileFiles().size(), ProfileManager::kMaxProfiles);
}

TEST_F(ProfileManagerTest, RenameChecksBlankAndTakenNamesIgnoringCase)
{
    // The cases run in order on the same profile, so stored is the name left by the last success.
    // Both the list and the profile file must hold it.
    WriteProfiles(2);
    ProfileManager profiles = Make();
    struct Case
    {
        QString name;
        ProfileResult expected;
        const char* stored;
    };
    // Renaming p1 to itself is Done, so the entry's own name is not counted as taken, while "P2"
    // is taken regardless of case. Bidi controls, tabs and line separators are refused.
    const Case cases[] = {
        {QStringLiteral("  "), ProfileResult::NameBlank, "p1"},
        {QStringLiteral(""), ProfileResult::NameBlank, "p1"},
        {QStringLiteral("P2"), ProfileResult::NameTaken, "p1"},
        {QStringLiteral("p1"), ProfileResult::Done, "p1"},
        {QStringLiteral("游戏 1"), ProfileResult::Done, "游戏 1"},
        {QStringLiteral("evil\u202Egnp.exe"), ProfileResult::NameRefused, "游戏 1"},
        {QStringLiteral("a\u2067b\u2069"), ProfileResult::NameRefused, "游戏 1"},
        {QStringLiteral("tab\tname"), ProfileResult::NameRefused, "游戏 1"},
        {QStringLiteral("a\u2028b"), ProfileResult::NameRefused, "游戏 1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(profiles.Rename(0, c.name).result, c.expected) << c.name.toStdString();
        EXPECT_EQ(Names()[0], c.stored) << c.name.toStdString();
        EXPECT_EQ(ReadJson(folder + "2024_03_09_17_05_41_000.Json")["profilename"].asString(), c.stored);
    }
}

// Each case starts from two valid profiles with p2 selected and then overwrites the list with the
// case's bytes.
TEST_F(ProfileManagerTest, BrokenListsAreRebuiltFromTheProfileFiles)
{
    struct Case
    {
        const char* what;
        std::string list;
        std::vector<std::string> names; // after the load
        int selected;
        bool backup;
    };
    const std::string good0 = R"({"profilename":"p1","profileUUID":"2024_03_09_17_05_41_000"})";
    // A list that cannot be used is rebuilt from the profile files and its bytes are kept in a
    // .bak file. An out-of-range selection is just reset to 0 with no backup. A path-like identity
    // is dropped, leaving only p1 listed while p2's file stays on disk.
    const Case cases[] = {
        {"not JSON", "{\"profilelist\": [", {"p1", "p2"}, 0, true},
        {"list not an array", R"({"profilelist": 7, "profileselect": 1})", {"p1", "p2"}, 0, true},
        {"selection out of range",
         R"({"profilelist": [)" + good0 + R"(], "profileselect": 9})",
         {"p1"},
         0,
         false},
        {"negative selection",
         R"({"profilelist": [)" + good0 + R"(], "profileselect": -1})",
         {"p1"},
         0,
         false},
        {"identity with a path",
         R"({"profilelist": [{"profilename":"evil","profileUUID":"../../etc/passwd"},)" + good0 +
             R"(], "profileselect": 1})",
         {"p1"},
         0,
         true},
        {"only bad identities",
         R"({"profilelist": [{"profilename":"evil","profileUUID":"/tmp/x"}]})",
         {"p1", "p2"},
         0,
         true},
    };
    for (const Case& c : cases) {
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        WriteProfiles(2, 1);
        WriteBytes(folder + "ProfileList.ini", c.list);
        ProfileManager profiles = Make();
        const ProfileOutcome outcome = profiles.Load();
        ASSERT_TRUE(outcome.ok()) << c.what;
        EXPECT_EQ(Names(), c.names) << c.what;
        EXPECT_EQ(List()["profileselect"].asInt(), c.selected) << c.what;
        EXPECT_EQ(QFile::exists(folder + "ProfileList.ini.bak"), c.backup) << c.what;
        if (c.backup)
            EXPECT_EQ(ReadBytes(folder + "ProfileList.ini.bak"), c.list) << c.what;
        // Every profile file is still there, and every entry names one.
        EXPECT_EQ(ProfileFiles().size(), 2) << c.what;
        const Json::Value list = List();
        for (const Json::Value& e : list["profilelist"])
            EXPECT_TRUE(QFile::exists(folder + QString::fromStdString(e["profileUUID"].asString()) + ".Json"))
                << c.what;
    }
}

TEST_F(ProfileManagerTest, ExportAndImportRoundTrip)
{
    WriteProfiles(2);
    ProfileManager profiles = Make();
    const QString out = tmp.path() + "/out.json";
    ASSERT_TRUE(profiles.Export(1, out).ok());
    // The exported file carries the same JSON value as the profile file.
    EXPECT_EQ(ReadJson(out), ReadJson(folder + "2024_03_09_17_05_41_001.Json"));

    // "p2" already exists regardless of case, so the title "P2" becomes "P2(1)". The import gets a
    // new time-stamp identity, copies Device, and leaves the selection at 0.
    const ProfileOutcome imported = profiles.Import(out, "P2");
    ASSERT_TRUE(imported.ok());
    EXPECT_EQ(Names(), (std::vector<std::string>{"p1", "p2", "P2(1)"}));
    EXPECT_EQ(List()["profileselect"].asInt(), 0);
    const std::string id = List()["profilelist"][2]["profileUUID"].asString();
    EXPECT_TRUE(ProfileManager::IsTimeStampId(id));
    const Json::Value document = ReadJson(folder + QString::fromStdString(id) + ".Json");
    EXPECT_EQ(document["profilename"].asString(), "P2(1)");
    EXPECT_EQ(document["profileUUID"].asString(), id);
    EXPECT_EQ(document["Device"], ReadJson(out)["Device"]);
}

TEST_F(ProfileManagerTest, HostileImportsChangeNothing)
{
    WriteProfiles(1);
    struct Case
    {
        const char* what;
        std::string bytes;
    };
    // 1 + (2^19 - 1) = 524288 zeros joined by commas is 1048575 bytes, about 1 MiB.
    std::string zeros = "0";
    for (int i = 1; i < (1 << 19); ++i)
        zeros += ",0";
    // Every case must give NotAProfile naming the imported file, leave the list's bytes as they
    // were and add no profile file.
    const Case cases[] = {
        {"not JSON", "\x7f"
                     "ELF\x01\x02"},
        {"empty", ""},
        {"array", R"([{"profilename":"a","profileUUID":"b"}])"},
        {"no name", R"({"profileUUID":"b","Device":[]})"},
        {"null identity", R"({"profilename":"a","profileUUID":null})"},
        {"device not an array", R"({"profilename":"a","profileUUID":"b","Device":"rm -rf"})"},
        {"too large", R"({"profilename":"a","profileUUID":"b","pad":")" +
                          std::string(ProfileManager::kMaxImportBytes, 'x') + "\"}"},
        // Members the program reads, of the wrong type or range: the keyboard would get 00 00 00.
        {"key assignment text", R"({"profilename":"a","profileUUID":"b","Device":[{"KeyList":[{"Assignment":"x"}]}]})"},
        {"key assignment 2^64-1",
         R"({"profilename":"a","profileUUID":"b","Device":[{"KeyList":[{"Assignment":18446744073709551615}]}]})"},
        {"brightness 1e300", R"({"profilename":"a","profileUUID":"b","Device":[{"LightInfo":{"Light":1e300}}]})"},
        {"section not an object", R"({"profilename":"a","profileUUID":"b","Device":[7]})"},
        // 1 MiB that the program's writer would store as some 20 MB: never stored larger than an
        // import may be.
        {"grows when stored", R"({"profilename":"a","profileUUID":"b","pad":[[[[[[[[)" + zeros + "]]]]]]]]}"},
    };
    const std::string before = ReadBytes(folder + "ProfileList.ini");
    for (const Case& c : cases) {
        const QString path = tmp.path() + "/hostile.json";
        WriteBytes(path, c.bytes);
        // A new manager for each case, so nothing from one import carries into the next.
        ProfileManager profiles = Make();
        const ProfileOutcome outcome = profiles.Import(path, "hostile");
        EXPECT_EQ(outcome.result, ProfileResult::NotAProfile) << c.what;
        EXPECT_EQ(outcome.file, path) << c.what;
        EXPECT_EQ(ReadBytes(folder + "ProfileList.ini"), before) << c.what;
        EXPECT_EQ(ProfileFiles().size(), 1) << c.what;
    }
    // A profile whose identity is a path gets an identity of its own, inside the folder.
    const QString path = tmp.path() + "/odd.json";
    // The import succeeds, but the entry is named from the title "odd" and not from profilename,
    // and its identity is a new one inside the folder, not the path given.
    WriteBytes(path, R"({"profilename":"../../x","profileUUID":"../../../tmp/owned","Device":[{}]})");
    ProfileManager profiles = Make();
    ASSERT_TRUE(profiles.Import(path, "odd").ok());
    EXPECT_EQ(Names(), (std::vector<std::string>{"p1", "odd"}));
    EXPECT_EQ(ProfileFiles().size(), 2);
    EXPECT_FALSE(QFile::exists(tmp.path() + "/owned.Json"));
}

// A profile the program repaired may have lost its names; its export carries the list's names and
// imports again.
TEST_F(ProfileManagerTest, TheExportOfARepairedProfileImports)
{
    WriteProfiles(2);
    // Entry 1's file keeps only Device, losing its name and identity members. Export must fill
    // them in from the list entry, or the import below would be refused.
    WriteBytes(folder + "2024_03_09_17_05_41_001.Json", R"({"Device":[{"KeyList":[{"Assignment":7}]}]})");
    ProfileManager profiles = Make();
    const QString out = tmp.path() + "/repaired.json";
    ASSERT_TRUE(profiles.Export(1, out).ok());
    EXPECT_EQ(ReadJson(out)["profilename"].asString(), "p2");
    EXPECT_EQ(ReadJson(out)["profileUUID"].asString(), "2024_03_09_17_05_41_001");
    const ProfileOutcome imported = profiles.Import(out, "repaired");
    ASSERT_TRUE(imported.ok());
    EXPECT_EQ(Names(), (std::vector<std::string>{"p1", "p2", "repaired"}));
}

TEST_F(ProfileManagerTest, ResetRestoresDefaultsAndAHeadsetKeepsItsEqualisers)
{
    WriteProfiles(1);
    const QString file = folder + "2024_03_09_17_05_41_000.Json";
    WriteBytes(file, R"({"profilename":"p1","profileUUID":"2024_03_09_17_05_41_000",
        "Device":[{"KeyList":[{"Assignment":55}],"CustomEQNameInfo":["mine"],"CustomEQHzValueInfo":[[1,2]]}]})");
    // Kind 1 takes the whole default, so CustomEQNameInfo becomes "d". Kind 7 keeps the profile's
    // own equaliser members. Both keep the name and identity.
    for (int kind : {1, 7}) {
        ProfileManager profiles = Make(kind);
        const std::string before = ReadBytes(file);
        ASSERT_TRUE(profiles.Reset(0).ok());
        const Json::Value reset = ReadJson(file);
        EXPECT_EQ(reset["Device"][0]["KeyList"][0]["Assignment"].asInt(), 1) << kind;
        EXPECT_EQ(reset["profilename"].asString(), "p1");
        EXPECT_EQ(reset["profileUUID"].asString(), "2024_03_09_17_05_41_000");
        if (kind == 7) {
            EXPECT_EQ(reset["Device"][0]["CustomEQNameInfo"][0].asString(), "mine");
            EXPECT_EQ(reset["Device"][0]["CustomEQHzValueInfo"][0][1].asInt(), 2);
        } else {
            EXPECT_EQ(reset["Device"][0]["CustomEQNameInfo"][0].asString(), "d");
            // The custom content is put back, so the kind 7 pass starts from the same file.
            WriteBytes(file, before);
        }
    }
}

TEST_F(ProfileManagerTest, AFailedWriteIsReportedWithTheFile)
{
    // The data folder is a file: nothing can be written below it.
    const QString blocked = tmp.path() + "/blocked/";
    // A plain file takes the place of the folder, so nothing below "blocked/" can be created.
    WriteBytes(tmp.path() + "/blocked", "x");
    ProfileManager profiles(blocked, defaultPath, 1);
    const ProfileOutcome first = profiles.Load();
    EXPECT_EQ(first.result, ProfileResult::WriteFailed);
    // The failure names a file inside the folder that could not be written.
    EXPECT_TRUE(first.file.startsWith(blocked)) << first.file.toStdString();

    WriteProfiles(1);
    ProfileManager good = Make();
    const QString out = tmp.path() + "/blocked/out.json";
    // Exporting below the plain file fails and reports exactly the target path.
    const ProfileOutcome exported = good.Export(0, out);
    EXPECT_EQ(exported.result, ProfileResult::WriteFailed);
    EXPECT_EQ(exported.file, out);
}

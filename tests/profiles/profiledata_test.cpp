// CBasicProfiledata on real files: loading and seeding, saving, unusable files, the shared records
// and their conversions.
#include "profiles/basic_profiledata.h"
#include "profiles/profile_document.h"

#include "test_files.h"

#include <QDir>

namespace orvid {
namespace {

using test::Parse;
using test::ReadBytes;
using test::ReadJson;
using test::WriteBytes;

// The default profile's only section, shared by the fixture and the expectations. Its first
// KeyList entry, 2097193, is the value the key-list tests expect when a stored entry cannot be
// read.
constexpr const char* kDefaultSection = R"({"LightInfo": {"SelectItem": 4, "Light": 9, "Speed": 2},
                                           "KeyList": [{"Assignment": 2097193, "DefaultAssignment": 2097193}]})";

// Gives each test a fresh temporary folder. It holds a default profile file and a
// CBasicProfiledata whose default and active profile paths point into that folder.
class ProfileDataTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The default profile has to exist before any load, because seeding, missing-key fallbacks
        // and repairs all copy from it.
        WriteBytes(Path("default.Json"), std::string(R"({"Device": [)") + kDefaultSection + "]}");
        data.SetDefaultProfilePath(Path("default.Json"));
        // Save writes to this path, so tests that change the path before saving control where, or
        // whether, the write lands.
        data.SetProfilePath(Path("p.Json"));
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    // Loads a profile file holding `section` as its only section.
    void LoadSection(const std::string& section)
    {
        // Overwrites p.Json on every call and reloads it, so a test can reload several times with
        // one data object.
        WriteBytes(Path("p.Json"), R"({"Device": [)" + section + "]}");
        data.LoadProfile(Path("p.Json"));
    }

    // Declared before data, so data is destroyed while the folder still exists; the folder and its
    // files go when the fixture does.
    QTemporaryDir dir;
    CBasicProfiledata data;
};

TEST_F(ProfileDataTest, FileWithoutSectionIsSeededFromTheDefaultKeepingItsNames)
{
    // Three shapes with no usable section: no Device member, an empty Device array, and a null
    // element. None counts as unusable, which is why no .bak is expected, and each keeps its
    // profilename and profileUUID.
    const char* documents[] = {
        R"({"profilename": "work", "profileUUID": "2024_03_09_17_05_41_007"})",
        R"({"profilename": "work", "profileUUID": "2024_03_09_17_05_41_007", "Device": []})",
        R"({"profilename": "work", "profileUUID": "2024_03_09_17_05_41_007", "Device": [null]})",
    };
    // The same data object is reused, so each iteration also shows that reloading reseeds the file
    // again.
    for (const char* document : documents) {
        WriteBytes(Path("p.Json"), document);
        const Json::Value section = data.LoadProfile(Path("p.Json"));
        EXPECT_EQ(section, Parse(kDefaultSection)) << document;
        const Json::Value stored = ReadJson(Path("p.Json"));
        EXPECT_EQ(stored["Device"][0], Parse(kDefaultSection)) << document;
        EXPECT_EQ(stored["profilename"].asString(), "work") << document;
        EXPECT_EQ(stored["profileUUID"].asString(), "2024_03_09_17_05_41_007") << document;
        // The in-memory name comes from the file that was just seeded, not from the default
        // profile, which has no name.
        EXPECT_EQ(data.GetProfileName(), "work");
        EXPECT_FALSE(QFileInfo::exists(Path("p.Json.bak"))) << document;
    }
}

TEST_F(ProfileDataTest, MissingFileIsCreatedWithTheDefaultSection)
{
    // A missing file is written with Device holding only the default section. No other members are
    // added, and the write is not reported as failed.
    data.LoadProfile(Path("new.Json"));
    EXPECT_EQ(ReadJson(Path("new.Json")), Parse(std::string(R"({"Device": [)") + kDefaultSection + "]}"));
    EXPECT_FALSE(data.LastWriteFailed());
}

TEST_F(ProfileDataTest, ExistingSectionIsLoadedAndTheFileLeftAlone)
{
    // An existing valid section is returned as is, and the stored bytes stay byte-for-byte the
    // same, so loading does not rewrite a good file.
    const std::string bytes = R"({"Device": [{"LightInfo": {"Light": 5}}], "profilename": "a"})";
    WriteBytes(Path("p.Json"), bytes);
    EXPECT_EQ(data.LoadProfile(Path("p.Json"))["LightInfo"]["Light"].asInt(), 5);
    EXPECT_EQ(ReadBytes(Path("p.Json")), bytes);
}

// A file that cannot be used is kept as ".bak" before defaults replace it; its names survive when
// they can be found in the text.
TEST_F(ProfileDataTest, UnusableFileIsKeptAsBakAndItsNamesRecovered)
{
    struct Case
    {
        const char* bytes;
        const char* name;
        const char* uuid;
    };
    // Cases in order: truncated JSON whose names, escaped quotes included, are still found in the
    // text; a top-level array with no names; Device not an array; a Device element that is not an
    // object.
    const Case cases[] = {
        {R"({"profilename" : "gaming \"pro\"", "profileUUID" : "2024_01_02_03_04_05_006", "Device" : [ {)",
         "gaming \"pro\"", "2024_01_02_03_04_05_006"},
        {R"([1, 2, 3])", nullptr, nullptr},
        {R"({"profilename": "x", "Device": 7})", "x", nullptr},
        {R"({"profilename": "y", "Device": ["not a section"]})", "y", nullptr},
    };
    for (const Case& c : cases) {
        // Clears the previous backup, so each case writes plain p.Json.bak rather than the
        // numbered name a second backup gets.
        QDir(dir.path()).remove("p.Json.bak");
        WriteBytes(Path("p.Json"), c.bytes);
        EXPECT_EQ(data.LoadProfile(Path("p.Json")), Parse(kDefaultSection)) << c.bytes;
        EXPECT_EQ(ReadBytes(Path("p.Json.bak")), c.bytes);
        const Json::Value stored = ReadJson(Path("p.Json"));
        EXPECT_EQ(stored["Device"][0], Parse(kDefaultSection)) << c.bytes;
        EXPECT_EQ(stored.isMember("profilename"), c.name != nullptr) << c.bytes;
        if (c.name) {
            EXPECT_EQ(stored["profilename"].asString(), c.name);
        }
        if (c.uuid) {
            EXPECT_EQ(stored["profileUUID"].asString(), c.uuid);
        }
    }
}

TEST_F(ProfileDataTest, IdentityOfAnUnparseableFileComesFromItsName)
{
    // The stem of the file name has the same shape as the UUIDs above. The expectation is that it
    // becomes profileUUID when the text gives no identity.
    const QString path = Path("2024_05_06_07_08_09_010.Json");
    WriteBytes(path, "garbage");
    data.LoadProfile(path);
    EXPECT_EQ(ReadJson(path)["profileUUID"].asString(), "2024_05_06_07_08_09_010");
    EXPECT_EQ(ReadBytes(path + ".bak"), "garbage");
}

TEST_F(ProfileDataTest, SecondUnusableFileGetsItsOwnBackup)
{
    // The first damaged load leaves p.Json.bak. The second finds that name taken and writes
    // p.Json.1.bak, so the first backup is not overwritten.
    WriteBytes(Path("p.Json"), "first");
    data.LoadProfile(Path("p.Json"));
    WriteBytes(Path("p.Json"), "second");
    data.LoadProfile(Path("p.Json"));
    EXPECT_EQ(ReadBytes(Path("p.Json.bak")), "first");
    EXPECT_EQ(ReadBytes(Path("p.Json.1.bak")), "second");
}

TEST_F(ProfileDataTest, FileThatCannotBeBackedUpIsNotReplaced)
{
    // A directory at the profile path exists but cannot be read or backed up. The load must still
    // hand back the default section in memory, report the failed write, and leave the directory in
    // place; Save fails the same way.
    ASSERT_TRUE(QDir(dir.path()).mkdir("p.Json")); // exists, cannot be read as a file
    EXPECT_EQ(data.LoadProfile(Path("p.Json")), Parse(kDefaultSection));
    EXPECT_TRUE(data.LastWriteFailed());
    EXPECT_TRUE(QFileInfo(Path("p.Json")).isDir());
    EXPECT_FALSE(data.Save());
    EXPECT_TRUE(QFileInfo(Path("p.Json")).isDir());
}

TEST_F(ProfileDataTest, SaveSectionKeepsOtherMembersAndCreatesAMissingFile)
{
    WriteBytes(Path("p.Json"), R"({"profilename": "a", "profileUUID": "u", "extra": [1]})");
    // SaveSection keeps profilename, profileUUID and the unknown member extra, and adds the
    // section as the single element of Device.
    ASSERT_TRUE(data.SaveSection(Parse(R"({"LightInfo": {"Light": 1}})"), Path("p.Json")));
    EXPECT_EQ(
        ReadJson(Path("p.Json")),
        Parse(
            R"({"profilename": "a", "profileUUID": "u", "extra": [1], "Device": [{"LightInfo": {"Light": 1}}]})"));

    // With no file at the target, the written document holds only Device.
    ASSERT_TRUE(data.SaveSection(Parse(R"({"KeyList": []})"), Path("missing.Json")));
    EXPECT_EQ(ReadJson(Path("missing.Json")), Parse(R"({"Device": [{"KeyList": []}]})"));
}

TEST_F(ProfileDataTest, FailedSaveIsReportedAndMemoryKeepsTheChange)
{
    data.LoadProfile(Path("p.Json"));
    // The folder does not exist, so the write fails. The change made next must survive in memory
    // until a later Save to a writable path stores it.
    data.SetProfilePath(Path("no-such-folder/p.Json"));
    LightInfo info = data.GetLightInfo();
    info.light = 3;
    data.SetLightInfo(info);
    EXPECT_FALSE(data.Save());
    EXPECT_TRUE(data.LastWriteFailed());
    EXPECT_FALSE(data.LastWriteError().isEmpty());
    EXPECT_EQ(data.GetLightInfo().light, 3);

    data.SetProfilePath(Path("p.Json"));
    EXPECT_TRUE(data.Save());
    EXPECT_FALSE(data.LastWriteFailed());
    EXPECT_EQ(ReadJson(Path("p.Json"))["Device"][0]["LightInfo"]["Light"].asInt(), 3);
}

TEST_F(ProfileDataTest, LightInfoConversions)
{
    // Out-of-range values trace as: Light 300 & 0xFF = 44, Speed -1 wraps to 255, Green 256 wraps
    // to 0, Blue 1.9 truncates to 1, and MultiColor 2 is read as true, so 1.
    LoadSection(R"({"LightInfo": {"SelectItem": 20, "Light": 300, "Speed": -1, "Fx": 1, "MultiColor": 2,
                    "Red": 255, "Green": 256, "Blue": 1.9, "ZZCCLedMode": 3, "CustomGroup": 2, "OldLedmode": 7}})");
    const LightInfo info = data.GetLightInfo();
    EXPECT_EQ(info.selectItem, 20);
    EXPECT_EQ(info.light, 44); // low 8 bits of 300
    EXPECT_EQ(info.speed, 255);
    EXPECT_EQ(info.multiColor, 1); // read as a boolean
    EXPECT_EQ(info.green, 0);
    EXPECT_EQ(info.blue, 1);
    EXPECT_EQ(info.zzccLedMode, 3);
    EXPECT_EQ(info.customGroup, 2);
    EXPECT_EQ(info.oldLedMode, 7);

    data.SetLightInfo(info);
    ASSERT_TRUE(data.Save());
    const Json::Value stored = ReadJson(Path("p.Json"))["Device"][0]["LightInfo"];
    // All 11 members written back, including Fx and the three mode fields; MultiColor goes out as
    // the integer 1, not as a boolean.
    EXPECT_EQ(stored.size(), 11u);
    EXPECT_TRUE(stored["MultiColor"].isInt());
    EXPECT_EQ(stored["MultiColor"].asInt(), 1);
    EXPECT_EQ(stored["Light"].asInt(), 44);
}

TEST_F(ProfileDataTest, SectionWithoutLightInfoReadsZeroAndSavesNull)
{
    LoadSection(R"({"KeyList": []})");
    // With no LightInfo or AudioLightInfo, the getters return all-zero structs. Saving then leaves
    // LightInfo present but null rather than filled with zeros.
    EXPECT_EQ(data.GetLightInfo(), LightInfo{});
    EXPECT_EQ(data.GetAudioLightInfo(), AudioLightInfo{});
    ASSERT_TRUE(data.Save());
    const Json::Value stored = ReadJson(Path("p.Json"))["Device"][0];
    EXPECT_TRUE(stored.isMember("LightInfo"));
    EXPECT_TRUE(stored["LightInfo"].isNull());
}

TEST_F(ProfileDataTest, AudioLightInfoRoundTrip)
{
    // 7ColorFlags 5 reads as a boolean and so comes back as 1; ColorTypeFlags true also becomes 1.
    LoadSection(R"({"AudioLightInfo": {"AudioMode": 3, "BkColorR": 1, "FgColorB": 9, "7ColorFlags": 5,
                    "ColorTypeFlags": true}})");
    AudioLightInfo info = data.GetAudioLightInfo();
    EXPECT_EQ(info.audioMode, 3);
    EXPECT_EQ(info.bkColorR, 1);
    EXPECT_EQ(info.fgColorB, 9);
    EXPECT_EQ(info.sevenColorFlags, 1);
    EXPECT_EQ(info.colorTypeFlags, 1);
    info.bkColorG = 200;
    data.SetAudioLightInfo(info);
    ASSERT_TRUE(data.Save());
    // Reloading from disk must give back exactly the struct that was set, bkColorG included.
    data.LoadProfile(Path("p.Json"));
    EXPECT_EQ(data.GetAudioLightInfo(), info);
}

// A member whose type does not convert reads as missing and never throws; the setters repair the
// containers they write into.
TEST_F(ProfileDataTest, MembersOfTheWrongTypeReadAsMissing)
{
    // Wrong types at three depths: whole members of the wrong kind, fields of the wrong kind with
    // malformed key entries, and numbers far outside int range. Each must read as zero or missing.
    const char* sections[] = {
        R"({"LightInfo": "bright", "AudioLightInfo": [1], "LightList": {"a": 1}, "KeyList": "x"})",
        R"({"LightInfo": {"Light": "300", "Red": [1], "MultiColor": {}, "Fx": null}, "KeyList": [5, "x", []]})",
        R"({"LightInfo": {"Light": 1e300, "Red": -1e300}, "KeyList": [{"Assignment": "258", "DefaultAssignment": {}}]})",
    };
    for (const char* section : sections) {
        LoadSection(section);
        const LightInfo info = data.GetLightInfo();
        EXPECT_EQ(info.light, 0) << section;
        EXPECT_EQ(info.red, 0) << section;
        EXPECT_EQ(info.multiColor, 0) << section;
        // The result is not checked; the call only has to return without throwing on an
        // AudioLightInfo that is an array.
        data.GetAudioLightInfo();
        EXPECT_TRUE(data.GetLightList().empty()) << section;
        // A key entry that is not a number keeps the key's own function (here the shipped
        // profile's first key), never 0; where the shipped profile has no entry, nothing is known.
        const std::vector<KeyListEntry> keys = data.GetKeyList();
        for (std::size_t i = 0; i < keys.size(); ++i) {
            // Entry 0 falls back to the default profile's first key. Later indices have no default
            // entry to fall back to, so they read as 0.
            EXPECT_EQ(keys[i].current.Packed(), i == 0 ? 2097193u : 0u) << section;
            EXPECT_EQ(keys[i].defaultAssignment.Packed(), i == 0 ? 2097193u : 0u) << section;
        }
        data.SetLightInfo(info);
        // The setters must rebuild a KeyList that was a string or held non-objects, and a
        // LightInfo that was a string. Bytes {0, 0x20, 0, 4} pack to 0x200004.
        data.SetKeyList({KeyListEntry{{0, 0x20, 0, 4}, {}}});
        ASSERT_TRUE(data.Save()) << section;
        const Json::Value stored = ReadJson(Path("p.Json"))["Device"][0];
        EXPECT_EQ(stored["KeyList"][0]["Assignment"].asInt(), 0x200004) << section;
        EXPECT_TRUE(stored["LightInfo"].isObject()) << section;
    }
}

TEST_F(ProfileDataTest, KeyListPacksThreeBytes)
{
    // Three empty entries push the tested one to index 3. 258 = 0x000102 unpacks after the index
    // as 0, 1, 2, and 2097193 = 0x200029 as 0x20, 0x00, 0x29.
    LoadSection(R"({"KeyList": [{}, {}, {}, {"Assignment": 258, "DefaultAssignment": 2097193}]})");
    const std::vector<KeyListEntry> keys = data.GetKeyList();
    ASSERT_EQ(keys.size(), 4u);
    EXPECT_EQ(keys[3].current, (KeyAssignmentBytes{3, 0, 1, 2}));
    EXPECT_EQ(keys[3].defaultAssignment, (KeyAssignmentBytes{3, 0x20, 0x00, 0x29}));
    data.SetKeyList(keys);
    ASSERT_TRUE(data.Save());
    EXPECT_EQ(ReadJson(Path("p.Json"))["Device"][0]["KeyList"][3]["Assignment"].asInt(), 258);
}

TEST_F(ProfileDataTest, SetKeyListWithFewerEntriesChangesOnlyThose)
{
    std::string keyList;
    for (int i = 0; i < 8; ++i) {
        keyList += (i ? "," : "") + std::string(R"({"Assignment": )") + std::to_string(100 + i) +
                   R"(, "DefaultAssignment": )" + std::to_string(200 + i) + "}";
    }
    LoadSection(R"({"KeyList": [)" + keyList + "]}");
    // Only five entries, and their defaultAssignment is left default-constructed. The check below
    // shows SetKeyList writes only Assignment, and only for indices it is given.
    std::vector<KeyListEntry> five(5);
    for (std::uint16_t i = 0; i < 5; ++i) {
        // Each entry packs 0x700000 plus its index, so any overwritten slot can be told apart from
        // the stored 100 + i values.
        five[i].current = KeyAssignmentBytes::Unpack(i, 0x700000u + i);
    }
    data.SetKeyList(five);
    ASSERT_TRUE(data.Save());
    const Json::Value stored = ReadJson(Path("p.Json"))["Device"][0]["KeyList"];
    ASSERT_EQ(stored.size(), 8u);
    for (Json::ArrayIndex i = 0; i < 8; ++i) {
        EXPECT_EQ(stored[i]["Assignment"].asInt(),
                  i < 5 ? 0x700000 + static_cast<int>(i) : 100 + static_cast<int>(i));
        EXPECT_EQ(stored[i]["DefaultAssignment"].asInt(), 200 + static_cast<int>(i));
    }
}

TEST_F(ProfileDataTest, LightListKeepsNullElementsAsAbsentEntries)
{
    // A null element becomes a LightListEntry with present 0. The number 5 becomes present 1 with
    // zero fields. LEDDirection 7 is read as a boolean.
    LoadSection(R"({"LightList": [{"LEDREGMode": 2, "LEDBrightness": 4, "LEDSpeed": 1, "LEDDirection": 7,
                    "LEDMultiColor": 0, "red": 1, "green": 2, "blue": 3}, null, 5]})");
    const std::vector<LightListEntry> list = data.GetLightList();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].present, 1);
    EXPECT_EQ(list[0].ledRegMode, 2);
    EXPECT_EQ(list[0].ledDirection, 1); // boolean
    EXPECT_EQ(list[0].blue, 3);
    EXPECT_EQ(list[1], LightListEntry{});
    EXPECT_EQ(list[2].present, 1);
    EXPECT_EQ(list[2].ledRegMode, 0);
}

TEST_F(ProfileDataTest, OtherSectionIsEditedWithoutTouchingTheActiveOne)
{
    // The active profile's first key is 1. The other profile's is 7340032 = 0x700000, whose middle
    // byte a2 is 0x70.
    LoadSection(R"({"KeyList": [{"Assignment": 1}]})");
    WriteBytes(Path("other.Json"),
               R"({"profilename": "o", "Device": [{"KeyList": [{"Assignment": 7340032}]}]})");
    data.LoadOtherProfile(Path("other.Json"));
    std::vector<KeyListEntry> keys = data.GetOtherKeyList();
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].current.a2, 0x70);
    // The other profile's entry names no DefaultAssignment. Copying the default back therefore
    // writes the default profile's first key, and the other file keeps its profilename.
    keys[0].current = keys[0].defaultAssignment;
    data.SetOtherKeyList(keys);
    ASSERT_TRUE(data.SaveOtherSection(Path("other.Json")));
    // The entry names no factory assignment: the shipped profile's for that key.
    EXPECT_EQ(ReadJson(Path("other.Json"))["Device"][0]["KeyList"][0]["Assignment"].asInt(), 2097193);
    EXPECT_EQ(ReadJson(Path("other.Json"))["profilename"].asString(), "o");
    // Editing and saving the other section must not reach the active section loaded earlier.
    EXPECT_EQ(data.GetKeyList()[0].current.Packed(), 1u);
}

TEST_F(ProfileDataTest, DeviceIndexOutsideTheTableIsRefused)
{
    // Both indices fall outside the table and are ignored, so the index stays 0 and the seeded
    // file holds a single section.
    data.SetDeviceIndex(1000000);
    data.SetDeviceIndex(-1);
    EXPECT_EQ(data.GetDeviceIndex(), 0);
    data.LoadProfile(Path("p.Json"));
    EXPECT_EQ(ReadJson(Path("p.Json"))["Device"].size(), 1u);
}

// Adds a light configuration path and loads a section whose SelectItem is 1, so effect steps are
// found through that configuration.
class EffectListTest : public ProfileDataTest
{
protected:
    void SetUp() override
    {
        ProfileDataTest::SetUp();
        data.SetLightConfigPath(Path("velto_light.config"));
        LoadSection(R"({"LightInfo": {"SelectItem": 1}})");
        data.GetLightInfo();
    }
    void UseStem(const std::string& stem)
    {
        // The first inner entry carries another Guid, so only the second entry, the one at
        // SelectItem 1, can supply the stem. The stem goes into the JSON unescaped.
        WriteBytes(Path("velto_light.config"),
                   R"({"LightInfo": [[{"Guid": "unused"}, {"LightName": "mine", "Guid": ")" + stem +
                       R"("}]]})");
        data.LoadLightConfig(Path("velto_light.config"));
    }
};

TEST_F(EffectListTest, StepsComeFromTheStemsFileInTheConfigurationsFolder)
{
    // The step's cycle is read from the member spelt Cyle. The second step leaves most members
    // out, and they read as 0.
    WriteBytes(Path("fx1.light"), R"({"LEDEffectList": [
        {"LEDREGMode": 0, "LEDBrightness": 9, "LEDSpeed": 4, "LEDDirection": 3, "LEDMultiColor": 2,
         "red": 255, "green": 1, "blue": 2, "Time": 1000, "Cyle": -1},
        {"LEDREGMode": 4, "Time": 2000}]})");
    UseStem("fx1");
    const std::vector<LedEffect> steps = data.GetEffectList();
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].ledBrightness, 9);
    // Unlike LightList, effect steps keep LEDDirection and LEDMultiColor as integers.
    EXPECT_EQ(steps[0].ledDirection, 3); // integers here, not booleans
    EXPECT_EQ(steps[0].ledMultiColor, 2);
    EXPECT_EQ(steps[0].time, 1000);
    EXPECT_EQ(steps[0].cycle, -1);
    EXPECT_EQ(steps[1].ledRegMode, 4);
    EXPECT_EQ(steps[1].time, 2000);
}

TEST_F(EffectListTest, StemThatLeavesTheFolderIsRefused)
{
    QDir(dir.path()).mkdir("sub");
    WriteBytes(Path("sub/fx.light"), R"({"LEDEffectList": [{"Time": 1}]})");
    WriteBytes(Path("sub/..light"), R"({"LEDEffectList": [{"Time": 1}]})");
    // Covers a parent escape, a forward-slash and a backslash separator, an absolute path, ".."
    // and an empty stem. Matching files exist under sub, so an empty result comes from refusing
    // the stem, not from a missing file.
    for (const char* stem : {"../fx", "sub/fx", "/etc/passwd", "sub\\\\fx", "..", ""}) {
        UseStem(stem);
        EXPECT_TRUE(data.GetEffectList().empty()) << stem;
    }
}

TEST_F(EffectListTest, NoConfigurationMeansNoSteps)
{
    // A configuration file that does not exist gives no stem, and so no steps.
    data.LoadLightConfig(Path("missing.config"));
    EXPECT_TRUE(data.GetEffectList().empty());
}

} // namespace
} // namespace orvid

namespace orvid {
namespace {

TEST(ReadJsonForUpdate, KeepsAnUnusableFileBeforeItIsReplaced)
{
    QTemporaryDir dir;
    const JsonFileHelper json;
    bool mayWrite = false;
    // A missing file reads as null and may be written, with no backup made.
    EXPECT_TRUE(ReadJsonForUpdate(json, dir.filePath("missing.ini"), &mayWrite).isNull());
    EXPECT_TRUE(mayWrite);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("missing.ini.bak")));

    test::WriteBytes(dir.filePath("list.ini"), R"({"profilelist": [)");
    // Unparseable text also reads as null and may be written, but only after its bytes are kept as
    // list.ini.bak.
    EXPECT_TRUE(ReadJsonForUpdate(json, dir.filePath("list.ini"), &mayWrite).isNull());
    EXPECT_TRUE(mayWrite);
    EXPECT_EQ(test::ReadBytes(dir.filePath("list.ini.bak")), R"({"profilelist": [)");

    test::WriteBytes(dir.filePath("ok.ini"), R"({"profileselect": 2})");
    EXPECT_EQ(ReadJsonForUpdate(json, dir.filePath("ok.ini"), &mayWrite)["profileselect"].asInt(), 2);
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("ok.ini.bak")));

    // A directory at the path cannot be backed up, so mayWrite turns false and the caller must not
    // replace it.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.ini"));
    ReadJsonForUpdate(json, dir.filePath("folder.ini"), &mayWrite);
    EXPECT_FALSE(mayWrite);
}

} // namespace
} // namespace orvid

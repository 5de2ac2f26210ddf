// The shipped DefaultData files against the device tables, the folders, first-start seeding and
// the light-name lists.
#include "profiles/data_folders.h"
#include "profiles/keyboard_profiledata.h"
#include "profiles/light_name_lists.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/vo6533_profiledata.h"

#include "test_files.h"

#include <QDir>

#include <cstdlib>

namespace orvid {
namespace {

using test::ReadBytes;
using test::ReadJson;
using test::WriteBytes;

// Returns the source tree's DefaultData folder with a trailing slash, or an empty string when
// ORVID_SOURCE_DIR is unset; the fixture skips every test in that case.
QString SourceDefaultData()
{
    const QString source = qEnvironmentVariable("ORVID_SOURCE_DIR");
    return source.isEmpty() ? QString() : source + QStringLiteral("/DefaultData/");
}

class DefaultDataTest : public ::testing::Test
{
protected:
    // ORVID_DATA_DIR points the code under test at the shipped files in the source tree.
    // XDG_DATA_HOME points at a fresh temporary folder, so user data writes stay out of the real
    // home.
    void SetUp() override
    {
        if (SourceDefaultData().isEmpty()) {
            GTEST_SKIP() << "ORVID_SOURCE_DIR is not set";
        }
        qputenv("ORVID_DATA_DIR", qgetenv("ORVID_SOURCE_DIR"));
        qputenv("XDG_DATA_HOME", home.path().toUtf8());
    }
    void TearDown() override { qunsetenv("ORVID_DATA_DIR"); }

    // Loads a device kind's default profile into `data` through a fresh user profile file.
    void LoadDefault(CBasicProfiledata& data, const char* folderName)
    {
        // The default profile comes from DefaultData, while the profile path is a new
        // timestamp-named file in the user's device folder, so loading starts from a fresh user
        // file.
        data.SetDefaultProfilePath(DefaultProfilePath(QString::fromLatin1(folderName)));
        const QString path = DeviceDataFolder(QString::fromLatin1(folderName)) +
                             QString::fromStdString(JsonFileHelper::MakeTimeStampName()) + ".Json";
        data.SetProfilePath(path);
        // A non-object result means no usable profile came back; LastWriteFailed then checks that
        // no write made while loading failed.
        ASSERT_TRUE(data.LoadProfile(path).isObject()) << folderName;
        ASSERT_FALSE(data.LastWriteFailed());
    }

    QTemporaryDir home;
};

// The device page table: key positions and lights of mouse, keyboard, mouse pad and headset.
struct DeviceRow
{
    // folder names the device folder under the user data folder and in DefaultData. slot is the
    // device index passed to ReadLightNameLists. keys and lights are the expected list sizes, and
    // builtInModes is the expected number of default light modes.
    const char* folder;
    int slot;
    std::size_t keys;
    std::size_t lights;
    std::size_t builtInModes;
};
constexpr DeviceRow kDevices[] = {
    {"mouse", 1, 11, 15, 12},
    {"keyboard", 0, 170, 170, 31},
    {"MousePad", 2, 0, 15, 9},
    {"HD", 3, 0, 13, 9},
};

TEST_F(DefaultDataTest, EveryDefaultProfileFitsItsDevice)
{
    DeviceLightNameLists names;
    for (const DeviceRow& row : kDevices) {
        CBasicProfiledata data;
        LoadDefault(data, row.folder);
        EXPECT_EQ(data.GetKeyList().size(), row.keys) << row.folder;
        for (const KeyListEntry& key : data.GetKeyList()) {
            EXPECT_EQ(key.current, key.defaultAssignment) << row.folder;
        }
        const std::vector<LightListEntry> lights = data.GetLightList();
        // A profile may carry no light list at all; when it has one, its size must match the
        // device.
        EXPECT_TRUE(lights.empty() || lights.size() == row.lights) << row.folder;

        ReadLightNameLists(row.slot, DeviceDataFolder(row.folder), DefaultDataFolder(), &names);
        ASSERT_EQ(names.defaultLightNames.size(), row.builtInModes) << row.folder;
        const LightInfo info = data.GetLightInfo();
        // selectItem is about to index defaultLightVisible, so it must first be shown to be below
        // the mode count.
        ASSERT_LT(info.selectItem, row.builtInModes) << row.folder;
        EXPECT_EQ(names.defaultLightVisible[info.selectItem], 1) << row.folder;
        for (std::size_t m = 0; m < row.builtInModes; ++m) {
            EXPECT_EQ(names.defaultLightValues[m], static_cast<int>(m)) << row.folder; // device number = mode
            EXPECT_FALSE(names.defaultLightNames[m].isEmpty()) << row.folder;
        }
        // Slot 0, the keyboard, allows a brightness up to 9; the other devices allow up to 4.
        EXPECT_LE(info.light, row.slot == 0 ? 9 : 4) << row.folder; // the brightness slider's maximum
        EXPECT_LE(info.speed, 4) << row.folder;
        EXPECT_FALSE(names.areaLightNames.empty()) << row.folder;
    }
}

TEST_F(DefaultDataTest, KeyboardDefaults)
{
    CKeyboardProfiledata keyboard;
    LoadDefault(keyboard, "keyboard");
    const std::vector<KeyListEntry> keys = keyboard.GetKeyList();
    EXPECT_EQ(keys[0].current.Packed(), 0x200029u);   // Esc
    EXPECT_EQ(keys[110].current.Packed(), 0xA00100u); // Fn
    EXPECT_EQ(keys[125].current.Packed(), 0x208000u);
    EXPECT_EQ(keys[169].current.Packed(), 0x200000u);
    const KeyboardSettings settings = keyboard.GetKeyboardSettings();
    EXPECT_LE(settings.pollingRate, 3);
    EXPECT_LE(settings.repeatDelay, 3);
    const std::vector<CustomLightColor> colors =
        keyboard.GetCustomLightColors(keyboard.GetCustomLightGroup(), 170);
    EXPECT_EQ(colors[0], (CustomLightColor{255, 255, 255, 255}));
    EXPECT_EQ(colors[169], (CustomLightColor{255, 255, 255, 255}));
}

TEST_F(DefaultDataTest, MouseDefaults)
{
    CMouseProfiledata mouse;
    LoadDefault(mouse, "mouse");
    const std::vector<DpiStage> stages = mouse.GetDpiStages();
    ASSERT_EQ(stages.size(), 5u);
    EXPECT_LT(mouse.GetActiveDpiStage(), 5);
    for (const DpiStage& stage : stages) {
        EXPECT_EQ(stage.stageActive, 1);
        EXPECT_LE(stage.dpiX, 48); // the linear part of every sensor's scale
    }
    EXPECT_EQ(mouse.GetKeyList()[0].current.Packed(), 0x100100u);
    EXPECT_EQ(mouse.GetKeyList()[10].current.Packed(), 0x147802u);
    EXPECT_LE(mouse.GetMouseSettings().reportStage, 4);
    EXPECT_EQ(mouse.GetCorrectList().size(), 3u);
}

TEST_F(DefaultDataTest, HeadsetDefaultsHoldThePresetRows)
{
    CVo6533Profiledata headset;
    LoadDefault(headset, "HD");
    // Rows 1 and 12 are the first and last presets, the same range that eqType is held to below.
    EXPECT_EQ(headset.GetEqValues(1), (std::vector<int>{7, 11, 2, -3, -1, 4, 9, 12, 9, 5}));
    EXPECT_EQ(headset.GetEqValues(12), (std::vector<int>{2, 1, -2, -4, -8, 4, 12, 16, 18, 15}));
    const HeadsetSettings settings = headset.GetHeadsetSettings();
    EXPECT_GE(settings.eqType, 1);
    EXPECT_LE(settings.eqType, 12);
    EXPECT_GE(settings.magicType, 1);
    EXPECT_LE(settings.magicType, 4);
    EXPECT_TRUE(headset.GetCustomEqNames().empty());
}

TEST_F(DefaultDataTest, SmallFilesHaveTheirLayout)
{
    const Json::Value languages = ReadJson(DefaultDataFolder() + "Language.config")["Language"];
    ASSERT_GE(languages.size(), 2u);
    EXPECT_EQ(languages[0]["Language_ID"].asInt(), 2052);
    EXPECT_EQ(languages[1]["Language_ID"].asInt(), 1033);
    for (const Json::Value& language : languages) {
        EXPECT_TRUE(language["Language_file"].isString());
        EXPECT_TRUE(language["Language_name"].isString());
        EXPECT_TRUE(language["Language_text"].isString());
    }
    const Json::Value styles = ReadJson(DefaultDataFolder() + "AudioFile.json")["Device"]["AudioLightInfo"];
    // Each style entry is a member of AudioLightInfo, so size() counts the members.
    EXPECT_EQ(styles.size(), 17u);
    EXPECT_EQ(styles["nStyleName3"].asString(), "第三组");
    const Json::Value colours = ReadJson(DefaultDataFolder() + "color_option_info.config")["coloroptioninfo"];
    EXPECT_EQ(colours["palletDialogcoloroption"].size(), 20u);
    // Each palette colour is stored as a string of eight characters.
    EXPECT_EQ(colours["palletDialogcoloroption"][0]["color"].asString().size(), 8u);
    for (int gun = 0; gun < 4; ++gun) {
        const Json::Value events =
            ReadJson(DefaultDataFolder() + QStringLiteral("ShootData_%1.Shoot").arg(gun))["Events"];
        ASSERT_EQ(events.size(), 180u) << gun; // 30 bullets of six events
        EXPECT_EQ(events[0]["Action"].asString(), "down");
        EXPECT_EQ(events[3]["Type"].asInt(), 5);
    }
}

TEST_F(DefaultDataTest, FirstStartCreatesAndSeedsTheUserFolders)
{
    // The user folder is XDG_DATA_HOME plus the application folder, ending in a slash.
    EXPECT_EQ(UserDataFolder(), home.path() + "/Orvid Sync/");
    // Seeding creates one folder per device and copies the shared JSON files from DefaultData.
    ASSERT_TRUE(SeedUserData());
    for (const DeviceRow& row : kDevices) {
        EXPECT_TRUE(QFileInfo(home.path() + "/Orvid Sync/" + row.folder).isDir()) << row.folder;
    }
    EXPECT_EQ(ReadJson(UserDataFolder() + "AudioFile.json"),
              ReadJson(DefaultDataFolder() + "AudioFile.json"));
    EXPECT_EQ(ReadJson(UserDataFolder() + "color_option_info.config"),
              ReadJson(DefaultDataFolder() + "color_option_info.config"));

    // The user's own copy is kept; an unusable one is backed up and replaced.
    WriteBytes(UserDataFolder() + "AudioFile.json", R"({"Device": {"mine": 1}})");
    WriteBytes(UserDataFolder() + "color_option_info.config", "{broken");
    // The second seeding leaves the readable user copy as it is. The copy that does not parse has
    // its bytes saved to a .bak file and is then replaced by the default.
    ASSERT_TRUE(SeedUserData());
    EXPECT_EQ(ReadJson(UserDataFolder() + "AudioFile.json")["Device"]["mine"].asInt(), 1);
    EXPECT_EQ(ReadBytes(UserDataFolder() + "color_option_info.config.bak"), "{broken");
    EXPECT_EQ(ReadJson(UserDataFolder() + "color_option_info.config"),
              ReadJson(DefaultDataFolder() + "color_option_info.config"));
}

TEST_F(DefaultDataTest, FolderNamesStayInsideTheUserFolder)
{
    EXPECT_EQ(DeviceDataFolder("keyboard"), home.path() + "/Orvid Sync/keyboard/");
    // Each of these names is empty or would resolve to the user folder itself or outside it, so
    // DeviceDataFolder returns an empty path for all of them.
    for (const char* name : {"..", "../x", "a/b", "", "."}) {
        EXPECT_TRUE(DeviceDataFolder(QString::fromLatin1(name)).isEmpty()) << name;
    }
    // With XDG_DATA_HOME unset, the folder falls back to ~/.local/share, the XDG default.
    qunsetenv("XDG_DATA_HOME");
    EXPECT_EQ(UserDataFolder(), QDir::homePath() + "/.local/share/Orvid Sync/");
    qputenv("XDG_DATA_HOME", "relative/path"); // not absolute: ignored
    EXPECT_EQ(UserDataFolder(), QDir::homePath() + "/.local/share/Orvid Sync/");
}

TEST_F(DefaultDataTest, ProgramDataFolderIsSetByTheProgramAndOverriddenByTheEnvironment)
{
    // ORVID_DATA_DIR, which SetUp points at the source tree, takes precedence over the folder set
    // by the program.
    SetProgramDataFolder("/opt/orvid");
    EXPECT_EQ(ProgramDataFolder(), QString::fromLocal8Bit(qgetenv("ORVID_SOURCE_DIR")) + "/");
    qunsetenv("ORVID_DATA_DIR");
    EXPECT_EQ(ProgramDataFolder(), "/opt/orvid/");
    EXPECT_EQ(DefaultDataFolder(), "/opt/orvid/DefaultData/");
    EXPECT_EQ(DefaultProfilePath("HD"), "/opt/orvid/DefaultData/HD.Json");
    // An empty folder clears the program-set value so later tests do not see it.
    SetProgramDataFolder(QString());

    // Without an installed copy beside the test program, the source tree wins over the install folder.
    const QString source = QString::fromLocal8Bit(qgetenv("ORVID_SOURCE_DIR"));
    // The source tree has a DefaultData folder, so it is chosen over an install folder that does
    // not exist.
    EXPECT_EQ(FindProgramDataFolder(source, "/nonexistent/share/orvid-sync"), source + "/");
    // The temporary home has no DefaultData, so the install folder is returned with a trailing
    // slash.
    EXPECT_EQ(FindProgramDataFolder(home.path(), "/usr/share/orvid-sync"), "/usr/share/orvid-sync/");
}

class LightNameListTest : public ::testing::Test
{
protected:
    // device and defaults are the folders passed as the device folder and the default data folder;
    // lists is the object that ReadLightNameLists fills.
    QTemporaryDir device;
    QTemporaryDir defaults;
    DeviceLightNameLists lists;
};

TEST_F(LightNameListTest, EachDeviceReadsItsOwnSlot)
{
    // default_light.json holds one array per device slot. Slot 1 has two modes, and only m0 gives
    // visible and value.
    WriteBytes(defaults.filePath("default_light.json"), R"({
        "DefaultLightName": [[{"LightName": "k0"}], [{"LightName": "m0", "visible": true, "value": 7},
                             {"LightName": "m1"}], [], []],
        "AreaLightName": [[], [{"LightName": "logo"}]]})");
    WriteBytes(device.filePath("velto_light.config"),
               R"({"LightInfo": [[{"LightName": "a"}, {"LightName": "b"},
        {"LightName": "c", "Guid": "x"}], [{"LightName": "mouse custom"}]]})");
    // For slot 1, m1's missing visible and value read as 0. The area names come from slot 1 of
    // AreaLightName, and the custom names from slot 1 of LightInfo in velto_light.config.
    ReadLightNameLists(1, device.path() + "/", defaults.path() + "/", &lists);
    EXPECT_EQ(lists.defaultLightNames, (std::vector<QString>{"m0", "m1"}));
    EXPECT_EQ(lists.defaultLightVisible, (std::vector<int>{1, 0}));
    EXPECT_EQ(lists.defaultLightValues, (std::vector<int>{7, 0}));
    EXPECT_EQ(lists.areaLightNames, (std::vector<QString>{"logo"}));
    EXPECT_EQ(lists.customLightNames, (std::vector<QString>{"mouse custom"}));
    ReadLightNameLists(0, device.path() + "/", defaults.path() + "/", &lists);
    // Slot 0 reads the first LightInfo array, and the extra Guid member on c does not keep that
    // name out.
    EXPECT_EQ(lists.customLightNames, (std::vector<QString>{"a", "b", "c"}));
    EXPECT_EQ(lists.defaultLightNames, (std::vector<QString>{"k0"}));
}

TEST_F(LightNameListTest, MissingSourcesKeepTheListsButMacrosAreCleared)
{
    // macro.config is the macro index file that slot 0 reads.
    WriteBytes(device.filePath("macro.config"), R"({"MacroInfo": [{"MacroName": "宏1", "Guid": "g"}]})");
    ReadLightNameLists(0, device.path() + "/", defaults.path() + "/", &lists);
    EXPECT_EQ(lists.macroNames, (std::vector<QString>{QStringLiteral("宏1")}));

    lists.defaultLightNames = {"kept"};
    lists.customLightNames = {"kept"};
    ReadLightNameLists(3, device.path() + "/", defaults.path() + "/", &lists); // headset: velto_macro.config
    // With no macro file the macro names are cleared. The light lists have no sources here either,
    // but they keep the values set just above.
    EXPECT_TRUE(lists.macroNames.empty());
    EXPECT_EQ(lists.defaultLightNames, (std::vector<QString>{"kept"}));
    EXPECT_EQ(lists.customLightNames, (std::vector<QString>{"kept"}));
    // Slot 2 also uses velto_macro.config, and slot 1 uses macro.config.
    EXPECT_EQ(MacroIndexFileName(2), "velto_macro.config");
    EXPECT_EQ(MacroIndexFileName(1), "macro.config");
}

} // namespace
} // namespace orvid

// The device-specific profile data: keyboard settings and custom colours, mouse DPI stages and
// settings, headset settings and equalisers. Each test loads a section from a real file and, where
// it writes, checks what reaches the file after Save.
#include "profiles/keyboard_profiledata.h"
#include "profiles/mouse_profiledata.h"
#include "profiles/vo6533_profiledata.h"

#include "test_files.h"

namespace orvid {
namespace {

using test::ReadJson;
using test::WriteBytes;

// Load writes the given section as the only element of the Device array in p.Json and loads it.
// Saved saves the data and reads that element back, so each test checks what actually reached the
// file.
template <typename Data> class DeviceDataTest : public ::testing::Test
{
protected:
    void Load(const std::string& section)
    {
        WriteBytes(path, R"({"Device": [)" + section + "]}");
        data.SetProfilePath(path);
        data.LoadProfile(path);
    }
    Json::Value Saved()
    {
        EXPECT_TRUE(data.Save());
        return ReadJson(path)["Device"][0];
    }
    QTemporaryDir dir;
    // path is built from dir, so dir must be declared first, because members are initialised in
    // declaration order.
    QString path = dir.filePath("p.Json");
    Data data;
};

using KeyboardDataTest = DeviceDataTest<CKeyboardProfiledata>;
using MouseDataTest = DeviceDataTest<CMouseProfiledata>;
using HeadsetDataTest = DeviceDataTest<CVo6533Profiledata>;

TEST_F(KeyboardDataTest, SettingsKeepTheirLow16BitsAndRoundTrip)
{
    Load(R"({"LightInfo": {}})");
    // A section without SystemStages gives all-zero settings.
    EXPECT_EQ(data.GetKeyboardSettings(), KeyboardSettings{});
    Load(
        R"({"SystemStages": {"Repeat": 31, "RepeatDelay": 2, "Key6Flag": 1, "PollingRate": 65537, "WFlag": "1"}})");
    KeyboardSettings settings = data.GetKeyboardSettings();
    // 65537 is 0x10001, so keeping the low 16 bits gives 1.
    EXPECT_EQ(settings.pollingRate, 1);
    EXPECT_EQ(settings.repeat, 31);
    EXPECT_EQ(settings.wFlag, 0); // a string does not convert
    settings.winFlag = 1;
    data.SetKeyboardSettings(settings);
    const Json::Value stages = Saved()["SystemStages"];
    EXPECT_EQ(stages["WinFlag"].asInt(), 1);
    EXPECT_EQ(stages["PollingRate"].asInt(), 1);
    // Six keys are written: the five that were loaded plus the new WinFlag.
    EXPECT_EQ(stages.size(), 6u);
}

TEST_F(KeyboardDataTest, MissingCustomColoursAreCreatedAsZeros)
{
    Load(R"({})");
    // Asking for group 2 of an empty profile creates the stored array up to group 2, as the save
    // below shows.
    const std::vector<CustomLightColor> colors = data.GetCustomLightColors(2, 170);
    ASSERT_EQ(colors.size(), 170u);
    EXPECT_EQ(colors[169], CustomLightColor{});
    const Json::Value groups = Saved()["CustomLightMode"]["LightColorInfo"];
    ASSERT_EQ(groups.size(), 3u);
    ASSERT_EQ(groups[2].size(), 170u);
    EXPECT_EQ(groups[2][0]["Alpha"].asInt(), 0);
    // Each colour is stored as an object with four members.
    EXPECT_EQ(groups[2][169].size(), 4u);
}

TEST_F(KeyboardDataTest, CustomColoursRoundTripAndPartialGroupsAreCompleted)
{
    Load(
        R"({"CustomLightMode": {"LightColorInfo": [[{"Red": 300, "Green": 1, "Blue": 2, "Alpha": 255}, null]]}})");
    std::vector<CustomLightColor> colors = data.GetCustomLightColors(0, 3);
    ASSERT_EQ(colors.size(), 3u);
    // Red 300 keeps its low 8 bits, 300 - 256 = 44. The null entry reads as a zero colour, and the
    // missing third entry is added.
    EXPECT_EQ(colors[0], (CustomLightColor{44, 1, 2, 255}));
    EXPECT_EQ(colors[1], CustomLightColor{});
    colors[2] = {9, 8, 7, 6};
    data.SetCustomLightColors(colors, 0);
    const Json::Value group = Saved()["CustomLightMode"]["LightColorInfo"][0];
    ASSERT_EQ(group.size(), 3u);
    EXPECT_EQ(group[2]["Red"].asInt(), 9);
    EXPECT_EQ(group[2]["Alpha"].asInt(), 6);
}

// A group number from a file is a position in the stored arrays only when it names a group.
TEST_F(KeyboardDataTest, HugeOrNegativeGroupNeverGrowsTheTable)
{
    // None of these stored values names a group: they are out of range or a string. Each one reads
    // as group 0, while the 3 below is kept.
    for (const char* stored : {"1000000000", "-3", "16", "\"7\""}) {
        Load(std::string(R"({"CustomLightMode": {"CustomLightModeGroupIndex": )") + stored + "}}");
        EXPECT_EQ(data.GetCustomLightGroup(), 0) << stored;
    }
    Load(R"({"CustomLightMode": {"CustomLightModeGroupIndex": 3}})");
    EXPECT_EQ(data.GetCustomLightGroup(), 3);

    Load(R"({})");
    // An out-of-range group still gives 170 colours on reading, but neither the colours nor the
    // group index may reach the stored table.
    for (int group : {1000000000, -1, CKeyboardProfiledata::kCustomLightGroups}) {
        EXPECT_EQ(data.GetCustomLightColors(group, 170).size(), 170u);
        data.SetCustomLightColors(std::vector<CustomLightColor>(170), group);
        data.SetCustomLightGroup(group);
    }
    // A requested light count of 1 << 30 is cut to kMaxCustomLights.
    EXPECT_EQ(data.GetCustomLightColors(0, 1 << 30).size(),
              static_cast<std::size_t>(CKeyboardProfiledata::kMaxCustomLights));
    const Json::Value saved = Saved();
    // Only one group is stored, and the refused group numbers left no group index in the file.
    EXPECT_EQ(saved["CustomLightMode"]["LightColorInfo"].size(), 1u);
    EXPECT_FALSE(saved["CustomLightMode"].isMember("CustomLightModeGroupIndex"));
}

TEST_F(MouseDataTest, DpiStagesAreThoseOfTheLoadedProfileOnly)
{
    Load(R"({})");
    // These six stages belong to the profile that is replaced by the next Load.
    data.SetDpiStages(std::vector<DpiStage>(6, DpiStage{1, 0, 99, 99, 1, 1, 1}));
    Load(R"({"DPIStages": {"StageActive": 2, "StageDPIs": [
        {"StageActive": 1, "StageDPIX": 12800, "StageDPIY": 65537, "StageColorR": 255},
        {"StageActive": 0}, {}, {"StageXY": 1}]}})");
    const std::vector<DpiStage> stages = data.GetDpiStages();
    ASSERT_EQ(stages.size(), 4u); // the earlier profile's stages 4 and 5 are not kept
    EXPECT_EQ(stages[0].dpiX, 12800);
    // StageDPIY 65537 reads as 1, in the same way as the keyboard polling rate above.
    EXPECT_EQ(stages[0].dpiY, 1);
    EXPECT_EQ(stages[0].red, 255);
    EXPECT_EQ(stages[3].stageXY, 1);
    EXPECT_EQ(data.GetActiveDpiStage(), 2);

    Load(R"({"LightInfo": {}})");
    EXPECT_TRUE(data.GetDpiStages().empty()); // a profile without stages has none
    EXPECT_EQ(data.GetActiveDpiStage(), 0);
}

TEST_F(MouseDataTest, DpiStagesAndActiveStageAreWritten)
{
    Load(R"({})");
    data.SetDpiStages({DpiStage{1, 0, 14, 14, 0, 0, 255}, DpiStage{0, 1, 30, 20, 255, 0, 0}});
    data.SetActiveDpiStage(1);
    const Json::Value dpi = Saved()["DPIStages"];
    EXPECT_EQ(dpi["StageActive"].asInt(), 1);
    ASSERT_EQ(dpi["StageDPIs"].size(), 2u);
    EXPECT_EQ(dpi["StageDPIs"][1]["StageDPIY"].asInt(), 20);
    EXPECT_EQ(dpi["StageDPIs"][1]["StageXY"].asInt(), 1);
    EXPECT_EQ(dpi["StageDPIs"][0]["StageColorB"].asInt(), 255);
}

TEST_F(MouseDataTest, SettingsAndReportStage)
{
    Load(R"({"SystemStages": {"DoubleClickTime": 500, "WheelScorlllinse": 3}})");
    MouseSettings settings = data.GetMouseSettings();
    EXPECT_EQ(settings.doubleClickTime, 500);
    EXPECT_EQ(settings.wheelScrollLines, 3);
    EXPECT_EQ(settings.reportStage, 0);
    Load(R"({"ReportStages": {"StageActive": 3}})");
    EXPECT_EQ(data.GetMouseSettings(), MouseSettings{}); // no "SystemStages": every field 0
    // settings still holds the first profile's values, so this writes them, with reportStage 2,
    // into the second profile.
    settings.reportStage = 2;
    data.SetMouseSettings(settings);
    const Json::Value saved = Saved();
    EXPECT_EQ(saved["ReportStages"]["StageActive"].asInt(), 2);
    // ScorllPage was in neither file and is written as 0.
    EXPECT_EQ(saved["SystemStages"]["ScorllPage"].asInt(), 0);
    EXPECT_EQ(saved["SystemStages"]["DoubleClickTime"].asInt(), 500);
}

TEST_F(MouseDataTest, CorrectListIsReadWithNames)
{
    Load(
        R"({"CorrectInfo": [{"CorrectPixThresh": 2, "CorrectMinSq": 4, "CorrectSelect": 1, "CorrectName": "轻"},
                             "x"]})");
    const std::vector<CorrectEntry> list = data.GetCorrectList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0], (CorrectEntry{2, 4, 1, QStringLiteral("轻")}));
    // The non-object entry reads as a default entry but keeps its place, so the list still has two
    // entries.
    EXPECT_EQ(list[1], CorrectEntry{});
}

TEST_F(HeadsetDataTest, SettingsRoundTrip)
{
    Load(R"({})");
    EXPECT_EQ(data.GetHeadsetSettings(), HeadsetSettings{});
    // The eight values are in HeadsetSettings field order. The fourth value, 2, is the one stored
    // as CustomEqSeletIndex, as checked below.
    data.SetHeadsetSettings(1, 4, 13, 2, 1, 75, 0, 50);
    Saved();
    // Reloading from the saved file shows that the values came back from disk.
    data.LoadProfile(path);
    EXPECT_EQ(data.GetHeadsetSettings(), (HeadsetSettings{1, 4, 13, 2, 1, 75, 0, 50}));
    EXPECT_EQ(ReadJson(path)["Device"][0]["SystemSetStages"]["CustomEqSeletIndex"].asInt(), 2);
}

TEST_F(HeadsetDataTest, EqTypeSelectsThePresetRow)
{
    // Builds EQHzValueInfo with an empty row 0 and rows 1 to 12 of ten bands each, where band b of
    // row r holds r*100+b; for example, row 7 band 9 is 709.
    std::string rows = "[[]";
    for (int r = 1; r <= 12; ++r) {
        rows += ",[";
        for (int b = 0; b < 10; ++b) {
            rows += (b ? "," : "") + std::string(R"({"value": )") + std::to_string(r * 100 + b) + "}";
        }
        rows += "]";
    }
    Load(R"({"EQHzValueInfo": )" + rows + "]}");
    struct Case
    {
        int type;
        int row;
    };
    // Types 0, 20 and -5 read row 1, while 1, 7 and 12 read their own row.
    for (const Case c : {Case{0, 1}, Case{20, 1}, Case{-5, 1}, Case{1, 1}, Case{7, 7}, Case{12, 12}}) {
        const std::vector<int> values = data.GetEqValues(c.type);
        ASSERT_EQ(values.size(), 10u) << c.type;
        EXPECT_EQ(values[0], c.row * 100) << c.type;
        EXPECT_EQ(values[9], c.row * 100 + 9) << c.type;
    }
    // Type 13 reads nothing, and setting it leaves the whole section unchanged.
    EXPECT_TRUE(data.GetEqValues(13).empty());
    const Json::Value before = data.ProfileSection();
    data.SetEqValues(13, std::vector<int>(10, 5));
    EXPECT_EQ(data.ProfileSection(), before);

    // Eleven values are given but only ten bands are stored, so the 77 is dropped and band 9 stays
    // 0.
    data.SetEqValues(5, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 77});
    const Json::Value row5 = Saved()["EQHzValueInfo"][5];
    ASSERT_EQ(row5.size(), 10u);
    EXPECT_EQ(row5[9]["value"].asInt(), 0);
}

TEST_F(HeadsetDataTest, MissingBandsAreCreatedAsZero)
{
    Load(R"({})");
    // Reading a missing row creates it as ten zero bands, which the save then writes as integers.
    EXPECT_EQ(data.GetEqValues(3), std::vector<int>(10, 0));
    EXPECT_EQ(data.GetCustomEqValues(1), std::vector<int>(10, 0));
    const Json::Value saved = Saved();
    ASSERT_EQ(saved["EQHzValueInfo"][3].size(), 10u);
    EXPECT_TRUE(saved["EQHzValueInfo"][3][9]["value"].isInt());
    ASSERT_EQ(saved["CustomEQHzValueInfo"][1].size(), 10u);
}

TEST_F(HeadsetDataTest, CustomEqualisersRoundTrip)
{
    Load(R"({})");
    data.SetCustomEqNames({QStringLiteral("低音"), QStringLiteral("vocal")});
    data.SetCustomEqValues(1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    Saved();
    data.LoadProfile(path);
    EXPECT_EQ(data.GetCustomEqNames(),
              (std::vector<QString>{QStringLiteral("低音"), QStringLiteral("vocal")}));
    EXPECT_EQ(data.GetCustomEqValues(1), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));

    // An empty name list leaves CustomEQNameInfo null in the saved file, and no names are read
    // back.
    data.SetCustomEqNames({});
    EXPECT_TRUE(Saved()["CustomEQNameInfo"].isNull());
    EXPECT_TRUE(data.GetCustomEqNames().empty());
}

// A custom slot from a file (the selected custom equaliser) outside the table reads zeros and
// never grows "CustomEQHzValueInfo".
TEST_F(HeadsetDataTest, CustomSlotOutsideTheTableIsRefused)
{
    Load(R"({"CustomEQHzValueInfo": [[{"value": 4}]]})");
    // kMaxCustomEqs is the first slot outside the table, and -1 and 1 << 30 are outside it as
    // well.
    for (int slot : {-1, CVo6533Profiledata::kMaxCustomEqs, 1 << 30}) {
        EXPECT_EQ(data.GetCustomEqValues(slot), std::vector<int>(10, 0)) << slot;
        data.SetCustomEqValues(slot, std::vector<int>(10, 1));
    }
    // Only the one loaded slot remains, because none of the refused writes added a slot.
    EXPECT_EQ(Saved()["CustomEQHzValueInfo"].size(), 1u);
}

} // namespace
} // namespace orvid

// The keyboard's key layout, key tables and macros, end to end through the simulated keyboard: what
// the device object learnt and wrote is read back from the simulator's memory and packet log.
#include "devices/device_notice.h"
#include "pages/device_key_button.h"
#include "pages/select_panel.h"
#include "platform/ui_language.h"
#include "tests/devices/keyboard_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace orvid::test {
namespace {

// The simulated keyboard numbers its keys by matrix column: Esc (position 0) is key index 10,
// F3 (position 3) key index 28, and the first of the four keys coded 20 00 00 is index 21.
constexpr int kEscIndex = 10;
constexpr int kF3Index = 28;
constexpr int kFirstEmptyIndex = 21;

std::vector<int> Codes(const std::vector<LoggedPacket>& requests)
{
    std::vector<int> codes;
    for (const LoggedPacket& p : requests) {
        codes.push_back(p.bytes[3]);
    }
    return codes;
}

KeyListEntry Assign(int position, uint8_t type, uint8_t data1, uint8_t data2)
{
    KeyListEntry record = DefaultKeyList()[static_cast<size_t>(position)];
    record.current = {static_cast<uint16_t>(position), type, data1, data2};
    return record;
}

std::vector<uint8_t> Code(const std::vector<uint8_t>& table, int keyIndex)
{
    return {table.begin() + 3 * keyIndex, table.begin() + 3 * keyIndex + 3};
}

using KeyboardTables = KeyboardOnDevsim;

TEST_F(KeyboardTables, LoadRunsTheWholeSequenceAndCreatesTheFirstProfile)
{
    sim.log("keyboard");
    Load();

    // Begin, information block, key table (378 bytes in 56-byte packets), key-light table, end;
    // the settings (profile number, then its block); the information block back with byte 7 set.
    const std::vector<int> expected = {0x01, 0x03, 0x07, 0x07, 0x07, 0x07, 0x07, 0x07,
                                       0x07, 0x1B, 0x1B, 0x1B, 0x02, 0x05, 0x05, 0x04};
    EXPECT_EQ(Codes(sim.requests("keyboard")), expected);
    EXPECT_EQ(sim.dump("keyboard", "info", 7, 1), std::vector<uint8_t>{1});
    EXPECT_EQ(keyboard->GetInfoBlock()[7], 1);
    EXPECT_EQ(keyboard->GetCommandChannel().maxBlockLength(), 3 * 126);

    JsonFileHelper json;
    const Json::Value list = json.ReadJsonFile(DataFolder() + QStringLiteral("ProfileList.ini"));
    ASSERT_EQ(list["profilelist"].size(), 1u);
    EXPECT_EQ(list["profilelist"][0]["profilename"].asString(), "profile1");
    EXPECT_EQ(list["profileselect"].asInt(), 0);
    const std::string id = list["profilelist"][0]["profileUUID"].asString();
    const Json::Value profile = json.ReadJsonFile(DataFolder() + QString::fromStdString(id) + ".Json");
    EXPECT_EQ(profile["profileUUID"].asString(), id);
    EXPECT_EQ(profile["profilename"].asString(), "profile1");
    EXPECT_EQ(profile["Device"][0]["KeyList"].size(), 170u);

    // A second load keeps the list and its one profile.
    Load();
    EXPECT_EQ(json.ReadJsonFile(DataFolder() + QStringLiteral("ProfileList.ini")), list);
}

TEST_F(KeyboardTables, AnInformationBlockThatWasNotReadIsNeverWrittenBack)
{
    const std::vector<uint8_t> info = sim.dump("keyboard", "info");
    sim.run({"mute", "keyboard", "2"}); // begin and the information block are lost
    sim.log("keyboard");
    Load();
    EXPECT_TRUE(sim.requests("keyboard", 0x04).empty());
    EXPECT_EQ(sim.dump("keyboard", "info"), info);
}

TEST_F(KeyboardTables, PositionMapsFollowTheKeyboardsOwnOrder)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, std::string>> pokes; // key index, code
        int position;
        int keyIndex; // 255: none
    };
    const Case cases[] = {
        {"factory: Esc", {}, 0, kEscIndex},
        {"factory: F3", {}, 3, kF3Index},
        {"four keys share 20 00 00: the first index", {}, 104, kFirstEmptyIndex},
        {"positions beyond the keys share it too", {}, 169, kFirstEmptyIndex},
        {"Esc's entry matches no default", {{kEscIndex, "20 00 e0"}}, 0, 255},
        {"two entries of Esc's code: the first", {{2, "20 00 29"}}, 0, 2},
        {"the key whose entry was overwritten is gone", {{2, "20 00 29"}}, 122, 255},
    };
    for (const Case& c : cases) {
        sim.run({"reset", "keyboard"});
        for (const auto& [index, code] : c.pokes) {
            sim.run({"poke", "keyboard", "keytable", std::to_string(3 * index), code});
        }
        Load();
        const KeyPositionMaps maps = keyboard->GetPositionMaps();
        EXPECT_EQ(maps.keyIndex[c.position], c.keyIndex) << c.what;
        if (c.keyIndex != 255) {
            // The light number the simulated keyboard gives key index k: (5k + 3) mod 126.
            EXPECT_EQ(maps.light[c.position], (5 * c.keyIndex + 3) % 126) << c.what;
        } else {
            EXPECT_EQ(maps.light[c.position], 255) << c.what;
        }
        if (!c.pokes.empty() && c.pokes[0].second == "20 00 e0") {
            for (int p = 0; p < kKeyboardKeyPositions; ++p) {
                EXPECT_NE(maps.keyIndex[p], kEscIndex) << "position " << p;
            }
        }
    }
}

TEST_F(KeyboardTables, WritingChangesOnlyTheIndicesOfPositionsUpTo125)
{
    Load();
    // Key indices that no position claims keep their bytes: one whose entry matches no default,
    // and the three later entries of 20 00 00.
    sim.run({"poke", "keyboard", "keytable", std::to_string(3 * kEscIndex), "20 00 e0"});
    Load();
    const std::vector<uint8_t> before = sim.dump("keyboard", "keytable");
    const KeyPositionMaps maps = keyboard->GetPositionMaps();

    std::vector<KeyListEntry> list = DefaultKeyList();
    list[3] = Assign(3, 0x20, 0x00, 0x04);     // F3 types A
    list[64] = Assign(64, 0x20, 0x02, 0x05);   // A types Shift+B
    list[130] = Assign(130, 0x20, 0x00, 0x07); // beyond the keys: never written
    list[0] = Assign(0, 0x20, 0x00, 0x08);     // Esc has no key index now
    sim.log("keyboard");
    EXPECT_EQ(keyboard->WriteKeyTable(0, list), 1);
    ASSERT_TRUE(WaitForTableWrites());
    EXPECT_FALSE(keyboard->LastTableWriteFailed());
    EXPECT_EQ(Codes(sim.requests("keyboard")),
              (std::vector<int>{0x03, 0x01, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x09, 0x02}));

    std::vector<uint8_t> expected = before;
    const int f3 = maps.keyIndex[3];
    const int a = maps.keyIndex[64];
    expected[3 * f3 + 2] = 0x04;
    expected[3 * a + 1] = 0x02;
    expected[3 * a + 2] = 0x05;
    EXPECT_EQ(sim.dump("keyboard", "keytable"), expected);
}

TEST_F(KeyboardTables, ReassignedKeysKeepTheirIndicesAfterAReload)
{
    WriteMacros({R"([])", R"([])", R"([])"});
    Load();
    const KeyPositionMaps factory = keyboard->GetPositionMaps();
    const QString remembered = DataFolder() + QString::fromLatin1(kKeyIndexMemoryFile);
    ASSERT_TRUE(QFile::exists(remembered));

    struct Code
    {
        int position;
        uint8_t type, data1, data2;
    };
    struct Case
    {
        const char* what;
        std::vector<Code> assigned; // written, then the program starts again
        bool keepRemembered;        // the key indices of the last load stay in the data folder
        Code then;                  // the next write changes this key
    };
    // Two cases that keep the remembered indices give F3 a code that an entry before F3's own holds
    // too: Esc's, and 20 00 00. Without them F3 would take that entry's index.
    ASSERT_EQ(factory.keyIndex[0], kEscIndex);
    ASSERT_EQ(factory.keyIndex[3], kF3Index);
    ASSERT_EQ(factory.keyIndex[18], kFirstEmptyIndex);
    static_assert(kEscIndex < kF3Index && kFirstEmptyIndex < kF3Index);
    const Case cases[] = {
        {"a key types a code no key has", {{3, 0x20, 0x00, 0xE0}}, false, {3, 0x20, 0x00, 0x05}},
        {"A and B swapped", {{64, 0x20, 0x00, 0x05}, {89, 0x20, 0x00, 0x04}}, false, {64, 0x20, 0x00, 0x06}},
        {"macro keys, and a macro beyond the list",
         {{1, 0x70, 2, 0}, {4, 0x71, 0, 0}, {5, 0x70, 5, 0}},
         false,
         {4, 0x20, 0x00, 0x07}},
        {"two keys play one macro", {{1, 0x70, 2, 0}, {2, 0x70, 2, 0}}, true, {2, 0x20, 0x00, 0x07}},
        {"a key is turned off", {{3, 0x20, 0x00, 0x00}}, true, {3, 0x20, 0x00, 0x04}},
        {"a key types the code of a key with a lower index",
         {{3, 0x20, 0x00, 0x29}},
         true,
         {0, 0x20, 0x00, 0x04}},
    };
    for (const Case& c : cases) {
        // The profile still holds the last case's keys; the keyboard is back at its own table.
        sim.run({"reset", "keyboard"});
        Replug();
        Load();
        ASSERT_EQ(keyboard->GetPositionMaps().keyIndex, factory.keyIndex) << c.what;

        std::vector<KeyListEntry> list = DefaultKeyList();
        for (const Code& a : c.assigned) {
            list[a.position] = Assign(a.position, a.type, a.data1, a.data2);
        }
        keyboard->SetKeyList(list);
        ASSERT_TRUE(WriteAssignmentsAndWait()) << c.what;
        std::vector<uint8_t> expected = sim.dump("keyboard", "keytable");

        if (!c.keepRemembered) {
            ASSERT_TRUE(QFile::remove(remembered)) << c.what;
        }
        Replug();
        Load();
        const KeyPositionMaps reloaded = keyboard->GetPositionMaps();
        EXPECT_EQ(reloaded.keyIndex, factory.keyIndex) << c.what;
        EXPECT_EQ(reloaded.light, factory.light) << c.what;

        // The next write lands on the changed key's own index and nowhere else.
        std::vector<KeyListEntry> next = keyboard->GetKeyList();
        next[c.then.position] = Assign(c.then.position, c.then.type, c.then.data1, c.then.data2);
        keyboard->SetKeyList(next);
        ASSERT_TRUE(WriteAssignmentsAndWait()) << c.what;
        const int k = factory.keyIndex[c.then.position];
        expected[3 * k] = c.then.type;
        expected[3 * k + 1] = c.then.data1;
        expected[3 * k + 2] = c.then.data2;
        EXPECT_EQ(sim.dump("keyboard", "keytable"), expected) << c.what;
    }

    // A keyboard back at its own table, with no key indices remembered: the profile's keys are not
    // on it, and every key is found by its default code.
    sim.run({"reset", "keyboard"});
    ASSERT_TRUE(QFile::remove(remembered));
    Replug();
    Load();
    EXPECT_EQ(keyboard->GetPositionMaps().keyIndex, factory.keyIndex);

    // Remembered indices that cannot be read are kept aside before they are written again.
    {
        QFile file(remembered);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"KeyCount\": ");
    }
    Replug();
    Load();
    EXPECT_EQ(keyboard->GetPositionMaps().keyIndex, factory.keyIndex);
    QFile kept(remembered + QStringLiteral(".bak"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("{\"KeyCount\": "));
    JsonFileHelper json;
    EXPECT_EQ(json.ReadJsonFile(remembered)["KeyIndex"].size(), 170u);
}

TEST_F(KeyboardTables, TheSecondTableKeepsItsBytesForKeysLeftAtTheirDefault)
{
    Load();
    const KeyPositionMaps maps = keyboard->GetPositionMaps();
    std::vector<KeyListEntry> second = DefaultKeyList();
    second[3] = Assign(3, 0x20, 0x00, 0x04); // F3 types A
    keyboard->SetSecondKeyList(second);
    keyboard->SelectSecondKey(1); // F1 is being edited: its record is written even at its default
    sim.log("keyboard");
    EXPECT_EQ(keyboard->WriteCurrentSecondKeyTable(0), 1);
    ASSERT_TRUE(WaitForTableWrites());
    EXPECT_EQ(Codes(sim.requests("keyboard")),
              (std::vector<int>{0x03, 0x01, 0x27, 0x27, 0x27, 0x27, 0x27, 0x27, 0x27, 0x02}));

    const std::vector<uint8_t> table = sim.dump("keyboard", "keytable2");
    EXPECT_EQ(Code(table, maps.keyIndex[3]), (std::vector<uint8_t>{0x20, 0x00, 0x04}));
    EXPECT_EQ(Code(table, maps.keyIndex[1]), (std::vector<uint8_t>{0x20, 0x00, 0x3A}));
    // A key left at its default takes what the program's second table holds (nothing yet).
    EXPECT_EQ(Code(table, maps.keyIndex[64]), (std::vector<uint8_t>{0, 0, 0}));
    EXPECT_EQ(keyboard->GetSecondKeyList()[64].current.Packed(), 0u);
    EXPECT_EQ(keyboard->GetSecondKeyList()[3].current.Packed(), 0x200004u);
    // The main table is not touched.
    EXPECT_EQ(Code(sim.dump("keyboard", "keytable"), maps.keyIndex[3]),
              (std::vector<uint8_t>{0x20, 0x00, 0x3C}));
}

TEST_F(KeyboardTables, MacroKeysCarryTheirPlaceInTheMacroArea)
{
    WriteMacros({R"([{"Action": "down", "Button": 1, "Type": 1, "Delay": 0}])", R"([])",
                 R"([{"Action": "down", "Button": 4, "Type": 10, "Delay": "50"},
                     {"Action": "up", "Button": 4, "Type": 10, "Delay": "300"}])"});
    Load();
    std::vector<KeyListEntry> list = DefaultKeyList();
    list[1] = Assign(1, 0x70, 2, 0); // F1: macro 2
    list[2] = Assign(2, 0x70, 2, 0); // F2: macro 2 again
    list[4] = Assign(4, 0x71, 0, 0); // F4: macro 0, the other macro type
    list[5] = Assign(5, 0x70, 5, 0); // F5: macro 5 of a list of 3
    keyboard->SetKeyList(list);

    EXPECT_EQ(keyboard->CollectMacroIndices(), (std::vector<int>{2, 0}));
    sim.log("keyboard");
    EXPECT_TRUE(WriteAssignmentsAndWait());
    EXPECT_EQ(sim.requests("keyboard", 0x15).size(), 1u);

    const KeyPositionMaps maps = keyboard->GetPositionMaps();
    const std::vector<uint8_t> table = sim.dump("keyboard", "keytable");
    EXPECT_EQ(Code(table, maps.keyIndex[1]), (std::vector<uint8_t>{0x70, 0, 0}));
    EXPECT_EQ(Code(table, maps.keyIndex[2]), (std::vector<uint8_t>{0x70, 0, 0}));
    EXPECT_EQ(Code(table, maps.keyIndex[4]), (std::vector<uint8_t>{0x71, 1, 0}));
    EXPECT_EQ(Code(table, maps.keyIndex[5]), (std::vector<uint8_t>{0x20, 0x00, 0x3E}));
    // The key whose macro is gone is back at its default in the device object and the profile.
    EXPECT_EQ(keyboard->GetKeyList()[5].current.Packed(), 0x20003Eu);
    JsonFileHelper json;
    const Json::Value profile = json.ReadJsonFile(keyboard->ProfileData().GetProfilePath());
    EXPECT_EQ(profile["Device"][0]["KeyList"][5]["Assignment"].asInt(), 0x20003E);
    EXPECT_EQ(profile["Device"][0]["KeyList"][1]["Assignment"].asInt(), 0x700200);

    // Macro 2 first (two events), then macro 0 (one event).
    const std::vector<uint8_t> area = {
        0xAA, 0x55, 40, 0, 2,  0, 0,    0, 0,    0,    0,    0, 0, 0, 0, 0, // header: magic, L = 40, 2 macros
        20,   0,    32, 0,                                                  // offsets
        2,    0,    0,  0, 50, 0, 0x8A, 4, 0x2C, 0x01, 0x0A, 4, // macro 2: A down 50 ms, A up 300 ms
        1,    0,    0,  0, 0,  0, 0x81, 1,                      // macro 0: left button down
    };
    EXPECT_EQ(sim.dump("keyboard", "macro", 0, area.size()), area);
    EXPECT_EQ(keyboard->GetWrittenMacroNumbers(), (std::vector<int>{2, 0}));
}

TEST_F(KeyboardTables, MacrosLargerThanTheKeyboardHoldAreRefusedWithTheOverflowNumber)
{
    std::string forty = "[";
    for (int i = 0; i < 40; ++i) {
        forty += std::string(i ? "," : "") + R"({"Action": "down", "Button": 4, "Type": 10, "Delay": "1"})";
    }
    WriteMacros({forty + "]"});
    struct Case
    {
        const char* units;
        int result;
        size_t macroPackets;
    };
    // 16 + 6 + 4 × 40 = 182 bytes: (182 − 128) ÷ 4 + 1 = 14 with one unit; two units hold it.
    // The capacity is the one the keyboard reported at its load.
    for (const Case& c : {Case{"01", 14, 0}, Case{"02", 0, 4}}) {
        sim.run({"reset", "keyboard"});
        sim.run({"poke", "keyboard", "info", "6", c.units});
        Load();
        sim.log("keyboard");
        EXPECT_EQ(keyboard->WriteMacros({0}), c.result) << c.units;
        ASSERT_TRUE(WaitForTableWrites());
        EXPECT_FALSE(keyboard->LastTableWriteFailed()) << c.units;
        EXPECT_EQ(sim.requests("keyboard", 0x15).size(), c.macroPackets) << c.units;
        const std::vector<uint8_t> head = sim.dump("keyboard", "macro", 0, 2);
        const std::vector<uint8_t> expected =
            c.result ? std::vector<uint8_t>{0, 0} : std::vector<uint8_t>{0xAA, 0x55};
        EXPECT_EQ(head, expected) << c.units;
    }
}

TEST_F(KeyboardTables, WritesAskedForTogetherReachTheKeyboardWholeAndInOrder)
{
    // Macro 1 is long, macro 0 short: the area the last round writes is shorter than the others'.
    std::string long1 = "[";
    for (int i = 0; i < 60; ++i) {
        long1 += std::string(i ? "," : "") + R"({"Action": "up", "Button": 5, "Type": 10, "Delay": "7"})";
    }
    WriteMacros({R"([{"Action": "down", "Button": 1, "Type": 1, "Delay": 0}])", long1 + "]"});
    Load();
    const KeyPositionMaps maps = keyboard->GetPositionMaps();
    sim.log("keyboard");
    // A load's reads on the job queue (as the tab's timer runs them) before and after; asked for on
    // the UI thread meanwhile, round after round: the write button's macros and key table, the
    // settings block and the macros once more. Round r: F3 types letter r, F1 plays macro r % 2,
    // polling rate r.
    const auto load = [this](platform::Event&) { keyboard->ReadFromDevice(); };
    ASSERT_TRUE(keyboard->PostDeviceJob(load));
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<KeyListEntry> list = keyboard->GetKeyList();
        list[3] = Assign(3, 0x20, 0x00, static_cast<uint8_t>(0x04 + round));
        list[1] = Assign(1, 0x70, static_cast<uint8_t>(round % 2), 0);
        keyboard->SetKeyList(list);
        keyboard->WriteAssignments();
        keyboard->SetPollingRate(round);
        keyboard->WriteSettings(0, 0);
        EXPECT_EQ(keyboard->WriteMacros(keyboard->CollectMacroIndices()), 0);
    }
    ASSERT_TRUE(keyboard->PostDeviceJob(load));
    ASSERT_TRUE(WaitForTableWrites());
    ASSERT_TRUE(RunUntil([&] { return keyboard->PendingDeviceJobs() == 0; }));
    EXPECT_FALSE(keyboard->LastTableWriteFailed());
    EXPECT_FALSE(keyboard->LastSettingsBlockWrite()->failed.load());

    // Every sequence between begin and end is one job's: no begin inside another, and the
    // commands inside belong to one kind of sequence.
    const std::map<int, std::string> kinds = {
        {0x07, "load"}, {0x1B, "load"}, {0x09, "key table"}, {0x15, "macros"}, {0x06, "settings"}};
    std::map<std::string, int> whole;
    bool open = false;
    std::string kind;
    for (const LoggedPacket& p : sim.requests("keyboard")) {
        const int code = p.bytes[3];
        if (code == 0x01) {
            ASSERT_FALSE(open) << "a sequence began inside another";
            open = true;
            kind.clear();
        } else if (code == 0x02) {
            ASSERT_TRUE(open);
            open = false;
            ++whole[kind];
        } else if (const auto found = kinds.find(code); found != kinds.end()) {
            ASSERT_TRUE(open) << "command " << code << " outside a sequence";
            ASSERT_TRUE(kind.empty() || kind == found->second) << found->second << " inside " << kind;
            kind = found->second;
        }
    }
    EXPECT_EQ(whole, (std::map<std::string, int>{
                         {"load", 2}, {"key table", kRounds}, {"macros", 2 * kRounds}, {"settings", kRounds}}));

    // The keyboard holds what was asked for last.
    const std::vector<uint8_t> table = sim.dump("keyboard", "keytable");
    EXPECT_EQ(Code(table, maps.keyIndex[3]), (std::vector<uint8_t>{0x20, 0x00, 0x04 + kRounds - 1}));
    EXPECT_EQ(Code(table, maps.keyIndex[1]), (std::vector<uint8_t>{0x70, 0, 0}));
    const std::vector<uint8_t> area = {
        0xAA, 0x55, 26, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, // magic, L = 16 + 6 + 4, one macro
        18,   0,                                             // its offset
        1,    0,    0,  0, 0, 0, 0x81, 1,                    // macro 0: left button down
    };
    EXPECT_EQ(sim.dump("keyboard", "macro", 0, area.size()), area);
    EXPECT_EQ(sim.dump("keyboard", "params", 25, 1), std::vector<uint8_t>{kRounds - 1});
}

TEST_F(KeyboardTables, KeyTablesThatDoNotFitAreRefusedAndTheUserIsTold)
{
    std::vector<QString> notices;
    const DeviceNoticeHandler previous =
        SetDeviceNoticeHandler([&](QWidget*, const QString& key, int) { notices.push_back(key); });
    // Before the keyboard's own table was read nothing can be written over it.
    sim.log("keyboard");
    EXPECT_EQ(keyboard->WriteKeyTable(0, DefaultKeyList()), 1);
    ASSERT_TRUE(WaitForTableWrites());
    EXPECT_TRUE(keyboard->LastTableWriteFailed());
    EXPECT_TRUE(sim.requests("keyboard", 0x09).empty());

    Load();
    const KeyPositionMaps learnt = keyboard->GetPositionMaps();
    for (const char* count : {"ab", "00"}) { // 171 keys (513 bytes), no keys
        notices.clear();
        sim.run({"poke", "keyboard", "info", "5", count});
        sim.log("keyboard");
        Load();
        EXPECT_TRUE(sim.requests("keyboard", 0x07, false).empty()) << count;
        EXPECT_EQ(keyboard->GetPositionMaps().keyIndex, learnt.keyIndex) << count;
        EXPECT_FALSE(WriteAssignmentsAndWait()) << count;
        EXPECT_TRUE(sim.requests("keyboard", 0x09).empty()) << count;
        EXPECT_TRUE(keyboard->LastTableWriteFailed()) << count;
        EXPECT_EQ(notices, std::vector<QString>{CCorvaneKeyboardDevice::kTableRefusedText}) << count;
    }
    // A keyboard that loses a request: the table write still returns 1, the failure is kept, and
    // the user is told.
    sim.run({"poke", "keyboard", "info", "5", "7e"});
    Load();
    notices.clear();
    sim.run({"mute", "keyboard", "1"});
    EXPECT_EQ(keyboard->WriteKeyTable(0, keyboard->GetKeyList()), 1);
    ASSERT_TRUE(WaitForTableWrites());
    EXPECT_TRUE(keyboard->LastTableWriteFailed());
    sim.run({"mute", "keyboard", "1"});
    EXPECT_FALSE(WriteAssignmentsAndWait());
    EXPECT_EQ(notices, std::vector<QString>{CCorvaneKeyboardDevice::kTableRefusedText});
    EXPECT_TRUE(WriteAssignmentsAndWait());
    SetDeviceNoticeHandler(previous);
}

TEST_F(KeyboardTables, KeysShowTheirFunctionOnThePicture)
{
    ASSERT_TRUE(CResourceManager::GetInstance().LoadLanguage(
        QString::fromUtf8(std::getenv("ORVID_SOURCE_DIR")) + QStringLiteral("/skin/lan_en.xml")));
    WriteMacros({R"([{"Action": "down", "Button": 4, "Type": 10, "Delay": "5"}])"});
    keyboard->SetKeyCount(kKeyboardKeyPositions);
    keyboard->SetPageLayoutPath(QStringLiteral("keyboarddevice.ui"));
    auto* panel = new CSelectPanelUI(keyboard.get());
    panel->setObjectName(QString::fromLatin1(CCorvaneKeyboardDevice::kKeyPanelName));
    std::map<int, CDeviceKeyButtonUI*> keys;
    for (int position : {1, 2, 3, 64}) {
        keys[position] = new CDeviceKeyButtonUI(panel);
        keys[position]->setObjectName(QStringLiteral("key_%1").arg(position));
    }
    keyboard->BindDevicePage();
    Load();
    std::vector<KeyListEntry> list = DefaultKeyList();
    list[64] = Assign(64, 0x20, 0x00, 0x05); // A types B
    list[1] = Assign(1, 0x70, 0, 0);         // F1 plays macro 0
    list[2] = Assign(2, 0x71, 4, 0);         // F2: a macro that is not in the list
    keyboard->SetKeyList(list);
    keyboard->ShowKeyFunctions();

    struct Case
    {
        int position;
        const char* title;
        const char* tip;
        int keySetHidden;
    };
    const Case cases[] = {
        {64, "A", "Key function: B", 0},
        {1, "F1", "Key function: m0", 0},
        {2, "F2", "Key function: None", 0},
        {3, "F3", "Key function: F3", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keys[c.position]->accessibleName().toStdString(), c.title) << c.position;
        EXPECT_EQ(keys[c.position]->toolTip().toStdString(), c.tip) << c.position;
        EXPECT_EQ(keys[c.position]->KeySetHidden(), c.keySetHidden) << c.position;
    }
    keyboard->SelectKey(3);
    for (const auto& [position, button] : keys) {
        EXPECT_EQ(button->isChecked(), position == 3) << position;
    }
}

} // namespace
} // namespace orvid::test

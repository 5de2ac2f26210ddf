// A key write cut short (the program killed, the keyboard switched from its cable to its receiver)
// between or within its macro area and its key table: the next open puts every key back on its own
// key index and finishes the write. Checked in the simulator's memory, byte for byte.
#include "tests/devices/keyboard_fixture.h"

#include <QFile>

#include <gtest/gtest.h>

namespace orvid::test {
namespace {

using KeyboardInterruptedWrite = KeyboardOnDevsim;

KeyListEntry Assign(int position, uint8_t type, uint8_t data1, uint8_t data2)
{
    KeyListEntry record = DefaultKeyList()[static_cast<size_t>(position)];
    record.current = {static_cast<uint16_t>(position), type, data1, data2};
    return record;
}

// Before: F1 plays macro 2, F4 macro 0 (macro places 2, 0). After: F1 plays macro 0, F2 macro 1,
// F4 macro 2 (places 0, 1, 2: every macro key's code changes meaning), A and B swapped, F3 types
// Esc's code.
std::vector<KeyListEntry> BeforeList()
{
    std::vector<KeyListEntry> list = DefaultKeyList();
    list[1] = Assign(1, 0x70, 2, 0);
    list[4] = Assign(4, 0x70, 0, 0);
    return list;
}

std::vector<KeyListEntry> AfterList()
{
    std::vector<KeyListEntry> list = DefaultKeyList();
    list[1] = Assign(1, 0x70, 0, 0);
    list[2] = Assign(2, 0x70, 1, 0);
    list[4] = Assign(4, 0x70, 2, 0);
    list[64] = Assign(64, 0x20, 0x00, 0x05);
    list[89] = Assign(89, 0x20, 0x00, 0x04);
    list[3] = Assign(3, 0x20, 0x00, 0x29);
    return list;
}

// No two positions with different default codes on one key index.
void ExpectKeysApart(const KeyPositionMaps& maps, const std::string& what)
{
    for (int p = 0; p < kKeyboardKeyPositions; ++p) {
        for (int q = p + 1; q < kKeyboardKeyPositions; ++q) {
            const KeyCode& a = kDefaultKeyCodes[p];
            const KeyCode& b = kDefaultKeyCodes[q];
            const bool alike = a.type == b.type && a.data1 == b.data1 && a.data2 == b.data2;
            if (maps.keyIndex[p] != kNoKeyIndex && maps.keyIndex[p] == maps.keyIndex[q] && !alike) {
                ADD_FAILURE() << what << ": positions " << p << " and " << q << " share key index "
                              << int(maps.keyIndex[p]);
            }
        }
    }
}

class InterruptedWrite : public KeyboardInterruptedWrite
{
protected:
    void SetUp() override
    {
        KeyboardInterruptedWrite::SetUp();
        WriteMacros({R"([{"Action": "down", "Button": 4, "Type": 10, "Delay": "5"}])",
                     R"([{"Action": "down", "Button": 5, "Type": 10, "Delay": "6"}])",
                     R"([{"Action": "down", "Button": 6, "Type": 10, "Delay": "7"},
                         {"Action": "up", "Button": 6, "Type": 10, "Delay": "8"}])"});
    }

    // The keyboard at its factory state, then the "before" keys written whole and learnt by a new
    // start of the program.
    void StartFromBefore()
    {
        sim.run({"reset", "keyboard"});
        Replug();
        Load();
        keyboard->SetKeyList(BeforeList());
        ASSERT_TRUE(WriteAssignmentsAndWait());
        Replug();
        Load();
        ASSERT_TRUE(WaitForTableWrites());
    }

    QString Remembered() const { return DataFolder() + QString::fromLatin1(kKeyIndexMemoryFile); }
};

TEST_F(InterruptedWrite, EveryKeyReachesItsOwnIndexAfterACutWrite)
{
    Load();
    const KeyPositionMaps factory = keyboard->GetPositionMaps();

    // The write run whole: what the keyboard then holds, and the requests it took.
    StartFromBefore();
    sim.log("keyboard");
    keyboard->SetKeyList(AfterList());
    ASSERT_TRUE(WriteAssignmentsAndWait());
    const std::vector<LoggedPacket> whole = sim.requests("keyboard");
    const std::vector<uint8_t> keys = sim.dump("keyboard", "keytable");
    const std::vector<uint8_t> macros = sim.dump("keyboard", "macro");
    // Requests: information block, begin, the macro area, end; information block, begin, the key
    // table, end. The cuts: within the macro area, at its end, right after it (the table not begun), within the
    // table, before the table's end.
    int tableInfo = -1;
    for (size_t i = 1; i < whole.size(); ++i) {
        if (whole[i].bytes[3] == 0x03) {
            tableInfo = static_cast<int>(i);
        }
    }
    ASSERT_GE(tableInfo, 4);
    const int count = static_cast<int>(whole.size());
    const int cuts[] = {2, tableInfo - 1, tableInfo, tableInfo + 4, count - 1};

    for (const bool switchLink : {false, true}) {
        for (const int cut : cuts) {
            const std::string what = (switchLink ? "switched at request " : "killed at request ") +
                                     std::to_string(cut);
            StartFromBefore();
            ASSERT_NE(sim.dump("keyboard", "keytable"), keys) << what;
            if (switchLink) {
                sim.run({"plug", "keyboard", "--receiver"});
            }
            sim.log("keyboard");
            sim.run({"mute", "keyboard", "100000", "--after", std::to_string(cut)});
            keyboard->SetKeyList(AfterList());
            keyboard->WriteAssignments();
            ASSERT_TRUE(RunUntil([&] { return static_cast<int>(sim.requests("keyboard", -1, false).size()) > cut; }))
                << what;
            // Nothing more reaches the keyboard; the program goes away in the middle of its write.
            keyboard.reset();
            sim.run({"mute", "keyboard", "0"});
            if (switchLink) {
                sim.run({"unplug", "keyboard"});
                keyboard = MakeKeyboard();
                ASSERT_TRUE(OpenCommandChannel(*keyboard, CommandChannel::Receiver,
                                               InterfacePath(sim, "kb-receiver-if1", 1, 4)))
                    << what;
            } else {
                Replug();
            }
            Load();
            ASSERT_TRUE(WaitForTableWrites()) << what;
            EXPECT_EQ(keyboard->GetPositionMaps().keyIndex, factory.keyIndex) << what;
            EXPECT_EQ(sim.dump("keyboard", "keytable"), keys) << what;
            EXPECT_EQ(sim.dump("keyboard", "macro"), macros) << what;
            EXPECT_FALSE(keyboard->KeyWriteUnfinished()) << what;

            // The next start finds the keys where they are, learns nothing else and writes nothing.
            if (switchLink) {
                sim.run({"plug", "keyboard"});
                sim.run({"unplug", "keyboard", "--receiver"});
            }
            Replug();
            sim.log("keyboard");
            Load();
            ASSERT_TRUE(WaitForTableWrites()) << what;
            EXPECT_TRUE(sim.requests("keyboard", 0x09).empty()) << what;
            const KeyPositionMaps again = keyboard->GetPositionMaps();
            EXPECT_EQ(again.keyIndex, factory.keyIndex) << what;
            EXPECT_EQ(again.light, factory.light) << what;
            ExpectKeysApart(again, what);
            JsonFileHelper json;
            const Json::Value memory = json.ReadJsonFile(Remembered());
            EXPECT_FALSE(memory.isMember("KeyWriteUnfinished")) << what;
            for (int p = 0; p < kKeyboardKeyPositions; ++p) {
                EXPECT_EQ(memory["KeyIndex"][p].asInt(), factory.keyIndex[p]) << what << ", position " << p;
            }
        }
    }
}

TEST_F(InterruptedWrite, RememberedIndicesThatJoinTwoKeysAreNotUsed)
{
    Load();
    const KeyPositionMaps factory = keyboard->GetPositionMaps();
    StartFromBefore();
    keyboard->SetKeyList(AfterList());
    ASSERT_TRUE(WriteAssignmentsAndWait());
    const std::vector<uint8_t> keys = sim.dump("keyboard", "keytable");

    // A write left unfinished, with indices that put B on A's key: they are not taken as they are
    // (both keys would be written at one index); A and B are found in the table, the other keys
    // keep their indices (F3, which types Esc's code, among them), and the write is done again.
    JsonFileHelper json;
    Json::Value memory = json.ReadJsonFile(Remembered());
    ASSERT_EQ(memory["KeyIndex"].size(), 170u);
    memory["KeyIndex"][89] = factory.keyIndex[64];
    memory["KeyWriteUnfinished"] = true;
    ASSERT_TRUE(json.WriteJsonFile(Remembered(), memory));
    Replug();
    Load();
    ASSERT_TRUE(WaitForTableWrites());
    const KeyPositionMaps maps = keyboard->GetPositionMaps();
    ExpectKeysApart(maps, "joined");
    EXPECT_EQ(maps.keyIndex, factory.keyIndex);
    EXPECT_EQ(sim.dump("keyboard", "keytable"), keys);
    EXPECT_FALSE(keyboard->KeyWriteUnfinished());
}

} // namespace
} // namespace orvid::test

// The mouse end to end through the simulated mouse: its buttons, its settings block, its event
// reports and what a write the mouse did not take tells the user.
#include "tests/devices/mouse_fixture.h"

#include <QPushButton>

#include <gtest/gtest.h>

#include <atomic>

namespace orvid::test {
namespace {

using MouseDevice = MouseOnDevsim;

std::vector<uint8_t> Code(const std::vector<uint8_t>& table, int keyIndex)
{
    return {table.begin() + 3 * keyIndex, table.begin() + 3 * keyIndex + 3};
}

KeyListEntry Assigned(int position, KeyCode code)
{
    KeyListEntry entry = DefaultKeyList(kMousePositionSet)[static_cast<std::size_t>(position)];
    entry.current.a2 = code.type;
    entry.current.a1 = code.data1;
    entry.current.a0 = code.data2;
    return entry;
}

TEST_F(MouseDevice, TheLoadFindsEachButtonByItsCodeAndNeverWritesOneItDidNotFind)
{
    // The factory table holds the buttons in the order 1, 0, 2, 4, 3, 6, 5, 7, 10, 8, 9; key index
    // 2 (the middle button) is given a code no button has by default.
    sim.run({"poke", "mouse", "keytable", "6", "20 00 04"});
    Load();
    const KeyPositionMaps maps = mouse->GetPositionMaps();
    EXPECT_EQ(maps.keyIndex[0], 1);
    EXPECT_EQ(maps.keyIndex[1], 0);
    EXPECT_EQ(maps.keyIndex[10], 8);
    EXPECT_EQ(maps.keyIndex[2], kNoKeyIndex);
    for (std::size_t p = kMouseButtons; p < maps.keyIndex.size(); ++p) {
        ASSERT_EQ(maps.keyIndex[p], kNoKeyIndex) << p;
    }
    const MouseDpiScale scale = mouse->GetDpiScale();
    EXPECT_EQ(scale.sensor, 0x3325);
    EXPECT_EQ(scale.step, 50);
    EXPECT_EQ(scale.steps, 165);
    EXPECT_EQ(scale.lowest, 50);

    // Every button given the back button's code: the one not found keeps what the mouse holds.
    std::vector<KeyListEntry> list;
    for (int p = 0; p < kMouseButtons; ++p) {
        list.push_back(Assigned(p, {0x10, 0x08, 0x00}));
    }
    mouse->SetKeyList(list);
    bool done = false;
    mouse->CommitAssignments(false, [&](const CCorvaneMouseDevice::AssignmentWriteOutcome& outcome) {
        EXPECT_TRUE(outcome.result == CCorvaneMouseDevice::AssignmentWrite::Written);
        done = true;
    });
    ASSERT_TRUE(RunUntil([&] { return done; }));
    const std::vector<uint8_t> table = sim.dump("mouse", "keytable");
    EXPECT_EQ(Code(table, 2), (std::vector<uint8_t>{0x20, 0x00, 0x04}));
    for (int k : {0, 1, 3, 10}) {
        EXPECT_EQ(Code(table, k), (std::vector<uint8_t>{0x10, 0x08, 0x00})) << k;
    }
}

TEST_F(MouseDevice, AKeyCountBeyondTheTableKeepsTheTablesItHad)
{
    Load();
    const KeyPositionMaps before = mouse->GetPositionMaps();
    const std::vector<uint8_t> table = mouse->GetDeviceKeyTable();
    // 171 key indices of 3 bytes do not fit the 512-byte table: the mouse's table is neither read
    // nor written.
    sim.run({"poke", "mouse", "info", "5", "ab"});
    sim.log("mouse");
    mouse->ReadFromDevice();
    EXPECT_TRUE(sim.requests("mouse", 0x07).empty());
    EXPECT_EQ(mouse->GetPositionMaps().keyIndex, before.keyIndex);
    EXPECT_EQ(mouse->GetDeviceKeyTable(), table);

    ASSERT_EQ(mouse->WriteCurrentKeyTable(0), 1);
    EXPECT_FALSE(Took(mouse->LastTableWrite()));
    EXPECT_TRUE(sim.requests("mouse", 0x09).empty());
}

TEST_F(MouseDevice, AButtonWrittenOnceIsFoundAgainAndCanBeRestored)
{
    Load();
    // Left and middle swap their functions.
    std::vector<KeyListEntry> list = DefaultKeyList(kMousePositionSet);
    list[0] = Assigned(0, {0x10, 0x04, 0x00});
    list[2] = Assigned(2, {0x10, 0x01, 0x00});
    const auto commit = [&] {
        std::optional<CCorvaneMouseDevice::AssignmentWrite> result;
        mouse->SetKeyList(list);
        mouse->CommitAssignments(false, [&](const auto& outcome) { result = outcome.result; });
        EXPECT_TRUE(RunUntil([&] { return result.has_value(); }));
        EXPECT_TRUE(result == CCorvaneMouseDevice::AssignmentWrite::Written);
    };
    commit();
    EXPECT_EQ(Code(sim.dump("mouse", "keytable"), 1), (std::vector<uint8_t>{0x10, 0x04, 0x00}));
    EXPECT_EQ(Code(sim.dump("mouse", "keytable"), 2), (std::vector<uint8_t>{0x10, 0x01, 0x00}));

    // The next start finds each button where it was, although its default code moved.
    Reopen();
    Load();
    EXPECT_EQ(mouse->GetPositionMaps().keyIndex[0], 1);
    EXPECT_EQ(mouse->GetPositionMaps().keyIndex[2], 2);

    list = DefaultKeyList(kMousePositionSet);
    commit();
    EXPECT_EQ(Code(sim.dump("mouse", "keytable"), 1), (std::vector<uint8_t>{0x10, 0x01, 0x00}));
    EXPECT_EQ(Code(sim.dump("mouse", "keytable"), 2), (std::vector<uint8_t>{0x10, 0x04, 0x00}));
}

TEST_F(MouseDevice, TheShippedProfileGoesWholeByCableAndInReceiverPackets)
{
    struct Case
    {
        CommandChannel::Mode way;
        std::vector<int> packets;
    };
    for (const Case& c : {Case{CommandChannel::Wired, {56, 15}}, Case{CommandChannel::Receiver, {24, 24, 23}}}) {
        Plug(c.way);
        Load();
        sim.log("mouse");
        mouse->SendSettings();
        ASSERT_TRUE(Took(mouse->LastSettingsBlockWrite()));
        std::vector<int> codes;
        std::vector<int> lengths;
        int address = 0;
        for (const LoggedPacket& packet : sim.requests("mouse")) {
            const int code = packet.bytes[3];
            if (code == 0xAA) {
                continue; // the link query (through the receiver)
            }
            codes.push_back(code);
            if (code == 0x06) {
                lengths.push_back(packet.bytes[4]);
                EXPECT_EQ(packet.bytes[5] | (packet.bytes[6] << 8), address);
                address += packet.bytes[4];
            }
        }
        std::vector<int> expected = {0x01};
        expected.insert(expected.end(), c.packets.size(), 0x06);
        expected.push_back(0x02);
        EXPECT_EQ(codes, expected) << c.way;
        EXPECT_EQ(lengths, c.packets) << c.way;

        const std::vector<uint8_t> block = Block(0);
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + 59, block.begin() + 64),
                  (std::vector<uint8_t>{0x01, 0x80, 0x07, 0x38, 0x04}));
        EXPECT_EQ(block[11], 3); // the shipped report stage
        EXPECT_EQ(block[12], 1); // the active stage the mouse had
        // The shipped stage 4: on, 47 steps, magenta.
        EXPECT_EQ(std::vector<uint8_t>(block.begin() + 50, block.begin() + 59),
                  (std::vector<uint8_t>{1, 0, 47, 0, 47, 0, 0xFF, 0, 0xFF}));
        EXPECT_EQ(block[64], 0); // no correction preset selected
        EXPECT_EQ(block[65], 0);
    }
}

TEST_F(MouseDevice, AFailedWriteIsToldNotReportedAsDone)
{
    Load();
    sim.run({"mute", "mouse", "3"}); // begin, the first packet and end are lost
    mouse->SendSettings();
    const auto write = mouse->LastSettingsBlockWrite();
    ASSERT_TRUE(RunUntil([&] { return write->reported; }, 10000));
    EXPECT_TRUE(write->failed.load());
    EXPECT_EQ(notices, (std::vector<std::string>{CCorvaneMouseDevice::kSettingsRefusedText}));

    notices.clear();
    sim.run({"link", "mouse", "off"});
    Plug(CommandChannel::Receiver);
    std::optional<CCorvaneMouseDevice::AssignmentWrite> result;
    mouse->WriteProfileToDevice(true, [&](const auto& outcome) { result = outcome.result; });
    Load(); // the write waited for the load
    ASSERT_TRUE(RunUntil([&] { return result.has_value(); }, 10000));
    EXPECT_TRUE(result == CCorvaneMouseDevice::AssignmentWrite::Refused);
    EXPECT_EQ(notices, (std::vector<std::string>{CCorvaneMouseDevice::kProfileRefusedText}));
}

// Counts the reactive flashes the event threads ask for.
class FlashCountingMouse : public CCorvaneMouseDevice
{
public:
    std::atomic<int> flashes{0};

protected:
    void TriggerReactiveFlash() override { ++flashes; }
};

class MouseEvents : public MouseOnDevsim
{
protected:
    std::unique_ptr<CCorvaneMouseDevice> MakeMouse() override { return std::make_unique<FlashCountingMouse>(); }
    FlashCountingMouse& Counting() { return static_cast<FlashCountingMouse&>(*mouse); }
};

TEST_F(MouseEvents, AProfileAndDpiStageChosenOnTheMouseReachThePageAndStay)
{
    Load();
    std::vector<QPushButton*> selects;
    for (int n = 0; n < kMouseDpiStages; ++n) {
        auto* button = new QPushButton(mouse.get());
        button->setObjectName(QStringLiteral("DPI_select_check_%1").arg(n));
        button->setCheckable(true);
        selects.push_back(button);
    }
    ASSERT_TRUE(mouse->OpenEventInterface(CommandChannel::Wired, InterfacePath(sim, "ms-wired-if1", 1, 3)));
    sim.run({"event", "mouse", "0x1123"});
    ASSERT_TRUE(RunUntil([&] { return mouse->DeviceProfileNumber() == 3; }));
    EXPECT_EQ(mouse->GetActiveDpiStage(), 2);
    EXPECT_TRUE(selects[2]->isChecked());
    EXPECT_FALSE(selects[1]->isChecked());
    // The simulated mouse did the same.
    EXPECT_EQ(sim.dump("mouse", "params", 0, 1)[0], 3);
    EXPECT_EQ(Block(3)[12], 2);

    // A stage the mouse cannot have is not taken.
    sim.run({"event", "mouse", "0x1172"});
    ASSERT_TRUE(RunUntil([&] { return mouse->DeviceProfileNumber() == 2; }));
    EXPECT_EQ(mouse->GetActiveDpiStage(), 2);

    // The next settings write keeps the stage chosen on the mouse.
    mouse->SendSettings();
    ASSERT_TRUE(Took(mouse->LastSettingsBlockWrite()));
    EXPECT_EQ(Block(0)[12], 2);
}

TEST_F(MouseEvents, OnlyTheCableReportsTheReactiveFlash)
{
    ASSERT_TRUE(mouse->OpenEventInterface(CommandChannel::Wired, InterfacePath(sim, "ms-wired-if1", 1, 3)));
    sim.run({"event", "mouse", "0x0403"});
    ASSERT_TRUE(RunUntil([&] { return Counting().flashes.load() == 1; }));

    Plug(CommandChannel::Receiver);
    ASSERT_TRUE(
        mouse->OpenEventInterface(CommandChannel::Receiver, InterfacePath(sim, "ms-receiver-if1", 1, 3)));
    sim.run({"event", "mouse", "0x0403"});
    sim.run({"event", "mouse", "0x1001"}); // comes after it on the same thread
    ASSERT_TRUE(RunUntil([&] { return mouse->DeviceProfileNumber() == 1; }));
    EXPECT_EQ(Counting().flashes.load(), 0);
}

} // namespace
} // namespace orvid::test

// The mouse's shooting area: header, offsets and events, the capacity check, and the write through
// cable and receiver, checked in the simulated mouse's memory, packet log and decoded dump.
#include "device_io/command_channel.h"
#include "device_io/command_set.h"
#include "devices/mouse_shooting_area.h"
#include "macros/gun_file.h"
#include "tests/devsim/devsim_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>

namespace orvid::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ShootingArea, HeaderOffsetsAndEvents)
{
    // Guns of 3, 0, 5 and 2 events: 80 bytes, records at 24, 40, 44 and 68.
    std::vector<MacroEventList> guns(4);
    const std::size_t counts[] = {3, 0, 5, 2};
    for (std::size_t g = 0; g < 4; ++g)
        for (std::size_t e = 0; e < counts[g]; ++e)
            guns[g].push_back({static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(e), 0x85, 7});
    const Bytes area = BuildShootingArea(guns);
    ASSERT_EQ(area.size(), 80u);
    EXPECT_EQ(Bytes(area.begin(), area.begin() + 24),
              (Bytes{0xAA, 0x55, 80, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 24, 0, 40, 0, 44, 0, 68, 0}));
    const std::size_t offsets[] = {24, 40, 44, 68};
    for (std::size_t g = 0; g < 4; ++g) {
        EXPECT_EQ(area[offsets[g]], counts[g]);
        if (counts[g] > 0) {
            const std::size_t last = offsets[g] + 4 + 4 * (counts[g] - 1);
            EXPECT_EQ(Bytes(area.begin() + last, area.begin() + last + 4),
                      (Bytes{static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(counts[g] - 1), 0x85, 7}));
        }
    }
}

TEST(ShootingArea, CapacityAndTheSixteenBitLimit)
{
    std::array<std::uint8_t, 34> info{};
    struct Case
    {
        std::uint8_t units;
        std::size_t length;
        int overflow; // events to remove
    };
    const Case cases[] = {
        {32, 2920, 0},     // the four shipped guns on the simulated mouse
        {32, 4096, 0},     {32, 4097, 1}, {32, 4100, 2},
        {0, 65535, 0},     // a mouse that does not tell: the 16-bit length bounds the area
        {0, 65536, 1},     {255, 32640, 0}, {255, 32641, 1},
    };
    for (const Case& c : cases) {
        info[kShootingCapacityByte] = c.units;
        EXPECT_EQ(ShootingAreaOverflow(c.length, ShootingCapacity(info.data())), c.overflow)
            << int(c.units) << " " << c.length;
    }
}

class ShootingWriteTest : public ::testing::TestWithParam<bool>
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(sim.running());
        setenv("ORVID_DEVSIM", sim.folder().c_str(), 1);
        receiver = GetParam();
        sim.run({"plug", "mouse", receiver ? "--receiver" : "--cable"});
        const uint16_t product = receiver ? 0x221D : 0x50EF;
        for (const HidPathInfo& info : HidInterface::listInterfaces()) {
            if (info.attributes.productId == product && info.usagePage == 0xFF1C && info.usage == 0x92) {
                const auto way = receiver ? CommandChannel::Receiver : CommandChannel::Wired;
                channel.setMode(way);
                ASSERT_TRUE(channel.openInterface(way, info.path));
                channel.setOpen(true);
            }
        }
        ASSERT_TRUE(channel.isOpen());
        ASSERT_TRUE(dir.isValid());
        guns.SetFolders(dir.path(), QString::fromLocal8Bit(std::getenv("ORVID_SOURCE_DIR")) +
                                        QStringLiteral("/DefaultData"));
        sim.log("mouse");
    }

    std::vector<MacroEventList> Guns() const
    {
        std::vector<MacroEventList> out;
        for (int g = 0; g < kGunCount; ++g)
            out.push_back(GunDeviceEvents(guns.Load(g)));
        return out;
    }

    Devsim sim;
    CommandChannel channel;
    bool receiver = false;
    QTemporaryDir dir;
    GunFileStore guns;
};

TEST_P(ShootingWriteTest, GunsReachTheMouseInPacketsOfTheChannel)
{
    // The four shipped guns fit (2,920 bytes)...
    Bytes area = BuildShootingArea(Guns());
    ASSERT_EQ(area.size(), 2920u);
    ASSERT_EQ(WriteShootingSequence(channel, area), ShootingWrite::Written);
    EXPECT_EQ(sim.dump("mouse", "shooting", 0, area.size()), area);
    const auto packets = sim.requests("mouse", 0x17);
    const std::size_t chunk = receiver ? 24 : 56;
    ASSERT_EQ(packets.size(), (area.size() + chunk - 1) / chunk);
    for (std::size_t i = 0; i < packets.size(); ++i) {
        EXPECT_EQ(packets[i].bytes[4], std::min(chunk, area.size() - i * chunk)) << i;
        EXPECT_EQ(packets[i].bytes[5] | packets[i].bytes[6] << 8, i * chunk) << i;
    }

    // ...and a bullet saved into an empty gun arrives as its six events, nothing for the bullets
    // before it.
    QFile::remove(guns.UserPath(1));
    guns.SetFolders(dir.path(), dir.path() + QStringLiteral("/no-shipped-data"));
    ASSERT_TRUE(guns.SaveBullet(1, 2, Bullet{3, 7, 45, false, true}).ok);
    area = BuildShootingArea(Guns());
    ASSERT_EQ(WriteShootingSequence(channel, area), ShootingWrite::Written);
    const Bytes memory = sim.dump("mouse", "shooting", 0, area.size());
    const std::size_t gun1 = memory[18] | memory[19] << 8;
    EXPECT_EQ(Bytes(memory.begin() + gun1, memory.begin() + gun1 + 28),
              (Bytes{6,    0,    0,    0,    0x0A, 0x00, 0x81, 0x01, 0x00, 0x00, 0x01, 0x01, 0x05, 0x00,
                     0x04, 0x03, 0x2D, 0x00, 0x85, 0x07, 0x00, 0x00, 0x04, 0x00, 0x00, 0x00, 0x85, 0x00}));
    const std::string decoded = sim.run({"dump", "mouse", "shooting"})["decoded"].asString();
    EXPECT_NE(decoded.find("gun 1 @" + std::to_string(gun1) + ": 6 events"), std::string::npos) << decoded;
    EXPECT_NE(decoded.find("2d 00 85 07  move up 7, then 45 ms"), std::string::npos) << decoded;
}

TEST_P(ShootingWriteTest, RefusedWritesSendNoArea)
{
    const Bytes memory = sim.dump("mouse", "shooting");
    // More than the 4,096 bytes the mouse tells: the information block is read, nothing written.
    std::vector<MacroEventList> guns(4, MacroEventList(300, MacroEventBytes{1, 0, 4, 1}));
    EXPECT_EQ(WriteShootingSequence(channel, BuildShootingArea(guns)), ShootingWrite::TooLarge);
    for (const LoggedPacket& sent : sim.requests("mouse")) {
        EXPECT_NE(sent.bytes[3], 0x01);
        EXPECT_NE(sent.bytes[3], 0x17);
    }
    EXPECT_EQ(sim.dump("mouse", "shooting"), memory);
    if (!receiver) {
        // A mouse that stops answering in the middle of the area: the write is told failed.
        sim.run({"mute", "mouse", "1", "--after", "3"});
        EXPECT_EQ(WriteShootingSequence(channel, BuildShootingArea(Guns())), ShootingWrite::Failed);
        sim.run({"mute", "mouse", "0"});
    } else {
        // Through the receiver with the link off nothing is sent but the link query.
        sim.run({"link", "mouse", "off"});
        EXPECT_EQ(WriteShootingSequence(channel, BuildShootingArea(Guns())), ShootingWrite::NotLinked);
        EXPECT_TRUE(sim.requests("mouse", 0x17).empty());
        sim.run({"link", "mouse", "on"});
    }
}

INSTANTIATE_TEST_SUITE_P(Ways, ShootingWriteTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Receiver" : "Cable"; });

} // namespace
} // namespace orvid::test

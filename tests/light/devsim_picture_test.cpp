// The simulator's picture of its lit keyboard: each key of the keyboard picture in the colour that
// its light number holds in the last light frame, as text, JSON and a PNG file.
#include "tests/devsim/devsim_fixture.h"
#include "tools/devsim/control_client.h"
#include "tools/devsim/keyboard_picture.h"

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>

namespace orvid::test {
namespace {

Json::Value Picture(Devsim& sim)
{
    const Json::Value reply = devsim::SendControl(sim.folder(), {"dump", "keyboard", "picture"});
    EXPECT_TRUE(reply["ok"].asBool()) << reply["error"].asString();
    return reply;
}

TEST(DevsimPicture, KeysShowTheColourOfTheirLightInTheLastFrame)
{
    Devsim sim;
    sim.run({"plug", "keyboard"});
    // Esc is the key index whose code is 20 00 29; its light number is in the key-light table.
    const std::vector<uint8_t> keys = sim.dump("keyboard", "keytable", 0, 3 * 126);
    int escIndex = -1;
    for (int k = 0; k < 126 && escIndex < 0; ++k) {
        if (keys[size_t(3 * k)] == 0x20 && keys[size_t(3 * k + 1)] == 0 && keys[size_t(3 * k + 2)] == 0x29) {
            escIndex = k;
        }
    }
    ASSERT_GE(escIndex, 0);
    const int escLight = sim.dump("keyboard", "keylight", size_t(escIndex), 1)[0];

    // A dark frame: every key of the picture is drawn, none lit.
    Json::Value reply = Picture(sim);
    EXPECT_EQ(reply["data"]["keys"].size(), 112u);
    EXPECT_NE(reply["text"].asString().find("Esc:000000 F1:000000"), std::string::npos)
        << reply["text"].asString();

    // Esc's light red, nothing else.
    sim.run({"poke", "keyboard", "frame", std::to_string(3 * escLight), "ff 00 00"});
    reply = Picture(sim);
    int lit = 0;
    for (const Json::Value& key : reply["data"]["keys"]) {
        if (key["rgb"].asString() != "000000") {
            ++lit;
            EXPECT_EQ(key["legend"].asString(), "Esc");
            EXPECT_EQ(key["rgb"].asString(), "ff0000");
        }
    }
    EXPECT_EQ(lit, 1);
    EXPECT_NE(reply["text"].asString().find("Esc:ff0000 F1:000000"), std::string::npos)
        << reply["text"].asString();

    // The PNG: Esc's key cap red, the case and F1 not.
    const std::string png = sim.folder() + "/keyboard.png";
    ASSERT_TRUE(devsim::WritePicturePng(reply["data"], png));
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    const int unit = reply["data"]["unit"].asInt();
    const auto centre = [&](const Json::Value& key) {
        return QPoint(12 + int((key["x"].asDouble() + key["w"].asDouble() / 2) * unit),
                      12 + int((key["y"].asDouble() + key["h"].asDouble() / 2) * unit));
    };
    const Json::Value& esc = reply["data"]["keys"][0];
    const Json::Value& f1 = reply["data"]["keys"][1];
    ASSERT_EQ(f1["legend"].asString(), "F1");
    EXPECT_EQ(image.pixelColor(centre(esc)), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(centre(f1)), QColor(255, 0, 0));
    EXPECT_NE(image.pixelColor(2, 2), QColor(255, 0, 0));
}

TEST(DevsimPicture, OnlyTheKeyboardHasOne)
{
    Devsim sim;
    sim.run({"plug", "mouse"});
    EXPECT_NE(sim.refused({"dump", "mouse", "picture"}).find("keyboard"), std::string::npos);
}

} // namespace
} // namespace orvid::test

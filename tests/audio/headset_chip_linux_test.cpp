// The Linux backend of the headset's chip against a private audio server: the capture source that
// carries the headset's USB ids is its microphone (level and mute go to the source and come back
// from it); properties with no carrier on Linux are refused as unsupported; a headset whose source
// the server does not have gets no chip.
#include "platform/audio_chip_linux.h"
#include "tests/audio/pulse_server.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <memory>
#include <string>

namespace orvid::test {
namespace {

using platform::ChipAccess;
using platform::ChipValue;
using platform::LinuxAudioChip;

constexpr uint16_t kVendor = 0x0C76;
constexpr uint16_t kProduct = 0x1630;

QString PactlOut(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("pactl"), args);
    p.waitForFinished(5000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

class HeadsetChipLinux : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A source of its own (remapped from the sink's monitor) that carries the headset's USB ids.
        ASSERT_TRUE(server.Pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                                  QStringLiteral("source_name=hs_mic"), QStringLiteral("master=orvid_out.monitor"),
                                  QStringLiteral("source_properties='device.vendor.id=0c76 device.product.id=1630'")}));
        ASSERT_TRUE(server.Pactl({QStringLiteral("set-source-volume"), QStringLiteral("hs_mic"), QStringLiteral("29%")}));
        // The ALSA side is left to a card name that does not exist: no side-tone here.
        chip = LinuxAudioChip::Open(kVendor, kProduct, {}, "hw:orvid-no-such-card");
        ASSERT_NE(chip, nullptr);
        platform::ChipEndpoint input;
        ASSERT_EQ(chip->GetDeviceById(platform::kChipInput, 0, &input), platform::kChipOk);
        endpoint = input;
    }

    int Call(const char* name, ChipAccess access, ChipValue& value)
    {
        return chip->Property(endpoint, name, access, value, {});
    }

    PulseServer server{QStringLiteral("orvid_out")};
    std::unique_ptr<LinuxAudioChip> chip;
    platform::ChipEndpoint endpoint;
};

TEST_F(HeadsetChipLinux, MicrophoneLevelAndMuteGoToTheHeadsetsSource)
{
    EXPECT_EQ(chip->SourceName(), "hs_mic");
    ChipValue read;
    ASSERT_EQ(Call("VolumeScalarControl", ChipAccess::Read, read), platform::kChipOk);
    EXPECT_NEAR(std::stod(read.text), 0.29, 0.005);

    ChipValue level = ChipValue::Float(0.75f);
    ASSERT_EQ(Call("VolumeScalarControl", ChipAccess::Write, level), platform::kChipOk);
    EXPECT_TRUE(PactlOut({QStringLiteral("get-source-volume"), QStringLiteral("hs_mic")}).contains(QLatin1String("75%")));

    ChipValue mute = ChipValue::Integer(1);
    ASSERT_EQ(Call("MuteControl", ChipAccess::Write, mute), platform::kChipOk);
    EXPECT_TRUE(PactlOut({QStringLiteral("get-source-mute"), QStringLiteral("hs_mic")}).contains(QLatin1String("yes")));
    ChipValue muted;
    ASSERT_EQ(Call("MuteControl", ChipAccess::Read, muted), platform::kChipOk);
    EXPECT_EQ(muted.text, "1");

    // Out of range: refused, the source keeps its level.
    ChipValue tooLoud = ChipValue::Float(1.5f);
    EXPECT_EQ(Call("VolumeScalarControl", ChipAccess::Write, tooLoud), platform::kChipFailed);
    EXPECT_TRUE(PactlOut({QStringLiteral("get-source-volume"), QStringLiteral("hs_mic")}).contains(QLatin1String("75%")));
}

TEST_F(HeadsetChipLinux, WhatLinuxDoesNotCarryIsUnsupported)
{
    for (const char* name : {"EQ_Slider1", "Enable_EQ_GFX", "Enable_MAGICVOICE", "MagicVoice_Selection",
                             "VirtualSurroundEffectControl", "AAVolumeScalarControl", "GetAAMaxVol"}) {
        EXPECT_FALSE(chip->Carries(name)) << name;
        ChipValue value = ChipValue::Integer(1);
        EXPECT_EQ(Call(name, ChipAccess::Write, value), platform::kChipUnsupported) << name;
    }
    // The feature list has its seven fields, none of the chip's processing.
    ChipValue features;
    ASSERT_EQ(Call("GetSupportFeature", ChipAccess::Read, features), platform::kChipOk);
    EXPECT_EQ(features.text, "0,0,0,0,0,0,0");
}

TEST(HeadsetChipLinuxAbsent, AHeadsetWhoseSourceIsNotThereGetsNoChip)
{
    PulseServer server{QStringLiteral("orvid_out")};
    ASSERT_TRUE(server.Pactl({QStringLiteral("load-module"), QStringLiteral("module-remap-source"),
                              QStringLiteral("source_name=other_mic"), QStringLiteral("master=orvid_out.monitor"),
                              QStringLiteral("source_properties='device.vendor.id=1234 device.product.id=1630'")}));
    EXPECT_EQ(LinuxAudioChip::Open(kVendor, kProduct, {}, "hw:orvid-no-such-card"), nullptr);
}

} // namespace
} // namespace orvid::test

// The headset's sound settings against the simulated chip: what each operation calls on the chip
// (its call log), what it stores, and that a refused or failed operation changes nothing.
#include "devices/headset_eq_presets.h"
#include "platform/ui_language.h"
#include "tests/devices/headset_fixture.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace orvid::test {
namespace {

using Outcome = CCorvaneVO6533Device::Outcome;

// Finds a child of the page by its object name. A missing control is recorded as a non-fatal
// failure that names it, and null is returned.
template <class T> T* Find(QWidget* page, const char* name)
{
    T* control = page->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Builds the expected writes of a full equaliser load: Enable_EQ_GFX first, then one write per
// band. Band indices start at 0 but the property names start at 1, so bands[0] = 3 gives
// "EQ_Slider1 write 3".
std::vector<std::string> EqWrites(const std::array<int, kHeadsetEqBands>& bands)
{
    std::vector<std::string> writes{"Enable_EQ_GFX write 1"};
    for (int b = 0; b < kHeadsetEqBands; ++b) {
        writes.push_back("EQ_Slider" + std::to_string(b + 1) + " write " + std::to_string(bands[b]));
    }
    return writes;
}

TEST_F(HeadsetOnDevsim, PresetWritesTheEqualiserInOrderAndOutOfRangePresetsDoNothing)
{
    Load();
    // Empties the chip's call log after the load, so only the preset's own calls are compared.
    ChipCalls();
    EXPECT_EQ(headset->SelectEqPreset(5), Outcome::Done);
    EXPECT_EQ(ChipWrites(), EqWrites(*HeadsetEqPreset(5)));
    EXPECT_EQ(SavedSettings().eqType, 5);
    EXPECT_EQ(voice->GetSelectedEqOption(), 5);

    // Presets 0, 14 and -1 are all refused: no chip call is made and the saved eqType stays 5.
    for (int preset : {0, 14, -1}) {
        EXPECT_EQ(headset->SelectEqPreset(preset), Outcome::Refused) << preset;
        EXPECT_TRUE(ChipCalls().empty()) << preset;
        EXPECT_EQ(SavedSettings().eqType, 5) << preset;
    }
}

TEST_F(HeadsetOnDevsim, BandMovedUnderAPresetWritesOnlyThatBandAndTurnsToCustom)
{
    Load();
    ASSERT_EQ(headset->SelectEqPreset(2), Outcome::Done);
    // Clears the log so that only the band write is compared. Slider 3 is band index 3, which the
    // chip names EQ_Slider4.
    ChipCalls();
    Find<QSlider>(voice, "6533_eq_hz_slider_3")->setValue(4);
    EXPECT_EQ(headset->SetEqBand(3), Outcome::Done);
    EXPECT_EQ(ChipWrites(), std::vector<std::string>{"EQ_Slider4 write 4"});
    // Moving one band turns the selection to the custom equaliser and enables its name controls.
    EXPECT_EQ(voice->GetSelectedEqOption(), kHeadsetCustomEq);
    EXPECT_TRUE(Find<QWidget>(voice, "custom_eq_option_layout")->isEnabled());
    const auto* preset2 = HeadsetEqPreset(2);
    EXPECT_EQ(headset->GetEqValues(), std::vector<int>(preset2->begin(), preset2->end()));
    // A value outside the band's range is refused before anything is written.
    EXPECT_EQ(headset->SetEqBandTo(3, 21), Outcome::Refused);
    EXPECT_EQ(headset->SetEqBandTo(10, 0), Outcome::Refused);
    EXPECT_TRUE(ChipCalls().empty());
}

TEST_F(HeadsetOnDevsim, CustomEqualiserNamesAreUniqueWithoutRegardToCaseAndAtMostTwenty)
{
    Load();
    auto* edit = Find<QLineEdit>(voice, "custom_eq_name_edit");
    edit->setText(QStringLiteral("Night"));
    // SaveCustomEq returns 1 for a new name, 0 when the name matches a saved one without regard to
    // case, and -1 when every slot is taken.
    EXPECT_EQ(headset->SaveCustomEq(), 1);
    edit->setText(QStringLiteral("NIGHT"));
    EXPECT_EQ(headset->SaveCustomEq(), 0);
    // Starts at 1 because "Night" already holds one slot. After the loop, exactly kMaxCustomEqs
    // names are saved.
    for (int i = 1; i < CVo6533Profiledata::kMaxCustomEqs; ++i) {
        ASSERT_EQ(headset->SaveCustomEqAs(QStringLiteral("eq%1").arg(i)), Outcome::Done) << i;
    }
    edit->setText(QStringLiteral("one more"));
    EXPECT_EQ(headset->SaveCustomEq(), -1);
    EXPECT_EQ(Find<QComboBox>(voice, "custom_eq_name_combo")->count(), CVo6533Profiledata::kMaxCustomEqs);
    CVo6533Profiledata saved;
    saved.LoadProfile(headset->GetProfilePath());
    EXPECT_EQ(saved.GetCustomEqNames().size(), static_cast<size_t>(CVo6533Profiledata::kMaxCustomEqs));
}

TEST_F(HeadsetOnDevsim, DeletingACustomEqualiserMovesTheRowsWithTheirNamesAndPlaysTheOneShown)
{
    Load();
    // Three distinct band sets, so that each row can be told apart after the deletion.
    const std::vector<std::vector<int>> bands = {{1, 1, 1, 1, 1, 1, 1, 1, 1, 1},
                                                 {2, 2, 2, 2, 2, 2, 2, 2, 2, 2},
                                                 {3, -3, 3, -3, 3, -3, 3, -3, 3, -3}};
    const char* names[] = {"A", "B", "C"};
    for (size_t i = 0; i < bands.size(); ++i) {
        for (int b = 0; b < kHeadsetEqBands; ++b) {
            // The page's sliders are set first, because SaveCustomEqAs saves what the page shows.
            voice->SetBandValue(b, bands[i][static_cast<size_t>(b)]);
        }
        ASSERT_EQ(headset->SaveCustomEqAs(QString::fromLatin1(names[i])), Outcome::Done);
    }
    ChipCalls();
    // The lower-case "a" deletes the row named "A", since names match without regard to case.
    ASSERT_EQ(headset->DeleteCustomEqNamed(QStringLiteral("a")), Outcome::Done);
    CVo6533Profiledata saved;
    saved.LoadProfile(headset->GetProfilePath());
    EXPECT_EQ(saved.GetCustomEqNames(), (std::vector<QString>{QStringLiteral("B"), QStringLiteral("C")}));
    // The rows after the deleted one move up with their values: row 0 now holds B's bands and row
    // 1 holds C's.
    EXPECT_EQ(saved.GetCustomEqValues(0), bands[1]);
    EXPECT_EQ(saved.GetCustomEqValues(1), bands[2]);
    // The page shows B, and the chip plays it.
    std::array<int, kHeadsetEqBands> shown{};
    std::copy(bands[1].begin(), bands[1].end(), shown.begin());
    EXPECT_EQ(ChipWrites(), EqWrites(shown));
    EXPECT_EQ(voice->GetCustomEqEntryText(voice->GetCustomEqSelection()), QStringLiteral("B"));
}

TEST_F(HeadsetOnDevsim, LevelsGoAsFractionsOnTheirChannelAndReadsAreRounded)
{
    // The chip holds fractions. The load shows 0.29 as 29 and 0.57 as 57.
    sim.run({"chip", "headset", "set", "input", "VolumeScalarControl", "0.29"});
    sim.run({"chip", "headset", "set", "input", "AAVolumeScalarControl", "0.57"});
    Load();
    EXPECT_EQ(voice->GetMicInSlider(), 29);
    EXPECT_EQ(voice->GetMonitorSlider(), 57);
    ChipCalls();

    // Mic level 75 is written as 0.75 on channel -1, and monitor level 10 as 0.1 on channel 0.
    Find<QSlider>(voice, "6533_MicIn_slider")->setValue(75);
    EXPECT_EQ(headset->SetMicLevel(), Outcome::Done);
    EXPECT_EQ(headset->SetMonitorLevelTo(10), Outcome::Done);
    EXPECT_EQ(ChipWrites(), (std::vector<std::string>{"VolumeScalarControl write 0.750000 channel -1",
                                                     "AAVolumeScalarControl write 0.100000 channel 0"}));
    EXPECT_EQ(SavedSettings().micInValue, 75);

    // Levels outside 0 to 100 are refused with no chip call, and the stored mic level stays 75.
    for (int level : {-1, 101}) {
        EXPECT_EQ(headset->SetMicLevelTo(level), Outcome::Refused);
        EXPECT_EQ(headset->SetMonitorLevelTo(level), Outcome::Refused);
    }
    EXPECT_TRUE(ChipCalls().empty());
    EXPECT_EQ(headset->GetHeadsetSettings().micInValue, 75);
}

TEST_F(HeadsetOnDevsim, StartUpReadsTheVolumesAndNeverWritesOverThem)
{
    // Every read of the six volume and mute properties fails. The load must then write none of
    // them, and the chip keeps its own values.
    for (const char* name : {"VolumeScalarControl", "MuteControl", "AAVolumeScalarControl", "AAMuteControl",
                             "VolumeControl", "AAVolumeControl"}) {
        sim.run({"chip", "headset", "fail", "read", name});
    }
    Load();
    for (const std::string& write : ChipWrites()) {
        EXPECT_EQ(write.find("Volume"), std::string::npos) << write;
        EXPECT_EQ(write.find("Mute"), std::string::npos) << write;
    }
    EXPECT_EQ(ChipValue("VolumeScalarControl"), "0.800000");
    EXPECT_EQ(ChipValue("MuteControl"), "0");
}

TEST_F(HeadsetOnDevsim, AFailedWriteLeavesStateAndPageAsTheyWere)
{
    Load();
    // One operation per case: the property whose write is made to fail, the action, the settings
    // field it changes, and the page state it shows.
    struct Case
    {
        const char* property;
        std::function<Outcome()> act;
        std::function<int(const HeadsetSettings&)> field;
        std::function<bool()> pageOn;
    };
    const Case cases[] = {
        {"MuteControl",
         [&] {
             // The button is toggled first, as a click would do. On failure, the action has to put
             // the page back.
             Find<QAbstractButton>(voice, "6533_MicIn_option")->toggle();
             return headset->ToggleMicInput();
         },
         [](const HeadsetSettings& s) { return s.micInSelect; }, [&] { return voice->IsMicInOn(); }},
        {"AAMuteControl",
         [&] {
             Find<QAbstractButton>(voice, "6533_MicMoniter_option")->toggle();
             return headset->ToggleMonitor();
         },
         [](const HeadsetSettings& s) { return s.micMonitorSelect; }, [&] { return voice->IsMonitorOn(); }},
        {"Enable_MAGICVOICE",
         [&] {
             Find<QAbstractButton>(magic, "magic_enable_option")->toggle();
             return headset->ToggleVoiceChanger();
         },
         [](const HeadsetSettings& s) { return s.magicEnable; }, [&] { return magic->IsVoiceChangerOn(); }},
        {"MagicVoice_Selection", [&] { return headset->SelectVoiceChanger(3); },
         [](const HeadsetSettings& s) { return s.magicType; }, [&] { return magic->GetSelectedChoice() == 3; }},
    };
    for (const Case& c : cases) {
        const HeadsetSettings before = headset->GetHeadsetSettings();
        const bool pageBefore = c.pageOn();
        // Makes the chip refuse writes of this property. The act must then report Failed and leave
        // both the settings field and the page unchanged.
        sim.run({"chip", "headset", "fail", "write", c.property});
        EXPECT_EQ(c.act(), Outcome::Failed) << c.property;
        EXPECT_EQ(c.field(headset->GetHeadsetSettings()), c.field(before)) << c.property;
        EXPECT_EQ(c.pageOn(), pageBefore) << c.property;
        // With the failures off, the same act runs again. It must now change the field, and the
        // saved profile must match the new value.
        sim.run({"chip", "headset", "fail", "off"});
        // Taken once the chip takes it.
        EXPECT_EQ(c.act(), Outcome::Done) << c.property;
        EXPECT_NE(c.field(headset->GetHeadsetSettings()), c.field(before)) << c.property;
        EXPECT_EQ(c.field(SavedSettings()), c.field(headset->GetHeadsetSettings())) << c.property;
    }
}

TEST_F(HeadsetOnDevsim, VoiceChoicesAreOneToFourAndGoToTheChipLessOne)
{
    // The chip's selection 3 loads as choice 4: choices are the chip value plus one, so choice 2
    // is written as 1.
    sim.run({"chip", "headset", "set", "input", "MagicVoice_Selection", "3"});
    Load();
    EXPECT_EQ(headset->GetHeadsetSettings().magicType, 4);
    EXPECT_EQ(magic->GetSelectedChoice(), 4);
    ChipCalls();
    EXPECT_EQ(headset->SelectVoiceChanger(2), Outcome::Done);
    EXPECT_EQ(ChipWrites(), std::vector<std::string>{"MagicVoice_Selection write 1"});
    // Choices 0 and 5 are refused; the page still shows choice 2.
    for (int choice : {0, 5}) {
        EXPECT_EQ(headset->SelectVoiceChanger(choice), Outcome::Refused);
    }
    EXPECT_TRUE(ChipCalls().empty());
    EXPECT_EQ(magic->GetSelectedChoice(), 2);
}

TEST_F(HeadsetOnDevsim, AChosenProfileSendsItsEqualiserAndVoiceChanger)
{
    Load();
    ASSERT_EQ(headset->SelectEqPreset(7), Outcome::Done);
    ASSERT_EQ(headset->SetVoiceChangerOn(true), Outcome::Done);
    // Another program (or a test) changed the chip meanwhile.
    sim.run({"chip", "headset", "set", "output", "EQ_Slider1", "0"});
    sim.run({"chip", "headset", "set", "input", "Enable_MAGICVOICE", "0"});
    ChipCalls();
    headset->ReloadProfile();
    std::vector<std::string> expected = EqWrites(*HeadsetEqPreset(7));
    expected.push_back("Enable_MAGICVOICE write 1");
    expected.push_back("Enable_MICECHO write 0");
    expected.push_back("MagicVoice_Selection write 0"); // choice 1, as the chip was read at the load
    EXPECT_EQ(ChipWrites(), expected);
    // The equaliser value is checked on the chip itself, on its output side, and not only in the
    // call log.
    EXPECT_EQ(ChipValue("EQ_Slider1", "output"), "14");
}

TEST_F(HeadsetOnDevsim, ReplugGivesNewEndpointsAndTheMicrophoneStillFollows)
{
    Load();
    // The id of the third endpoint the simulator reports, to compare after the replug.
    const std::string before = sim.run({"dump", "headset", "chip"})["endpoints"][2]["id"].asString();
    sim.run({"unplug", "headset"});
    // While the headset is unplugged, setting a level gives some outcome other than Done.
    EXPECT_NE(headset->SetMicLevelTo(40), Outcome::Done);
    sim.run({"plug", "headset"});
    // Attach reopens and rebinds the command channel, and Load then reads the new chip.
    Attach();
    Load();
    EXPECT_NE(sim.run({"dump", "headset", "chip"})["endpoints"][2]["id"].asString(), before);
    EXPECT_EQ(headset->SetMicLevelTo(40), Outcome::Done);
    EXPECT_EQ(ChipValue("VolumeScalarControl"), "0.400000");
}

TEST_F(HeadsetOnDevsim, WithoutAChipNothingIsCalledAndThePagesSaySo)
{
    CResourceManager::GetInstance().LoadLanguage(QStringLiteral("lan_en.xml"));
    // A chip opener that returns null stands for a missing chip. Each operation then reports
    // NoChip and calls nothing.
    headset->SetChipOpener([] { return nullptr; });
    Load();
    EXPECT_EQ(headset->SetMicLevelTo(50), Outcome::NoChip);
    EXPECT_EQ(headset->SelectEqPreset(5), Outcome::NoChip);
    EXPECT_EQ(headset->SetVoiceChangerOn(true), Outcome::NoChip);
    EXPECT_TRUE(ChipCalls().empty());
    auto* notice = Find<QLabel>(voice, "voice_notice_label");
    EXPECT_FALSE(notice->isHidden());
    // Compares the label's text key, not its displayed text.
    EXPECT_EQ(CResourceManager::ControlTextKey(notice), QStringLiteral("voice_notice_no_chip"));
    EXPECT_FALSE(Find<QWidget>(voice, "voice_mic_group")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(voice, "voice_eq_group")->isEnabled());
    EXPECT_FALSE(Find<QWidget>(magic, "magic_group")->isEnabled());
}

TEST_F(HeadsetOnDevsim, AChipThatFailsToStartIsToldOnThePageNotInABox)
{
    // Only the notice label's text key is checked, and it must be voice_notice_chip_failed.
    sim.run({"chip", "headset", "fail", "init"});
    Load();
    EXPECT_EQ(CResourceManager::ControlTextKey(Find<QLabel>(voice, "voice_notice_label")),
              QStringLiteral("voice_notice_chip_failed"));
}

// ---- the settings block ----

TEST_F(HeadsetOnDevsim, SettingsBlockIsReadAndWrittenAtOneStride)
{
    for (int profile : {0, 2}) {
        // Each profile's block lies 64 bytes after the one before, so profile 2 starts at 128.
        const int address = 64 * profile;
        sim.run({"poke", "headset", "params", "0", "0" + std::to_string(profile)});
        sim.run({"poke", "headset", "params", std::to_string(address),
                 "0" + std::to_string(profile) + " 03 07 01 aa 01 10 20 30 09 08 07 06 05 04 03 02 01 0b 0c 0d"});
        headset->ReadFromDevice();
        const HeadsetSettingsBlock kept = headset->GetSettingsBlock();
        EXPECT_EQ(kept[0], profile);
        // Byte 3 is stored reversed as 4 minus the value: the device's 01 is kept as 3, and the
        // kept 3 is written back as 1.
        EXPECT_EQ(kept[3], 3) << "the headset holds 4 - speed";
        EXPECT_EQ(kept[4], 0xaa);
        EXPECT_EQ(kept[20], 0x0d);
        // Clears the block on the device, so every byte checked afterwards comes from the write.
        std::string zeros;
        for (size_t i = 0; i < kHeadsetSettingsSize; ++i) {
            zeros += "00 ";
        }
        sim.run({"poke", "headset", "params", std::to_string(address), zeros});
        sim.log("headset");

        headset->WriteSettings(profile, 0);
        const std::vector<LoggedPacket> requests = sim.requests("headset");
        // A write is three requests: 0x01, then 0x06 with the size and address, then 0x02.
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].bytes[3], 0x01);
        EXPECT_EQ(requests[1].bytes[3], 0x06);
        EXPECT_EQ(requests[1].bytes[4], kHeadsetSettingsSize);
        // The address is sent low byte first. For profile 2, byte 5 is 0x80 and byte 6 is 0x00.
        EXPECT_EQ(requests[1].bytes[5] | requests[1].bytes[6] << 8, address);
        EXPECT_EQ(requests[2].bytes[3], 0x02);
        const std::vector<uint8_t> written = sim.dump("headset", "params", address, kHeadsetSettingsSize);
        EXPECT_EQ(written[3], 1) << "4 - speed 3";
        EXPECT_EQ(written[4], 0xaa);
        EXPECT_EQ(written[6], 0x10);
        EXPECT_EQ(written[20], 0x0d);
        // The kept block is not changed by the write.
        EXPECT_EQ(headset->GetSettingsBlock(), kept);
    }
}

// Mode index 3 becomes 13 through the list, and speed 1 becomes 4 - 1 = 3. The kept block keeps 3
// because the work is done on a copy. Mode 200 lies beyond the list, so it is written as it is.
TEST(HeadsetSettingsBlock, ModeGoesThroughTheListOnACopyAndAModeBeyondItGoesAsItIs)
{
    const std::vector<int> modes = {10, 11, 12, 13, 14, 15, 16, 17, 18};
    HeadsetSettingsBlock kept{};
    kept[headset_byte::kMode] = 3;
    kept[headset_byte::kSpeed] = 1;
    const HeadsetSettingsBlock out = HeadsetBlockToWrite(kept, 1, modes);
    EXPECT_EQ(out[headset_byte::kMode], 13);
    EXPECT_EQ(out[headset_byte::kSpeed], 3);
    EXPECT_EQ(out[headset_byte::kProfile], 1);
    EXPECT_EQ(kept[headset_byte::kMode], 3);
    kept[headset_byte::kMode] = 200;
    EXPECT_EQ(HeadsetBlockToWrite(kept, 1, modes)[headset_byte::kMode], 200);
    // Read back: the device's value becomes the list index again.
    EXPECT_EQ(KeepHeadsetBlock(out.data(), 1, modes)[headset_byte::kMode], 3);
}

} // namespace
} // namespace orvid::test

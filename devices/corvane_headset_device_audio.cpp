// CCorvaneVO6533Device: the audio chip at attach, the microphone, the monitor and the voice changer.
#include "devices/corvane_vo6533_device.h"

#include "devices/headset_eq_presets.h"
#include "pages/magic_control.h"
#include "pages/voice6533_control.h"
#include "platform/trace.h"

namespace orvid {

namespace {

// The properties the start-up gives a value when the chip has none (reads that fail). The
// microphone and monitor volumes and mutes are not among them: the chip's own values are read and
// shown, never overwritten.
const char* const kStartUpDefaults[] = {
    "VirtualSurroundEffectControl", "Enable_ENC_LFX", "Enable_EQ_GFX", "EQ_Slider1", "EQ_Slider2", "EQ_Slider3",
    "EQ_Slider4", "EQ_Slider5", "EQ_Slider6", "EQ_Slider7", "EQ_Slider8", "EQ_Slider9", "EQ_Slider10",
    "Enable_RFX_GFX", "RFX_ENVIRONMENT", "RFX_ROOMSIZE", "Enable_MAGICVOICE", "MagicVoice_Selection",
};

// Pairs a path's level property with its mute property, so the microphone and the monitor go
// through the same code.
struct SwitchProperties
{
    const char* level;
    const char* mute;
};
constexpr SwitchProperties kMicrophone{"VolumeScalarControl", "MuteControl"};
constexpr SwitchProperties kMonitor{"AAVolumeScalarControl", "AAMuteControl"};

// Levels run from 0 to kMaxLevel inclusive; any other level is Refused before the chip is touched.
bool ValidLevel(int level)
{
    return level >= 0 && level <= CCorvaneVO6533Device::kMaxLevel;
}

} // namespace

// The return after the switch covers values outside the listed enumerators.
const char* CCorvaneVO6533Device::OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Done:
        return "done";
    case Outcome::Refused:
        return "refused";
    case Outcome::Failed:
        return "failed";
    case Outcome::NoChip:
        return "no-chip";
    case Outcome::Unsupported:
        return "unsupported";
    case Outcome::NameTaken:
        return "name-taken";
    case Outcome::ListFull:
        return "list-full";
    case Outcome::NotFound:
        return "not-found";
    }
    return "failed";
}

// When an opener is set, StartAudio opens the chip through it instead of from the bound interface.
void CCorvaneVO6533Device::SetChipOpener(std::function<std::unique_ptr<platform::AudioChip>()> opener)
{
    m_chipOpener = std::move(opener);
}

void CCorvaneVO6533Device::LoadFromDevice()
{
    // The order matters. The profile fills m_eqValues and m_settings first. StartAudio then plays
    // that equaliser and replaces the microphone, monitor and voice-changer settings with what the
    // chip holds. Only then does the page show the merged result.
    LoadProfile();
    StartAudio();
    ApplyProfileToPage();
    emit AudioChanged();
}

void CCorvaneVO6533Device::StartAudio()
{
    // A new attach may be another headset or the same one with new endpoints: its chip is opened anew.
    HeadsetChip::StartUp start;
    if (m_chipOpener) {
        start = m_chip.Start(m_chipOpener());
    } else {
        // Without an opener, the chip is found from the bound interface's path and its vendor and
        // product IDs.
        const InterfaceEntry bound = GetBoundInterface();
        platform::AudioChipTarget target;
        target.interfacePath = bound.path;
        target.vendorId = bound.row.vendor;
        target.productId = bound.row.product;
        start = m_chip.Start(target);
    }
    // The notice and the monitor flag are reset on every attach, so an absent chip leaves the
    // monitor path off while the page still gets the start-up notice.
    m_chipNotice = start.notice;
    m_monitorPath = false;
    if (!start.present) {
        return;
    }
    // Defaults are written before the read, so a voice-changer property the chip had no value for
    // is read back as the 0 just written.
    ApplyAudioDefaults();
    ReadChipState(true);
    // The chip plays the equaliser the page shows.
    WriteEq(m_eqValues);
}

void CCorvaneVO6533Device::ApplyAudioDefaults()
{
    // A property is written as 0 only when the chip carries it and reading it fails; any value the
    // chip already holds is kept.
    for (const char* name : kStartUpDefaults) {
        int32_t value = 0;
        if (m_chip.Carries(name) && !m_chip.ReadInteger(name, &value)) {
            m_chip.WriteInteger(name, 0);
        }
    }
}

void CCorvaneVO6533Device::ReadChipState(bool withVoiceChanger)
{
    int32_t value = 0;
    int level = 0;
    // The chip keeps a mute flag while the settings keep an on switch, so mute 0 becomes select 1
    // and mute 1 becomes select 0. A failed read leaves the stored setting as it was.
    if (m_chip.ReadInteger(kMicrophone.mute, &value)) {
        m_micMute = value;
        m_settings.micInSelect = value == 0 ? 1 : 0;
    }
    if (m_chip.ReadLevel(kMicrophone.level, &level)) {
        m_settings.micInValue = level;
    }
    std::string text;
    // The monitor path counts as present only when the chip answers GetAAMaxVol. The monitor's
    // mute and level are read only then, and the monitor setters return Unsupported otherwise.
    m_monitorPath = m_chip.ReadText("GetAAMaxVol", &text);
    if (m_monitorPath) {
        if (m_chip.ReadInteger(kMonitor.mute, &value)) {
            m_monitorMute = value;
            m_settings.micMonitorSelect = value == 0 ? 1 : 0;
        }
        if (m_chip.ReadLevel(kMonitor.level, &level)) {
            m_settings.micMonitorValue = level;
        }
    }
    if (!withVoiceChanger) {
        return;
    }
    // The enable flag is taken only when the chip's input features include the voice changer.
    if ((m_chip.InputFeatures() & kChipVoiceChangerFeature) != 0 && m_chip.ReadInteger("Enable_MAGICVOICE", &value)) {
        m_settings.magicEnable = value != 0 ? 1 : 0;
    }
    // The chip numbers voice choices from 0 and the settings from 1, so chip value 2 becomes
    // magicType 3. Values outside 0..kVoiceChoices-1 are ignored.
    if (m_chip.ReadInteger("MagicVoice_Selection", &value) && value >= 0 && value < kVoiceChoices) {
        m_settings.magicType = value + 1;
    }
}

void CCorvaneVO6533Device::ShowChipState()
{
    // Each group of controls is shown only when the chip carries all of its properties. The
    // monitor also needs the path found at start-up.
    const bool equaliser = m_chip.Carries("EQ_Slider1") && m_chip.Carries("Enable_EQ_GFX");
    const bool microphone = m_chip.Carries(kMicrophone.level) && m_chip.Carries(kMicrophone.mute);
    const bool monitor = m_monitorPath && m_chip.Carries(kMonitor.level) && m_chip.Carries(kMonitor.mute);
    const bool voice = m_chip.Carries("Enable_MAGICVOICE") && m_chip.Carries("MagicVoice_Selection");
    if (CVoice6533ControlUI* page = VoicePage()) {
        page->ShowCarried(equaliser, microphone, monitor);
        page->SetNotice(m_chipNotice);
    }
    if (CMagicControlUI* page = MagicPage()) {
        page->ShowCarried(voice);
        // The voice page shows the chip's notice when the voice changer is carried, and its own
        // unavailable text otherwise.
        page->SetNotice(voice ? m_chipNotice : QStringLiteral("magic_notice_unavailable"));
    }
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::CheckChip(const char* property) const
{
    // NoChip is reported before Unsupported, so a missing chip is never reported as a missing
    // property.
    if (!m_chip.Present()) {
        return Outcome::NoChip;
    }
    return m_chip.Carries(property) ? Outcome::Done : Outcome::Unsupported;
}

void CCorvaneVO6533Device::StoreAndSave()
{
    // Every successful change ends here: the settings are copied into the profile and saved, and
    // AudioChanged tells listeners.
    m_profile.SetHeadsetSettings(m_settings);
    SaveProfile();
    emit AudioChanged();
}

// ---- microphone and monitor ----

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SetMicLevelTo(int level)
{
    if (!ValidLevel(level)) {
        return Outcome::Refused;
    }
    if (const Outcome check = CheckChip(kMicrophone.level); check != Outcome::Done) {
        return check;
    }
    if (!m_chip.WriteLevel(kMicrophone.level, level)) {
        return Outcome::Failed;
    }
    // The settings and the page change only after the chip has taken the level, so after any
    // failure they still hold the last applied value.
    m_settings.micInValue = level;
    if (CVoice6533ControlUI* page = VoicePage()) {
        page->SetMicInSlider(level);
    }
    StoreAndSave();
    return Outcome::Done;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SetMonitorLevelTo(int level)
{
    if (!ValidLevel(level)) {
        return Outcome::Refused;
    }
    if (const Outcome check = CheckChip(kMonitor.level); check != Outcome::Done) {
        return check;
    }
    // The monitor needs both the property and the path found by ReadChipState. The property check
    // runs first, so a missing chip still reports NoChip.
    if (!m_monitorPath) {
        return Outcome::Unsupported;
    }
    if (!m_chip.WriteLevel(kMonitor.level, level)) {
        return Outcome::Failed;
    }
    m_settings.micMonitorValue = level;
    if (CVoice6533ControlUI* page = VoicePage()) {
        page->SetMonitorSlider(level);
    }
    StoreAndSave();
    return Outcome::Done;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SetMicOn(bool on)
{
    if (const Outcome check = CheckChip(kMicrophone.mute); check != Outcome::Done) {
        return check;
    }
    // The switch is the inverse of the chip's mute flag: on writes mute 0.
    const int mute = on ? 0 : 1;
    if (!m_chip.WriteInteger(kMicrophone.mute, mute)) {
        return Outcome::Failed;
    }
    m_micMute = mute;
    m_settings.micInSelect = on ? 1 : 0;
    if (CVoice6533ControlUI* page = VoicePage()) {
        page->SetMicInOn(on);
    }
    StoreAndSave();
    return Outcome::Done;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SetMonitorOn(bool on)
{
    if (const Outcome check = CheckChip(kMonitor.mute); check != Outcome::Done) {
        return check;
    }
    if (!m_monitorPath) {
        return Outcome::Unsupported;
    }
    const int mute = on ? 0 : 1;
    if (!m_chip.WriteInteger(kMonitor.mute, mute)) {
        return Outcome::Failed;
    }
    m_monitorMute = mute;
    m_settings.micMonitorSelect = on ? 1 : 0;
    if (CVoice6533ControlUI* page = VoicePage()) {
        page->SetMonitorOn(on);
    }
    StoreAndSave();
    return Outcome::Done;
}

// The page's operations: what the control holds; when it is not taken the control shows the
// stored value again.
CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SetMicLevel()
{
    // These wrappers read the value from the page's control and hand it to the matching setter.
    // Without the voice page there is nothing to read, so the result is NotFound.
    CVoice6533ControlUI* page = VoicePage();
    if (!page) {
        return Outcome::NotFound;
    }
    const Outcome outcome = SetMicLevelTo(page->GetMicInSlider());
    if (outcome != Outcome::Done) {
        page->SetMicInSlider(m_settings.micInValue);
    }
    return outcome;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::ToggleMicInput()
{
    CVoice6533ControlUI* page = VoicePage();
    if (!page) {
        return Outcome::NotFound;
    }
    const Outcome outcome = SetMicOn(page->IsMicInOn());
    if (outcome != Outcome::Done) {
        page->SetMicInOn(m_settings.micInSelect != 0);
    }
    return outcome;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SetMonitorLevel()
{
    CVoice6533ControlUI* page = VoicePage();
    if (!page) {
        return Outcome::NotFound;
    }
    const Outcome outcome = SetMonitorLevelTo(page->GetMonitorSlider());
    if (outcome != Outcome::Done) {
        page->SetMonitorSlider(m_settings.micMonitorValue);
    }
    return outcome;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::ToggleMonitor()
{
    CVoice6533ControlUI* page = VoicePage();
    if (!page) {
        return Outcome::NotFound;
    }
    const Outcome outcome = SetMonitorOn(page->IsMonitorOn());
    if (outcome != Outcome::Done) {
        page->SetMonitorOn(m_settings.micMonitorSelect != 0);
    }
    return outcome;
}

// ---- voice changer ----

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::WriteVoiceChanger(bool on)
{
    // Enabling writes Enable_MAGICVOICE and then clears Enable_MICECHO. A failure to clear the
    // echo is only traced, and the call still returns Done.
    if (!m_chip.WriteInteger("Enable_MAGICVOICE", on ? 1 : 0)) {
        return Outcome::Failed;
    }
    if (on && !m_chip.WriteInteger("Enable_MICECHO", 0)) {
        platform::trace("耳机: 关闭麦克风回声失败");
    }
    return Outcome::Done;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SetVoiceChangerOn(bool on)
{
    if (const Outcome check = CheckChip("Enable_MAGICVOICE"); check != Outcome::Done) {
        return check;
    }
    // Any write failure is reported as Failed. The page and the saved settings change only after
    // the chip has accepted the switch.
    if (WriteVoiceChanger(on) != Outcome::Done) {
        return Outcome::Failed;
    }
    m_settings.magicEnable = on ? 1 : 0;
    if (CMagicControlUI* page = MagicPage()) {
        page->SetVoiceChangerOn(on);
    }
    StoreAndSave();
    return Outcome::Done;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::ToggleVoiceChanger()
{
    CMagicControlUI* page = MagicPage();
    if (!page) {
        return Outcome::NotFound;
    }
    const Outcome outcome = SetVoiceChangerOn(page->IsVoiceChangerOn());
    if (outcome != Outcome::Done) {
        page->SetVoiceChangerOn(m_settings.magicEnable != 0);
    }
    return outcome;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SelectVoiceChanger(int choice)
{
    Outcome outcome = Outcome::Refused;
    // Choices run from 1 to kVoiceChoices, and the chip receives choice - 1, so choice 1 writes 0.
    if (choice >= 1 && choice <= kVoiceChoices) {
        outcome = CheckChip("MagicVoice_Selection");
        if (outcome == Outcome::Done && !m_chip.WriteInteger("MagicVoice_Selection", choice - 1)) {
            outcome = Outcome::Failed;
        }
    }
    if (outcome == Outcome::Done) {
        m_settings.magicType = choice;
        StoreAndSave();
    }
    // The page is reselected in every case, so after a refusal or failure it shows the stored
    // choice again instead of the one asked for.
    if (CMagicControlUI* page = MagicPage()) {
        page->SelectVoiceChoice(m_settings.magicType);
    }
    return outcome;
}

// ---- a chosen profile ----

void CCorvaneVO6533Device::ApplyProfileAudio()
{
    // Nothing is written without a chip. Otherwise the equaliser and the voice changer are written
    // from the profile, without checking the write results and without saving anything.
    if (!m_chip.Present()) {
        return;
    }
    WriteEq(m_eqValues);
    if (CheckChip("Enable_MAGICVOICE") == Outcome::Done) {
        WriteVoiceChanger(m_settings.magicEnable != 0);
    }
    // A stored magicType outside 1..kVoiceChoices is skipped rather than written.
    if (m_settings.magicType >= 1 && m_settings.magicType <= kVoiceChoices &&
        CheckChip("MagicVoice_Selection") == Outcome::Done) {
        m_chip.WriteInteger("MagicVoice_Selection", m_settings.magicType - 1);
    }
}

} // namespace orvid

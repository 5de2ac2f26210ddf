// CCorvaneVO6533Device: the equaliser, its presets and the custom equalisers.
#include "devices/corvane_vo6533_device.h"

#include "devices/headset_eq_presets.h"
#include "pages/voice6533_control.h"
#include "platform/trace.h"

namespace orvid {

namespace {

// The longest custom equaliser name accepted, counted in QString characters after trimming.
constexpr int kMaxEqNameLength = 40;

// Bands count from 0 but the chip's properties count from 1: band 0 is EQ_Slider1 and band 9 is
// EQ_Slider10.
std::string BandProperty(int band)
{
    return "EQ_Slider" + std::to_string(band + 1);
}

} // namespace

// Switches the equaliser on and writes its bands (only `onlyBand` when it is 0-9).
CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::WriteEq(const std::vector<int>& values, int onlyBand)
{
    // Enable_EQ_GFX stands for the whole equaliser, so a missing chip or property returns before
    // any write.
    if (const Outcome check = CheckChip("Enable_EQ_GFX"); check != Outcome::Done) {
        return check;
    }
    // A single band is written without switching the equaliser on again.
    if (onlyBand >= 0) {
        return m_chip.WriteInteger(BandProperty(onlyBand), values[static_cast<std::size_t>(onlyBand)])
                   ? Outcome::Done
                   : Outcome::Failed;
    }
    // A full write switches the equaliser on first, then writes at most kHeadsetEqBands values. It
    // stops at the first band that fails, and the bands before it keep their new values.
    if (!m_chip.WriteInteger("Enable_EQ_GFX", 1)) {
        return Outcome::Failed;
    }
    for (int b = 0; b < static_cast<int>(values.size()) && b < kHeadsetEqBands; ++b) {
        if (!m_chip.WriteInteger(BandProperty(b), values[static_cast<std::size_t>(b)])) {
            return Outcome::Failed;
        }
    }
    return Outcome::Done;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SelectEqPreset(int preset)
{
    // The custom option plays the selected custom equaliser. If none is selected, SelectCustomEq
    // returns NotFound and only the choice of the custom option is saved.
    if (preset == kHeadsetCustomEq) {
        m_settings.eqType = kHeadsetCustomEq;
        if (CVoice6533ControlUI* page = VoicePage()) {
            page->SelectEqOption(kHeadsetCustomEq);
            page->EnableCustomPanel(true);
        }
        const Outcome outcome = SelectCustomEq();
        if (outcome == Outcome::NotFound) {
            StoreAndSave(); // no custom equaliser chosen yet: the choice of the custom one is kept
            return Outcome::Done;
        }
        return outcome;
    }
    const std::array<int, kHeadsetEqBands>* row = HeadsetEqPreset(preset);
    // A preset number with no row is refused.
    if (!row) {
        return Outcome::Refused;
    }
    const std::vector<int> values(row->begin(), row->end());
    const Outcome outcome = WriteEq(values);
    CVoice6533ControlUI* page = VoicePage();
    // After a failed write, the page's option goes back to the stored type, and m_eqValues and the
    // settings are left untouched.
    if (outcome != Outcome::Done) {
        if (page) {
            page->SelectEqOption(m_settings.eqType);
        }
        return outcome;
    }
    m_eqValues = values;
    m_settings.eqType = preset;
    if (page) {
        for (int b = 0; b < kHeadsetEqBands; ++b) {
            page->SetBandValue(b, values[static_cast<std::size_t>(b)]);
        }
        page->SelectEqOption(preset);
        page->EnableCustomPanel(false);
    }
    // The preset's values are stored in the profile under the preset's own number, as well as in
    // the settings.
    m_profile.SetHeadsetSettings(m_settings);
    m_profile.SetEqValues(preset, m_eqValues);
    SaveProfile();
    emit AudioChanged();
    return Outcome::Done;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SetEqBand(int band)
{
    CVoice6533ControlUI* page = VoicePage();
    if (!page) {
        return Outcome::NotFound;
    }
    // The band's value is read from the page's control and then checked like any other value.
    return SetEqBandTo(band, page->GetBandValue(band));
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SetEqBandTo(int band, int value)
{
    // A band outside 0..kHeadsetEqBands-1 or a value outside kMinBandValue..kMaxBandValue is
    // refused before the chip is checked.
    if (band < 0 || band >= kHeadsetEqBands || value < kMinBandValue || value > kMaxBandValue) {
        return Outcome::Refused;
    }
    if (const Outcome check = CheckChip(BandProperty(band).c_str()); check != Outcome::Done) {
        return check;
    }
    CVoice6533ControlUI* page = VoicePage();
    // The bands as they sound now, with this one moved: what a custom equaliser saved next takes.
    std::vector<int> bands = m_eqValues;
    if (page) {
        for (int b = 0; b < kHeadsetEqBands; ++b) {
            const int shown = page->GetBandValue(b);
            if (shown >= kMinBandValue && shown <= kMaxBandValue) {
                bands[static_cast<std::size_t>(b)] = shown;
            }
        }
    }
    bands[static_cast<std::size_t>(band)] = value;
    // Only the moved band is written to the chip.
    if (WriteEq(bands, band) != Outcome::Done) {
        return Outcome::Failed;
    }
    // Moving a band makes the equaliser custom, with no custom entry selected. m_eqValues and the
    // profile are not updated here; only AudioChanged is emitted.
    if (m_settings.eqType != kHeadsetCustomEq) {
        m_settings.eqType = kHeadsetCustomEq;
        if (page) {
            page->SelectEqOption(kHeadsetCustomEq);
            page->SelectCustomEqEntry(-1);
            page->EnableCustomPanel(true);
        }
    }
    if (page) {
        page->SetBandValue(band, value);
    }
    emit AudioChanged();
    return Outcome::Done;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SelectCustomEq()
{
    CVoice6533ControlUI* page = VoicePage();
    const int slot = page ? page->GetCustomEqSelection() : -1;
    // A slot of 0 or more can only come from the page, so the page is used below without a null
    // check.
    if (slot < 0 || slot >= static_cast<int>(m_customEqNames.size())) {
        return Outcome::NotFound;
    }
    const std::vector<int> values = m_profile.GetCustomEqValues(slot);
    const Outcome outcome = WriteEq(values);
    // On failure, the page's selection goes back to the stored custom index.
    if (outcome != Outcome::Done) {
        page->SelectCustomEqEntry(m_settings.customEqSelectIndex);
        return outcome;
    }
    m_eqValues = values;
    m_settings.eqType = kHeadsetCustomEq;
    m_settings.customEqSelectIndex = slot;
    for (int b = 0; b < kHeadsetEqBands; ++b) {
        page->SetBandValue(b, values[static_cast<std::size_t>(b)]);
    }
    StoreAndSave();
    return Outcome::Done;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SelectCustomEqNamed(const QString& name)
{
    CVoice6533ControlUI* page = VoicePage();
    for (int i = 0; i < static_cast<int>(m_customEqNames.size()); ++i) {
        // Names are compared without regard to case, and the first match is used. With no page
        // nothing can be selected, so the result is NotFound.
        if (m_customEqNames[static_cast<std::size_t>(i)].compare(name, Qt::CaseInsensitive) == 0 && page) {
            const int before = page->GetCustomEqSelection();
            page->SelectCustomEqEntry(i);
            // The previous type and selection are kept so they can be restored if SelectCustomEq
            // fails.
            const int type = m_settings.eqType;
            m_settings.eqType = kHeadsetCustomEq;
            const Outcome outcome = SelectCustomEq();
            if (outcome != Outcome::Done) {
                m_settings.eqType = type;
                page->SelectCustomEqEntry(before);
                return outcome;
            }
            page->SelectEqOption(kHeadsetCustomEq);
            page->EnableCustomPanel(true);
            return outcome;
        }
    }
    return Outcome::NotFound;
}

int CCorvaneVO6533Device::SaveCustomEq()
{
    CVoice6533ControlUI* page = VoicePage();
    if (!page) {
        return -1;
    }
    // Maps the outcome to 1 when saved, 0 when the name is already taken, and -1 for anything
    // else, including a missing page.
    switch (SaveCustomEqAs(page->GetEqNameText())) {
    case Outcome::Done:
        return 1;
    case Outcome::NameTaken:
        return 0;
    default:
        return -1;
    }
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::SaveCustomEqAs(const QString& typed)
{
    CVoice6533ControlUI* page = VoicePage();
    const QString name = typed.trimmed();
    std::vector<int> bands = m_eqValues;
    if (page) {
        for (int b = 0; b < kHeadsetEqBands; ++b) {
            // The bands to save are whatever the page's controls show, not the values the chip
            // last played.
            bands[static_cast<std::size_t>(b)] = page->GetBandValue(b);
        }
    }
    if (name.isEmpty()) {
        // No name: the selected custom equaliser takes the bands.
        const int slot = page ? page->GetCustomEqSelection() : -1;
        if (slot < 0 || slot >= static_cast<int>(m_customEqNames.size())) {
            return Outcome::NotFound;
        }
        // The selected slot's row is overwritten. Its name stays, and eqType is left as it is.
        m_eqValues = bands;
        m_settings.customEqSelectIndex = slot;
        m_profile.SetHeadsetSettings(m_settings);
        m_profile.SetCustomEqValues(slot, m_eqValues);
        SaveProfile();
        emit AudioChanged();
        return Outcome::Done;
    }
    // The checks run in order: name too long, list full at kMaxCustomEqs, then a case-insensitive
    // duplicate, which gives NameTaken.
    if (name.size() > kMaxEqNameLength) {
        return Outcome::Refused;
    }
    if (static_cast<int>(m_customEqNames.size()) >= CVo6533Profiledata::kMaxCustomEqs) {
        return Outcome::ListFull;
    }
    for (const QString& existing : m_customEqNames) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0) {
            return Outcome::NameTaken;
        }
    }
    // A new name always goes at the end: with three names it takes slot 3 and becomes the selected
    // custom equaliser.
    m_customEqNames.push_back(name);
    m_eqValues = bands;
    const int slot = static_cast<int>(m_customEqNames.size()) - 1;
    m_settings.customEqSelectIndex = slot;
    m_settings.eqType = kHeadsetCustomEq;
    if (page) {
        page->AddCustomEqName(name);
        page->SelectCustomEqEntry(slot);
        page->SelectEqOption(kHeadsetCustomEq);
        page->EnableCustomPanel(true);
    }
    m_profile.SetHeadsetSettings(m_settings);
    m_profile.SetCustomEqValues(slot, m_eqValues);
    m_profile.SetCustomEqNames(m_customEqNames);
    SaveProfile();
    emit AudioChanged();
    return Outcome::Done;
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::DeleteCustomEq()
{
    CVoice6533ControlUI* page = VoicePage();
    const int slot = page ? page->GetCustomEqSelection() : -1;
    if (slot < 0 || slot >= static_cast<int>(m_customEqNames.size())) {
        return Outcome::NotFound;
    }
    // Deletion goes by the name of the selected entry.
    return DeleteCustomEqNamed(m_customEqNames[static_cast<std::size_t>(slot)]);
}

CCorvaneVO6533Device::Outcome CCorvaneVO6533Device::DeleteCustomEqNamed(const QString& name)
{
    int slot = -1;
    // The loop does not stop at a match, so when names differ only in case, the last one is
    // removed.
    for (int i = 0; i < static_cast<int>(m_customEqNames.size()); ++i) {
        if (m_customEqNames[static_cast<std::size_t>(i)].compare(name, Qt::CaseInsensitive) == 0) {
            slot = i;
        }
    }
    if (slot < 0) {
        return Outcome::NotFound;
    }
    // The value rows move up with their names.
    const int count = static_cast<int>(m_customEqNames.size());
    // Example: with three entries and slot 0 deleted, row 1 moves to 0 and row 2 to 1, and the
    // freed last row is set to zeros.
    for (int i = slot; i + 1 < count; ++i) {
        m_profile.SetCustomEqValues(i, m_profile.GetCustomEqValues(i + 1));
    }
    m_profile.SetCustomEqValues(count - 1, std::vector<int>(kHeadsetEqBands, 0));
    m_customEqNames.erase(m_customEqNames.begin() + slot);
    CVoice6533ControlUI* page = VoicePage();
    if (page) {
        page->RemoveCustomEqEntry(slot);
    }
    const bool wasPlaying = m_settings.eqType == kHeadsetCustomEq;
    // With no custom equaliser left, preset 1 becomes the type and its stored values become the
    // bands. Otherwise entry 0 is selected, and its values are taken only if a custom equaliser
    // was playing.
    if (m_customEqNames.empty()) {
        m_settings.eqType = 1;
        m_settings.customEqSelectIndex = 0;
        m_eqValues = m_profile.GetEqValues(1);
        if (page) {
            page->SelectEqOption(1);
            page->EnableCustomPanel(false);
        }
    } else {
        m_settings.customEqSelectIndex = 0;
        if (wasPlaying) {
            m_eqValues = m_profile.GetCustomEqValues(0);
        }
        if (page) {
            page->SelectCustomEqEntry(0);
        }
    }
    if (page) {
        for (int b = 0; b < kHeadsetEqBands; ++b) {
            page->SetBandValue(b, m_eqValues[static_cast<std::size_t>(b)]);
        }
    }
    m_profile.SetHeadsetSettings(m_settings);
    m_profile.SetCustomEqNames(m_customEqNames);
    // The profile is saved before the chip is written. Only a custom equaliser that was playing
    // gets rewritten on the chip; a failed write there is only traced, and the deletion still
    // returns Done.
    SaveProfile();
    // The chip plays what the page now shows.
    if (wasPlaying && m_chip.Present() && WriteEq(m_eqValues) != Outcome::Done) {
        platform::trace("耳机: 删除自定义均衡后写入均衡失败");
    }
    emit AudioChanged();
    return Outcome::Done;
}

} // namespace orvid

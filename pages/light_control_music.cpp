// CLightControlUI: the music controls (the music light record of the device's music modes).
#include "pages/light_control.h"

#include "input_audio/music_triple.h"
#include "platform/ui_colour_palette.h"
#include "platform/trace.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <array>

namespace orvid {

namespace {

// The three music colour fields in channel order: red, green, blue. ShowMusic and
// GetAudioColourField index this array by channel 0-2.
constexpr std::array<const char*, 3> kMusicFields = {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"};

// Sets a button without notifying anyone. The blocker keeps the page's handlers from storing the
// record again. Auto-exclusivity is lifted only for the call, so a button of an exclusive group
// can also be unchecked, and then it is restored.
void Check(QAbstractButton* button, bool on)
{
    if (button) {
        const QSignalBlocker block(button);
        const bool exclusive = button->autoExclusive();
        button->setAutoExclusive(false);
        button->setChecked(on);
        button->setAutoExclusive(exclusive);
    }
}

} // namespace

// Gives 4 for a record whose colorTypeFlags is 1, and 1 for any other value.
int CLightControlUI::MusicTargetColourFirst() const
{
    return m_music.colorTypeFlags == 1 ? 4 : 1;
}

// The record is kept in m_music before it is shown, so that GetAudioLightInfo starts from it and
// not only from the controls.
void CLightControlUI::SetAudioLightInfo(const AudioLightInfo& info)
{
    m_music = info;
    ShowMusic();
}

// Stops at the first missing style list or colour button and leaves the later controls as they
// were. The other controls are each skipped on their own when they are missing.
void CLightControlUI::ShowMusic()
{
    auto* styles = Control<QComboBox>("light_combo_audiomodeSelect");
    if (!styles) {
        platform::trace(" SetAudioLightInfo control is NULL");
        return;
    }
    {
        // Blocked so that showing the style does not fire the style handler, which would read the
        // controls and store the record again.
        const QSignalBlocker block(styles);
        // A style beyond the list selects nothing (and is kept as it is).
        styles->setCurrentIndex(m_music.audioMode < styles->count() ? m_music.audioMode : -1);
    }
    auto* button = Control<QWidget>("deng_audiocolordp_btn");
    if (!button) {
        platform::trace("GetAudioLightInfo control is NULL");
        return;
    }
    auto* colourful = Control<QAbstractButton>("deng_7audiocolor_check");
    auto* background = Control<QAbstractButton>("audio_BkColor_check");
    auto* foreground = Control<QAbstractButton>("audio_FgColor_check");
    // colorTypeFlags 1 shows the foreground, makes the colourful check usable and sets it from
    // sevenColorFlags. Any other value shows the background and disables the colourful check.
    const MusicTriple triple = MusicTriple::FromRecord(m_music);
    uint32_t shown;
    if (m_music.colorTypeFlags == 1) {
        shown = triple.Foreground();
        Check(background, false);
        Check(foreground, true);
        if (colourful) {
            colourful->setEnabled(true);
            Check(colourful, m_music.sevenColorFlags != 0);
        }
    } else {
        shown = triple.Background();
        Check(background, true);
        Check(foreground, false);
        if (colourful)
            colourful->setEnabled(false);
    }
    // Channel c takes one byte of the colour, shifted right by 16 - 8c. For example, 0x123456
    // gives red 18, green 52 and blue 86.
    for (int c = 0; c < 3; ++c) {
        if (auto* edit = Control<QLineEdit>(kMusicFields[size_t(c)])) {
            const QSignalBlocker block(edit);
            edit->setText(QString::number((shown >> (16 - 8 * c)) & 0xFF));
        }
    }
    // OR-ing 0xFF000000 makes the colour opaque, which is the 0xFFRRGGBB form that the colour
    // getters return.
    if (auto* palette = Control<CColorPaletteUI>("deng_audioColor_Pallet"))
        palette->SetSelectColor(0xFF000000u | shown);
    SetControlBackgroundColour(button, 0xFF000000u | shown);
    // Whether the colour panels are usable depends only on the style (MusicColoursEnabled), not on
    // the colour target.
    const bool coloursEnabled = MusicColoursEnabled(m_music.audioMode);
    if (auto* w = Control<QWidget>("light_audiocolor_layout"))
        w->setEnabled(coloursEnabled);
    if (auto* w = Control<QWidget>("audiocolorpallet_layout"))
        w->setEnabled(coloursEnabled);
}

// Writes the controls into m_music as a side effect. When any of the five controls is missing, it
// returns m_music unchanged.
AudioLightInfo CLightControlUI::GetAudioLightInfo(bool takeColour)
{
    auto* styles = Control<QComboBox>("light_combo_audiomodeSelect");
    auto* button = Control<QWidget>("deng_audiocolordp_btn");
    auto* colourful = Control<QAbstractButton>("deng_7audiocolor_check");
    auto* background = Control<QAbstractButton>("audio_BkColor_check");
    auto* foreground = Control<QAbstractButton>("audio_FgColor_check");
    if (!styles || !button || !colourful || !background || !foreground) {
        platform::trace("GetAudioLightInfo control is NULL");
        return m_music;
    }
    // A list without a selection keeps the style it was given.
    if (styles->currentIndex() >= 0)
        m_music.audioMode = static_cast<uint8_t>(styles->currentIndex());
    m_music.sevenColorFlags = colourful->isChecked() ? 1 : 0;
    // The target changes only when the other target's button is checked. With flag 1, a checked
    // background button sets 0. With any other flag, a checked foreground button sets 1.
    if (m_music.colorTypeFlags == 1) {
        if (background->isChecked())
            m_music.colorTypeFlags = 0;
    } else if (foreground->isChecked()) {
        m_music.colorTypeFlags = 1;
    }
    // Runs after the target is updated, so the button's 24-bit colour (alpha masked off) goes into
    // whichever colour the record names now.
    if (takeColour) {
        MusicTriple triple = MusicTriple::FromRecord(m_music);
        triple.SetTargetColour(ControlBackgroundColour(button) & 0xFFFFFF);
        m_music = triple.ToRecord();
    }
    return m_music;
}

uint32_t CLightControlUI::GetAudioSwatchColour(int n) const
{
    return ControlBackgroundColour(Control<QWidget>(QStringLiteral("audiocolor_option_") + QString::number(n)));
}

uint32_t CLightControlUI::GetAudioPaletteColour() const
{
    auto* palette = Control<CColorPaletteUI>("deng_audioColor_Pallet");
    return palette ? palette->GetSelectColor() : 0xFF000000u;
}

QString CLightControlUI::GetAudioColourField(int channel) const
{
    // Empty text for a channel outside 0-2 or for a missing field.
    if (channel < 0 || channel > 2)
        return {};
    auto* edit = Control<QLineEdit>(kMusicFields[size_t(channel)]);
    if (!edit) {
        platform::trace("GetLightAudioColor control is NULL");
        return {};
    }
    return edit->text();
}

// Every music handler passes through here. Without a storeMusic hook nothing happens, not even
// reading the controls. Otherwise it reads the controls, lets `change` alter the record, shows the
// result again so the controls match what is stored, then stores it.
void CLightControlUI::ChangeMusic(bool takeColour, const std::function<void(AudioLightInfo&)>& change)
{
    if (!m_hooks.storeMusic)
        return;
    AudioLightInfo info = GetAudioLightInfo(takeColour);
    change(info);
    SetAudioLightInfo(info);
    m_hooks.storeMusic(info);
}

namespace {

// Runs one music control through MusicTriple and back to a record. colour, channel and text are
// passed on as given, for ApplyMusicControl to use as that control needs.
AudioLightInfo Applied(const AudioLightInfo& info, MusicControl control, uint32_t colour = 0, int channel = 0,
                       const QString& text = QString())
{
    return ApplyMusicControl(MusicTriple::FromRecord(info), control, colour, channel, text).ToRecord();
}

} // namespace

void CLightControlUI::OnMusicStyleOrColourfulChanged()
{
    // Style and colourful reach the record through GetAudioLightInfo, so the change itself is
    // empty. takeColour also writes the colour button's colour into the current target.
    ChangeMusic(true, [](AudioLightInfo&) {});
}

void CLightControlUI::OnMusicColourTargetChanged()
{
    // takeColour is false, so the button, which still shows the old target's colour, is not copied
    // into the newly chosen target. ShowMusic then shows the new target's own colour.
    ChangeMusic(false, [](AudioLightInfo&) {});
}

void CLightControlUI::OnMusicPaletteColourChanged()
{
    // Read before ChangeMusic, which reads the controls and shows the record again.
    const uint32_t colour = GetAudioPaletteColour();
    ChangeMusic(true, [colour](AudioLightInfo& i) { i = Applied(i, MusicControl::PaletteColour, colour); });
}

void CLightControlUI::OnMusicColourFieldTyped(int channel)
{
    if (channel < 0 || channel > 2)
        return;
    // Read before ChangeMusic, because its ShowMusic rewrites the fields from the record.
    const QString text = GetAudioColourField(channel);
    ChangeMusic(false,
                [channel, text](AudioLightInfo& i) { i = Applied(i, MusicControl::ColourField, 0, channel, text); });
}

void CLightControlUI::OnMusicSwatchClicked(int n)
{
    // A swatch without a background colour gives 0, which is passed on as the colour.
    const uint32_t colour = GetAudioSwatchColour(n);
    ChangeMusic(true, [colour](AudioLightInfo& i) { i = Applied(i, MusicControl::Swatch, colour); });
}

void CLightControlUI::OnMusicBackgroundOff()
{
    ChangeMusic(true, [](AudioLightInfo& i) { i = Applied(i, MusicControl::BackgroundOff); });
}

} // namespace orvid

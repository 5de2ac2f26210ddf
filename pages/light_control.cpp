// CLightControlUI: the page's controls, the layout per mode and the handlers of the light record.
#include "pages/light_control.h"

#include "input_audio/music_triple.h"
#include "platform/ui_colour_palette.h"
#include "platform/ui_language.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <algorithm>
#include <array>

namespace orvid {

namespace {

// The colour fields in channel order, red, green and blue. GetColourChannel and SetColourChannel
// index this array by channel 0 to 2, so the order must match the shifts in Channel and the byte
// order of Opaque.
constexpr std::array<const char*, 3> kColourFields = {"deng_edit_R", "deng_edit_G", "deng_edit_B"};
// Three characters are enough for 255. Find uses this as the maximum length of a colour field,
// together with a validator that accepts only digits.
constexpr int kColourFieldChars = 3;

// Enable and Show do nothing on null. The layout code can therefore pass the result of a lookup
// that found no control without checking it first.
void Enable(QWidget* w, bool on)
{
    if (w)
        w->setEnabled(on);
}

void Show(QWidget* w, bool on)
{
    if (w)
        w->setVisible(on);
}

// The state is set with the button's signals blocked, so a value set in code emits no signal.
void Check(QAbstractButton* button, bool on)
{
    if (button) {
        const QSignalBlocker block(button);
        button->setChecked(on);
    }
}

// An index outside the list becomes -1, which means no selection. For example, item 7 in a
// five-item combo clears it. Signals are blocked here as well.
void SelectItem(QComboBox* combo, int item)
{
    if (combo) {
        const QSignalBlocker block(combo);
        combo->setCurrentIndex(item >= 0 && item < combo->count() ? item : -1);
    }
}

// Channel 0 is red (shift 16), 1 is green (shift 8) and 2 is blue (shift 0). The alpha byte is
// ignored. For example, 0xFF336699 with channel 1 gives 0x66.
uint8_t Channel(uint32_t rgb, int channel)
{
    return static_cast<uint8_t>(rgb >> (16 - 8 * channel));
}

// Builds ARGB with alpha forced to 0xFF. For example, (0x33, 0x66, 0x99) gives 0xFF336699.
uint32_t Opaque(uint8_t red, uint8_t green, uint8_t blue)
{
    return 0xFF000000u | uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
}

// The number after the last underscore of a name that starts with `prefix` (case ignored), or -1.
int IndexOf(const QString& name, const char* prefix)
{
    // The whole text up to and including the last underscore must equal the prefix. For
    // "color_option_12" that text is "color_option_", so the result is 12. "audiocolor_option_3"
    // does not match "color_option_", so the two prefixes in Notify never overlap.
    const int cut = name.lastIndexOf(QLatin1Char('_'));
    if (cut < 0 || name.left(cut + 1).compare(QLatin1String(prefix), Qt::CaseInsensitive) != 0)
        return -1;
    int n = 0;
    for (int i = cut + 1; i < name.size() && name[i].isDigit(); ++i)
        n = std::min(n * 10 + name[i].digitValue(), 1 << 20);
    return n;
}

} // namespace

// Reads the "bkcolor" property as an opaque ARGB value. It returns 0 when the property is missing
// or is no valid colour, and 0 differs from opaque black (0xFF000000).
uint32_t ControlBackgroundColour(const QWidget* control)
{
    if (!control)
        return 0;
    const QVariant v = control->property("bkcolor");
    if (!v.isValid())
        return 0;
    // The type check takes a genuine QColor directly. Any other value, such as the hex string that
    // SetControlBackgroundColour stores, is parsed with QColor::fromString.
    const QColor c = v.canConvert<QColor>() && v.typeId() == QMetaType::QColor ? v.value<QColor>()
                                                                                : QColor::fromString(v.toString());
    return c.isValid() ? (c.rgb() | 0xFF000000u) : 0;
}

void SetControlBackgroundColour(QWidget* control, uint32_t argb)
{
    if (!control)
        return;
    // Alpha is forced to opaque. The property is stored as a "#rrggbb" string that
    // ControlBackgroundColour can read back, and the style sheet paints the same colour.
    const QColor c = QColor::fromRgb(argb | 0xFF000000u);
    control->setProperty("bkcolor", c.name(QColor::HexRgb));
    control->setStyleSheet(QStringLiteral("background-color: %1;").arg(c.name(QColor::HexRgb)));
}

CLightControlUI::CLightControlUI(QWidget* parent)
    : QWidget(parent)
{
}

CLightControlUI::~CLightControlUI() = default;

// Looks up a control by object name and caches it. A cached entry that no longer points to a
// widget falls through to a fresh search among the children.
QWidget* CLightControlUI::Find(const QString& name) const
{
    auto it = m_controls.constFind(name);
    if (it != m_controls.constEnd() && it.value())
        return it.value().data();
    QWidget* w = findChild<QWidget*>(name);
    if (!w)
        return nullptr;
    // The property marks a widget as prepared, so the preparing runs once per widget even when the
    // widget is found again by a fresh search.
    if (!w->property("orvid_light_prepared").toBool()) {
        w->setProperty("orvid_light_prepared", true);
        // Swatches show the colour the layout gives them; colour fields take up to three digits.
        if (w->property("bkcolor").isValid())
            SetControlBackgroundColour(w, ControlBackgroundColour(w));
        // Every line edit whose name contains "edit_" gets the limits, the music colour fields
        // included. The validator is parented to the edit, so the edit owns it.
        if (auto* edit = qobject_cast<QLineEdit*>(w); edit && name.contains(QLatin1String("edit_"))) {
            edit->setMaxLength(kColourFieldChars);
            edit->setValidator(
                new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), edit));
        }
    }
    m_controls.insert(name, w);
    return w;
}

// ---- set by the device ----

void CLightControlUI::SetDeviceKind(int kind)
{
    m_kind = kind;
    // The swatches take their colours now, so that the page shows them before its first use.
    for (const char* prefix : {"color_option_", "audiocolor_option_"}) {
        // Numbering is read from 0 up to the first missing name, so swatches after a gap in the
        // numbers are not prepared here.
        for (int n = 0; n < kMaxSwatches; ++n) {
            if (!Control<QWidget>(QString::fromLatin1(prefix) + QString::number(n)))
                break;
        }
    }
    // The results are discarded; these lookups are made only for the preparing they trigger.
    for (const char* name : kColourFields)
        Control<QLineEdit>(name);
    for (const char* name : {"deng_audioedit_R", "deng_audioedit_G", "deng_audioedit_B"})
        Control<QLineEdit>(name);
}

void CLightControlUI::FillModes(const std::vector<QString>& nameKeys, const std::vector<int>& visible,
                                int brightnessMax, int speedMax)
{
    // The mode list is rebuilt with signals blocked, so the rebuild reports no selection. Every
    // row gets the same fixed height.
    if (auto* combo = Control<QComboBox>("light_combo_modeSelect")) {
        const QSignalBlocker block(combo);
        combo->clear();
        auto* view = qobject_cast<QListView*>(combo->view());
        for (size_t i = 0; i < nameKeys.size(); ++i) {
            CResourceManager::AddComboItem(combo, nameKeys[i], nameKeys[i]);
            const int row = combo->count() - 1;
            combo->setItemData(row, QSize(0, kModeItemHeight), Qt::SizeHintRole);
            if (view)
                view->setRowHidden(row, i < visible.size() && visible[i] == 0);
        }
    }
    if (auto* slider = Control<QAbstractSlider>("deng_light_slider")) {
        const QSignalBlocker block(slider);
        // A negative maximum is raised to 0, so the range is never inverted.
        slider->setRange(0, std::max(0, brightnessMax));
    }
    if (auto* slider = Control<QAbstractSlider>("deng_speed_slider")) {
        const QSignalBlocker block(slider);
        slider->setRange(0, std::max(0, speedMax));
    }
}

void CLightControlUI::FillCustomModes(const std::vector<QString>& names)
{
    auto* combo = Control<QComboBox>("light_combo_custommodeSelect");
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    // The previous index is kept while it still fits. For example, index 4 with three new names
    // becomes -1, and -1 stays -1.
    const int selected = combo->currentIndex();
    combo->clear();
    for (const QString& name : names)
        CResourceManager::AddComboItem(combo, name, name);
    combo->setCurrentIndex(selected < combo->count() ? selected : -1);
}

void CLightControlUI::ShowRecord(const LightInfo& light)
{
    // Pushes every field of the record into the controls with their signals blocked, then lays the
    // page out for the mode just selected. A nonzero fx is shown as the left option.
    SelectItem(Control<QComboBox>("light_combo_modeSelect"), light.selectItem);
    SetBrightness(light.light);
    SetSpeed(light.speed);
    ShowColour(light.red, light.green, light.blue, true, true);
    SetColourful(light.multiColor != 0);
    SetGroupMode(light.zzccLedMode);
    SetCustomMode(light.customGroup);
    SetDirection(light.fx != 0 ? 1 : 0);
    ApplyLayout();
}

void CLightControlUI::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The page rereads the device record each time it is shown, so it reflects changes made while
    // it was hidden.
    if (HasDevice())
        ShowRecord(m_hooks.read());
    if (m_hooks.readMusic)
        SetAudioLightInfo(m_hooks.readMusic());
}

void CLightControlUI::SetSeveralDevices(bool several)
{
    m_severalDevices = several;
    ApplyLayout();
}

// ---- layout ----

void CLightControlUI::ApplyLayout()
{
    // ApplyLightPageLayout fills m_layout from the device kind, the selected mode and the
    // several-devices flag. Each group below is then enabled or shown from those flags.
    ApplyLightPageLayout(m_layout, m_kind, GetMode(), m_severalDevices);
    const LightPageLayout& s = m_layout;
    Enable(Control<QWidget>("lighteffect_layout"), true);
    Enable(Control<QWidget>("deng_7color_check"), s.colourful);
    Enable(Control<QWidget>("deng_color_layout"), s.colour);
    Enable(Control<QWidget>("colorpallet_layout"), s.palette);
    Enable(Control<QWidget>("deng_light_layout"), s.bright);
    Enable(Control<QWidget>("deng_speed_layout"), s.speed);
    Show(Control<QWidget>("deng_speed_layout"), s.speedShown);
    Enable(Control<QWidget>("deng_fx_layout"), s.direction);
    Show(Control<QWidget>("light_combo_ZZCCmodeSelectLayout"), s.groupModeShown);
    Show(Control<QWidget>("lightcustom_layout"), s.customShown);
    Enable(Control<QWidget>("light_color_layout"), s.lightColourEnabled);
    Show(Control<QWidget>("light_combo_AudiomodeSelectLayout"), s.musicShown);
    Show(Control<QWidget>("deng_same_mode"), s.sameModeShown);
    if (auto* tabs = Control<QStackedWidget>("light_color_tablayout"))
        tabs->setCurrentIndex(std::min(s.colourTab, tabs->count() - 1));
    if (auto* left = Control<QWidget>("deng_FXL_check"))
        CResourceManager::SetControlText(left, QString::fromLatin1(s.directionLeftText));
    if (auto* right = Control<QWidget>("deng_FXR_check"))
        CResourceManager::SetControlText(right, QString::fromLatin1(s.directionRightText));
}

// ---- single controls ----

void CLightControlUI::SelectMode(int item)
{
    // Selects a mode without storing it, then lays the page out again.
    SelectItem(Control<QComboBox>("light_combo_modeSelect"), item);
    ApplyLayout();
}

int CLightControlUI::GetMode() const
{
    auto* combo = Control<QComboBox>("light_combo_modeSelect");
    return combo ? combo->currentIndex() : -1;
}

int CLightControlUI::GetModeCount() const
{
    auto* combo = Control<QComboBox>("light_combo_modeSelect");
    return combo ? combo->count() : 0;
}

int CLightControlUI::GetBrightness() const
{
    auto* slider = Control<QAbstractSlider>("deng_light_slider");
    return slider ? slider->value() : 0;
}

void CLightControlUI::SetBrightness(int value)
{
    if (auto* slider = Control<QAbstractSlider>("deng_light_slider")) {
        const QSignalBlocker block(slider);
        slider->setValue(value);
    }
}

int CLightControlUI::GetSpeed() const
{
    auto* slider = Control<QAbstractSlider>("deng_speed_slider");
    return slider ? slider->value() : 0;
}

void CLightControlUI::SetSpeed(int value)
{
    if (auto* slider = Control<QAbstractSlider>("deng_speed_slider")) {
        const QSignalBlocker block(slider);
        slider->setValue(value);
    }
}

int CLightControlUI::GetColourChannel(int channel) const
{
    // A channel outside 0 to 2 reads as 0.
    if (channel < 0 || channel > 2)
        return 0;
    auto* edit = Control<QLineEdit>(kColourFields[size_t(channel)]);
    return edit ? ParseColourField(edit->text()) : 0;
}

void CLightControlUI::SetColourChannel(int channel, int value)
{
    if (channel < 0 || channel > 2)
        return;
    if (auto* edit = Control<QLineEdit>(kColourFields[size_t(channel)])) {
        const QSignalBlocker block(edit);
        // The value is clamped before it is shown. For example, 300 shows as "255" and -4 shows as
        // "0".
        edit->setText(QString::number(std::clamp(value, 0, 255)));
    }
}

uint32_t CLightControlUI::GetPaletteColour() const
{
    auto* palette = Control<CColorPaletteUI>("deng_Color_Pallet");
    // Without a palette control the colour reads as opaque black.
    return palette ? palette->GetSelectColor() : 0xFF000000u;
}

void CLightControlUI::SetPaletteColour(uint32_t argb)
{
    if (auto* palette = Control<CColorPaletteUI>("deng_Color_Pallet"))
        palette->SetSelectColor(argb);
}

bool CLightControlUI::GetColourful() const
{
    auto* check = Control<QAbstractButton>("deng_7color_check");
    return check && check->isChecked();
}

void CLightControlUI::SetColourful(bool on)
{
    Check(Control<QAbstractButton>("deng_7color_check"), on);
}

int CLightControlUI::GetDirection() const
{
    auto* left = Control<QAbstractButton>("deng_FXL_check");
    // The result is 1 only when the left option is checked. It is 0 when the right one is checked
    // or when neither is.
    return left && left->isChecked() ? 1 : 0;
}

void CLightControlUI::SetDirection(int fx)
{
    auto* left = Control<QAbstractButton>("deng_FXL_check");
    auto* right = Control<QAbstractButton>("deng_FXR_check");
    // Both are set with their exclusivity off, so that the one cleared never notifies.
    for (QAbstractButton* b : {left, right}) {
        if (!b)
            continue;
        const QSignalBlocker block(b);
        const bool exclusive = b->autoExclusive();
        // While auto-exclusivity is on, Qt refuses to uncheck the checked button directly. It is
        // turned off for the set and restored afterwards.
        b->setAutoExclusive(false);
        b->setChecked((b == left) == (fx != 0));
        b->setAutoExclusive(exclusive);
    }
}

int CLightControlUI::GetGroupMode() const
{
    auto* combo = Control<QComboBox>("light_combo_ZZCCmodeSelect");
    return combo ? combo->currentIndex() : -1;
}

void CLightControlUI::SetGroupMode(int item)
{
    SelectItem(Control<QComboBox>("light_combo_ZZCCmodeSelect"), item);
}

int CLightControlUI::GetCustomMode() const
{
    auto* combo = Control<QComboBox>("light_combo_custommodeSelect");
    return combo ? combo->currentIndex() : -1;
}

void CLightControlUI::SetCustomMode(int item)
{
    SelectItem(Control<QComboBox>("light_combo_custommodeSelect"), item);
}

uint32_t CLightControlUI::GetSwatchColour(int n) const
{
    // A missing swatch gives 0, so the colours taken from it are all 0.
    return ControlBackgroundColour(Control<QWidget>(QStringLiteral("color_option_") + QString::number(n)));
}

void CLightControlUI::ShowColour(uint8_t red, uint8_t green, uint8_t blue, bool fields, bool palette)
{
    // The fields and the palette can be skipped, so a handler does not write back into the control
    // the user just edited. The preview button is always updated.
    if (fields) {
        SetColourChannel(0, red);
        SetColourChannel(1, green);
        SetColourChannel(2, blue);
    }
    if (palette)
        SetPaletteColour(Opaque(red, green, blue));
    SetControlBackgroundColour(Control<QWidget>("deng_colordp_btn"), Opaque(red, green, blue));
}

// ---- handlers ----

template <class F> void CLightControlUI::ChangeRecord(bool leavesSync, F change)
{
    // Reads the record, changes only what the lambda touches and stores it again, so the other
    // fields keep what the device holds. The flag goes to store unchanged.
    if (!HasDevice())
        return;
    LightInfo light = m_hooks.read();
    change(light);
    m_hooks.store(light, leavesSync);
}

void CLightControlUI::OnModeSelected(int item)
{
    if (!HasDevice())
        return;
    // An item outside the list (none selected) is no mode: nothing is stored.
    if (item < 0 || item >= GetModeCount())
        return;
    // Selects the item again with signals blocked before storing it, then lays the page out for
    // the new mode.
    SelectItem(Control<QComboBox>("light_combo_modeSelect"), item);
    ChangeRecord(true, [item](LightInfo& l) { l.selectItem = static_cast<uint8_t>(item); });
    ApplyLayout();
}

void CLightControlUI::OnBrightnessChanged()
{
    const int value = GetBrightness();
    // The value is stored as a byte. Its range comes from the slider maximum that FillModes set.
    ChangeRecord(true, [value](LightInfo& l) { l.light = static_cast<uint8_t>(value); });
}

void CLightControlUI::OnSpeedChanged()
{
    const int value = GetSpeed();
    ChangeRecord(true, [value](LightInfo& l) { l.speed = static_cast<uint8_t>(value); });
}

void CLightControlUI::OnDirectionSelected(int fx)
{
    if (!HasDevice())
        return;
    SetDirection(fx);
    ChangeRecord(true, [fx](LightInfo& l) { l.fx = fx != 0 ? 1 : 0; });
}

void CLightControlUI::OnColourfulChanged()
{
    const bool on = GetColourful();
    ChangeRecord(true, [on](LightInfo& l) { l.multiColor = on ? 1 : 0; });
}

void CLightControlUI::OnPaletteColourChanged()
{
    if (!HasDevice())
        return;
    const uint32_t colour = GetPaletteColour();
    const uint8_t r = Channel(colour, 0), g = Channel(colour, 1), b = Channel(colour, 2);
    // The palette is not set again, because it already shows this colour. Colourful is cleared in
    // both the controls and the record, since one colour was chosen.
    ShowColour(r, g, b, true, false);
    SetColourful(false);
    ChangeRecord(true, [r, g, b](LightInfo& l) {
        l.red = r;
        l.green = g;
        l.blue = b;
        l.multiColor = 0;
    });
}

void CLightControlUI::OnSwatchClicked(int n)
{
    if (!HasDevice())
        return;
    const uint32_t colour = GetSwatchColour(n);
    const uint8_t r = Channel(colour, 0), g = Channel(colour, 1), b = Channel(colour, 2);
    // A swatch updates the fields and the palette. It stores with the flag false, as the group
    // mode does.
    ShowColour(r, g, b, true, true);
    SetColourful(false);
    ChangeRecord(false, [r, g, b](LightInfo& l) {
        l.red = r;
        l.green = g;
        l.blue = b;
        l.multiColor = 0;
    });
}

void CLightControlUI::OnColourFieldTyped(int channel)
{
    if (!HasDevice() || channel < 0 || channel > 2)
        return;
    // Above 255 is cut to 255, an empty field is 0; the field then shows what was stored.
    const int value = GetColourChannel(channel);
    // The field is rewritten with the value actually stored. The pointer array then picks the
    // record byte for this channel, so the other two channels keep their stored values.
    SetColourChannel(channel, value);
    SetColourful(false);
    LightInfo light = m_hooks.read();
    uint8_t* bytes[] = {&light.red, &light.green, &light.blue};
    *bytes[channel] = static_cast<uint8_t>(value);
    light.multiColor = 0;
    // The fields are not touched again here. The palette and the preview follow the full stored
    // colour.
    ShowColour(light.red, light.green, light.blue, false, true);
    m_hooks.store(light, true);
}

void CLightControlUI::OnGroupModeSelected(int item)
{
    // A negative item means no selection and is ignored. ChangeRecord still does nothing without a
    // device.
    if (item < 0)
        return;
    ChangeRecord(false, [item](LightInfo& l) { l.zzccLedMode = static_cast<uint8_t>(item); });
}

void CLightControlUI::OnCustomModeSelected(int item)
{
    if (item < 0 || !m_hooks.selectCustomGroup)
        return;
    // A custom mode is handed to the device hook rather than written into the light record.
    m_hooks.selectCustomGroup(item);
}

// ---- dispatch ----

bool CLightControlUI::Notify(const QString& type, QWidget* sender, qint64 wParam)
{
    // Dispatches by event type and the sender's object name, matched without regard to case. It
    // returns true when the event was handled, and false so that the caller can handle it.
    if (!sender)
        return false;
    const QString name = sender->objectName();
    auto is = [&name](const char* n) { return name.compare(QLatin1String(n), Qt::CaseInsensitive) == 0; };
    auto checked = [sender] {
        auto* b = qobject_cast<QAbstractButton*>(sender);
        return b && b->isChecked();
    };
    if (type == QLatin1String("itemselect")) {
        auto* combo = qobject_cast<QComboBox*>(sender);
        // Uses the combo's current index, or wParam when the sender is not a combo.
        const int item = combo ? combo->currentIndex() : int(wParam);
        if (is("light_combo_modeSelect"))
            OnModeSelected(item);
        else if (is("light_combo_ZZCCmodeSelect"))
            OnGroupModeSelected(item);
        else if (is("light_combo_custommodeSelect"))
            OnCustomModeSelected(item);
        else if (is("light_combo_audiomodeSelect"))
            OnMusicStyleOrColourfulChanged();
        else
            return false;
        return true;
    }
    if (type == QLatin1String("valuechanged")) {
        if (is("deng_light_slider"))
            OnBrightnessChanged();
        else if (is("deng_speed_slider"))
            OnSpeedChanged();
        else
            return false;
        return true;
    }
    if (type == QLatin1String("selectchanged")) {
        if (is("deng_FXL_check") || is("deng_FXR_check")) {
            // The option cleared by the other's selection says nothing.
            if (checked())
                OnDirectionSelected(is("deng_FXL_check") ? 1 : 0);
        } else if (is("deng_7color_check")) {
            OnColourfulChanged();
        } else if (is("deng_7audiocolor_check")) {
            OnMusicStyleOrColourfulChanged();
        } else if (is("audio_BkColor_check") || is("audio_FgColor_check")) {
            if (checked())
                OnMusicColourTargetChanged();
        } else {
            return false;
        }
        return true;
    }
    if (type == QLatin1String("colorchanged")) {
        if (is("deng_Color_Pallet"))
            OnPaletteColourChanged();
        else if (is("deng_audioColor_Pallet"))
            OnMusicPaletteColourChanged();
        else
            return false;
        return true;
    }
    if (type == QLatin1String("killfocus") || type == QLatin1String("return")) {
        // A typed value applies when the field loses the focus or takes Enter. A field the user did
        // not edit changes nothing (the focus also moves when a page is switched or a group is
        // disabled), nor does leaving it after Enter applied it.
        auto* edit = qobject_cast<QLineEdit*>(sender);
        const bool edited = edit && edit->isModified();
        // The modified flag is cleared for every line edit, including one that none of the names
        // below match.
        if (edit)
            edit->setModified(false);
        for (int c = 0; c < 3; ++c) {
            if (is(kColourFields[size_t(c)])) {
                if (edited)
                    OnColourFieldTyped(c);
                // A matched field counts as handled even when it was not edited.
                return true;
            }
        }
        for (int c = 0; c < 3; ++c) {
            static constexpr std::array<const char*, 3> kMusicFields = {"deng_audioedit_R", "deng_audioedit_G",
                                                                        "deng_audioedit_B"};
            if (is(kMusicFields[size_t(c)])) {
                if (edited)
                    OnMusicColourFieldTyped(c);
                return true;
            }
        }
        return false;
    }
    if (type == QLatin1String("click")) {
        // Only the number after the last underscore is taken. Swatch and music swatch names are
        // told apart by the whole prefix.
        if (const int n = IndexOf(name, "color_option_"); n >= 0) {
            OnSwatchClicked(n);
            return true;
        }
        if (const int n = IndexOf(name, "audiocolor_option_"); n >= 0) {
            OnMusicSwatchClicked(n);
            return true;
        }
        if (is("Close_bkColor_btn")) {
            OnMusicBackgroundOff();
            return true;
        }
    }
    // Any other event type, or a click on an unknown control, is left unhandled.
    return false;
}

} // namespace orvid

/*
 * Looks up each control of the voice page by its object name among the widget's descendants on
 * every call, so nothing is cached and an absent control is skipped. Setters block the control's
 * signals while they change it, so a value shown from the headset never reaches the handlers as a
 * user change. Getters read the control directly. Equaliser options and band sliders are found by
 * a name prefix followed by their number.
 */
#include "pages/voice6533_control.h"

#include "pages/option_state.h"
#include "platform/ui_language.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>

namespace orvid {

namespace {

// Option N is the button named by this prefix and N, so the presets are numbered from 1.
const QString kEqOptionPrefix = QStringLiteral("6533_eq_option_");
// The band number is appended as given; no band outside the layout's sliders is checked for, it
// simply finds nothing.
const QString kBandPrefix = QStringLiteral("6533_eq_hz_slider_");
// Object names of the page's layout; a name that does not match the layout makes its operations
// silently do nothing.
const QString kCustomLayout = QStringLiteral("custom_eq_option_layout");
const QString kNameCombo = QStringLiteral("custom_eq_name_combo");
const QString kNameEdit = QStringLiteral("custom_eq_name_edit");
const QString kMicOption = QStringLiteral("6533_MicIn_option");
const QString kMicSlider = QStringLiteral("6533_MicIn_slider");
const QString kMonitorOption = QStringLiteral("6533_MicMoniter_option");
const QString kMonitorSlider = QStringLiteral("6533_MicMoniter_slider");
const QString kNotice = QStringLiteral("voice_notice_label");
// The groups the chip's backend may not carry.
const QString kEqGroup = QStringLiteral("voice_eq_group");
const QString kMicGroup = QStringLiteral("voice_mic_group");
const QString kMonitorGroup = QStringLiteral("voice_monitor_group");

// The blocker lasts to the end of the scope, so the change emits no valueChanged; a null slider is
// ignored.
void SetSliderSilently(QSlider* slider, int value)
{
    if (!slider) {
        return;
    }
    const QSignalBlocker block(slider);
    slider->setValue(value);
}

} // namespace

// findChild searches all descendants by default, so controls may sit in nested layouts; with
// several matches only one is returned, so each name must be unique within the page.
template <typename T> T* CVoice6533ControlUI::Child(const QString& name)
{
    return findChild<T*>(name);
}

QAbstractButton* CVoice6533ControlUI::EqOption(int n)
{
    return Child<QAbstractButton>(kEqOptionPrefix + QString::number(n));
}

QSlider* CVoice6533ControlUI::BandSlider(int band)
{
    return Child<QSlider>(kBandPrefix + QString::number(band));
}

// Clears all thirteen options first, so at most one is checked afterwards; n of 0, 14 or -1 leaves
// them all clear and records 0.
void CVoice6533ControlUI::SelectEqOption(int n)
{
    for (int i = 1; i <= kEqOptions; ++i) {
        SetOptionSilently(EqOption(i), false);
    }
    m_selectedEq = n >= 0 && n <= kEqOptions ? n : 0;
    if (m_selectedEq >= 1) {
        SetOptionSilently(EqOption(m_selectedEq), true);
    }
}

void CVoice6533ControlUI::EnableCustomPanel(bool on)
{
    if (auto* panel = Child<QWidget>(kCustomLayout)) {
        panel->setEnabled(on);
    }
}

void CVoice6533ControlUI::SetBandValue(int band, int value)
{
    SetSliderSilently(BandSlider(band), value);
}

int CVoice6533ControlUI::GetBandValue(int band)
{
    QSlider* slider = BandSlider(band);
    return slider ? slider->value() : -1;
}

void CVoice6533ControlUI::SetMicInOn(bool on)
{
    SetOptionSilently(Child<QAbstractButton>(kMicOption), on);
}

void CVoice6533ControlUI::SetMonitorOn(bool on)
{
    SetOptionSilently(Child<QAbstractButton>(kMonitorOption), on);
}

bool CVoice6533ControlUI::IsMicInOn()
{
    auto* option = Child<QAbstractButton>(kMicOption);
    // An absent option reads as off.
    return option && option->isChecked();
}

bool CVoice6533ControlUI::IsMonitorOn()
{
    auto* option = Child<QAbstractButton>(kMonitorOption);
    return option && option->isChecked();
}

void CVoice6533ControlUI::SetMicInSlider(int value)
{
    SetSliderSilently(Child<QSlider>(kMicSlider), value);
}

int CVoice6533ControlUI::GetMicInSlider()
{
    auto* slider = Child<QSlider>(kMicSlider);
    return slider ? slider->value() : -1;
}

void CVoice6533ControlUI::SetMonitorSlider(int value)
{
    SetSliderSilently(Child<QSlider>(kMonitorSlider), value);
}

int CVoice6533ControlUI::GetMonitorSlider()
{
    auto* slider = Child<QSlider>(kMonitorSlider);
    return slider ? slider->value() : -1;
}

QString CVoice6533ControlUI::GetEqNameText()
{
    auto* edit = Child<QLineEdit>(kNameEdit);
    return edit ? edit->text() : QString();
}

void CVoice6533ControlUI::SetEqNameText(const QString& text)
{
    if (auto* edit = Child<QLineEdit>(kNameEdit)) {
        const QSignalBlocker block(edit);
        edit->setText(text);
    }
}

void CVoice6533ControlUI::AddCustomEqName(const QString& name)
{
    if (auto* combo = Child<QComboBox>(kNameCombo)) {
        const QSignalBlocker block(combo);
        combo->addItem(name, name);
        // Each entry carries its name as data, and the size hint sets that row's height to
        // kCustomEntryHeight.
        combo->setItemData(combo->count() - 1, QSize(0, kCustomEntryHeight), Qt::SizeHintRole);
    }
}

int CVoice6533ControlUI::GetCustomEqSelection()
{
    auto* combo = Child<QComboBox>(kNameCombo);
    return combo ? combo->currentIndex() : -1;
}

int CVoice6533ControlUI::GetCustomEqCount()
{
    auto* combo = Child<QComboBox>(kNameCombo);
    return combo ? combo->count() : 0;
}

void CVoice6533ControlUI::SelectCustomEqEntry(int index)
{
    if (auto* combo = Child<QComboBox>(kNameCombo)) {
        const QSignalBlocker block(combo);
        // An index outside 0 to count-1 clears the selection (index -1) instead of keeping the old
        // one; the name edit is emptied even when the combo is missing.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
    }
    SetEqNameText(QString());
}

void CVoice6533ControlUI::RemoveCustomEqEntry(int index)
{
    if (auto* combo = Child<QComboBox>(kNameCombo)) {
        const QSignalBlocker block(combo);
        combo->removeItem(index);
    }
}

void CVoice6533ControlUI::ClearCustomEqEntries()
{
    if (auto* combo = Child<QComboBox>(kNameCombo)) {
        const QSignalBlocker block(combo);
        combo->clear();
    }
}

QString CVoice6533ControlUI::GetCustomEqEntryText(int index)
{
    auto* combo = Child<QComboBox>(kNameCombo);
    // The range check comes first, so an index of -1 or count gives an empty string.
    return combo && index >= 0 && index < combo->count() ? combo->itemText(index) : QString();
}

void CVoice6533ControlUI::ShowCarried(bool equaliser, bool microphone, bool monitor)
{
    // Pairs each group's object name with its flag; the names are held by pointer to the constants
    // above.
    const std::pair<const QString*, bool> groups[] = {
        {&kEqGroup, equaliser}, {&kMicGroup, microphone}, {&kMonitorGroup, monitor}};
    for (const auto& [name, on] : groups) {
        if (auto* group = Child<QWidget>(*name)) {
            // Disabling a group also disables every control inside it, so the user cannot change
            // what the chip does not carry.
            group->setEnabled(on);
        }
    }
}

void CVoice6533ControlUI::SetNotice(const QString& key)
{
    if (auto* label = Child<QLabel>(kNotice)) {
        // The text is set even for an empty key; only the visibility then hides the line.
        CResourceManager::SetControlText(label, key);
        label->setVisible(!key.isEmpty());
    }
}

} // namespace orvid

// CVoice6533ControlUI: the headset's voice page (the device page's "Voice6533ControlItem"): the
// equaliser presets and bands, the custom equalisers, the microphone and the monitor. It keeps no
// settings of its own: it finds its controls by name, shows what the headset gives it and hands
// back what the user set. Every operation tolerates a missing control (setters do nothing, getters
// give −1, 0 or ""). UI thread.
#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;

namespace orvid {

class CVoice6533ControlUI : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kEqOptions = 13;
    static constexpr int kBands = 10;
    static constexpr int kCustomEntryHeight = 30;

    using QWidget::QWidget;

    void SetDeviceSlot(int slot) { m_deviceSlot = slot; }
    int GetDeviceSlot() const { return m_deviceSlot; }

    // Options 1-13 deselected; N remembered (0 outside 0-13) and selected when 1-13. No notification.
    void SelectEqOption(int n);
    int GetSelectedEqOption() const { return m_selectedEq; }
    void EnableCustomPanel(bool on);
    void SetBandValue(int band, int value);
    int GetBandValue(int band);
    void SetMicInOn(bool on);
    void SetMonitorOn(bool on);
    bool IsMicInOn();
    bool IsMonitorOn();
    void SetMicInSlider(int value);
    int GetMicInSlider();
    void SetMonitorSlider(int value);
    int GetMonitorSlider();
    QString GetEqNameText();
    void SetEqNameText(const QString& text);
    void AddCustomEqName(const QString& name);
    int GetCustomEqSelection();
    int GetCustomEqCount();
    // Selects the entry without notification and empties the name edit.
    void SelectCustomEqEntry(int index);
    void RemoveCustomEqEntry(int index);
    void ClearCustomEqEntries();
    QString GetCustomEqEntryText(int index);

    // What the headset's chip carries: the groups it does not are disabled, and the notice line
    // says why (a language key; empty hides the line).
    void ShowCarried(bool equaliser, bool microphone, bool monitor);
    void SetNotice(const QString& key);

private:
    template <typename T> T* Child(const QString& name);
    QAbstractButton* EqOption(int n);
    QSlider* BandSlider(int band);

    int m_deviceSlot = 0;
    int m_selectedEq = 0;
};

} // namespace orvid

// CMagicControlUI: the headset's voice-changer page (the device page's "MagicControlItem"): the
// switch and the four voice choices. Like the voice page it keeps no settings of its own and
// tolerates missing controls. UI thread.
#pragma once

#include <QString>
#include <QWidget>

class QAbstractButton;

namespace orvid {

class CMagicControlUI : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kChoices = 4;

    using QWidget::QWidget;

    void SetDeviceSlot(int slot) { m_deviceSlot = slot; }
    int GetDeviceSlot() const { return m_deviceSlot; }

    void EnableVoiceChoices(bool on);
    // The switch selected or deselected without notification, then the choices follow it.
    void SetVoiceChangerOn(bool on);
    bool IsVoiceChangerOn();
    // Choices 1-4 deselected; N remembered (0 outside 0-4) and selected when 1-4.
    void SelectVoiceChoice(int n);
    int GetSelectedChoice() const { return m_selected; }

    // Whether the chip carries the voice changer; without it the page is disabled and the notice
    // line says why (a language key; empty hides it).
    void ShowCarried(bool carried);
    void SetNotice(const QString& key);

private:
    QAbstractButton* Option(const QString& name);

    int m_deviceSlot = 0;
    int m_selected = 0;
};

} // namespace orvid

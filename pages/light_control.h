// CLightControlUI: the lighting page of a device page. It shows the device's light record ("LightInfo"
// of the profile) as a mode list, brightness and speed sliders, a colour (palette, preset swatches,
// red/green/blue fields), a colourful option and a direction choice, and for a keyboard the group
// mode list and the custom mode list; per device kind and mode it decides which of them are usable
// (pages/light_page_layout.h). The music controls on the same page edit the device's music light
// record ("AudioLightInfo"): the music style, the background and foreground colours and the
// colourful flag of the music modes.
//
// The page keeps no copy of the light record: every change reads the device's record, changes the
// bytes of the control, and hands it back to the device, which stores it in the profile, saves the
// profile and sends the lighting. Without a device (no hooks) a change does nothing.
//
// The controls are found by name in the page's layout (skin/XML/CustomControlXML/LightControl.ui).
// Their notifications reach the page through the window's dispatch: `Notify` routes them by type
// and sender name to the On... entry points below, which a dispatcher may also call directly.
#pragma once

#include "pages/light_page_layout.h"
#include "profiles/profile_records.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QAbstractButton;
class QAbstractSlider;
class QComboBox;
class QLineEdit;
class QStackedWidget;

namespace orvid {

class CColorPaletteUI;

class CLightControlUI : public QWidget
{
    Q_OBJECT

public:
    // What the page needs of its device.
    struct DeviceHooks
    {
        // The device's light record.
        std::function<LightInfo()> read;
        // Stores the record in the profile, saves it and sends the lighting; `leavesSync`: the
        // device leaves synchronised lighting first.
        std::function<void(const LightInfo&, bool leavesSync)> store;
        // The device selects custom colour group `group`, and stores its record again.
        std::function<void(int group)> selectCustomGroup;
        // Stores the music light record in the profile, saves it and applies the profile's light.
        std::function<void(const AudioLightInfo&)> storeMusic;
        // The device's music light record (none: the page keeps what it was given).
        std::function<AudioLightInfo()> readMusic;
    };

    // Item height of the mode list.
    static constexpr int kModeItemHeight = 30;
    // Number of the swatches a layout may hold ("color_option_" 0 … and "audiocolor_option_" 0 …).
    static constexpr int kMaxSwatches = 64;

    explicit CLightControlUI(QWidget* parent = nullptr);
    ~CLightControlUI() override;

    void SetDeviceHooks(DeviceHooks hooks) { m_hooks = std::move(hooks); }
    bool HasDevice() const { return bool(m_hooks.read) && bool(m_hooks.store); }

    // ---- set by the device ----
    // The device kind (1 keyboard, 2 mouse, 3 mouse pad, 4 and 7 headsets, 5 another kind).
    void SetDeviceKind(int kind);
    int GetDeviceKind() const { return m_kind; }
    // One item per mode name key (its text the key's text, its data the key); an item whose flag
    // is 0 is hidden. Sets the maxima of the brightness and speed sliders.
    void FillModes(const std::vector<QString>& nameKeys, const std::vector<int>& visible, int brightnessMax,
                   int speedMax);
    // The keyboard's custom light groups (name keys or names).
    void FillCustomModes(const std::vector<QString>& names);
    // Sets every control from the record, then the layout of its mode.
    void ShowRecord(const LightInfo& light);
    // Several devices shown (the main window): the layout is applied again.
    void SetSeveralDevices(bool several);
    bool SeveralDevices() const { return m_severalDevices; }

    // ---- single controls ----
    void SelectMode(int item); // selects the item and applies its layout
    int GetMode() const;
    int GetModeCount() const;
    int GetBrightness() const;
    void SetBrightness(int value);
    int GetSpeed() const;
    void SetSpeed(int value);
    // Colour channel 0 red, 1 green, 2 blue: the field's value (0-255).
    int GetColourChannel(int channel) const;
    void SetColourChannel(int channel, int value);
    uint32_t GetPaletteColour() const; // 0xFFRRGGBB; 0xFF000000 without a palette
    void SetPaletteColour(uint32_t argb);
    bool GetColourful() const;
    void SetColourful(bool on);
    int GetDirection() const; // 1 "deng_FXL_check", 0 "deng_FXR_check"
    void SetDirection(int fx);
    int GetGroupMode() const;
    void SetGroupMode(int item);
    int GetCustomMode() const;
    void SetCustomMode(int item);
    // The background colour of swatch "color_option_" N (0xFFRRGGBB), 0 when there is none.
    uint32_t GetSwatchColour(int n) const;
    // What the last layout left.
    const LightPageLayout& Layout() const { return m_layout; }

    // ---- the page's handlers: the dispatch calls these ----
    void OnModeSelected(int item);        // "light_combo_modeSelect" itemselect
    void OnBrightnessChanged();           // "deng_light_slider" valuechanged
    void OnSpeedChanged();                // "deng_speed_slider" valuechanged
    void OnDirectionSelected(int fx);     // "deng_FXL_check" (1) / "deng_FXR_check" (0) selected
    void OnColourfulChanged();            // "deng_7color_check" selectchanged
    void OnPaletteColourChanged();        // "deng_Color_Pallet" colorchanged
    void OnSwatchClicked(int n);          // "color_option_" N click
    void OnColourFieldTyped(int channel); // "deng_edit_R" / "_G" / "_B" killfocus
    void OnGroupModeSelected(int item);   // "light_combo_ZZCCmodeSelect" itemselect
    void OnCustomModeSelected(int item);  // "light_combo_custommodeSelect" itemselect

    // ---- music controls ----
    // Keeps the record and shows it.
    void SetAudioLightInfo(const AudioLightInfo& info);
    // Reads the controls into the kept record and returns it; `takeColour`: the colour button's
    // colour goes into the colour the controls edit.
    AudioLightInfo GetAudioLightInfo(bool takeColour);
    uint32_t GetAudioSwatchColour(int n) const; // "audiocolor_option_" N, 0 when none
    uint32_t GetAudioPaletteColour() const;     // 0xFF000000 without a palette
    QString GetAudioColourField(int channel) const;

    void OnMusicStyleOrColourfulChanged();     // "light_combo_audiomodeSelect", "deng_7audiocolor_check"
    void OnMusicColourTargetChanged();         // "audio_BkColor_check", "audio_FgColor_check"
    void OnMusicPaletteColourChanged();        // "deng_audioColor_Pallet" colorchanged
    void OnMusicColourFieldTyped(int channel); // "deng_audioedit_R" / "_G" / "_B" killfocus
    void OnMusicSwatchClicked(int n);          // "audiocolor_option_" N click
    void OnMusicBackgroundOff();               // "Close_bkColor_btn" click

    // Routes a notification of one of the page's controls to its handler; false when the page has
    // no handler for it ("music_setting_btn" is the main window's: it opens the music style window).
    bool Notify(const QString& type, QWidget* sender, qint64 wParam = 0);

protected:
    // Shown again (a tab switch, the window brought back): the page shows the device's record as it
    // is now, whatever changed it meanwhile (synchronised lighting, another program, a profile).
    void showEvent(QShowEvent* event) override;

private:
    // The control of a name, looked up on first use.
    QWidget* Find(const QString& name) const;
    template <class T> T* Control(const QString& name) const { return qobject_cast<T*>(Find(name)); }
    template <class T> T* Control(const char* name) const { return Control<T>(QString::fromLatin1(name)); }
    void ApplyLayout();
    // Reads the device's record, lets `change` change it, hands it back.
    template <class F> void ChangeRecord(bool leavesSync, F change);
    // Shows a colour in the fields, the palette and the colour button.
    void ShowColour(uint8_t red, uint8_t green, uint8_t blue, bool fields, bool palette);
    void ShowMusic();
    void ChangeMusic(bool takeColour, const std::function<void(AudioLightInfo&)>& change);
    int MusicTargetColourFirst() const;

    DeviceHooks m_hooks;
    int m_kind = 0;
    bool m_severalDevices = false;
    LightPageLayout m_layout;
    AudioLightInfo m_music;
    mutable QHash<QString, QPointer<QWidget>> m_controls;
};

// A control's background colour (0xFFRRGGBB, from its "bkcolor" property), 0 when it has none.
uint32_t ControlBackgroundColour(const QWidget* control);
// Gives a control a background colour (the "bkcolor" property and its style).
void SetControlBackgroundColour(QWidget* control, uint32_t argb);

} // namespace orvid

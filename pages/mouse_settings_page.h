// MouseSettingsPage: the mouse page's settings tabs: the five DPI stages (a slider, an edit, an
// enable box, a select box and a colour box each), the polling rate, and the pointer, scroll and
// double-click controls. It looks the controls up once below the device's page and shows what the
// device hands it; each page action changes the device's DPI list or options through the host and
// saves them, and those the mouse keeps are sent to it.
//
// A slider being dragged only shows its value; the stage is stored and sent once, on release.
// Without a DPI step size the edits cannot be turned into steps: they are read-only then.
#pragma once

#include "devices/mouse_dpi_scale.h"
#include "profiles/profile_records.h"

#include <QPointer>
#include <QRgb>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QAbstractButton;
class QAbstractSlider;
class QLineEdit;
class QStackedWidget;
class QWidget;

namespace orvid {

class MouseSettingsPage
{
public:
    static constexpr int kStages = 5;
    static constexpr int kPollingOptions = 5;
    // The dynamic property that marks the active stage's slider for the style sheet.
    static constexpr const char* kActiveProperty = "activeStage";

    // What the page reads and changes on its device.
    struct Host
    {
        std::function<std::vector<DpiStage>()> stages;
        std::function<void(const std::vector<DpiStage>&)> storeStages;
        std::function<int()> activeStage;
        std::function<void(int)> setActiveStage;
        std::function<MouseSettings()> settings;
        std::function<void(const MouseSettings&)> storeSettings;
        std::function<MouseDpiScale()> scale;
        // Saves the profile.
        std::function<void()> save;
        // Saves the profile and writes the settings block to the mouse.
        std::function<void()> send;
    };

    // Looks the controls up below `page` (those missing are skipped) and shows settings page 0.
    void Bind(QWidget* page, Host host);
    // Looks the controls up again (the page's layout may have been built since); showing the
    // scale or a profile does it first.
    void LookUp();
    bool IsBound() const { return m_page != nullptr; }

    // ---- showing ----
    // The slider ranges of the mouse's scale; the edits are read-only without a step size.
    void ShowDpiScale();
    // The stages of the DPI list (those it has), their colours and the polling rate.
    void ShowProfile();
    void ShowSettingsPage(int n);
    // Slider n at `steps`, its edit showing the DPI; the active stage's slider, enable and select
    // box marked. Nothing when the slider or the edit is missing.
    void ShowDpiStage(int n, int steps);
    // Stage n's controls enabled by `flag` and its enable box checked by it. The last checked box
    // cannot be unchecked: it is disabled while it is the only one.
    void EnableDpiStage(int n, bool flag);
    void SelectDpiStage(int n);
    // Polling option n selected (a number outside 0-4 selects option 0).
    void SelectPollingOption(int n);
    void ShowScroll(bool byPages, int speed);

    // ---- the controls' values (0 when missing) ----
    bool IsStageEnabled(int n) const;
    int SliderValue(int n) const;
    std::optional<int> TypedSteps(int n) const;
    QRgb StageColour(int n) const;
    void SetStageColour(int n, QRgb colour);
    std::vector<QRgb> StageColours() const;

    // ---- page actions ----
    void OnEnableChanged(int n);
    void OnSelectChanged(int n);
    void OnSliderMoved(int n, int steps);
    void OnSliderReleased(int n);
    void OnEditTyped(int n);
    void OnStageColourChosen(int n, QRgb colour);
    void OnPollingRate(int n);
    void OnPointerSpeed();
    void OnPointerPrecision();
    void OnDoubleClickTime();
    void OnScrollByPages();
    void OnScrollSpeed();

private:
    struct StageControls
    {
        QPointer<QWidget> layout;
        QPointer<QAbstractButton> enable;
        QPointer<QAbstractButton> select;
        QPointer<QAbstractSlider> slider;
        QPointer<QLineEdit> edit;
        QPointer<QAbstractButton> colour;
    };
    // Stage n of the DPI list, the list grown to n + 1 stages when shorter.
    std::vector<DpiStage> StagesWith(int n) const;
    void StoreStages(const std::vector<DpiStage>& stages, bool send);
    void StoreSettings(const MouseSettings& settings);
    MouseDpiScale Scale() const;
    void UpdateEnableLocks();
    bool ValidStage(int n) const { return n >= 0 && n < kStages; }

    QPointer<QWidget> m_page;
    Host m_host;
    std::array<StageControls, kStages> m_stages;
    std::array<QPointer<QAbstractButton>, kPollingOptions> m_polling;
    QPointer<QAbstractSlider> m_pointerSpeed;
    QPointer<QAbstractButton> m_pointerPrecision;
    QPointer<QAbstractButton> m_scrollByPages;
    QPointer<QAbstractSlider> m_scrollSpeed;
    QPointer<QAbstractSlider> m_doubleClick;
    QPointer<QStackedWidget> m_settingsTabs;
    QPointer<QWidget> m_optionLayout;
    // The scroll flag and speed last shown.
    bool m_shownByPages = false;
    int m_shownScrollSpeed = 0;
};

} // namespace orvid

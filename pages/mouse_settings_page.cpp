/*
 * Connects the mouse page's DPI stage rows, its polling-rate options and its pointer, scroll and
 * double-click controls to a host of callbacks that hold the profile's stages and settings.
 * Controls are looked up by object name on Bind and again before each full redraw. Every checked
 * state, slider value and edit text the page writes is set with the control's signals blocked, so
 * showing a value never runs a handler again. The On... handlers read the controls, rebuild the
 * stage list or the settings from the host's current copy, and store the result. Stage and polling
 * changes are then sent to the mouse, while pointer, scroll and double-click changes are only
 * saved. Any host callback may be unset, and a missing control is skipped.
 */
#include "pages/mouse_settings_page.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QColor>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace orvid {

namespace {

// Builds object names such as "DPI_slider_3" from a prefix and a number.
QString Indexed(const char* prefix, int n)
{
    return QString::fromLatin1(prefix) + QString::number(n);
}

void Check(QAbstractButton* button, bool checked)
{
    if (button) {
        // With the signals blocked, setting the state does not start the toggled handler; a null
        // button is ignored.
        const QSignalBlocker block(button);
        button->setChecked(checked);
    }
}

// The colour a colour box shows, kept with it (its look comes from a style sheet of its own).
constexpr const char* kColourProperty = "stageColour";

} // namespace

void MouseSettingsPage::Bind(QWidget* page, Host host)
{
    m_page = page;
    m_host = std::move(host);
    // The lookup has to come first, because ShowSettingsPage needs the tabs and option container
    // found there; the first settings tab is shown on binding.
    LookUp();
    ShowSettingsPage(0);
}

void MouseSettingsPage::LookUp()
{
    QWidget* page = m_page;
    if (!page) {
        return;
    }
    // Stage controls are numbered from 0. A control missing from the layout stays null, and each
    // later use checks for that.
    for (int n = 0; n < kStages; ++n) {
        StageControls& c = m_stages[size_t(n)];
        c.layout = page->findChild<QWidget*>(Indexed("DPI_layout_", n));
        c.enable = page->findChild<QAbstractButton*>(Indexed("DPI_enable_check_", n));
        c.select = page->findChild<QAbstractButton*>(Indexed("DPI_select_check_", n));
        c.slider = page->findChild<QAbstractSlider*>(Indexed("DPI_slider_", n));
        c.edit = page->findChild<QLineEdit*>(Indexed("DPI_edit_", n));
        c.colour = page->findChild<QAbstractButton*>(Indexed("DPI_color_option_", n));
        // The select boxes sit in the stages' own rows: the page keeps one of them selected.
        if (c.select) {
            c.select->setAutoExclusive(false);
        }
    }
    for (int n = 0; n < kPollingOptions; ++n) {
        m_polling[size_t(n)] = page->findChild<QAbstractButton*>(Indexed("polling_rate_option_", n));
    }
    m_pointerSpeed = page->findChild<QAbstractSlider*>(QStringLiteral("pointer_speed_slider"));
    m_pointerPrecision = page->findChild<QAbstractButton*>(QStringLiteral("pointer_precision_check"));
    m_scrollByPages = page->findChild<QAbstractButton*>(QStringLiteral("scrolls_page_check"));
    m_scrollSpeed = page->findChild<QAbstractSlider*>(QStringLiteral("scroll_speed_slider"));
    m_doubleClick = page->findChild<QAbstractSlider*>(QStringLiteral("double_click_slider"));
    m_settingsTabs = page->findChild<QStackedWidget*>(QStringLiteral("mouse_device_seting_layout"));
    m_optionLayout = page->findChild<QWidget*>(QStringLiteral("mouse_option_layout"));
}

MouseDpiScale MouseSettingsPage::Scale() const
{
    // The scale is fetched anew on each call, so the page follows whatever scale the host reports
    // at that moment.
    return m_host.scale ? m_host.scale() : MouseDpiScale{};
}

// ---- showing ----

void MouseSettingsPage::ShowDpiScale()
{
    LookUp();
    const MouseDpiScale scale = Scale();
    for (StageControls& c : m_stages) {
        // A scale with no steps leaves alone the slider range that the layout gave.
        if (c.slider && scale.steps > 0) {
            const QSignalBlocker block(c.slider);
            c.slider->setRange(0, scale.MaxSteps());
        }
        if (c.edit) {
            // The edit can be typed into only when the scale can convert between DPI and steps.
            c.edit->setReadOnly(!scale.CanConvert());
        }
    }
}

void MouseSettingsPage::ShowProfile()
{
    LookUp();
    const std::vector<DpiStage> stages = m_host.stages ? m_host.stages() : std::vector<DpiStage>{};
    // Only the stages the host provides are shown, at most kStages; rows beyond that keep what
    // they showed. A stage's dpiX is handed to ShowDpiStage as slider steps.
    for (int n = 0; n < kStages && n < int(stages.size()); ++n) {
        const DpiStage& s = stages[size_t(n)];
        EnableDpiStage(n, s.stageActive != 0);
        ShowDpiStage(n, s.dpiX);
        SetStageColour(n, qRgb(s.red, s.green, s.blue));
    }
    // Without an activeStage callback stage 0 counts as active here, whereas UpdateEnableLocks
    // counts no stage as active in that case.
    const int active = m_host.activeStage ? m_host.activeStage() : 0;
    for (int n = 0; n < kStages; ++n) {
        Check(m_stages[size_t(n)].select, n == active);
    }
    SelectPollingOption(m_host.settings ? m_host.settings().reportStage : 0);
}

void MouseSettingsPage::ShowSettingsPage(int n)
{
    if (m_settingsTabs) {
        // An index outside the stack falls back to 0, and n is read back from the stack so the
        // option buttons follow the page actually shown. For example, ShowSettingsPage(5) with
        // three pages shows page 0 and checks "mouse_device_seting_option_0". Without the stack, n
        // is used as given.
        m_settingsTabs->setCurrentIndex(n >= 0 && n < m_settingsTabs->count() ? n : 0);
        n = m_settingsTabs->currentIndex();
    }
    if (!m_optionLayout) {
        return;
    }
    const QString selected = Indexed("mouse_device_seting_option_", n);
    for (QAbstractButton* option : m_optionLayout->findChildren<QAbstractButton*>()) {
        // Only buttons whose names carry the option prefix are touched, so other buttons in the
        // container keep their state.
        if (option->objectName().startsWith(QLatin1String("mouse_device_seting_option_"))) {
            Check(option, option->objectName() == selected);
        }
    }
}

void MouseSettingsPage::ShowDpiStage(int n, int steps)
{
    if (!ValidStage(n)) {
        return;
    }
    StageControls& c = m_stages[size_t(n)];
    if (!c.slider || !c.edit) {
        return;
    }
    {
        const QSignalBlocker block(c.slider);
        c.slider->setValue(steps);
    }
    // Before the mouse told its scale the edit keeps what it showed.
    if (const MouseDpiScale scale = Scale(); scale.CanConvert()) {
        const QSignalBlocker block(c.edit);
        // The text is computed from the slider's value after setValue, which the slider clamps to
        // its range, so the edit shows the DPI the slider actually holds.
        c.edit->setText(QString::number(scale.DpiOfSteps(c.slider->value())));
    }
    const bool active = m_host.activeStage && m_host.activeStage() == n;
    // The property is changed only when it differs, and the style is unpolished and polished again
    // so that style-sheet rules keyed on it apply anew.
    if (c.slider->property(kActiveProperty).toBool() != active) {
        c.slider->setProperty(kActiveProperty, active);
        c.slider->style()->unpolish(c.slider);
        c.slider->style()->polish(c.slider);
    }
    Check(c.select, active);
    UpdateEnableLocks();
}

void MouseSettingsPage::UpdateEnableLocks()
{
    // The active stage stays on: its enable box is locked. So is the last checked box, so that one
    // stage always stays on; a second one checked unlocks it again.
    int checked = 0;
    for (const StageControls& s : m_stages) {
        // As an example, take active stage 2 with only stage 0 checked. Box 0 is locked as the
        // last checked box, box 2 is locked as the active stage, and the others stay enabled.
        // Checking stage 1 as well would unlock box 0.
        checked += s.enable && s.enable->isChecked() ? 1 : 0;
    }
    // Without an activeStage callback no box is locked as active; only the last-checked rule
    // applies.
    const int active = m_host.activeStage ? m_host.activeStage() : -1;
    for (int i = 0; i < kStages; ++i) {
        QAbstractButton* box = m_stages[size_t(i)].enable;
        if (box) {
            box->setEnabled(i != active && !(checked == 1 && box->isChecked()));
        }
    }
}

void MouseSettingsPage::EnableDpiStage(int n, bool flag)
{
    if (!ValidStage(n)) {
        return;
    }
    StageControls& c = m_stages[size_t(n)];
    // The stage's other controls follow its enable box; the box itself stays usable, so that a
    // stage switched off can be switched on again.
    for (QWidget* w : {static_cast<QWidget*>(c.select.data()), static_cast<QWidget*>(c.slider.data()),
                       static_cast<QWidget*>(c.edit.data()), static_cast<QWidget*>(c.colour.data())}) {
        if (w) {
            w->setEnabled(flag);
        }
    }
    // The locks are counted again because setting this box may have changed how many boxes are
    // checked.
    Check(c.enable, flag);
    UpdateEnableLocks();
}

void MouseSettingsPage::SelectDpiStage(int n)
{
    if (!ValidStage(n)) {
        return;
    }
    if (m_host.setActiveStage) {
        // The host learns the new active stage before the locks are recomputed, because
        // UpdateEnableLocks reads the active stage back through the host.
        m_host.setActiveStage(n);
    }
    for (int i = 0; i < kStages; ++i) {
        Check(m_stages[size_t(i)].select, i == n);
    }
    UpdateEnableLocks();
}

void MouseSettingsPage::SelectPollingOption(int n)
{
    // An index out of range selects the first option.
    if (n < 0 || n >= kPollingOptions) {
        n = 0;
    }
    for (int i = 0; i < kPollingOptions; ++i) {
        Check(m_polling[size_t(i)], i == n);
    }
}

void MouseSettingsPage::ShowScroll(bool byPages, int speed)
{
    Check(m_scrollByPages, byPages);
    if (m_scrollSpeed) {
        const QSignalBlocker block(m_scrollSpeed);
        m_scrollSpeed->setValue(speed);
    }
    m_shownByPages = byPages;
    m_shownScrollSpeed = speed;
}

// ---- values ----

bool MouseSettingsPage::IsStageEnabled(int n) const
{
    return ValidStage(n) && m_stages[size_t(n)].enable && m_stages[size_t(n)].enable->isChecked();
}

int MouseSettingsPage::SliderValue(int n) const
{
    return ValidStage(n) && m_stages[size_t(n)].slider ? m_stages[size_t(n)].slider->value() : 0;
}

std::optional<int> MouseSettingsPage::TypedSteps(int n) const
{
    if (!ValidStage(n) || !m_stages[size_t(n)].edit) {
        return 0;
    }
    const MouseDpiScale scale = Scale();
    std::optional<int> steps = scale.StepsOfTypedDpi(MouseDpiScale::ParseTyped(m_stages[size_t(n)].edit->text()));
    // Held to the slider's own range, which the layout gives before the mouse told its own.
    if (steps && m_stages[size_t(n)].slider) {
        // Only the maximum is applied: for example, a typed DPI that converts to 40 steps on a
        // slider whose maximum is 30 gives 30.
        steps = std::min(*steps, m_stages[size_t(n)].slider->maximum());
    }
    return steps;
}

QRgb MouseSettingsPage::StageColour(int n) const
{
    if (!ValidStage(n) || !m_stages[size_t(n)].colour) {
        return 0;
    }
    // The alpha byte is forced on, so the colour read back is always opaque; a missing box gives
    // 0.
    return QRgb(m_stages[size_t(n)].colour->property(kColourProperty).toUInt()) | 0xFF000000u;
}

void MouseSettingsPage::SetStageColour(int n, QRgb colour)
{
    if (!ValidStage(n) || !m_stages[size_t(n)].colour) {
        return;
    }
    QAbstractButton* box = m_stages[size_t(n)].colour;
    // Alpha is set before storing, so the kept property and the style sheet agree; name(HexRgb)
    // writes only "#rrggbb".
    colour |= 0xFF000000u;
    box->setProperty(kColourProperty, uint(colour));
    box->setStyleSheet(QStringLiteral("background-color: %1; border-radius: 4px;")
                           .arg(QColor::fromRgb(colour).name(QColor::HexRgb)));
}

std::vector<QRgb> MouseSettingsPage::StageColours() const
{
    std::vector<QRgb> colours;
    const std::vector<DpiStage> stages = m_host.stages ? m_host.stages() : std::vector<DpiStage>{};
    // One colour per stage the host has, up to kStages, read from the colour boxes rather than
    // from the host's stages.
    for (int n = 0; n < kStages && n < int(stages.size()); ++n) {
        colours.push_back(StageColour(n));
    }
    return colours;
}

// ---- actions ----

std::vector<DpiStage> MouseSettingsPage::StagesWith(int n) const
{
    std::vector<DpiStage> stages = m_host.stages ? m_host.stages() : std::vector<DpiStage>{};
    // The host's list is padded with default stages up to index n, so callers can write stages[n]
    // even when the host has fewer stages or none. For example, two stages and n = 4 give five.
    if (int(stages.size()) < n + 1) {
        stages.resize(size_t(n + 1));
    }
    return stages;
}

void MouseSettingsPage::StoreStages(const std::vector<DpiStage>& stages, bool send)
{
    if (m_host.storeStages) {
        m_host.storeStages(stages);
    }
    // Stages are stored first and sent only when asked; with no send callback they are only
    // stored.
    if (send && m_host.send) {
        m_host.send();
    }
}

void MouseSettingsPage::StoreSettings(const MouseSettings& settings)
{
    if (m_host.storeSettings) {
        m_host.storeSettings(settings);
    }
    // Pointer, scroll and double-click live in the profile only: nothing goes to the mouse.
    if (m_host.save) {
        m_host.save();
    }
}

void MouseSettingsPage::OnEnableChanged(int n)
{
    if (!ValidStage(n)) {
        return;
    }
    const bool flag = IsStageEnabled(n);
    // The row's other controls follow the box first; then the new value goes into the host's stage
    // n and is sent.
    EnableDpiStage(n, flag);
    std::vector<DpiStage> stages = StagesWith(n);
    stages[size_t(n)].stageActive = flag ? 1 : 0;
    StoreStages(stages, true);
}

void MouseSettingsPage::OnSelectChanged(int n)
{
    if (!ValidStage(n)) {
        return;
    }
    SelectDpiStage(n);
    // Padding to index kStages - 1 makes room for every stage, because every slider's value is
    // written back, not only stage n's.
    std::vector<DpiStage> stages = StagesWith(kStages - 1);
    for (int i = 0; i < kStages; ++i) {
        const int v = SliderValue(i);
        // Each stage is shown again, so the active-stage property and the select boxes move to the
        // new stage.
        ShowDpiStage(i, v);
        stages[size_t(i)].dpiX = uint16_t(v);
    }
    StoreStages(stages, true);
}

void MouseSettingsPage::OnSliderMoved(int n, int steps)
{
    // While the slider is dragged only the display follows; the value is stored when the slider is
    // released.
    ShowDpiStage(n, steps);
}

void MouseSettingsPage::OnSliderReleased(int n)
{
    if (!ValidStage(n)) {
        return;
    }
    const int v = SliderValue(n);
    ShowDpiStage(n, v);
    std::vector<DpiStage> stages = StagesWith(n);
    // dpiX takes the slider's steps, narrowed to 16 bits.
    stages[size_t(n)].dpiX = uint16_t(v);
    StoreStages(stages, true);
}

void MouseSettingsPage::OnEditTyped(int n)
{
    if (!ValidStage(n)) {
        return;
    }
    const std::optional<int> steps = TypedSteps(n);
    if (!steps) {
        // No scale to convert by: the edit shows the slider's DPI again.
        ShowDpiStage(n, SliderValue(n));
        return;
    }
    // The stage is shown before the comparison, so the edit is rewritten from the clamped slider
    // value even when nothing is stored.
    ShowDpiStage(n, *steps);
    std::vector<DpiStage> stages = StagesWith(n);
    if (stages[size_t(n)].dpiX == *steps) {
        return; // leaving the edit unchanged writes nothing
    }
    stages[size_t(n)].dpiX = uint16_t(*steps);
    StoreStages(stages, true);
}

void MouseSettingsPage::OnStageColourChosen(int n, QRgb colour)
{
    if (!ValidStage(n)) {
        return;
    }
    SetStageColour(n, colour);
    std::vector<DpiStage> stages = StagesWith(n);
    stages[size_t(n)].red = uint8_t(qRed(colour));
    stages[size_t(n)].green = uint8_t(qGreen(colour));
    stages[size_t(n)].blue = uint8_t(qBlue(colour));
    StoreStages(stages, true);
}

void MouseSettingsPage::OnPollingRate(int n)
{
    SelectPollingOption(n);
    MouseSettings settings = m_host.settings ? m_host.settings() : MouseSettings{};
    // The same fallback to 0 as in SelectPollingOption keeps the stored value and the checked
    // option in step.
    settings.reportStage = uint16_t(n >= 0 && n < kPollingOptions ? n : 0);
    if (m_host.storeSettings) {
        m_host.storeSettings(settings);
    }
    // Unlike the pointer and scroll settings, the polling rate is sent to the mouse and does not
    // go through StoreSettings' save.
    if (m_host.send) {
        m_host.send();
    }
}

void MouseSettingsPage::OnPointerSpeed()
{
    MouseSettings settings = m_host.settings ? m_host.settings() : MouseSettings{};
    settings.mouseSpeed = uint16_t(m_pointerSpeed ? m_pointerSpeed->value() : 0);
    // StoreSettings hands the settings to the host and then saves the profile.
    StoreSettings(settings);
}

void MouseSettingsPage::OnPointerPrecision()
{
    MouseSettings settings = m_host.settings ? m_host.settings() : MouseSettings{};
    settings.pointerPrecision = m_pointerPrecision && m_pointerPrecision->isChecked() ? 1 : 0;
    StoreSettings(settings);
}

void MouseSettingsPage::OnDoubleClickTime()
{
    MouseSettings settings = m_host.settings ? m_host.settings() : MouseSettings{};
    settings.doubleClickTime = uint16_t(m_doubleClick ? m_doubleClick->value() : 0);
    StoreSettings(settings);
}

void MouseSettingsPage::OnScrollByPages()
{
    // The mode and the speed are read together and stored together, so the profile gets both from
    // one moment.
    const bool byPages = m_scrollByPages && m_scrollByPages->isChecked();
    const int speed = m_scrollSpeed ? m_scrollSpeed->value() : 0;
    ShowScroll(byPages, speed);
    MouseSettings settings = m_host.settings ? m_host.settings() : MouseSettings{};
    settings.scrollPage = byPages ? 1 : 0;
    settings.wheelScrollLines = uint16_t(speed);
    StoreSettings(settings);
}

void MouseSettingsPage::OnScrollSpeed()
{
    const int speed = m_scrollSpeed ? m_scrollSpeed->value() : 0;
    // Moving the speed slider turns scrolling by pages off, both on screen and in the stored
    // settings, and the speed is stored as wheelScrollLines.
    ShowScroll(false, speed);
    MouseSettings settings = m_host.settings ? m_host.settings() : MouseSettings{};
    settings.scrollPage = 0;
    settings.wheelScrollLines = uint16_t(speed);
    StoreSettings(settings);
}

} // namespace orvid

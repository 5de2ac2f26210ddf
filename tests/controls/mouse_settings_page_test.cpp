// The mouse page's settings tabs on the mouse's own layout: the DPI stages shown from a profile, the
// enable boxes' locks, selecting a stage, dragging and typing, the colours, the polling rate and
// the options, with what each action stores and sends.
#include "pages/mouse_settings_page.h"
#include "tests/controls/test_loader.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <memory>

namespace orvid {
namespace {

template <class T> T* Find(QWidget* page, const QString& name)
{
    T* control = page->findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name.toStdString();
    return control;
}

QString Name(const char* prefix, int n)
{
    return QString::fromLatin1(prefix) + QString::number(n);
}

// A mouse as the page sees it: its DPI list, options and scale, and what it was asked to do.
struct FakeMouse
{
    std::vector<DpiStage> stages;
    int active = 0;
    MouseSettings settings;
    MouseDpiScale scale;
    int stores = 0;
    int saves = 0;
    int sends = 0;

    MouseSettingsPage::Host Host()
    {
        MouseSettingsPage::Host h;
        h.stages = [this] { return stages; };
        h.storeStages = [this](const std::vector<DpiStage>& s) {
            stages = s;
            ++stores;
        };
        h.activeStage = [this] { return active; };
        h.setActiveStage = [this](int n) { active = n; };
        h.settings = [this] { return settings; };
        h.storeSettings = [this](const MouseSettings& s) {
            settings = s;
            ++stores;
        };
        h.scale = [this] { return scale; };
        h.save = [this] { ++saves; };
        h.send = [this] { ++sends; };
        return h;
    }
};

class MouseSettingsPageTest : public testing::Test
{
protected:
    void SetUp() override
    {
        root.reset(test::LoadLayout(QStringLiteral("XML/DeviceXml/mousedevice.ui")));
        ASSERT_TRUE(root);
        mouse.scale = {13093, 50, 200, 100};
        for (int n = 0; n < 5; ++n) {
            mouse.stages.push_back({1, 0, uint16_t(10 * (n + 1)), uint16_t(10 * (n + 1)), uint8_t(n), 0x20, 0x30});
        }
        page.Bind(root.get(), mouse.Host());
        page.ShowDpiScale();
        page.ShowProfile();
    }

    QAbstractSlider* Slider(int n) { return Find<QAbstractSlider>(root.get(), Name("DPI_slider_", n)); }
    QLineEdit* Edit(int n) { return Find<QLineEdit>(root.get(), Name("DPI_edit_", n)); }
    QAbstractButton* EnableBox(int n) { return Find<QAbstractButton>(root.get(), Name("DPI_enable_check_", n)); }
    QAbstractButton* SelectBox(int n) { return Find<QAbstractButton>(root.get(), Name("DPI_select_check_", n)); }

    std::unique_ptr<QWidget> root;
    FakeMouse mouse;
    MouseSettingsPage page;
};

TEST_F(MouseSettingsPageTest, ProfileShowsStagesColoursAndPolling)
{
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(Slider(n)->maximum(), 200);
        EXPECT_EQ(Slider(n)->value(), 10 * (n + 1));
        EXPECT_EQ(Edit(n)->text(), QString::number(mouse.scale.DpiOfSteps(10 * (n + 1))));
        EXPECT_EQ(SelectBox(n)->isChecked(), n == 0);
        EXPECT_EQ(page.StageColour(n), qRgb(n, 0x20, 0x30));
    }
    EXPECT_EQ(Edit(3)->text(), QStringLiteral("2100")); // 40 steps
    // A polling rate the page has no option for shows the first one.
    mouse.settings.reportStage = 7;
    page.ShowProfile();
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(Find<QAbstractButton>(root.get(), Name("polling_rate_option_", n))->isChecked(), n == 0);
    }
    // A profile with three stages leaves stages 3 and 4 as they were shown.
    mouse.stages.resize(3);
    mouse.stages[0].dpiX = 49;
    page.ShowProfile();
    EXPECT_EQ(Edit(0)->text(), QStringLiteral("2700"));
    EXPECT_EQ(Slider(4)->value(), 50);
    EXPECT_EQ(mouse.sends, 0);
}

TEST_F(MouseSettingsPageTest, LastEnabledStageStaysOnAndUnlocksAgain)
{
    mouse.active = 4;
    page.ShowProfile();
    for (int n = 0; n < 4; ++n) {
        EXPECT_TRUE(EnableBox(n)->isEnabled()) << n;
        EnableBox(n)->setChecked(false);
        page.OnEnableChanged(n);
        EXPECT_EQ(mouse.stages[size_t(n)].stageActive, 0);
        // The stage's own controls follow; its box stays usable.
        EXPECT_FALSE(Slider(n)->isEnabled());
        EXPECT_TRUE(EnableBox(n)->isEnabled());
    }
    EXPECT_EQ(mouse.sends, 4);
    EXPECT_TRUE(EnableBox(4)->isChecked());
    EXPECT_FALSE(EnableBox(4)->isEnabled());
    // A stage switched on again: its box and controls work again.
    EnableBox(1)->setChecked(true);
    page.OnEnableChanged(1);
    EXPECT_TRUE(EnableBox(1)->isEnabled());
    EXPECT_TRUE(Slider(1)->isEnabled());
    EXPECT_EQ(mouse.stages[1].stageActive, 1);
    // Stage 1 chosen: the one kept on before unlocks, the chosen one locks.
    SelectBox(1)->setChecked(true);
    page.OnSelectChanged(1);
    EXPECT_TRUE(EnableBox(4)->isEnabled());
    EXPECT_FALSE(EnableBox(1)->isEnabled());
}

TEST_F(MouseSettingsPageTest, SelectingAStageReadsEverySliderAndSendsOnce)
{
    // Sliders moved on the page without being stored (a stage the profile had not caught up with).
    for (int n = 0; n < 5; ++n) {
        Slider(n)->setValue(60 + n);
    }
    SelectBox(2)->setChecked(true);
    page.OnSelectChanged(2);
    EXPECT_EQ(mouse.active, 2);
    EXPECT_EQ(mouse.sends, 1);
    for (int n = 0; n < 5; ++n) {
        EXPECT_EQ(mouse.stages[size_t(n)].dpiX, 60 + n) << n;
        EXPECT_EQ(SelectBox(n)->isChecked(), n == 2) << n;
    }
    EXPECT_TRUE(Slider(2)->property(MouseSettingsPage::kActiveProperty).toBool());
    EXPECT_FALSE(Slider(0)->property(MouseSettingsPage::kActiveProperty).toBool());
}

TEST_F(MouseSettingsPageTest, DraggingShowsAndReleaseStoresOnce)
{
    for (int v = 41; v <= 49; ++v) {
        page.OnSliderMoved(1, v);
    }
    EXPECT_EQ(Edit(1)->text(), QStringLiteral("2700"));
    EXPECT_EQ(mouse.sends, 0);
    EXPECT_EQ(mouse.stages[1].dpiX, 20);
    page.OnSliderReleased(1);
    EXPECT_EQ(mouse.sends, 1);
    EXPECT_EQ(mouse.stages[1].dpiX, 49);
}

TEST_F(MouseSettingsPageTest, TypedDpiBecomesTheNearestStep)
{
    struct Case
    {
        const char* typed;
        int steps;
        const char* shown;
    };
    const Case cases[] = {{"5600", 63, "5500"}, {"50", 0, "100"}, {"", 0, "100"}, {"999999", 200, "32900"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Edit(2)->setText(QString::fromLatin1(c.typed));
        page.OnEditTyped(2);
        EXPECT_EQ(mouse.stages[2].dpiX, c.steps);
        EXPECT_EQ(Slider(2)->value(), c.steps);
        EXPECT_EQ(Edit(2)->text(), QString::fromLatin1(c.shown));
    }
    // Leaving the edit without a change writes nothing.
    const int sends = mouse.sends;
    page.OnEditTyped(2);
    EXPECT_EQ(mouse.sends, sends);
}

TEST_F(MouseSettingsPageTest, NoStepSizeLeavesTheEditsReadOnly)
{
    mouse.scale = {1, 0, 200, 100};
    page.ShowDpiScale();
    EXPECT_TRUE(Edit(0)->isReadOnly());
    Edit(0)->setText(QStringLiteral("3000"));
    page.OnEditTyped(0);
    EXPECT_EQ(mouse.stages[0].dpiX, 10);
    EXPECT_EQ(mouse.sends, 0);
}

TEST_F(MouseSettingsPageTest, ColourPollingAndOptions)
{
    page.OnStageColourChosen(3, qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(page.StageColour(3), qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(mouse.stages[3].red, 0x12);
    EXPECT_EQ(mouse.stages[3].blue, 0x56);
    page.OnPollingRate(3);
    EXPECT_EQ(mouse.settings.reportStage, 3);
    EXPECT_TRUE(Find<QAbstractButton>(root.get(), QStringLiteral("polling_rate_option_3"))->isChecked());
    EXPECT_EQ(mouse.sends, 2);
    // The options are stored and saved, never sent.
    Find<QAbstractSlider>(root.get(), QStringLiteral("scroll_speed_slider"))->setValue(7);
    Find<QAbstractButton>(root.get(), QStringLiteral("scrolls_page_check"))->setChecked(true);
    page.OnScrollByPages();
    EXPECT_EQ(mouse.settings.scrollPage, 1);
    EXPECT_EQ(mouse.settings.wheelScrollLines, 7);
    page.OnScrollSpeed();
    EXPECT_EQ(mouse.settings.scrollPage, 0);
    EXPECT_FALSE(Find<QAbstractButton>(root.get(), QStringLiteral("scrolls_page_check"))->isChecked());
    Find<QAbstractSlider>(root.get(), QStringLiteral("double_click_slider"))->setValue(5);
    page.OnDoubleClickTime();
    EXPECT_EQ(mouse.settings.doubleClickTime, 5);
    EXPECT_EQ(mouse.sends, 2);
    EXPECT_EQ(mouse.saves, 3);
    // The settings tabs.
    page.ShowSettingsPage(1);
    EXPECT_EQ(Find<QStackedWidget>(root.get(), QStringLiteral("mouse_device_seting_layout"))->currentIndex(), 1);
    EXPECT_TRUE(Find<QAbstractButton>(root.get(), QStringLiteral("mouse_device_seting_option_1"))->isChecked());
    page.ShowSettingsPage(9);
    EXPECT_TRUE(Find<QAbstractButton>(root.get(), QStringLiteral("mouse_device_seting_option_0"))->isChecked());
}

} // namespace
} // namespace orvid

// The device page layouts: every control the program looks up by name is there, the keyboard
// picture has a key and a light for each key position it shows, and each page renders.
#include "devices/default_key_table.h"
#include "devices/device_tables.h"
#include "pages/device_key_button.h"
#include "pages/mp_device_power.h"
#include "pages/select_panel.h"
#include "tests/controls/test_loader.h"

#include <QFileInfo>
#include <QStackedWidget>
#include <gtest/gtest.h>
#include <memory>
#include <set>

using namespace orvid;

namespace {

// Loads a layout as a widget tree and sizes it to at least 980x600, or to its size hint where that
// is larger; ensurePolished applies the style before any size or screenshot is taken. Returns null
// when loading fails.
std::unique_ptr<QWidget> load(const char* file)
{
    std::unique_ptr<QWidget> w(test::LoadLayout(QString::fromLatin1(file)));
    if (w) {
        w->resize(w->sizeHint().expandedTo(QSize(980, 600)));
        w->ensurePolished();
    }
    return w;
}

// Gathers the numbers after `prefix` in the names of the panel's direct key-button children, so
// "key_64" with prefix "key_" gives 64; a name whose rest is not an integer is skipped, and a
// repeated number counts once.
std::set<int> numbered(const QWidget* panel, const QString& prefix)
{
    std::set<int> out;
    for (QObject* child : panel->children()) {
        auto* b = qobject_cast<CDeviceKeyButtonUI*>(child);
        if (!b || !b->objectName().startsWith(prefix))
            continue;
        bool ok = false;
        const int n = b->objectName().mid(prefix.size()).toInt(&ok);
        if (ok)
            out.insert(n);
    }
    return out;
}

// What binding the page and a first light frame do to the buttons: keys lit white, each light in a
// colour of a rainbow across the picture.
void lightUp(CSelectPanelUI* panel)
{
    // The floor of 1 keeps the hue division below from dividing by zero on a panel of width 0.
    const int width = std::max(1, panel->width());
    for (QObject* child : panel->children()) {
        auto* b = qobject_cast<CDeviceKeyButtonUI*>(child);
        if (!b)
            continue;
        if (b->objectName().startsWith(QStringLiteral("key_"))) {
            b->SetLight(0xFFFFFF, 255, true);
            continue;
        }
        // Every button not named key_ is treated as a light. Hue runs from 0 at the left edge to
        // 300 at the right, so a centre at half the width gets hue 150; stopping short of 360
        // keeps the right end from turning back into the red of the left.
        const QColor c = QColor::fromHsv(b->geometry().center().x() * 300 / width, 255, 255);
        b->SetLight(CDeviceKeyButtonUI::PackLight(c.red(), c.green(), c.blue()), 230, true);
    }
}

// One device page: its layout file, the name of its picture panel, the expected numbers of key and
// light buttons, and the controls it must hold beyond kCommon.
struct PageCase
{
    const char* file;
    const char* panel;
    int keys;   // key buttons the picture holds
    int lights; // light buttons the picture holds
    std::vector<const char*> names;
};

// Controls every page must hold; they are checked together with each page's own names.
const std::vector<const char*> kCommon = {
    "DeviceProfileItem",          "LightControlItem", "device_function_switch",
    "device_key_function_switch", "deng_Op_tab",      "text_test"};

const PageCase kPages[] = {
    {"XML/DeviceXml/keyboarddevice.ui",
     "device_key_light",
     112,
     112,
     {"keyboard_device_key_light",
      "KeySetControlItem",
      "MacroControlItem",
      "key_Op_tab",
      "macro_Op_tab",
      "keyset_function_combo",
      "key_ComBox_check_4",
      "key_butt_prosave",
      "macro_name_list",
      "macro_btn_starredio",
      "mouse_x_left_edit",
      "light_combo_modeSelect",
      "color_option_19",
      "deng_same_mode",
      "device_profile_combo",
      "system_Op_tab",
      "polling_rate_option_0",
      "polling_rate_option_3",
      "winlockflag_option",
      "wflag_option",
      "6flag_option",
      "repeat_rate_slider",
      "repeat_delay_check_0",
      "repeat_delay_check_3",
      "repeat_delay_time_label1",
      "repeat_input_richedit",
      "reset_repeat_btn",
      "windowdeviceset_0"}},
    {"XML/DeviceXml/mousedevice.ui",
     "mouse_device_key_light",
     11,
     15,
     {"KeySetControlItem",
      "MacroControlItem",
      "ShootControlItem",
      "key_Op_tab",
      "macro_Op_tab",
      "system_Op_tab",
      "cursor_Op_tab",
      "DPI_layout_0",
      "DPI_enable_check_4",
      "DPI_select_check_2",
      "DPI_slider_4",
      "DPI_edit_0",
      "DPI_color_option_3",
      "polling_rate_option_0",
      "polling_rate_option_4",
      "pointer_speed_slider",
      "pointer_precision_check",
      "scrolls_page_check",
      "scroll_speed_slider",
      "double_click_slider",
      "mouse_device_seting_layout",
      "mouse_option_layout",
      "mouse_device_seting_option_0",
      "mouse_device_seting_option_1",
      "device_tishi_info",
      "device_setkeyinfo_list",
      "light_0_14",
      "windowdeviceset_1"}},
    {"XML/DeviceXml/mousepaddevice.ui", "mousepad_device_key_light", 0, 15, {}},
    {"XML/DeviceXml/vo6533device.ui",
     "vo6533_device_key_light",
     0,
     13,
     {"Voice6533ControlItem", "MagicControlItem", "6533_voice_Op_tab", "magic_Op_tab", "Virtual7.1_Op_tab",
      "6533_eq_option_13", "6533_eq_hz_slider_9", "custom_eq_name_combo", "hs_EQ_btn_save", "magic_option_4",
      "magic_enable_option"}},
};

} // namespace

// For each page, loads it, finds the picture panel and counts its numbered keys and lights, then
// looks up each named control anywhere in the tree. It then saves screenshots before and after
// lighting the picture, plus one of the settings page when the function switch has four pages.
TEST(Layouts, PagesHoldTheirPicturesAndNamedControls)
{
    test::EnsureApplication();
    for (const PageCase& c : kPages) {
        SCOPED_TRACE(c.file);
        auto page = load(c.file);
        ASSERT_TRUE(page);
        auto* panel = page->findChild<CSelectPanelUI*>(QString::fromLatin1(c.panel));
        ASSERT_TRUE(panel);
        EXPECT_EQ(int(numbered(panel, QStringLiteral("key_")).size()), c.keys);
        EXPECT_EQ(int(numbered(panel, QStringLiteral("light_")).size()), c.lights);
        std::vector<const char*> names = kCommon;
        names.insert(names.end(), c.names.begin(), c.names.end());
        for (const char* name : names)
            EXPECT_TRUE(page->findChild<QWidget*>(QString::fromLatin1(name))) << name;
        page->show();
        const QString stem = QFileInfo(QString::fromLatin1(c.file)).completeBaseName();
        test::SaveScreenshot(page.get(), stem + QStringLiteral("_unbound"));
        lightUp(panel);
        test::SaveScreenshot(page.get(), stem);
        // The settings page of the devices that have one.
        auto* fs = page->findChild<QStackedWidget*>(QStringLiteral("device_function_switch"));
        // A page whose switch is missing, or has any other number of pages, gets no settings
        // screenshot.
        if (fs && fs->count() == 4) {
            fs->setCurrentIndex(3);
            test::SaveScreenshot(page.get(), stem + QStringLiteral("_settings"));
        }
    }
}

TEST(Layouts, KeyboardPictureFollowsTheKeyPositions)
{
    auto page = load("XML/DeviceXml/keyboarddevice.ui");
    ASSERT_TRUE(page);
    auto* panel = page->findChild<CSelectPanelUI*>(QStringLiteral("device_key_light"));
    ASSERT_TRUE(panel);
    // The panel sits in the container the keyboard binds its picture from.
    ASSERT_TRUE(panel->parentWidget());
    EXPECT_EQ(panel->parentWidget()->objectName(), QStringLiteral("keyboard_device_key_light"));

    // Equal sets mean every key has a light, and no light stands without a key.
    const std::set<int> keys = numbered(panel, QStringLiteral("key_"));
    EXPECT_EQ(keys, numbered(panel, QStringLiteral("light_")));
    // The picture is a full-size board without the ISO and Japanese extra keys.
    const std::set<int> notShown = {62, 79, 80, 81, 82, 83, 100, 101, 102, 103};
    // Checked both ways over every position: a key outside the expected set fails, and so does a
    // missing key inside it.
    for (int p = 0; p < kKeyboardKeyPositions; ++p) {
        const bool expected = PositionHasKey(p) && !notShown.count(p);
        EXPECT_EQ(keys.count(p) == 1, expected) << "position " << p;
    }
    auto text = [&](int p) {
        // findChild searches the whole subtree by name, unlike numbered(), which sees only direct
        // children.
        return panel->findChild<CDeviceKeyButtonUI*>(QStringLiteral("key_%1").arg(p))->text();
    };
    EXPECT_EQ(text(0), QStringLiteral("Esc"));
    EXPECT_EQ(text(64), QStringLiteral("A"));
    EXPECT_EQ(text(110), QStringLiteral("Fn"));
    EXPECT_EQ(text(120), QStringLiteral("M1"));

    // A light lies under its key: same place, and earlier in the panel so it is drawn first.
    for (int p : keys) {
        auto* key = panel->findChild<CDeviceKeyButtonUI*>(QStringLiteral("key_%1").arg(p));
        auto* light = panel->findChild<CDeviceKeyButtonUI*>(QStringLiteral("light_%1").arg(p));
        ASSERT_TRUE(key && light);
        EXPECT_EQ(key->geometry(), light->geometry()) << p;
        // children() keeps creation order and siblings are painted in that order, so the lower
        // index puts the light beneath its key.
        EXPECT_LT(panel->children().indexOf(light), panel->children().indexOf(key)) << p;
        // Each key must lie wholly inside the panel's rectangle, so none is clipped.
        EXPECT_TRUE(panel->rect().contains(key->geometry())) << p;
    }
}

// Page 0 of the key switch must be LightControlItem and page 1 KeySetControlItem; page 2 is only
// counted.
TEST(Layouts, FunctionSwitchesHaveThePagesTheModesSelect)
{
    // Modes select pages 0-3 of "device_function_switch" for keyboards and mice and pages 0-2 of
    // "device_key_function_switch".
    for (const char* file : {"XML/DeviceXml/keyboarddevice.ui", "XML/DeviceXml/mousedevice.ui"}) {
        SCOPED_TRACE(file);
        auto page = load(file);
        ASSERT_TRUE(page);
        auto* fs = page->findChild<QStackedWidget*>(QStringLiteral("device_function_switch"));
        auto* kfs = page->findChild<QStackedWidget*>(QStringLiteral("device_key_function_switch"));
        ASSERT_TRUE(fs && kfs);
        EXPECT_EQ(fs->count(), 4);
        EXPECT_EQ(kfs->count(), 3);
        EXPECT_TRUE(kfs->widget(0)->objectName() == QStringLiteral("LightControlItem"));
        EXPECT_TRUE(kfs->widget(1)->objectName() == QStringLiteral("KeySetControlItem"));
    }
}

// Checks the device tab's three selector controls, then builds the power display from the
// kPowerLayout text. It is set up as a mouse pad with the parts that kind shows, given a six-byte
// status and saved as a screenshot.
TEST(Layouts, DeviceTabAndPowerDisplay)
{
    auto tab = load("XML/CustomControlXML/DeviceOption.ui");
    ASSERT_TRUE(tab);
    for (const char* name : {"device_select", "device_select_name", "synchro_device_select"})
        EXPECT_TRUE(tab->findChild<QWidget*>(QString::fromLatin1(name))) << name;

    std::unique_ptr<QWidget> power(
        test::LoadLayout(QString::fromLatin1(kPowerLayout.data(), kPowerLayout.size())));
    // qobject_cast of a null pointer also gives null, so this catches a failed load as well as a
    // wrong type.
    ASSERT_TRUE(qobject_cast<CMpDevicePowerUI*>(power.get()));
    power->resize(power->sizeHint());
    const std::uint8_t status[] = {64, 2, 0, 1, 0, 1};
    // The static_cast is sound only because the ASSERT above has confirmed the type.
    auto* p = static_cast<CMpDevicePowerUI*>(power.get());
    p->SetKind(kKindMousePad, 0);
    p->SetParts(PowerDisplayPartsOf(kKindMousePad));
    p->ShowPowerStatus(status, sizeof status);
    power->show();
    test::SaveScreenshot(power.get(), QStringLiteral("MpDevicePower"));
}

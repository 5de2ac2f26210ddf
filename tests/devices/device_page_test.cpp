// Binding the device page: key and light buttons of the picture panel, the light colours they
// show, the function-switch pages, and the device page layouts of the skin.
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "devices/corvane_mouse_pad_device.h"
#include "devices/corvane_usb_device.h"
#include "devices/corvane_vo6533_device.h"
#include "devices/device_tables.h"
#include "devices/light_rules.h"
#include "pages/custom_controls.h"
#include "pages/device_key_button.h"
#include "pages/select_panel.h"
#include "tests/devices/device_test_support.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QStackedWidget>
#include <QUiLoader>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace orvid::test {
namespace {

// Each class must report its own kind both per object and through ClassKind. It must also report
// its class name both through GetClass and the "uiclass" property; these are the same names
// DeviceLayoutLoader matches when building skin pages.
TEST(DeviceClasses, KindsAndClassNames)
{
    EnsureApplication();
    CCorvaneUSBDevice base;
    CCorvaneKeyboardDevice keyboard;
    CCorvaneMouseDevice mouse;
    CCorvaneMousePadDevice pad;
    CCorvaneVO6533Device headset;
    const struct
    {
        CCorvaneUSBDevice* device;
        int kind;
        const char* name;
    } cases[] = {
        {&base, 0, "CorvaneUSBDevice"},       {&keyboard, 1, "CorvaneKeyboardDevice"},
        {&mouse, 2, "CorvaneMouseDevice"},    {&pad, 3, "CorvaneMousePadDevice"},
        {&headset, 7, "CorvaneVO6533Device"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.device->GetKind(), c.kind);
        EXPECT_EQ(c.device->ClassKind(), c.kind);
        EXPECT_EQ(c.device->GetClass(), QString::fromLatin1(c.name));
        EXPECT_EQ(c.device->property("uiclass").toString(), QString::fromLatin1(c.name));
    }
    // Binding an interface-table entry makes its kind the object's kind.
    InterfaceEntry entry{kInterfaceTable[6], true, "devsim:/x&mi_01&col04"};
    // Row 6 of kInterfaceTable replaces the mouse's class kind 2 with 6. The row number, the
    // entry's table row and its path are kept as the bound interface.
    mouse.BindInterface(6, entry);
    EXPECT_EQ(mouse.GetKind(), 6);
    EXPECT_EQ(mouse.GetBoundRow(), 6);
    EXPECT_EQ(mouse.GetBoundInterface().row, kInterfaceTable[6]);
    EXPECT_EQ(mouse.GetBoundPath(), "devsim:/x&mi_01&col04");
}

// The panel becomes the Qt parent and owns the button. The object name is what BindDevicePage
// reads as prefix and number.
CDeviceKeyButtonUI* AddButton(QWidget* panel, const char* name)
{
    auto* b = new CDeviceKeyButtonUI(panel);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

// Only names of the form key_N or light_N with N below the set counts bind. key_200 and light_170
// are out of range, and "key_", "key_x1" and "lamp_7" do not match. The QPushButton named key_6 is
// skipped because it is not a CDeviceKeyButtonUI. That leaves two keys and one light.
TEST(DevicePage, KeyAndLightButtonsBindByTheirNumbers)
{
    EnsureApplication();
    CCorvaneUSBDevice device;
    device.SetKeyCount(170);
    device.SetLightCount(170);
    device.SetPageLayoutPath(QStringLiteral("page.ui"));
    // The panel is created as a child of the device, which is how BindDevicePage finds it as the
    // key panel.
    auto* panel = new CSelectPanelUI(&device);
    CDeviceKeyButtonUI* key5 = AddButton(panel, "key_5");
    CDeviceKeyButtonUI* light5 = AddButton(panel, "light_5");
    CDeviceKeyButtonUI* key169 = AddButton(panel, "key_169");
    AddButton(panel, "key_200");   // beyond the 170 key positions
    AddButton(panel, "light_170"); // beyond the 170 lights
    AddButton(panel, "key_");
    AddButton(panel, "key_x1");
    AddButton(panel, "lamp_7");
    (new QPushButton(panel))->setObjectName(QStringLiteral("key_6")); // not a key button
    device.BindDevicePage();

    EXPECT_EQ(device.GetKeyPanel(), panel);
    EXPECT_EQ(device.KeyButton(5), key5);
    EXPECT_EQ(device.LightButton(5), light5);
    EXPECT_EQ(device.KeyButton(169), key169);
    int boundKeys = 0, boundLights = 0;
    for (int i = 0; i < 170; ++i) {
        boundKeys += device.KeyButton(i) != nullptr;
        boundLights += device.LightButton(i) != nullptr;
    }
    EXPECT_EQ(boundKeys, 2);
    EXPECT_EQ(boundLights, 1);
    EXPECT_EQ(device.KeyButton(200), nullptr);
    // A bound light starts blue at full brightness and the key carrying it white.
    EXPECT_EQ(light5->LightColour(), 0x0000FFu);
    EXPECT_EQ(light5->LightBrightness(), 255);
    EXPECT_EQ(key5->LightColour(), 0xFFFFFFu);
    EXPECT_EQ(key5->LightBrightness(), 255);

    // Without a page layout nothing is bound and the counts fall to 0.
    device.SetPageLayoutPath(QString());
    device.BindDevicePage();
    EXPECT_EQ(device.GetKeyCount(), 0);
    EXPECT_EQ(device.GetLightCount(), 0);
    EXPECT_EQ(device.KeyButton(5), nullptr);
    // The light colours empty along with the light count.
    EXPECT_TRUE(device.GetLightColours().empty());
}

// In mode 6 nothing is sent, but shown light buttons still take the new colours. Light 6 is
// hidden, so it keeps its initial blue.
TEST(DevicePage, FrameOutsideMode11IsShownOnTheLightButtonsButNotSent)
{
    EnsureApplication();
    CCorvaneUSBDevice device;
    device.SetKeyCount(170);
    device.SetLightCount(170);
    device.SetPageLayoutPath(QStringLiteral("page.ui"));
    auto* panel = new CSelectPanelUI(&device);
    CDeviceKeyButtonUI* light5 = AddButton(panel, "light_5");
    CDeviceKeyButtonUI* light6 = AddButton(panel, "light_6");
    device.BindDevicePage();
    device.show();
    light6->hide();
    device.SetLightState(6 | 9 << 8, 0, 0, 0);
    device.SetLightColour(5, MakeLightEntry(0x11, 0x22, 0x33, 0x80));
    device.SetLightColour(6, MakeLightEntry(0x44, 0x55, 0x66, 0x90));

    EXPECT_EQ(device.SendLightFrame(), 0);
    // The button takes red | blue << 8 | green << 16 with the entry's factor.
    EXPECT_EQ(light5->LightColour(), 0x11u | 0x33u << 8 | 0x22u << 16);
    EXPECT_EQ(light5->LightBrightness(), 0x80);
    EXPECT_EQ(light6->LightColour(), 0x0000FFu); // hidden: left as it was
}

// Each case binds a kind, resets the stacks to pages 1 and 3, sets a mode and checks both pages.
// Mode 4 picks function page 3 for kinds 1 and 2, but for kind 9 acts like mode 7: page 0 and
// key-function page 2. Modes 3, 4, 5 and 8 leave the key-function page as it was.
TEST(DevicePage, KeyFunctionModeSelectsTheSwitchPages)
{
    EnsureApplication();
    CCorvaneUSBDevice device;
    auto* functions = new QStackedWidget(&device);
    functions->setObjectName(QStringLiteral("device_function_switch"));
    auto* keyFunctions = new QStackedWidget(&device);
    keyFunctions->setObjectName(QStringLiteral("device_key_function_switch"));
    for (int i = 0; i < 4; ++i) {
        functions->addWidget(new QWidget);
        keyFunctions->addWidget(new QWidget);
    }
    constexpr int kUnchanged = 3; // the key-function page the test starts from
    struct Case
    {
        int mode, kind, functionPage, keyFunctionPage;
    };
    const Case cases[] = {
        {2, 1, 0, 1},          {6, 1, 0, 1},          {3, 1, 1, kUnchanged}, {8, 1, 1, kUnchanged},
        {4, 1, 3, kUnchanged}, {4, 2, 3, kUnchanged}, {4, 9, 0, 2},          {7, 1, 0, 2},
        {5, 1, 2, kUnchanged}, {1, 1, 0, 0},          {9, 2, 0, 0},
    };
    for (const Case& c : cases) {
        // Row -1 with an empty path binds only a kind, which is the input mode 4's outcome depends
        // on.
        device.BindInterface(-1, c.kind, 0, std::string());
        functions->setCurrentIndex(1);
        keyFunctions->setCurrentIndex(kUnchanged);
        device.SetKeyFunctionMode(c.mode);
        EXPECT_EQ(device.GetKeyFunctionMode(), c.mode);
        EXPECT_EQ(functions->currentIndex(), c.functionPage) << "mode " << c.mode << " kind " << c.kind;
        EXPECT_EQ(keyFunctions->currentIndex(), c.keyFunctionPage) << "mode " << c.mode << " kind " << c.kind;
    }
}

// Builds the skin's device pages with the device classes and the custom controls.
class DeviceLayoutLoader : public QUiLoader
{
public:
    // Device class names build the device classes, and any other name goes to CreateCustomControl.
    // Names neither knows become the stock Qt widget when they start with Q, or a bare QWidget
    // otherwise, so unknown feature pages still load.
    QWidget* createWidget(const QString& className, QWidget* parent, const QString& name) override
    {
        QWidget* w = nullptr;
        if (className == QLatin1String("CorvaneKeyboardDevice")) {
            w = new CCorvaneKeyboardDevice(parent);
        } else if (className == QLatin1String("CorvaneMouseDevice")) {
            w = new CCorvaneMouseDevice(parent);
        } else if (className == QLatin1String("CorvaneMousePadDevice")) {
            w = new CCorvaneMousePadDevice(parent);
        } else if (className == QLatin1String("CorvaneVO6533Device")) {
            w = new CCorvaneVO6533Device(parent);
        } else {
            w = CreateCustomControl(className, parent);
        }
        if (!w) {
            // Feature pages built elsewhere load as plain containers.
            w = className.startsWith(QLatin1Char('Q')) ? QUiLoader::createWidget(className, parent, name)
                                                       : new QWidget(parent);
        }
        if (w) {
            // The object name is set on every widget because page binding and the function-switch
            // lookup go by name.
            w->setObjectName(name);
        }
        return w;
    }
};

// For every row of kDevicePageTable the test loads that skin layout and requires the root to be a
// device whose kind matches the same row of kDeviceOptionTable. It then binds with the row's key
// and light counts, and checks that each in-range button binds at its own number and that at least
// one light binds.
TEST(DevicePage, SkinPagesBindTheirPictures)
{
    EnsureApplication();
    // Skin files are found under the folder named by ORVID_SOURCE_DIR, so that variable must be
    // set for this test.
    const QString skin = QString::fromLocal8Bit(std::getenv("ORVID_SOURCE_DIR")) + QStringLiteral("/skin/");
    for (size_t row = 0; row < kDevicePageTable.size(); ++row) {
        const DevicePageRow& page = kDevicePageTable[row];
        const QString layout = QString::fromLatin1(page.pageLayout.data(), page.pageLayout.size());
        QFile file(skin + layout);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << layout.toStdString();
        DeviceLayoutLoader loader;
        // The unique_ptr owns the loaded root, and every widget parented under it goes with it at
        // the end of each row.
        std::unique_ptr<QWidget> root(loader.load(&file));
        auto* device = qobject_cast<CCorvaneUSBDevice*>(root.get());
        ASSERT_NE(device, nullptr) << layout.toStdString();
        EXPECT_EQ(device->GetKind(), kDeviceOptionTable[row].kind);
        device->SetPageLayoutPath(layout);
        device->SetKeyCount(page.keyCount);
        device->SetLightCount(page.lightCount);
        device->BindDevicePage();
        ASSERT_NE(device->GetKeyPanel(), nullptr) << layout.toStdString();
        // Every button of the picture panel is bound in its place.
        for (auto* b : device->GetKeyPanel()->findChildren<CDeviceKeyButtonUI*>()) {
            const QString name = b->objectName();
            // The number is the text after the last underscore, so "light_12" gives 12; toInt
            // yields 0 for a tail that is not numeric.
            const int n = name.mid(name.lastIndexOf(QLatin1Char('_')) + 1).toInt();
            if (name.startsWith(QLatin1String("key_")) && n < page.keyCount) {
                EXPECT_EQ(device->KeyButton(n), b) << name.toStdString();
            } else if (name.startsWith(QLatin1String("light_")) && n < page.lightCount) {
                EXPECT_EQ(device->LightButton(n), b) << name.toStdString();
            }
        }
        int lights = 0;
        for (int i = 0; i < page.lightCount; ++i) {
            lights += device->LightButton(i) != nullptr;
        }
        EXPECT_GT(lights, 0) << layout.toStdString();
    }
}

} // namespace
} // namespace orvid::test

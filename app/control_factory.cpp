// The two tables of control classes. A class that is still a placeholder comes from
// control_placeholders.h; a later change that builds the class removes its placeholder block and
// includes the real header here, and the rows below create the real class.
#include "app/control_factory.h"

#include "app/control_placeholders.h"
#include "app/device_option.h"
#include "app/windows/update_list_item.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "devices/corvane_mouse_pad_device.h"
#include "devices/corvane_usb_device.h"
#include "devices/corvane_vo6533_device.h"
#include "pages/audio_record.h"
#include "pages/chart_view.h"
#include "pages/circle_progress.h"
#include "pages/cloud_share_list_item.h"
#include "pages/combo_edit_container_element.h"
#include "pages/device_key_button.h"
#include "pages/device_profile_ui.h"
#include "pages/hand_img_button.h"
#include "pages/hand_img_select_button.h"
#include "pages/key_set_control.h"
#include "pages/light_control.h"
#include "pages/macro_control.h"
#include "pages/magic_control.h"
#include "pages/mp_device_power.h"
#include "pages/redio_macro_button.h"
#include "pages/select_panel.h"
#include "pages/shoot_control.h"
#include "pages/voice6533_control.h"
#include "pages/wnd_ui.h"
#include "platform/trace.h"
#include "platform/ui_builder.h"

namespace orvid {
namespace {

using Create = QWidget* (*)(QWidget* parent);

template <typename T> QWidget* Make(QWidget* parent)
{
    return new T(parent);
}

struct RegisteredControl
{
    const char* className;
    Create create;
};

// Control classes registered with the control factory, in registration order.
const RegisteredControl kRegisteredControls[] = {
    {"CCircleProgressUI", &Make<CCircleProgressUI>},
    {"CChartViewUI", &Make<CChartViewUI>},
    {"CWndUI", &Make<CWndUI>},
    {"CSelectPanelUI", &Make<CSelectPanelUI>},
    {"CDeviceKeyButtonUI", &Make<CDeviceKeyButtonUI>},
    {"CCloudShareListItemUI", &Make<CCloudShareListItemUI>},
    {"CUpdateInfoListItemUI", &Make<CUpdateInfoListItemUI>},
    {"CDeviceOptionUI", &Make<CDeviceOptionUI>},
    {"CMpDevicePowerUI", &Make<CMpDevicePowerUI>},
    {"CComboEditContainerElementUI", &Make<CComboEditContainerElementUI>},
    {"CHandImgButtonUI", &Make<CHandImgButtonUI>},
    {"CHandImgSelectButtonUI", &Make<CHandImgSelectButtonUI>},
    {"CRedioMacroButtonUI", &Make<CRedioMacroButtonUI>},
    {"CAudioRecordUI", &Make<CAudioRecordUI>},
    {"CLightControlUI", &Make<CLightControlUI>},
    {"CMacroControlUI", &Make<CMacroControlUI>},
    {"CKeySetControlUI", &Make<CKeySetControlUI>},
    {"CDeviceProfileUI", &Make<CDeviceProfileUI>},
    {"CShootControlUI", &Make<CShootControlUI>},
    {"CMagicControlUI", &Make<CMagicControlUI>},
    {"CVoice6533ControlUI", &Make<CVoice6533ControlUI>},
    {"CCorvaneUSBDevice", &Make<CCorvaneUSBDevice>},
    {"CCorvaneMousePadDevice", &Make<CCorvaneMousePadDevice>},
    {"CCorvaneVO6533Device", &Make<CCorvaneVO6533Device>},
};

struct MainWindowControl
{
    const char* element;
    Create create;      // a new object of the class, or
    const char* layout; // the layout file the control is built from (skin folder)
};

// Element names the main window's layouts may use.
const MainWindowControl kMainWindowControls[] = {
    {"CircleProgress", &Make<CCircleProgressUI>, nullptr},
    {"SelectPanel", &Make<CSelectPanelUI>, nullptr},
    {"DeviceKeyButton", &Make<CDeviceKeyButtonUI>, nullptr},
    {"HandImgButton", &Make<CHandImgButtonUI>, nullptr},
    {"AudioRecord", &Make<CAudioRecordUI>, nullptr},
    {"HandImgSelectButton", &Make<CHandImgSelectButtonUI>, nullptr},
    {"RedioMacroButton", &Make<CRedioMacroButtonUI>, nullptr},
    {"ComboEditContainerElement", &Make<CComboEditContainerElementUI>, nullptr},
    {"CorvaneMousePadDevice", &Make<CCorvaneMousePadDevice>, nullptr},
    {"CorvaneVO6533Device", &Make<CCorvaneVO6533Device>, nullptr},
    {"CorvaneMouseDevice", &Make<CCorvaneMouseDevice>, nullptr},
    {"CorvaneKeyboardDevice", &Make<CCorvaneKeyboardDevice>, nullptr},
    {"DeviceProfile", &Make<CDeviceProfileUI>, nullptr},
    {"LightControl", &Make<CLightControlUI>, nullptr},
    {"MagicControl", &Make<CMagicControlUI>, nullptr},
    {"Voice6533Control", &Make<CVoice6533ControlUI>, nullptr},
    {"KeySetControl", &Make<CKeySetControlUI>, nullptr},
    {"ShootControl", &Make<CShootControlUI>, nullptr},
    {"DeviceProfileUI", nullptr, "XML/CustomControlXML/DeviceProfile.ui"},
    {"LightSetControlUI", nullptr, "XML/CustomControlXML/LightControl.ui"},
    {"Voice6533SetControlUI", nullptr, "XML/CustomControlXML/Voice6533Control.ui"},
    {"MagicSetControlUI", nullptr, "XML/CustomControlXML/MagicControl.ui"},
    {"KeySetControlUI", nullptr, "XML/CustomControlXML/KeySetControl.ui"},
    {"MacroSetControlUI", nullptr, "XML/CustomControlXML/MacroControl.ui"},
    {"ShootKeySetControlUI", nullptr, "XML/CustomControlXML/ShootControl.ui"},
    {"VirtualSetControlUI", nullptr, "XML/CustomControlXML/VirtualSet.ui"},
};

const MainWindowControl* FindMainWindowControl(const QString& element)
{
    for (const MainWindowControl& c : kMainWindowControls) {
        if (element.compare(QLatin1String(c.element), Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

// The table as a control-creation callback, for layouts built without a window.
class MainWindowCallback : public IDialogBuilderCallback
{
public:
    QWidget* CreateControl(const QString& className, QWidget* parent) override
    {
        return CreateMainWindowControl(className, parent, this);
    }
};

} // namespace

void RegisterControlClasses()
{
    platform::trace(QStringLiteral("注册控件类"));
    auto& factory = CControlFactory::GetInstance();
    for (const RegisteredControl& c : kRegisteredControls)
        factory.RegistControl(QLatin1String(c.className), c.create);
}

int RegisteredControlCount()
{
    return static_cast<int>(std::size(kRegisteredControls));
}

QWidget* CreateMainWindowControl(const QString& element, QWidget* parent, IDialogBuilderCallback* callback)
{
    const MainWindowControl* c = FindMainWindowControl(element);
    if (!c)
        return nullptr;
    if (c->create)
        return c->create(parent);
    // Built from a file with the window's own callback: the file's first element is itself one of
    // the window's elements (a page class), and so may be any element inside it.
    MainWindowCallback tableCallback;
    QWidget* root =
        CDialogBuilder::Create(QLatin1String(c->layout), callback ? callback : &tableCallback, parent);
    if (!root) {
        // An empty container keeps the rest of the layout usable; the trace says why the page has none.
        platform::trace(QStringLiteral("布局构建失败 %1: %2").arg(element, CDialogBuilder::LastError()));
        root = new QWidget(parent);
    }
    return root;
}

int MainWindowElementCount()
{
    return static_cast<int>(std::size(kMainWindowControls));
}

QString MainWindowElementName(int i)
{
    return QLatin1String(kMainWindowControls[i].element);
}

QString MainWindowElementLayout(const QString& element)
{
    const MainWindowControl* c = FindMainWindowControl(element);
    return c && c->layout ? QLatin1String(c->layout) : QString();
}

} // namespace orvid

/*
 * Maps layout element names to factory functions for the custom controls and creates a control by
 * name. Each entry pairs a name with make<T>, which constructs T with the given parent.
 * CreateCustomControl walks the table in order and returns the first case-insensitive match, so
 * most classes answer to both their class name and a short name.
 */
#include "pages/custom_controls.h"

#include "pages/audio_record.h"
#include "pages/chart_view.h"
#include "pages/circle_progress.h"
#include "pages/cloud_share_list_item.h"
#include "pages/combo_edit_container_element.h"
#include "pages/device_key_button.h"
#include "pages/hand_img_button.h"
#include "pages/hand_img_select_button.h"
#include "pages/mp_device_power.h"
#include "pages/redio_macro_button.h"
#include "pages/select_panel.h"
#include "pages/wnd_ui.h"

#include <array>

namespace orvid {

namespace {

// With a parent, Qt's parent-child ownership deletes the control along with the parent; with
// nullptr the caller owns it.
template <class T> QWidget* make(QWidget* parent)
{
    return new T(parent);
}

// The size 21 must be raised with each added entry. CWndUI, CChartViewUI and CCloudShareListItemUI
// answer only to their class names.
constexpr std::array<CustomControlEntry, 21> kTable{{
    {"CDeviceKeyButtonUI", &make<CDeviceKeyButtonUI>},
    {"DeviceKeyButton", &make<CDeviceKeyButtonUI>},
    {"CSelectPanelUI", &make<CSelectPanelUI>},
    {"SelectPanel", &make<CSelectPanelUI>},
    {"CHandImgButtonUI", &make<CHandImgButtonUI>},
    {"HandImgButton", &make<CHandImgButtonUI>},
    {"CHandImgSelectButtonUI", &make<CHandImgSelectButtonUI>},
    {"HandImgSelectButton", &make<CHandImgSelectButtonUI>},
    {"CRedioMacroButtonUI", &make<CRedioMacroButtonUI>},
    {"RedioMacroButton", &make<CRedioMacroButtonUI>},
    {"CCircleProgressUI", &make<CCircleProgressUI>},
    {"CircleProgress", &make<CCircleProgressUI>},
    {"CWndUI", &make<CWndUI>},
    {"CAudioRecordUI", &make<CAudioRecordUI>},
    {"AudioRecord", &make<CAudioRecordUI>},
    {"CChartViewUI", &make<CChartViewUI>},
    {"CCloudShareListItemUI", &make<CCloudShareListItemUI>},
    {"CComboEditContainerElementUI", &make<CComboEditContainerElementUI>},
    {"ComboEditContainerElement", &make<CComboEditContainerElementUI>},
    {"CMpDevicePowerUI", &make<CMpDevicePowerUI>},
    {"MpDevicePower", &make<CMpDevicePowerUI>},
}};

} // namespace

std::span<const CustomControlEntry> CustomControlTable()
{
    return kTable;
}

QWidget* CreateCustomControl(const QString& elementName, QWidget* parent)
{
    // A linear scan: for example "circleprogress" matches "CircleProgress" and builds a
    // CCircleProgressUI.
    for (const CustomControlEntry& entry : kTable)
        if (elementName.compare(QLatin1String(entry.elementName), Qt::CaseInsensitive) == 0)
            return entry.create(parent);
    // nullptr tells the loader the name is not a custom control.
    return nullptr;
}

} // namespace orvid

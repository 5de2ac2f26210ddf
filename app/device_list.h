#pragma once
// The device list of the main window: the working interface list that the scan thread fills, the
// device objects with their pages, tabs and power controls, and what the window does when an
// interface arrives or goes (WM_DEVICE_ARRIVED_MSG / WM_DEVICE_REMOVED_MSG), when a tab timer asks
// to show or hide a tab (WM_DEVICE_TAB_MSG) and when a keyboard reports its link state
// (WM_DEVICE_STATUS_MSG). Everything here runs on the UI thread except the scan thread and the
// device vectors' ForEach (see device_vectors.h).
#include "app/device_vectors.h"
#include "app/interface_list.h"
#include "app/permission_hint.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

class QButtonGroup;
class QStackedWidget;

namespace orvid {

class CCorvaneUSBDevice;
class CDeviceOptionUI;
class CMainWnd;
class CMpDevicePowerUI;
class DeviceScan;
struct TNotifyUI;

namespace platform {
class WorkerSlots;
}

// One row of the settings window's firmware update list.
struct FirmwareUpdateRow
{
    int deviceClass = 0;
    int flag = 0;
    int state = 0;
    std::string vendorWord, modelCode, displayName, typeCode, version;
};

class CDeviceList : public QObject
{
    Q_OBJECT
public:
    explicit CDeviceList(CMainWnd& window);
    ~CDeviceList() override;

    InterfaceList& Interfaces() { return m_interfaces; }
    DeviceVectors& Devices() { return m_devices; }
    const std::vector<CMpDevicePowerUI*>& PowerControls() const { return m_powerControls; }

    // Starts the scan thread in `slot`; its first pass posts the instance message to the window.
    void StartScan(platform::WorkerSlots& workers, int slot);
    // The running scan (for diagnostics), or none.
    const DeviceScan* Scan() const { return m_scan; }

    // ---- window messages ----
    void OnDeviceArrived(int index);
    void OnDeviceRemoved(int index);
    void OnDeviceTab(int tab, int show);
    void OnDeviceStatus(int linkState);
    // "device_select" (selectchanged), "device_select_prev" and "device_select_next" (click);
    // true when the notification was one of these.
    bool HandleNotify(const TNotifyUI& msg);

    // ---- tabs ----
    const std::vector<CDeviceOptionUI*>& Tabs() const { return m_tabs; }
    // Every button of every device page and tab reachable with Tab and named, in the language now
    // in use (after a language change: buttons made since the page was built, and the key caps).
    void MakePagesKeyboardReachable();
    CDeviceOptionUI* Tab(int i) const;
    int TabIndexOf(const CCorvaneUSBDevice* device) const;
    void SelectTab(int i);
    // Hides tab i of a device that went away (see the .cpp).
    void HideTab(int i);
    // Shows tab i; selects it when `select`.
    void ShowTab(int i, bool select);
    // The first shown tab (or -1) and the number of shown tabs.
    std::pair<int, int> FindFirstShown() const;
    // The device of the first tab that is shown and selected; none when no tab is both.
    CCorvaneUSBDevice* CurrentDevice() const;
    void OnTabSelectionChanged();
    void SelectPrevious();
    void SelectNext();
    int CurrentTab() const { return m_currentTab; }
    int CurrentMouse() const { return m_currentMouse; }
    int CurrentKeyboard() const { return m_currentKeyboard; }

    // ---- devices ----
    // Tells every device's light page whether several devices are shown; 0 also clears every
    // device's light-sync flag.
    void SetSeveralDevices(bool several);
    bool SeveralDevices() const { return m_several; }
    // Devices whose command channel is open.
    int ConnectedCount() const;
    // Byte 7 of the information block the first open keyboard last read (its load reads it); -1
    // when there is none or its block was not read yet. Asks the device nothing.
    int FirstKeyboardLinkState() const;
    // Closes the device's command interface and removes its page, tab and power control.
    void DeleteDevice(CCorvaneUSBDevice* device);
    // The firmware update list for the settings window.
    std::vector<FirmwareUpdateRow> BuildUpdateList() const;

    // How many times the permission message was shown (at most once per run).
    int PermissionMessages() const { return m_permissionHint.TimesShown(); }

private:
    CCorvaneUSBDevice* CreatePage(int row);
    void Attach(int index);
    void AttachEvent(int index);
    void SwitchLink(CCorvaneUSBDevice* device);
    // The device an interface belongs to: the one bound to the entry's cable command row.
    CCorvaneUSBDevice* DeviceOfEntry(int index) const;
    void ShowOrHideTab(CDeviceOptionUI* tab, bool show, bool select);
    void ReportOpenFailure(CCorvaneUSBDevice* device, const std::string& error);
    QStackedWidget* DeviceSwitch() const;
    QStackedWidget* PowerSwitch() const;
    QWidget* TabStrip() const;
    void ShowNoDevice(bool show);

    CMainWnd& m_wnd;
    InterfaceList m_interfaces;
    DeviceVectors m_devices;
    std::vector<CMpDevicePowerUI*> m_powerControls;
    std::vector<CDeviceOptionUI*> m_tabs;
    QButtonGroup* m_group = nullptr;
    DeviceScan* m_scan = nullptr;
    PermissionHint m_permissionHint;
    bool m_several = false;
    int m_currentTab = -1;
    int m_currentMouse = 0;
    int m_currentKeyboard = 0;
    int m_currentKind = 0;
    int m_currentSubKind = 0;
};

} // namespace orvid

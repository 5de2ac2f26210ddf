// The device list: construction, the scan thread, adding an interface (creating a device's page,
// tab and power control on first sight and attaching its interfaces) and removing one.
#include "app/device_list.h"
#include "app/profile_binding.h"

#include "app/device_option.h"
#include "app/device_scan.h"
#include "app/main_wnd.h"
#include "device_io/command_set.h"
#include "devices/corvane_keyboard_device.h"
#include "devices/corvane_mouse_device.h"
#include "devices/corvane_usb_device.h"
#include "devices/device_tables.h"
#include "pages/mp_device_power.h"
#include "platform/registered_messages.h"
#include "platform/trace.h"
#include "platform/ui_dpi.h"
#include "platform/ui_fonts.h"
#include "platform/ui_keyboard_access.h"
#include "platform/ui_timers.h"
#include "platform/worker_slots.h"

#include <QButtonGroup>
#include <QLayout>
#include <QMessageBox>
#include <QStackedWidget>

namespace orvid {
using namespace platform;

CDeviceList::CDeviceList(CMainWnd& window) : QObject(&window), m_wnd(window)
{
    m_group = new QButtonGroup(this);
    m_group->setExclusive(true);
}

CDeviceList::~CDeviceList() = default;

void CDeviceList::StartScan(WorkerSlots& workers, int slot)
{
    const WindowHandle self = m_wnd.GetHWND();
    workers.start(slot, [this, self](const WorkerContext& ctx) {
        DeviceScan scan(
            m_interfaces,
            [self, stop = ctx.stopEvent](MessageId m, WParam index) {
                return sendMessage(self, m, index, 0, stop).delivered;
            },
            [self] { postMessage(self, appMessages().instance, 0, 0); });
        m_scan = &scan;
        scan.Run(*ctx.stopEvent);
        m_scan = nullptr;
    });
}

CCorvaneUSBDevice* CDeviceList::DeviceOfEntry(int index) const
{
    const InterfaceEntry e = m_interfaces.entry(index);
    int row = index;
    if (e.row.role == kRoleEvent)
        row = FindCommandRow(e.row.vendor, e.row.product, e.row.kind);
    if (row >= 0 && IsReceiverKind(e.row.kind))
        row = kInterfaceTable[size_t(row)].partner;
    if (row < 0)
        return nullptr;
    for (CCorvaneUSBDevice* d : m_devices.SnapshotAll()) {
        if (d->GetBoundRow() == row)
            return d;
    }
    return nullptr;
}

void CDeviceList::OnDeviceArrived(int index)
{
    const InterfaceEntry e = m_interfaces.entry(index);
    if (!e.inUse)
        return;
    switch (e.row.kind) {
    case kKindKeyboard:
    case kKindKeyboardReceiver:
        trace("添加一个键盘设备");
        break;
    case kKindMouse:
    case kKindMouseReceiver:
        trace("添加一个鼠标设备");
        break;
    default:
        trace("添加一个鼠标垫设备");
        break;
    }
    const int d = FindCommandRow(e.row.vendor, e.row.product, e.row.kind);
    if (!DeviceOfEntry(index) && d >= 0)
        CreatePage(d);
    if (e.row.role == kRoleEvent)
        AttachEvent(index);
    else
        Attach(index);
    m_wnd.BringToFront();
}

CCorvaneUSBDevice* CDeviceList::CreatePage(int row)
{
    const InterfaceRow& r = kInterfaceTable[size_t(row)];
    const int opt = FindOptionRow(r.vendor, r.product, r.kind);
    if (opt < 0)
        return nullptr; // reached only through its receiver: no page
    const DeviceOptionRow& o = kDeviceOptionTable[size_t(opt)];
    const DevicePageRow& p = kDevicePageTable[size_t(opt)];
    QStackedWidget* pages = DeviceSwitch();
    QStackedWidget* powers = PowerSwitch();
    QWidget* strip = TabStrip();
    if (!pages || !powers || !strip)
        return nullptr;

    QWidget* powerRoot = CDialogBuilder::Create(QLatin1String(kPowerLayout), &m_wnd);
    QWidget* pageRoot = CDialogBuilder::Create(QString::fromLatin1(p.pageLayout), &m_wnd);
    QWidget* tabRoot = CDialogBuilder::Create(QString::fromLatin1(o.tabLayout), &m_wnd);
    auto* power = qobject_cast<CMpDevicePowerUI*>(powerRoot);
    auto* device = qobject_cast<CCorvaneUSBDevice*>(pageRoot);
    auto* tab = qobject_cast<CDeviceOptionUI*>(tabRoot);
    if (!power || !device || !tab) {
        trace(QStringLiteral("创建设备页面失败 %1").arg(CDialogBuilder::LastError()));
        delete powerRoot;
        delete pageRoot;
        delete tabRoot;
        return nullptr;
    }

    powers->addWidget(power);
    power->SetKind(r.kind, 0);
    power->SetParts(PowerDisplayPartsOf(r.kind));
    m_powerControls.push_back(power);

    device->SetPageLayoutPath(QString::fromLatin1(p.pageLayout));
    device->SetMainWindow(&m_wnd);
    device->SetKeyCount(p.keyCount);
    device->SetLightCount(p.lightCount);
    device->SetPageRow(opt);
    device->SetWireless(p.wireless);
    device->SetDeviceFolderName(QString::fromLatin1(o.name));
    device->SetPowerControl(power);
    device->BindInterface(row, r.kind, r.role, std::string());
    device->SetDeviceSlot(o.deviceSlot);
    device->SetLightConfigName(QString::fromLatin1(p.lightConfig));
    device->BindDevicePage();
    BindProfileControl(device);

    const int pageIndex = pages->addWidget(device);
    DeviceClass cls{};
    if (DeviceVectors::ClassOfKind(r.kind, cls))
        m_devices.Add(cls, device);

    strip->layout()->addWidget(tab);
    if (QAbstractButton* select = tab->SelectButton())
        m_group->addButton(select);
    tab->SetPageIndex(pageIndex);
    tab->SetKind(r.kind, 0);
    // The tab names its device in the language in use (the kind's name key), not by its folder.
    tab->SetName(tab->ToolTipKey());
    tab->SetWindow(m_wnd.GetHWND());
    tab->SetTabIndex(int(m_tabs.size()));
    tab->hide();
    tab->SetDevice(device);
    device->SetDeviceTab(tab);
    m_tabs.push_back(tab);
    // The page is built after the window: its buttons are made reachable by keyboard and named here.
    MakeButtonsKeyboardReachable(tab);
    MakeButtonsKeyboardReachable(device);
    // A device that comes while the window is up (scaled to its monitor, active) gets what the window
    // gave the pages it had then: the scale and fonts of the window's DPI and its active flag.
    const int dpi = m_wnd.GetDPI();
    for (QWidget* part : {static_cast<QWidget*>(power), static_cast<QWidget*>(device), static_cast<QWidget*>(tab)}) {
        ApplyDpiToTree(part, dpi);
        CFontTable::Shared().ApplyFonts(part, dpi);
    }
    device->SetWindowActive(m_wnd.HoverFlag());
    return device;
}

void CDeviceList::MakePagesKeyboardReachable()
{
    // Buttons a page made since it was built get their names in the language now in use; the
    // others already follow it through their language keys.
    for (CDeviceOptionUI* tab : m_tabs) {
        MakeButtonsKeyboardReachable(tab);
        MakeButtonsKeyboardReachable(tab->GetDevice());
        // A key cap's name and tool text are its key's and its function's names in that language;
        // texts made with numbers (the repeat delay) are made again.
        if (auto* keyboard = qobject_cast<CCorvaneKeyboardDevice*>(tab->GetDevice()))
            keyboard->ShowInLanguage();
        // The mouse's list of its buttons and the logo's text are made the same way.
        if (auto* mouse = qobject_cast<CCorvaneMouseDevice*>(tab->GetDevice()))
            mouse->ShowButtonList();
    }
}

void CDeviceList::Attach(int index)
{
    const InterfaceEntry e = m_interfaces.entry(index);
    if (e.row.hasPartner) {
        const InterfaceEntry partner = m_interfaces.entry(e.row.partner);
        CCorvaneUSBDevice* reached = DeviceOfEntry(index);
        // A device whose receiver came before its page existed was never opened that way: it is
        // attached here as if it came alone.
        if (partner.inUse && !partner.path.empty() && reached && reached->IsOpen()) {
            // Already reached the other way: a cable that comes takes over from the receiver.
            if (IsCableLinkKind(e.row.kind)) {
                if (CCorvaneUSBDevice* device = DeviceOfEntry(index))
                    SwitchLink(device);
            }
            return;
        }
    }
    CCorvaneUSBDevice* device = DeviceOfEntry(index);
    if (!device)
        return;
    CommandChannel& channel = device->GetCommandChannel();
    if (!channel.isOpen()) {
        const bool receiver = IsReceiverKind(e.row.kind);
        if (!channel.openInterface(receiver ? CommandChannel::Receiver : CommandChannel::Wired, e.path)) {
            HidInterface& side = receiver ? channel.receiverInterface() : channel.wiredInterface();
            ReportOpenFailure(device, side.lastError());
            return; // the device stays closed and its tab hidden
        }
        channel.setOpen(true);
        channel.setMode(receiver ? CommandChannel::Receiver : CommandChannel::Wired);
        const int bound = receiver ? e.row.partner : index;
        device->BindInterface(bound, kInterfaceTable[size_t(bound)].kind, kRoleCommand, e.path);
    }
    const int tabIndex = TabIndexOf(device);
    if (tabIndex < 0)
        return;
    if (!IsReceiverKind(e.row.kind))
        ShowTab(tabIndex, FindFirstShown().second == 0);
    CControlTimers::SetTimer(m_tabs[size_t(tabIndex)], CDeviceOptionUI::kTimerFirstLoad,
                             CDeviceOptionUI::kFirstLoadDelayMs);
}

void CDeviceList::AttachEvent(int index)
{
    const InterfaceEntry e = m_interfaces.entry(index);
    CCorvaneUSBDevice* device = DeviceOfEntry(index);
    if (!device)
        return;
    const auto way = IsReceiverKind(e.row.kind) ? CommandChannel::Receiver : CommandChannel::Wired;
    if (!device->IsEventInterfaceOpen(way))
        device->OpenEventInterface(way, e.path);
}

void CDeviceList::ReportOpenFailure(CCorvaneUSBDevice* device, const std::string& error)
{
    trace(QStringLiteral("打开设备失败: %1").arg(QString::fromStdString(error)));
    if (!m_permissionHint.ShouldShow(error))
        return;
    auto* box =
        new QMessageBox(QMessageBox::Warning, QStringLiteral("Orvid Sync"),
                        PermissionHint::Text(device->GetDeviceFolderName(), error), QMessageBox::Ok, &m_wnd);
    box->setObjectName(QStringLiteral("permission_message"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

void CDeviceList::OnDeviceRemoved(int index)
{
    const InterfaceEntry e = m_interfaces.entry(index);
    CCorvaneUSBDevice* device = DeviceOfEntry(index);
    if (e.row.role == kRoleEvent) {
        if (device)
            device->CloseEventInterface(IsReceiverKind(e.row.kind) ? CommandChannel::Receiver
                                                                   : CommandChannel::Wired);
        return;
    }
    if (e.row.kind == kKindKeyboard || e.row.kind == kKindKeyboardReceiver)
        trace("键盘设备丢失");
    else if (e.row.kind == kKindMouse || e.row.kind == kKindMouseReceiver)
        trace("鼠标设备丢失");
    if (!device)
        return;
    const bool partnerInUse = e.row.hasPartner && m_interfaces.entry(e.row.partner).inUse;
    if (!partnerInUse) {
        device->GetCommandChannel().close();
        const int tab = TabIndexOf(device);
        if (tab >= 0)
            HideTab(tab);
    } else if (IsCableLinkKind(e.row.kind)) {
        SwitchLink(device);
    }
}

void CDeviceList::SwitchLink(CCorvaneUSBDevice* device)
{
    CommandChannel& channel = device->GetCommandChannel();
    const int cableRow =
        device->GetBoundRow() >= 0 && IsReceiverKind(kInterfaceTable[size_t(device->GetBoundRow())].kind)
            ? kInterfaceTable[size_t(device->GetBoundRow())].partner
            : device->GetBoundRow();
    if (cableRow < 0 || !kInterfaceTable[size_t(cableRow)].hasPartner)
        return;
    const int receiverRow = kInterfaceTable[size_t(cableRow)].partner;
    channel.setOpen(false);
    const bool toCable = channel.isReceiverMode();
    const std::string path = m_interfaces.entry(toCable ? cableRow : receiverRow).path;
    const auto way = toCable ? CommandChannel::Wired : CommandChannel::Receiver;
    if (path.empty() || !channel.openInterface(way, path)) {
        ReportOpenFailure(device,
                          (toCable ? channel.wiredInterface() : channel.receiverInterface()).lastError());
        return;
    }
    channel.setOpen(true);
    const int tabIndex = TabIndexOf(device);
    CDeviceOptionUI* tab = Tab(tabIndex);
    if (!toCable) {
        channel.setMode(CommandChannel::Receiver);
        // The link queries, begin and the reads of the load run on the device's job queue; the tab
        // finishes the load when they are done.
        if (tab)
            tab->LoadThroughReceiver();
        else if (device->GetWireless())
            device->QueryPowerStatus();
    } else {
        channel.setMode(CommandChannel::Wired);
        if (tab) {
            CControlTimers::SetTimer(tab, CDeviceOptionUI::kTimerFirstLoad,
                                     CDeviceOptionUI::kFirstLoadDelayMs);
            OnDeviceTab(tabIndex, 1);
        }
        if (device->GetWireless())
            device->QueryPowerStatus();
    }
}

} // namespace orvid

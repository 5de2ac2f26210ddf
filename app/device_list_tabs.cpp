// The device list's tabs: showing, hiding and selecting them, the current device, previous and
// next tab, the several-devices flag, the tab and status messages, deleting a device and the
// firmware update list.
#include "app/device_list.h"

#include "app/device_option.h"
#include "app/main_wnd.h"
#include "device_io/command_set.h"
#include "devices/corvane_usb_device.h"
#include "pages/light_control.h"
#include "pages/macro_control.h"
#include "pages/mp_device_power.h"
#include "platform/settings_store.h"
#include "platform/ui_notify.h"
#include "platform/ui_timers.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLayout>
#include <QStackedWidget>

namespace orvid {
using namespace platform;

// Looks up the window's page stack by its object name each time; callers treat a null result as
// "no stack" and skip the step that needs it.
QStackedWidget* CDeviceList::DeviceSwitch() const
{
    return m_wnd.FindControl<QStackedWidget>(QStringLiteral("device_switch"));
}

QStackedWidget* CDeviceList::PowerSwitch() const
{
    return m_wnd.FindControl<QStackedWidget>(QLatin1String(kDevicePowerSwitch));
}

QWidget* CDeviceList::TabStrip() const
{
    return m_wnd.FindControl(QStringLiteral("device_select_layout"));
}

// Shows or hides the "no device" hint; nothing happens when the window has no control of that
// name.
void CDeviceList::ShowNoDevice(bool show)
{
    if (QWidget* hint = m_wnd.FindControl(QStringLiteral("No_device_Link")))
        hint->setVisible(show);
}

// Any index outside m_tabs gives null, including the -1 that TabIndexOf and FindFirstShown return
// for "none".
CDeviceOptionUI* CDeviceList::Tab(int i) const
{
    return i >= 0 && i < int(m_tabs.size()) ? m_tabs[size_t(i)] : nullptr;
}

int CDeviceList::TabIndexOf(const CCorvaneUSBDevice* device) const
{
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i]->GetDevice() == device)
            return int(i);
    }
    return -1;
}

// Only tabs that still hold a device are counted, so a shown tab without a device counts neither
// as the first nor in the total.
std::pair<int, int> CDeviceList::FindFirstShown() const
{
    int first = -1, count = 0;
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i]->GetDevice() && m_tabs[i]->IsShown()) {
            if (first < 0)
                first = int(i);
            ++count;
        }
    }
    return {first, count};
}

// Takes the first tab in m_tabs order that is both shown and selected; a selected but hidden tab
// gives no current device.
CCorvaneUSBDevice* CDeviceList::CurrentDevice() const
{
    for (CDeviceOptionUI* tab : m_tabs) {
        if (tab->IsShown() && tab->IsSelected())
            return tab->GetDevice();
    }
    return nullptr;
}

void CDeviceList::SelectTab(int i)
{
    CDeviceOptionUI* tab = Tab(i);
    if (!tab)
        return;
    // The tab is selected through its own control, then the list's current tab, mouse, keyboard
    // and visible page are brought in line with it.
    tab->Select(false);
    OnTabSelectionChanged();
}

// The first selected tab in m_tabs order becomes m_currentTab; with none selected, every current
// value keeps what it had.
void CDeviceList::OnTabSelectionChanged()
{
    CDeviceOptionUI* selected = nullptr;
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        if (m_tabs[i]->IsSelected()) {
            selected = m_tabs[i];
            m_currentTab = int(i);
            break;
        }
    }
    if (!selected)
        return;
    CCorvaneUSBDevice* device = selected->GetDevice();
    // IndexOf gives -1 for a device that is not of that class, so selecting a mouse leaves
    // m_currentKeyboard unchanged and the other way round.
    const int mouse = m_devices.IndexOf(DeviceClass::Mouse, device);
    const int keyboard = m_devices.IndexOf(DeviceClass::Keyboard, device);
    if (mouse >= 0)
        m_currentMouse = mouse;
    if (keyboard >= 0)
        m_currentKeyboard = keyboard;
    m_currentKind = selected->Kind();
    m_currentSubKind = selected->SubKind();
    if (QStackedWidget* pages = DeviceSwitch()) {
        // A tab with no page index (below 0) hides the page stack instead of switching it.
        if (selected->PageIndex() < 0) {
            pages->hide();
        } else {
            pages->show();
            pages->setCurrentIndex(selected->PageIndex());
        }
    }
    if (QStackedWidget* powers = PowerSwitch(); powers && device && device->GetPowerControl())
        powers->setCurrentWidget(device->GetPowerControl());
}

// m_currentTab is the start only while some tab is shown and selected; otherwise nothing moves.
void CDeviceList::SelectPrevious()
{
    const int current = CurrentDevice() ? m_currentTab : -1;
    if (current < 0)
        return;
    // Hidden tabs are skipped; at the first tab the search stops without wrapping to the end.
    for (int i = current - 1; i >= 0; --i) {
        if (m_tabs[size_t(i)]->IsShown()) {
            SelectTab(i);
            return;
        }
    }
}

void CDeviceList::SelectNext()
{
    const int current = CurrentDevice() ? m_currentTab : -1;
    if (current < 0)
        return;
    // Same walk toward the end of m_tabs; e.g. with tabs 0 and 2 shown and tab 1 hidden, Next from
    // 0 selects 2.
    for (int i = current + 1; i < int(m_tabs.size()); ++i) {
        if (m_tabs[size_t(i)]->IsShown()) {
            SelectTab(i);
            return;
        }
    }
}

bool CDeviceList::HandleNotify(const TNotifyUI& msg)
{
    const QString name = msg.SenderName();
    // A selection change that reports wParam 0 is still claimed as handled but changes nothing.
    if (msg.sType == QLatin1String(notify::kSelectChanged) && name == QLatin1String("device_select")) {
        if (msg.wParam)
            OnTabSelectionChanged();
        return true;
    }
    if (msg.sType == QLatin1String(notify::kClick) && name == QLatin1String("device_select_prev")) {
        SelectPrevious();
        return true;
    }
    if (msg.sType == QLatin1String(notify::kClick) && name == QLatin1String("device_select_next")) {
        SelectNext();
        return true;
    }
    return false;
}

void CDeviceList::HideTab(int i)
{
    CDeviceOptionUI* tab = Tab(i);
    if (!tab)
        return;
    // A recording into the macro editor of a device that went away ends here and is saved; the
    // device selection and the profile control are given back.
    if (CCorvaneUSBDevice* device = tab->GetDevice()) {
        // A recording in progress is stopped before the tab goes, so it is not left running on a
        // device that is gone.
        if (auto* macros = device->findChild<CMacroControlUI*>(); macros && macros->IsRecording())
            macros->StopRecording();
    }
    // Child windows are closed only when the tab being hidden was the one on view.
    if (tab->IsShown() && tab->IsSelected())
        m_wnd.CloseChildWindows();
    // The replacement is chosen before the tab is hidden: the first other shown tab in m_tabs
    // order, which is then selected.
    int other = -1;
    for (size_t k = 0; k < m_tabs.size(); ++k) {
        if (int(k) != i && m_tabs[k]->IsShown()) {
            other = int(k);
            break;
        }
    }
    ShowOrHideTab(tab, false, false);
    if (other >= 0)
        SelectTab(other);
}

void CDeviceList::ShowTab(int i, bool select)
{
    if (CDeviceOptionUI* tab = Tab(i))
        ShowOrHideTab(tab, true, select);
}

void CDeviceList::ShowOrHideTab(CDeviceOptionUI* tab, bool show, bool select)
{
    // Every show or hide recomputes the shown count; the hint, the several-devices flag and the
    // sync marks all follow from it.
    tab->setVisible(show);
    if (select) {
        tab->Select(false);
        OnTabSelectionChanged();
    }
    const int shown = FindFirstShown().second;
    // With no tab left, both stacks go back to index 0 so no removed device's page or power
    // control stays on view.
    if (shown == 0) {
        ShowNoDevice(true);
        if (QStackedWidget* powers = PowerSwitch())
            powers->setCurrentIndex(0);
        if (QStackedWidget* pages = DeviceSwitch())
            pages->setCurrentIndex(0);
    } else {
        ShowNoDevice(false);
    }
    SetSeveralDevices(shown > 1);
    int marked = 0;
    for (CDeviceOptionUI* t : m_tabs)
        marked += t->IsShown() && t->IsSynchro() ? 1 : 0;
    // Sync needs two marked shown tabs; with fewer, every tab's mark is cleared, hidden tabs
    // included.
    if (marked < 2) {
        for (CDeviceOptionUI* t : m_tabs) {
            if (t->IsSynchro())
                t->SetSynchro(false);
        }
    }
}

void CDeviceList::OnDeviceTab(int tab, int show)
{
    if (!Tab(tab))
        return;
    if (show == 0)
        HideTab(tab);
    else {
        // The tab is selected when no tab was shown, or when it is already the only shown one;
        // e.g. count 2 shows it without taking the selection.
        const auto [first, count] = FindFirstShown();
        ShowTab(tab, count == 0 || (count == 1 && first == tab));
    }
}

void CDeviceList::OnDeviceStatus(int linkState)
{
    CCorvaneUSBDevice* device = CurrentDevice();
    if (!device)
        return;
    int state = linkState;
    // A keyboard's own block (byte 7) overrides the state in the message; for other kinds the
    // message's state is used.
    if (device->GetKind() == kKindKeyboard)
        state = device->GetInfoBlock()[7];
    // The hint is shown for a closed device or any state other than 0 or 1; e.g. state 2 shows it.
    ShowNoDevice(!device->IsOpen() || (state != 0 && state != 1));
}

void CDeviceList::SetSeveralDevices(bool several)
{
    m_several = several;
    for (CCorvaneUSBDevice* device : m_devices.SnapshotAll()) {
        // The lighting page offers "deng_same_mode" in the modes that share a light while several
        // devices are shown, and only on a device whose lighting is its own: a place-holder record
        // is nothing to hand to the others.
        if (auto* page = qobject_cast<CLightControlUI*>(device->GetLightPage()))
            page->SetSeveralDevices(several && device->HasOwnLighting());
        // Leaving several-devices mode resets every device's light sync to 0.
        if (!several)
            device->SetLightSync(0);
    }
}

int CDeviceList::ConnectedCount() const
{
    int n = 0;
    for (CCorvaneUSBDevice* d : m_devices.SnapshotAll())
        n += d->IsOpen() ? 1 : 0;
    return n;
}

int CDeviceList::FirstKeyboardLinkState() const
{
    // Only the first open keyboard is consulted: if its block is missing the result is -1 even
    // when a later keyboard has one.
    for (CCorvaneUSBDevice* d : m_devices.Snapshot(DeviceClass::Keyboard)) {
        if (!d->IsOpen())
            continue;
        // Coming forward must not wait for a device that may not answer: the block its load read.
        return d->HasInfoBlock() ? d->GetInfoBlock()[7] : -1;
    }
    return -1;
}

void CDeviceList::DeleteDevice(CCorvaneUSBDevice* device)
{
    // A device without a tab is not deleted here.
    const int index = TabIndexOf(device);
    if (!device || index < 0)
        return;
    CDeviceOptionUI* tab = m_tabs[size_t(index)];
    // Timers, the command channel and the device's threads are stopped first so nothing runs on
    // the device while it is taken apart.
    CControlTimers::KillAllTimers(tab);
    device->GetCommandChannel().close();
    device->StopThreads();
    // Erased under the vectors' lock before anything is destroyed: the light synchronisation
    // worker never walks a device that is going away.
    m_devices.Erase(device);
    CMpDevicePowerUI* power = device->GetPowerControl();
    m_powerControls.erase(std::remove(m_powerControls.begin(), m_powerControls.end(), power),
                          m_powerControls.end());
    if (QAbstractButton* select = tab->SelectButton())
        m_group->removeButton(select);
    m_tabs.erase(m_tabs.begin() + index);
    // Tab indices are renumbered to match their new positions after the erase.
    for (size_t i = 0; i < m_tabs.size(); ++i)
        m_tabs[i]->SetTabIndex(int(i));
    if (QStackedWidget* pages = DeviceSwitch()) {
        pages->removeWidget(device);
        // Removing a page shifts the stack's later indices, so every remaining tab's page index is
        // looked up again.
        for (CDeviceOptionUI* t : m_tabs)
            t->SetPageIndex(pages->indexOf(t->GetDevice()));
    }
    if (QStackedWidget* powers = PowerSwitch(); powers && power)
        powers->removeWidget(power);
    // deleteLater defers destruction, so the tab is still valid for the ShowOrHideTab call below.
    tab->deleteLater();
    device->deleteLater();
    if (power)
        power->deleteLater();
    // The tab is already out of m_tabs, so this recounts the remaining shown tabs and updates the
    // hint and flags.
    ShowOrHideTab(tab, false, false);
}

std::vector<FirmwareUpdateRow> CDeviceList::BuildUpdateList() const
{
    std::vector<FirmwareUpdateRow> list;
    // Each firmware table row is copied as it stands; live devices then overwrite the state and
    // flag of their rows.
    for (const FirmwareRow& r : kFirmwareTable)
        list.push_back({r.deviceClass, r.flag, r.state, std::string(r.vendorWord), std::string(r.modelCode),
                        std::string(r.displayName), std::string(r.typeCode), std::string(r.version)});
    for (size_t i = 0; i < m_tabs.size(); ++i) {
        CCorvaneUSBDevice* device = m_tabs[i]->GetDevice();
        // A tab without a device clears the state of the row at the tab's own position, guarded by
        // the option table's size.
        if (!device) {
            if (i < kDeviceOptionTable.size())
                list[i].state = 0;
            continue;
        }
        // A negative bound row is clamped to row 0 before the table lookup.
        const InterfaceRow& bound = kInterfaceTable[size_t(std::max(device->GetBoundRow(), 0))];
        const int row = FindOptionRow(bound.vendor, bound.product, bound.kind);
        if (row < 0 || row >= int(list.size()))
            continue;
        CommandChannel& channel = device->GetCommandChannel();
        // Closed devices report state 0; wired ones report the cable interface's version number,
        // and shown receiver ones report the receiver's version with flag -1.
        if (!channel.isOpen()) {
            list[size_t(row)].state = 0;
        } else if (!channel.isReceiverMode()) {
            list[size_t(row)].state = channel.wiredInterface().attributes().versionNumber;
        } else if (m_tabs[i]->IsShown()) {
            list[size_t(row)].state = channel.receiverInterface().attributes().versionNumber;
            list[size_t(row)].flag = -1;
        }
    }
    // The program's row: its version text and, as its version number, the installed version with
    // the dots removed read as a decimal number (0 = not installed, not listed).
    FirmwareUpdateRow& program = list[kFirmwareProgramRow];
    const QString installed = installedVersion();
    program.version = "V" + installed.toStdString();
    // E.g. installed "1.2.3" gives version "V1.2.3" and state 123.
    program.state = QString(installed).remove(QLatin1Char('.')).toInt();
    return list;
}

} // namespace orvid

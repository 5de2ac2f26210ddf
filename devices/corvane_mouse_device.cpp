// CCorvaneMouseDevice: construction, the page binding, the DPI stages and polling rate on the page,
// and the power status.
#include "devices/corvane_mouse_device.h"

#include "device_io/command_set.h"
#include "pages/device_key_button.h"
#include "pages/macro_control.h"
#include "pages/mp_device_power.h"

#include <QMetaObject>
#include <QScrollArea>

#include <algorithm>

namespace orvid {

namespace {

constexpr std::size_t kPowerStatusSize = 6;

} // namespace

CCorvaneMouseDevice::CCorvaneMouseDevice(QWidget* parent) : CCorvaneUSBDevice(parent)
{
    m_kind.store(kClassKind);
    setProperty("uiclass", QString::fromLatin1(kClassName));
    m_deviceSlot = 1;
}

CCorvaneMouseDevice::~CCorvaneMouseDevice()
{
    // The threads run this class's operations: they stop before any of it goes.
    StopThreads();
}

bool CCorvaneMouseDevice::IsLinked()
{
    return IsOpen() && IsReceiverMode() && queryLink(m_channel);
}

void CCorvaneMouseDevice::BindDevicePage()
{
    CCorvaneUSBDevice::BindDevicePage();
    LoadLightLists();
    BindLightButtons();
    BindSettingsPage();
    BindKeyPage();
    BindMouseLightPage();
    BindShootPage();
    // The mouse's page is narrower than the keyboard's: its macro editor stacks its recorder and
    // scrolls up and down rather than sideways.
    if (auto* editor = findChild<CMacroControlUI*>()) {
        editor->UseNarrowLayout(true);
    }
    if (auto* scroll = findChild<QScrollArea*>(QStringLiteral("macro_page_scroll"))) {
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
}

void CCorvaneMouseDevice::ShowDpiRangesOnPage()
{
    if (!m_settingsPage.IsBound()) {
        BindSettingsPage();
    }
    m_settingsPage.ShowDpiScale();
}

void CCorvaneMouseDevice::ShowSettingsOnPage()
{
    if (!m_settingsPage.IsBound()) {
        BindSettingsPage();
    }
    m_settingsPage.ShowProfile();
}

MouseDpiScale CCorvaneMouseDevice::GetDpiScale() const
{
    if (!HasInfoBlock()) {
        return {};
    }
    const std::array<uint8_t, kInfoBlockSize> info = GetInfoBlock();
    return DpiScaleOfInfo(info.data(), info.size());
}

void CCorvaneMouseDevice::QueryPowerStatus()
{
    if (!IsOpen() || GetPollingPaused() || m_powerQueryPending.exchange(true)) {
        return;
    }
    // The link query and the status read run on the job queue; the display is set on the UI thread.
    const bool posted = PostDeviceJob([this](platform::Event&) {
        std::array<uint8_t, kPowerStatusSize> status{};
        const bool read = Reachable() && readStatus(m_channel, status.data(), status.size(), 0) == kResultOk;
        status[3] = IsReceiverMode() ? 1 : 0;
        QMetaObject::invokeMethod(
            this,
            [this, read, status] {
                m_powerQueryPending.store(false);
                if (read && m_power) {
                    m_power->ShowPowerStatus(status.data(), status.size());
                }
            },
            Qt::QueuedConnection);
    });
    if (!posted) {
        m_powerQueryPending.store(false);
    }
}

} // namespace orvid

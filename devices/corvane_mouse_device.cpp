// CCorvaneMouseDevice: construction, the page binding, the DPI stages and polling rate on the page,
// and the power status.
#include "devices/corvane_mouse_device.h"

#include "device_io/command_set.h"
#include "pages/mp_device_power.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QLineEdit>
#include <QMetaObject>
#include <QSignalBlocker>

#include <algorithm>

namespace orvid {

namespace {

constexpr std::size_t kPowerStatusSize = 6;

QString Indexed(const char* prefix, int n)
{
    return QString::fromLatin1(prefix) + QString::number(n);
}

void Check(QAbstractButton* button, bool on)
{
    if (button) {
        const QSignalBlocker block(button);
        button->setChecked(on);
    }
}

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
    BindLightPage(kClassKind, kMouseMaxBrightness, kMouseMaxSpeed);
    BindShootPage();
}

void CCorvaneMouseDevice::ShowDpiRangesOnPage()
{
    const MouseDpiScale scale = GetDpiScale();
    if (!scale.Known()) {
        return;
    }
    for (int n = 0; n < kMouseDpiStages; ++n) {
        if (auto* slider = findChild<QAbstractSlider*>(Indexed("DPI_slider_", n))) {
            const QSignalBlocker block(slider);
            slider->setRange(0, scale.steps);
        }
    }
}

void CCorvaneMouseDevice::ShowSettingsOnPage()
{
    const MouseDpiScale scale = GetDpiScale();
    const int active = GetActiveDpiStage();
    for (int n = 0; n < kMouseDpiStages && n < static_cast<int>(m_dpiStages.size()); ++n) {
        const DpiStage& stage = m_dpiStages[static_cast<std::size_t>(n)];
        Check(findChild<QAbstractButton*>(Indexed("DPI_enable_check_", n)), stage.stageActive != 0);
        if (auto* slider = findChild<QAbstractSlider*>(Indexed("DPI_slider_", n))) {
            const QSignalBlocker block(slider);
            slider->setValue(stage.dpiX);
        }
        if (auto* edit = findChild<QLineEdit*>(Indexed("DPI_edit_", n)); edit && scale.Known()) {
            const QSignalBlocker block(edit);
            edit->setText(QString::number(scale.DpiOfSteps(stage.dpiX)));
        }
    }
    for (int n = 0; n < kMouseDpiStages; ++n) {
        Check(findChild<QAbstractButton*>(Indexed("DPI_select_check_", n)), n == active);
    }
    const int polling = m_mouseSettings.reportStage < kMouseReportStages ? m_mouseSettings.reportStage : 0;
    for (int n = 0; n < kMouseReportStages; ++n) {
        Check(findChild<QAbstractButton*>(Indexed("polling_rate_option_", n)), n == polling);
    }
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

#include "devices/corvane_keyboard_device.h"

#include "device_io/command_set.h"

namespace orvid {

CCorvaneKeyboardDevice::CCorvaneKeyboardDevice(QWidget* parent) : CCorvaneUSBDevice(parent)
{
    m_kind.store(kClassKind);
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

CCorvaneKeyboardDevice::~CCorvaneKeyboardDevice()
{
    // The threads run this class's operations: they stop before any of it goes.
    StopThreads();
}

void CCorvaneKeyboardDevice::BindDevicePage()
{
    InitDevicePage();
}

void CCorvaneKeyboardDevice::InitDevicePage()
{
    if (m_pageLayoutPath.isEmpty()) {
        CCorvaneUSBDevice::BindDevicePage();
        return;
    }
    QWidget* panel = FindControlOfClass(kSelectPanelClass, QString::fromLatin1(kKeyPanelName));
    BindKeyPanel(panel ? panel : FindControlOfClass(kSelectPanelClass));
}

bool CCorvaneKeyboardDevice::IsLinked()
{
    return IsOpen() && IsReceiverMode() && queryLink(m_channel);
}

} // namespace orvid

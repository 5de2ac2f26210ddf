#include "devices/corvane_mouse_device.h"

#include "device_io/command_set.h"

namespace orvid {

CCorvaneMouseDevice::CCorvaneMouseDevice(QWidget* parent) : CCorvaneUSBDevice(parent)
{
    m_kind.store(kClassKind);
    setProperty("uiclass", QString::fromLatin1(kClassName));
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
    BindLightPage(kClassKind, 4, 4);
    BindShootPage();
}

} // namespace orvid

#include "devices/corvane_mouse_pad_device.h"

namespace orvid {

CCorvaneMousePadDevice::CCorvaneMousePadDevice(QWidget* parent) : CCorvaneUSBDevice(parent)
{
    m_kind.store(kClassKind);
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

CCorvaneMousePadDevice::~CCorvaneMousePadDevice()
{
    // The threads run this class's operations: they stop before any of it goes.
    StopThreads();
}

void CCorvaneMousePadDevice::BindDevicePage()
{
    CCorvaneUSBDevice::BindDevicePage();
    BindLightPage(kClassKind, 4, 4);
}

} // namespace orvid

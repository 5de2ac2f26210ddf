#include "devices/corvane_vo6533_device.h"

namespace orvid {

CCorvaneVO6533Device::CCorvaneVO6533Device(QWidget* parent) : CCorvaneUSBDevice(parent)
{
    m_kind.store(kClassKind);
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

CCorvaneVO6533Device::~CCorvaneVO6533Device()
{
    // The threads run this class's operations: they stop before any of it goes.
    StopThreads();
}

void CCorvaneVO6533Device::BindDevicePage()
{
    CCorvaneUSBDevice::BindDevicePage();
    BindLightPage(kClassKind, 4, 4);
}

} // namespace orvid

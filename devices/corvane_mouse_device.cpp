#include "devices/corvane_mouse_device.h"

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

} // namespace orvid

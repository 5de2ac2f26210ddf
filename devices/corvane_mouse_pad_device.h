// CCorvaneMousePadDevice: the lit mouse pad. Until its own behaviour is built it
// does what the base device does.
#pragma once

#include "devices/corvane_usb_device.h"

namespace orvid {

class CCorvaneMousePadDevice : public CCorvaneUSBDevice
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "CorvaneMousePadDevice";
    static constexpr int kClassKind = 3;

    explicit CCorvaneMousePadDevice(QWidget* parent = nullptr);
    ~CCorvaneMousePadDevice() override;

    QString GetClass() const override { return QString::fromLatin1(kClassName); }
    int ClassKind() const override { return kClassKind; }

    // The page's picture and its lighting page (brightness and speed 0-4).
    void BindDevicePage() override;
};

} // namespace orvid

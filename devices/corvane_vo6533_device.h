// CCorvaneVO6533Device: the headset built on the VO6533 audio chip. Until its own behaviour is built it
// does what the base device does.
#pragma once

#include "devices/corvane_usb_device.h"

namespace orvid {

class CCorvaneVO6533Device : public CCorvaneUSBDevice
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "CorvaneVO6533Device";
    static constexpr int kClassKind = 7;

    explicit CCorvaneVO6533Device(QWidget* parent = nullptr);
    ~CCorvaneVO6533Device() override;

    QString GetClass() const override { return QString::fromLatin1(kClassName); }
    int ClassKind() const override { return kClassKind; }

    // The page's picture and its lighting page (brightness and speed 0-4).
    void BindDevicePage() override;
};

} // namespace orvid

// CCorvaneKeyboardDevice: the keyboard: keys, assignments, macros, lighting and settings. Until its own
// behaviour is built it does what the base device does.
#pragma once

#include "devices/corvane_usb_device.h"

namespace orvid {

class CCorvaneKeyboardDevice : public CCorvaneUSBDevice
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "CorvaneKeyboardDevice";
    static constexpr int kClassKind = 1;

    explicit CCorvaneKeyboardDevice(QWidget* parent = nullptr);
    ~CCorvaneKeyboardDevice() override;

    QString GetClass() const override { return QString::fromLatin1(kClassName); }
    int ClassKind() const override { return kClassKind; }

    // Open, in receiver mode, and the wireless device answers the link query (0xAA).
    bool IsLinked() override;

    static constexpr const char* kKeyPanelName = "keyboard_device_key_light";

    // Binds the keyboard page: the key picture panel "keyboard_device_key_light" (the first
    // "SelectPanel" of the page when the layout names it otherwise).
    void BindDevicePage() override;
    virtual void InitDevicePage();
};

} // namespace orvid

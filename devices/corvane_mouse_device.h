// CCorvaneMouseDevice: the mouse: buttons, settings block, shooting data, lighting and DPI stages. Until its
// own behaviour is built it does what the base device does.
#pragma once

#include "devices/corvane_usb_device.h"
#include "devices/mouse_shooting_area.h"

#include <functional>

namespace orvid {

class CCorvaneMouseDevice : public CCorvaneUSBDevice
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "CorvaneMouseDevice";
    static constexpr int kClassKind = 2;

    explicit CCorvaneMouseDevice(QWidget* parent = nullptr);
    ~CCorvaneMouseDevice() override;

    QString GetClass() const override { return QString::fromLatin1(kClassName); }
    int ClassKind() const override { return kClassKind; }

    // The page's picture and its lighting page (brightness and speed 0-4).
    void BindDevicePage() override;

    // Open, in receiver mode, and the wireless device answers the link query (0xAA).
    bool IsLinked() override;

    // The shooting data (corvane_mouse_device_shooting.cpp): builds the area from the four gun files
    // of the mouse's folder and writes it on the job queue; `told` runs on the UI thread with the
    // outcome. An area that does not fit the capacity the mouse told last is refused at once.
    void WriteShootingData(std::function<void(ShootingWrite)> told);
    // The shooting page of the mouse page: its folders, its gun files checked, gun 0 and bullet 0.
    void BindShootPage();
};

} // namespace orvid

// CMpDevicePowerUI: the power display beside a device's page. It shows the battery level and the
// charging state of wireless devices, and for the mouse pad the kind of phone on its charger. Its
// child controls come from its layout and are looked up by name.
#pragma once

#include "pages/power_display_parts.h"

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <cstdint>

class QProgressBar;
class QLabel;

namespace orvid {

class CMpDevicePowerUI : public QWidget
{
    Q_OBJECT

public:
    static constexpr const char* kClassName = "MpDevicePower";
    static constexpr std::size_t kStatusLength = 64;

    explicit CMpDevicePowerUI(QWidget* parent = nullptr);
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    // The device kind; the second value is not used.
    void SetKind(int kind, int value);
    int Kind() const { return m_kind; }
    // The parts the device's display has (none until set).
    void SetParts(PowerDisplayParts parts) { m_parts = parts; }

    void ShowPowerLayout(int flag);

    // Shows the status bytes a device read (at most 64 are taken, missing ones count as 0):
    // byte 0 battery percent, byte 1 power state (0 powered, 1 charging, 2 on battery), byte 3 the
    // wireless flag, byte 5 for the mouse pad the phone on its charger.
    void ShowPowerStatus(const std::uint8_t* status, std::size_t length);
    // Byte 0 of the last status shown (battery percent), -1 before the first.
    int LastBattery() const { return m_lastBattery; }

signals:
    void notify(const QString& type, qint64 wParam, qint64 lParam);

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    template <class T> T* cached(QPointer<T>& slot, const char* name);
    void setImage(QWidget* target, const QString& imageString);

    int m_kind = 0;
    PowerDisplayParts m_parts;
    int m_lastBattery = -1;
    QPointer<QWidget> m_layout;
    QPointer<QLabel> m_value;
    QPointer<QWidget> m_logo;
    QPointer<QWidget> m_status;
    QPointer<QProgressBar> m_progress;
    QPointer<QWidget> m_phone;
};

} // namespace orvid

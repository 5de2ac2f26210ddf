/*
 * Turns a device's raw status bytes into the power display. ShowPowerStatus copies at most
 * kStatusLength bytes into a zeroed buffer, finds its five child controls by name on first use
 * through cached, and sets the progress bar, percent text, wireless logo, state picture and phone
 * picture from fixed byte positions. Pictures go through setImage, which records the image string
 * in the "bkimage" property and, for a label, also paints a drawn pixmap. The parts set by
 * SetParts decide whether the logo and phone picture are touched at all. A release inside the
 * widget sends "selectchanged".
 */
#include "pages/mp_device_power.h"
#include "pages/control_notify.h"

#include "pages/power_pictures.h"
#include "platform/ui_language.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <array>
#include <cstring>

namespace orvid {

namespace {

// Pairs a status code with a tooltip key and an image string; the entry coded -1 serves as the
// fallback, and the lookup below takes it from back(), so it has to stay last.
struct PhonePicture
{
    int code;
    const char* tooltip;
    const char* image;
};

// Byte 5 of a mouse pad's status: the phone on its charger; any other value is "no device".
constexpr std::array<PhonePicture, 4> kPhonePictures{{
    {1, "Phone_type_iphone", "file='power/Phone_type_iphone.png'"},
    {2, "Phone_type_samsung", "file='power/Phone_type_samsung.png'"},
    {3, "Phone_type_other", "file='power/Phone_type_other.png'"},
    {-1, "Phone_type_no_device", "file='power/Phone_type_no_device.png'"},
}};

} // namespace

CMpDevicePowerUI::CMpDevicePowerUI(QWidget* parent) : QWidget(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
}

// Searches by object name only while the slot is empty. QPointer empties the slot when the child
// is destroyed, so a later call searches again; a child that is never found is searched for on
// every call.
template <class T> T* CMpDevicePowerUI::cached(QPointer<T>& slot, const char* name)
{
    if (!slot)
        slot = findChild<T*>(QString::fromLatin1(name));
    return slot;
}

void CMpDevicePowerUI::SetKind(int kind, int)
{
    m_kind = kind;
}

void CMpDevicePowerUI::ShowPowerLayout(int flag)
{
    if (QWidget* layout = cached(m_layout, "device_power_Layout"))
        layout->setVisible(flag != 0);
}

void CMpDevicePowerUI::setImage(QWidget* target, const QString& imageString)
{
    target->setProperty("bkimage", imageString);
    if (auto* label = qobject_cast<QLabel*>(target)) {
        // The picture is square, with the label's shorter side but at least 16 pixels: a 40×24
        // label gets 24×24, a 10×8 label gets 16×16.
        const int side = std::max(16, std::min(label->width(), label->height()));
        label->setPixmap(DrawPowerPicture(imageString, QSize(side, side)));
    }
}

void CMpDevicePowerUI::ShowPowerStatus(const std::uint8_t* status, std::size_t length)
{
    // Zero-filled so that a short or null status reads as 0 in every byte it lacks; a 2-byte
    // status, for example, leaves the wireless flag and the phone byte at 0.
    std::array<std::uint8_t, kStatusLength> bytes{};
    if (status)
        std::memcpy(bytes.data(), status, std::min(length, kStatusLength));
    // The remembered battery changes only for a non-empty status; a null or empty one keeps the
    // previous value even though the controls then show 0.
    if (status && length > 0)
        m_lastBattery = bytes[0];

    QLabel* value = cached(m_value, "device_power_value");
    QWidget* logo = cached(m_logo, "device_wuxian_logo");
    QProgressBar* progress = cached(m_progress, "device_Power_progress");
    QWidget* state = cached(m_status, "device_power_status");
    QWidget* phone = cached(m_phone, "device_phone_type");
    // Nothing is shown unless all five controls exist, including the phone picture on devices
    // without a charger.
    if (!value || !logo || !progress || !state || !phone)
        return;

    // The bar is filled inversely: a battery of 80 sets the value 20.
    progress->setValue(100 - bytes[0]);
    // A battery byte of 57 reads "57%".
    value->setText(QString::asprintf("%d%s", bytes[0], "%"));

    bool wireless = false;
    if (bytes[3] != 0) {
        if (m_parts.wirelessLogo)
            logo->setVisible(true);
        wireless = true;
    } else if (m_parts.wirelessLogo) {
        logo->setVisible(false);
    }

    switch (bytes[1]) {
    case 0:
        progress->setVisible(true);
        setImage(state, QStringLiteral("file='power/powered.png'"));
        break;
    case 1:
        // While charging, the bar is hidden only on a wireless device.
        progress->setVisible(!wireless);
        setImage(state, QStringLiteral("file='power/powering.png'"));
        break;
    case 2:
        progress->setVisible(true);
        setImage(state, QStringLiteral("file='power/power.png'"));
        break;
    // Any other state leaves the bar and the state picture as they were.
    default:
        break;
    }

    if (m_parts.phoneCharger) {
        // Starts from the fallback entry. Since an unsigned byte never equals -1, a byte 5 of 0,
        // or of 4 and above, keeps the fallback.
        const PhonePicture* picture = &kPhonePictures.back();
        for (const PhonePicture& p : kPhonePictures)
            if (p.code == bytes[5])
                picture = &p;
        CResourceManager::SetControlToolTip(phone, QString::fromLatin1(picture->tooltip));
        setImage(phone, QString::fromLatin1(picture->image));
    }
}

void CMpDevicePowerUI::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    // A release outside the widget after a press inside it sends nothing.
    if (rect().contains(event->position().toPoint()))
        SendNotify(this, QStringLiteral("selectchanged"), 0, 0);
}

} // namespace orvid

/*
 * Keeps a device tab's four picture paths, tooltip key, device link and sync flag, and finds its
 * select button and sync mark among its children by object name. SetKind and SetSynchro both end
 * in ApplyPictures, which rebuilds the select button's icon from the stored paths and sync flag,
 * so the icon reflects whichever changed last. SetDevice makes the mark follow the device's
 * LightSyncChanged signal. Select checks the button silently and then sends one selectchanged only
 * when asked.
 */
#include "app/device_option.h"

#include "app/device_tab_icon.h"
#include "app/device_tab_images.h"
#include "devices/corvane_usb_device.h"
#include "platform/ui_keyboard_access.h"
#include "platform/ui_language.h"
#include "platform/ui_notify.h"

#include <QAbstractButton>
#include <QLabel>

namespace orvid {

CDeviceOptionUI::CDeviceOptionUI(QWidget* parent) : QWidget(parent)
{
    setProperty("uiclass", QString::fromLatin1(kClassName));
    // Until the tab knows its device kind it shows the unknown device.
    const DeviceTabImage& unknown = kDeviceTabImages.back();
    // Each slot is folder + the last table row's stem + that slot's suffix, so slot 3 starts as
    // the unknown device's normal picture.
    for (size_t i = 0; i < m_images.size(); ++i)
        m_images[i] = QString::fromLatin1(kDeviceIconFolder) + QLatin1String(unknown.stem) +
                      QLatin1String(kDeviceTabImageSuffixes[i]);
    m_toolTip = QLatin1String(unknown.tooltip);
    // Messages reaching the inbox are handed to OnInboxMessage on this tab.
    m_inbox = new platform::MessageTarget([this](platform::MessageId m, platform::WParam w,
                                                 platform::LParam l) { return OnInboxMessage(m, w, l); },
                                          this);
}

platform::WindowHandle CDeviceOptionUI::Inbox() const
{
    return m_inbox->handle();
}

void CDeviceOptionUI::SetDevice(CCorvaneUSBDevice* device)
{
    m_device = device;
    // The tab's sync mark shows whether its device takes part in a synchronised lighting; it is
    // no control of its own (the lighting page starts a synchronisation, its changes end it).
    if (auto* mark = findChild<QAbstractButton*>(QStringLiteral("synchro_device_select"))) {
        // The mark takes no clicks or focus and is flagged with kNoTabStop, so only SetSynchro
        // changes its state.
        mark->setAttribute(Qt::WA_TransparentForMouseEvents);
        mark->setFocusPolicy(Qt::NoFocus);
        mark->setProperty(kNoTabStop, true);
    }
    if (device) {
        // The connection ends when either the tab or the device is destroyed, since the tab is the
        // context object.
        connect(device, &CCorvaneUSBDevice::LightSyncChanged, this, [this](bool on) { SetSynchro(on); });
        SetSynchro(device->GetLightSync() != 0);
    }
}

CCorvaneUSBDevice* CDeviceOptionUI::GetDevice() const
{
    return m_device.data();
}

QAbstractButton* CDeviceOptionUI::SelectButton() const
{
    // Found once and kept; the QPointer turns null if the button is destroyed, and then the next
    // call searches again.
    if (!m_selectButton)
        m_selectButton = findChild<QAbstractButton*>(QStringLiteral("device_select"));
    return m_selectButton.data();
}

void CDeviceOptionUI::SetName(const QString& keyOrText)
{
    if (auto* label = findChild<QLabel*>(QStringLiteral("device_select_name")))
        CResourceManager::SetControlText(label, keyOrText);
}

void CDeviceOptionUI::SetKind(int kind, int subKind)
{
    m_kind = kind;
    m_subKind = subKind;
    const DeviceTabImage* row = FindDeviceTabImage(kind, subKind);
    if (!row)
        return; // a pad of another sub-kind keeps its pictures
    for (size_t i = 0; i < m_images.size(); ++i)
        m_images[i] = QString::fromLatin1(kDeviceIconFolder) + QLatin1String(row->stem) +
                      QLatin1String(kDeviceTabImageSuffixes[i]);
    m_toolTip = QLatin1String(row->tooltip);
    if (QAbstractButton* select = SelectButton())
        CResourceManager::SetControlToolTip(select, m_toolTip);
    ApplyPictures();
}

void CDeviceOptionUI::ApplyPictures()
{
    QAbstractButton* select = SelectButton();
    if (!select)
        return;
    // The stem is recovered from the normal picture path: "common/device_ico/kb_device_normal.png"
    // loses the 18-character folder and the 11-character "_normal.png", leaving "kb_device".
    QString stem = m_images[3];
    stem = stem.mid(int(kDeviceIconFolder.size()));
    stem.chop(int(kDeviceTabImageSuffixes[3].size()));
    // The smaller of the button's minimum width and height, but at least 32: minimums 40×36 give
    // 36 and a 30×30 icon, minimums of 0 give 32 and 26.
    const int size = qMax(32, qMin(select->minimumWidth(), select->minimumHeight()));
    select->setIcon(MakeDeviceTabIcon(stem, m_images, m_synchro, size));
    select->setIconSize(QSize(size - 6, size - 6));
}

void CDeviceOptionUI::SetSynchro(bool on)
{
    m_synchro = on;
    if (auto* mark = findChild<QAbstractButton*>(QStringLiteral("synchro_device_select"))) {
        // Only a real change is applied and announced, so a repeated LightSyncChanged with the
        // same value sends no notification; the pictures are reapplied either way.
        if (mark->isChecked() != on) {
            mark->setChecked(on);
            if (NotifyBridge* bridge = NotifyBridge::ForWidget(mark))
                bridge->SendNotify(mark, QLatin1String(notify::kSelectChanged), on ? 1 : 0, 0);
        }
    }
    ApplyPictures();
}

bool CDeviceOptionUI::IsSynchro() const
{
    return m_synchro;
}

bool CDeviceOptionUI::IsSelected() const
{
    const QAbstractButton* select = SelectButton();
    return select && select->isChecked();
}

void CDeviceOptionUI::Select(bool notify)
{
    QAbstractButton* select = SelectButton();
    if (!select)
        return;
    // Muted so checking the button raises no notification of its own; the one below, sent only
    // when asked, carries 1.
    NotifyBridge::SetMuted(select, true);
    select->setChecked(true);
    NotifyBridge::SetMuted(select, false);
    if (!notify)
        return;
    if (NotifyBridge* bridge = NotifyBridge::ForWidget(select))
        bridge->SendNotify(select, QLatin1String(notify::kSelectChanged), 1, 0);
}

} // namespace orvid

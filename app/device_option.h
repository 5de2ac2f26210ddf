#pragma once
// CDeviceOptionUI: a device's tab in the strip "device_select_layout". It holds its device object,
// the option "device_select" that selects the device's page in "device_switch", the name label
// "device_select_name", the synchronised-lighting mark "synchro_device_select", the tab's pictures
// by device kind, and a counter of failed link checks. Its timers drive the device from the UI
// thread (see OnControlTimer); what needs the device's answer (the link checks, the reads of a load)
// runs on the device's job queue, which reports back to the tab's inbox.
#include "platform/message_target.h"
#include "platform/ui_timers.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>

class QAbstractButton;

namespace orvid {

class CCorvaneUSBDevice;

class CDeviceOptionUI : public QWidget, public ITimerControl
{
    Q_OBJECT
public:
    static constexpr const char* kClassName = "DeviceOption";

    // Tab timers.
    static constexpr int kTimerLightFrame = 1000;  // light frames while open
    static constexpr int kTimerFirstLoad = 1001;   // first load after attach
    static constexpr int kTimerDeviceSync = 1002;  // armed by the device's event thread
    static constexpr int kTimerPowerStatus = 1005; // power status of wireless devices
    static constexpr int kTimerLinkWatch = 1007;   // receiver link watch
    static constexpr int kFirstLoadDelayMs = 500;
    static constexpr int kLinkRetryMs = 3000;
    static constexpr int kLinkWatchDelayMs = 2000;
    static constexpr int kPowerDelayMs = 50;
    static constexpr int kPowerPeriodMs = 5000;
    static constexpr int kFrameDelayMs = 5;
    static constexpr int kCableFramePeriodMs = 10;
    static constexpr int kReceiverFramePeriodMs = 50;
    static constexpr int kPicturePeriodMs = 16; // the light clock's tick (64 Hz), rounded up
    static constexpr int kLinkFailureWrap = 20;
    // Tries of the link query after a switch to the receiver, and the pause between them.
    static constexpr int kLinkQueryTries = 26;
    static constexpr int kLinkQueryPauseMs = 50;

    explicit CDeviceOptionUI(QWidget* parent = nullptr);
    QString GetClass() const { return QString::fromLatin1(kClassName); }

    void SetDevice(CCorvaneUSBDevice* device);
    CCorvaneUSBDevice* GetDevice() const;
    // The window that gets WM_DEVICE_TAB_MSG from the timers, and this tab's index in the strip.
    void SetWindow(platform::WindowHandle window) { m_window = window; }
    void SetTabIndex(int index) { m_tabIndex = index; }
    int TabIndex() const { return m_tabIndex; }

    QAbstractButton* SelectButton() const;
    // Index of the device's page in the tab layout ("device_switch"); -1 when it has none.
    void SetPageIndex(int index) { m_pageIndex = index; }
    int PageIndex() const { return m_pageIndex; }

    void SetName(const QString& keyOrText);
    // Gives the tab its device kind: the pictures and tooltip of the kind (see device_tab_images.h).
    void SetKind(int kind, int subKind = 0);
    int Kind() const { return m_kind; }
    int SubKind() const { return m_subKind; }
    // Synchronised-selected, synchronised-normal, selected, normal.
    const std::array<QString, 4>& Images() const { return m_images; }
    QString ToolTipKey() const { return m_toolTip; }

    // The synchronised-lighting mark: selects or unselects "synchro_device_select" (with its
    // notification) and switches "device_select" to the synchronised pictures or the plain ones.
    void SetSynchro(bool on);
    bool IsSynchro() const;

    bool IsSelected() const;
    // Shown in the strip (not hidden), whether or not the window is on screen.
    bool IsShown() const { return !isHidden(); }
    // Selects the tab's option; `notify` sends "selectchanged" as a click would.
    void Select(bool notify);

    int LinkFailures() const { return m_linkFailures; }

    // Where the device's jobs report back (messages WM_DEVICE_LOAD_READ_MSG and the like).
    platform::WindowHandle Inbox() const;
    // The device picture is on screen and watched: the tab selected, its page shown, the window
    // shown, not minimised and active.
    bool PictureShown() const;
    // After a switch to the receiver: the link queries (when wireless), begin and the reads of the
    // load run on the device's job queue; then the load finishes here.
    void LoadThroughReceiver();

    void OnControlTimer(int id) override;

private:
    void ApplyPictures();
    void OnLightFrameTimer();
    void OnFirstLoadTimer();
    void OnPowerTimer();
    void OnLinkWatchTimer();
    void RequestTab(bool show);
    std::intptr_t OnInboxMessage(std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
    void OnLoadRead(bool linked, bool checkedLink, bool receiver);
    void OnLinkChecked(bool linked);
    void OnReceiverReady();

    QPointer<CCorvaneUSBDevice> m_device;
    // The tab's select button, found once (the frame timer asks for it at every tick).
    mutable QPointer<QAbstractButton> m_selectButton;
    platform::WindowHandle m_window = 0;
    int m_tabIndex = -1;
    int m_pageIndex = -1;
    int m_kind = 0;
    int m_subKind = 0;
    bool m_synchro = false;
    int m_linkFailures = 0;
    // A job of the tab is on the device's queue: its timer does not queue a second one.
    bool m_loadPending = false;
    bool m_loadAgain = false; // timer 1001 came while the reads ran: they run once more
    bool m_linkCheckPending = false;
    platform::MessageTarget* m_inbox = nullptr;
    std::array<QString, 4> m_images;
    QString m_toolTip;
};

} // namespace orvid

#pragma once
// Suspend and resume: logind's PrepareForSleep(bool) signal on the system bus stands in for
// WM_POWERBROADCAST. true (going to sleep) becomes PBT_APMSUSPEND, false (woken) becomes
// PBT_APMRESUMEAUTOMATIC; each is posted to the target as WM_POWERBROADCAST and emitted as
// `powerBroadcast`. Without a system bus nothing is reported and the program runs on.

#include "platform/message_target.h"

#include <QObject>
#include <QString>

namespace orvid::platform {

class PowerMonitor : public QObject
{
    Q_OBJECT
public:
    explicit PowerMonitor(QObject* parent = nullptr);
    ~PowerMonitor() override;

    /// Listens on the system bus (or the bus at `busAddress`, for tests). False, with a trace line,
    /// when the bus can't be reached.
    bool start(WindowHandle target = 0, const QString& busAddress = {});
    void stop();

signals:
    /// wParam of WM_POWERBROADCAST: PBT_APMSUSPEND or PBT_APMRESUMEAUTOMATIC.
    void powerBroadcast(quint32 event);

private slots:
    void onPrepareForSleep(bool start);

private:
    QString connectionName_;
    bool connected_ = false;
    WindowHandle target_ = 0;
};

} // namespace orvid::platform

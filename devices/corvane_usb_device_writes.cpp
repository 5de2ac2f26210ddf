// CCorvaneUSBDevice: the writes that run as whole jobs on the device's job queue (settings blocks,
// key tables, macro and shooting areas). A job sends begin, the data and end one after the other, so
// that no other sequence of the program comes between them on the channel; its outcome comes back to
// the UI thread, where the callers that wait for it are told.
#include "devices/corvane_usb_device.h"

#include "device_io/command_set.h"
#include "platform/trace.h"

#include <QMetaObject>

#include <utility>

namespace orvid {

namespace {

// Held by a write's job: a job that is dropped before it ran (the queue stopped) reports the write
// failed, so that whoever waits for it is told.
struct WriteTicket
{
    WriteTicket(CCorvaneUSBDevice* d, std::shared_ptr<QueuedWrite> w) : device(d), write(std::move(w)) {}
    WriteTicket(const WriteTicket&) = delete;
    WriteTicket& operator=(const WriteTicket&) = delete;

    CCorvaneUSBDevice* device;
    std::shared_ptr<QueuedWrite> write;
    bool ran = false;

    ~WriteTicket()
    {
        if (!ran) {
            device->ReportWrite(write, true);
        }
    }
};

} // namespace

std::shared_ptr<QueuedWrite> CCorvaneUSBDevice::PostWrite(std::function<bool(platform::Event& stop)> body)
{
    auto write = std::make_shared<QueuedWrite>();
    auto ticket = std::make_shared<WriteTicket>(this, write);
    PostDeviceJob([ticket = std::move(ticket), body = std::move(body)](platform::Event& stop) {
        ticket->ran = true;
        const bool took = body(stop);
        ticket->device->ReportWrite(ticket->write, !took);
    });
    return write;
}

void CCorvaneUSBDevice::ReportWrite(const std::shared_ptr<QueuedWrite>& write, bool failed)
{
    write->failed.store(failed);
    write->done.set();
    QMetaObject::invokeMethod(
        this,
        [write] {
            write->reported = true;
            std::vector<std::function<void(bool)>> callers = std::move(write->whenDone);
            write->whenDone.clear();
            for (const auto& told : callers) {
                told(write->failed.load());
            }
        },
        Qt::QueuedConnection);
}

void CCorvaneUSBDevice::WhenWritten(const std::shared_ptr<QueuedWrite>& write, std::function<void(bool failed)> then)
{
    if (!write || write->reported) {
        then(write && write->failed.load());
        return;
    }
    write->whenDone.push_back(std::move(then));
}

bool CCorvaneUSBDevice::SendWhole(const char* what, const std::function<int()>& write)
{
    const auto took = [what](const char* step, int result) {
        if (result != kResultOk) {
            platform::tracef("%s: %s 失败 (%d)", what, step, result);
            return false;
        }
        return true;
    };
    const bool begun = took("开始", sendBegin(m_channel));
    const bool written = took("写入", write());
    const bool ended = took("结束", sendEnd(m_channel));
    return begun && written && ended;
}

bool CCorvaneUSBDevice::Reachable()
{
    return IsOpen() && queryLink(m_channel);
}

} // namespace orvid

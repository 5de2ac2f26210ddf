// CCorvaneKeyboardDevice: the writes that run as whole jobs on the keyboard's job queue (settings
// block, key tables, macro area). A job sends begin, the data and end one after the other, so that
// no other sequence of the program comes between them on the channel; its outcome comes back to the
// UI thread, where the callers that wait for it are told.
#include "devices/corvane_keyboard_device.h"

#include <QMetaObject>

#include <utility>

namespace orvid {

namespace {

// Held by a write's job: a job that is dropped before it ran (the queue stopped) reports the write
// failed, so that whoever waits for it is told.
struct WriteTicket
{
    WriteTicket(CCorvaneKeyboardDevice* d, std::shared_ptr<QueuedWrite> w) : device(d), write(std::move(w)) {}
    WriteTicket(const WriteTicket&) = delete;
    WriteTicket& operator=(const WriteTicket&) = delete;

    CCorvaneKeyboardDevice* device;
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

std::shared_ptr<QueuedWrite> CCorvaneKeyboardDevice::PostWrite(std::function<bool(platform::Event& stop)> body)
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

void CCorvaneKeyboardDevice::ReportWrite(const std::shared_ptr<QueuedWrite>& write, bool failed)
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

void CCorvaneKeyboardDevice::WhenWritten(const std::shared_ptr<QueuedWrite>& write, std::function<void(bool failed)> then)
{
    if (!write || write->reported) {
        then(write && write->failed.load());
        return;
    }
    write->whenDone.push_back(std::move(then));
}

} // namespace orvid

/*
 * Captures the messages logged to the "orvid.trace" category for the lifetime of one object. The
 * constructor clears the shared list, installs a message handler and turns tracing on; the
 * destructor turns tracing off and puts back the earlier handler. The list and its mutex are
 * function-local statics because the handler is a plain function with no object to write into.
 * taken() copies the list under the same mutex the handler locks.
 */
#pragma once
// Collects the lines written to the "orvid.trace" category while it lives (tracing turned on).
#include "platform/trace.h"

#include <QStringList>
#include <QtGlobal>
#include <cstring>
#include <mutex>

namespace orvid::test {

class TraceCapture
{
public:
    TraceCapture()
    {
        std::lock_guard lock(mutex());
        lines().clear();
        previous_ = qInstallMessageHandler(&TraceCapture::handler);
        platform::setTraceEnabled(true);
    }
    ~TraceCapture()
    {
        platform::setTraceEnabled(false);
        qInstallMessageHandler(previous_);
    }
    QStringList taken() const
    {
        std::lock_guard lock(mutex());
        return lines();
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static void handler(QtMsgType, const QMessageLogContext& context, const QString& text)
    {
        if (context.category && std::strcmp(context.category, "orvid.trace") == 0) {
            std::lock_guard lock(mutex());
            lines().append(text);
        }
    }
    QtMessageHandler previous_;
};

} // namespace orvid::test

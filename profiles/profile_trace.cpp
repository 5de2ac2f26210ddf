/*
 * Formats printf-style trace lines and logs them to the "orvid.trace" category, only when
 * ORVID_TRACE is "1".
 */
#include "profiles/profile_trace.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <cstdarg>
#include <cstdio>

namespace orvid {

namespace {

bool TraceEnabled()
{
    // Read once; later changes to the variable are ignored.
    static const bool enabled = qEnvironmentVariable("ORVID_TRACE") == QLatin1String("1");
    return enabled;
}

const QLoggingCategory& TraceCategory()
{
    static const QLoggingCategory category("orvid.trace");
    return category;
}

} // namespace

void ProfileTrace(const char* format, ...)
{
    if (!TraceEnabled()) {
        return;
    }
    char buffer[1024];
    va_list args;
    va_start(args, format);
    // Text beyond 1023 bytes is cut off.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    qCInfo(TraceCategory(), "%s", buffer);
}

} // namespace orvid

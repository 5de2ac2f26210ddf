/*
 * Routes trace text to one Qt logging category, whose debug level decides whether anything is
 * written. Each entry point checks traceEnabled first, so disabled traces skip conversion and
 * formatting. emitLine then strips trailing line breaks and logs the line.
 */
#include "platform/trace.h"

#include <QByteArray>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace orvid::platform {

namespace {

QLoggingCategory& category()
{
    // Debug level is off by default; ORVID_TRACE=1 turns it on once, when the category is made.
    static QLoggingCategory cat("orvid.trace", QtInfoMsg);
    static std::once_flag once;
    // call_once reads the environment only on the first call, so a later setTraceEnabled is not
    // undone.
    std::call_once(once, [] {
        const char* env = std::getenv("ORVID_TRACE");
        if (env && std::strcmp(env, "1") == 0)
            cat.setEnabled(QtDebugMsg, true);
    });
    return cat;
}

void emitLine(QByteArray line)
{
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    // Passing the text through "%s" keeps any percent signs in it from being read as a format.
    QMessageLogger(nullptr, 0, nullptr).debug(category(), "%s", line.constData());
}

} // namespace

const QLoggingCategory& traceCategory()
{
    return category();
}

bool traceEnabled()
{
    return category().isDebugEnabled();
}

void setTraceEnabled(bool on)
{
    category().setEnabled(QtDebugMsg, on);
}

void trace(std::string_view text)
{
    if (!traceEnabled())
        return;
    emitLine(QByteArray(text.data(), static_cast<qsizetype>(text.size())));
}

void trace(const char* text)
{
    trace(std::string_view(text ? text : ""));
}

void trace(const QString& text)
{
    if (!traceEnabled())
        return;
    emitLine(text.toUtf8());
}

void tracef(const char* format, ...)
{
    if (!traceEnabled())
        return;
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf consumes its list, so it measures with a copy and the second pass
    // formats from the untouched args.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    // A negative count means formatting failed, and then nothing is traced.
    if (n >= 0) {
        std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
        std::vsnprintf(buffer.data(), buffer.size(), format, args);
        emitLine(QByteArray(buffer.data(), n));
    }
    va_end(args);
}

} // namespace orvid::platform

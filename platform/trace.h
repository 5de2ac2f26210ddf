#pragma once
// Diagnostic traces: the texts go, as given (UTF-8), to the Qt logging category "orvid.trace".
// Off by default; ORVID_TRACE=1 in the environment turns them on (as does the Qt rule
// "orvid.trace.debug=true").

#include <QLoggingCategory>
#include <QString>
#include <string_view>

namespace orvid::platform {

const QLoggingCategory& traceCategory();
bool traceEnabled();
/// Turns the category on or off for this process (tests, or a setting).
void setTraceEnabled(bool on);

/// Writes `text` (UTF-8) as one trace line; a trailing line break is dropped.
void trace(std::string_view text);
void trace(const char* text);
void trace(const QString& text);
/// printf-style: trace("软件标示：%d", number). The format is UTF-8.
void tracef(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

} // namespace orvid::platform

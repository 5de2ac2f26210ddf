// Debug traces of the stored-data code: the Qt logging category "orvid.trace", written only when
// ORVID_TRACE=1 is set. The texts are UTF-8.
#pragma once

namespace orvid {

void ProfileTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

} // namespace orvid

// Control names numbered by a suffix ("key_12", "color_option_3"): the prefix up to and including
// the last underscore, and the decimal number after it.
#pragma once

#include <QString>

namespace orvid {

struct IndexedName
{
    bool indexed = false; // the name has an underscore
    QString prefix;       // up to and including the last underscore
    int number = 0;       // the digits after it, read up to the first non-digit (none: 0)
};

// "key_12" gives "key_" and 12, "key_x" gives "key_" and 0, "key_7a" gives "key_" and 7; a name
// without an underscore is not indexed. A number too large for an int is read as the largest int.
IndexedName SplitIndexedName(const QString& name);

} // namespace orvid

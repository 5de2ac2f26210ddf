/*
 * Resolves a script's button name to a position: row names are checked first, then a plain decimal
 * number.
 */
#include "devices/mouse_button_table.h"

#include <cstdlib>
#include <strings.h>

namespace orvid {

int MouseButtonOfName(const char* name)
{
    if (name == nullptr || *name == '\0') {
        return -1;
    }
    for (int p = 0; p < kMouseButtons; ++p) {
        // Case is ignored, and the first matching row wins.
        if (strcasecmp(name, kMouseButtonRows[static_cast<std::size_t>(p)].scriptName) == 0) {
            return p;
        }
    }
    char* end = nullptr;
    const long number = std::strtol(name, &end, 10);
    // The whole text must be consumed, so "3x" is rejected, while strtol accepts leading blanks
    // and a sign, as in " +3". Values −1 and 11 are out of range.
    if (end != name && *end == '\0' && number >= 0 && number < kMouseButtons) {
        return static_cast<int>(number);
    }
    return -1;
}

} // namespace orvid

/*
 * Builds and splits interface paths, which are a node path with "&mi_XX&colYY" appended. Markers
 * are found without regard to letter case, numbers after them are read as hexadecimal, and the
 * node path is cut at the last "&mi_".
 */
#include "device_io/hid_path.h"
#include "platform/hex_digit.h"

#include <cctype>
#include <cstdio>

namespace orvid {

namespace {

// Plain scan of every position; returns the first match, or the last when `last` is set, and npos
// for an empty marker or a text shorter than it.
size_t findNoCase(std::string_view text, std::string_view marker, bool last)
{
    if (marker.empty() || text.size() < marker.size())
        return std::string_view::npos;
    size_t found = std::string_view::npos;
    for (size_t i = 0; i + marker.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < marker.size() && std::tolower(static_cast<unsigned char>(text[i + k])) ==
                                        std::tolower(static_cast<unsigned char>(marker[k])))
            ++k;
        if (k == marker.size()) {
            found = i;
            if (!last)
                break;
        }
    }
    return found;
}

} // namespace

uint32_t hidPathNumberAfter(std::string_view path, std::string_view marker)
{
    // Uses the first occurrence of the marker.
    size_t at = findNoCase(path, marker, false);
    if (at == std::string_view::npos)
        return 0;
    uint32_t value = 0;
    // Reads at most 8 hex digits so the value fits 32 bits, stopping at the first non-digit:
    // "&mi_01&col04" with marker "&mi_" gives 0x01, since '&' ends the digits.
    for (size_t i = at + marker.size(); i < path.size() && i < at + marker.size() + 8; ++i) {
        const int d = HexDigitValue(path[i]);
        if (d < 0)
            break;
        value = value << 4 | static_cast<uint32_t>(d);
    }
    return value;
}

std::string makeHidInterfacePath(const std::string& nodePath, uint32_t interfaceNumber,
                                 uint32_t collectionNumber)
{
    char suffix[40];
    // %02x writes at least two lowercase digits, so interface 1 and collection 4 give
    // "&mi_01&col04". Larger numbers widen the field, and 40 bytes hold even two 8-digit numbers.
    std::snprintf(suffix, sizeof(suffix), "&mi_%02x&col%02x", interfaceNumber, collectionNumber);
    return nodePath + suffix;
}

std::string hidNodePathOf(std::string_view interfacePath)
{
    // The last "&mi_" is taken, so an earlier "&mi_" inside the node path itself stays part of it.
    size_t at = findNoCase(interfacePath, "&mi_", true);
    return at == std::string_view::npos ? std::string() : std::string(interfacePath.substr(0, at));
}

} // namespace orvid

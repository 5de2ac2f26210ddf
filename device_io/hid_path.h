#pragma once
// Interface paths: a node path followed by "&mi_XX&colYY" (hexadecimal), for example
// "hidraw:/dev/hidraw3&mi_01&col04" or "devsim:/tmp/sim/nodes/kb-wired-if1&mi_01&col04".

#include <cstdint>
#include <string>
#include <string_view>

namespace orvid {

// The hexadecimal number right after `marker` (searched without regard to letter case), 0 when the
// marker is missing or no hex digit follows it.
uint32_t hidPathNumberAfter(std::string_view path, std::string_view marker);
inline uint32_t hidPathInterfaceNumber(std::string_view path)
{
    return hidPathNumberAfter(path, "&mi_");
}
inline uint32_t hidPathCollectionNumber(std::string_view path)
{
    return hidPathNumberAfter(path, "&col");
}

std::string makeHidInterfacePath(const std::string& nodePath, uint32_t interfaceNumber,
                                 uint32_t collectionNumber);

// The node path of an interface path: everything before its last "&mi_"; empty when it has none.
std::string hidNodePathOf(std::string_view interfacePath);

} // namespace orvid

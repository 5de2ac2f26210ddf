/*
 * Finds a kind's row in kDeviceTabImages, returning the last row only for kinds that no row names.
 */
#include "app/device_tab_images.h"

namespace orvid {

const DeviceTabImage* FindDeviceTabImage(int kind, int subKind)
{
    bool kindNamed = false;
    for (const DeviceTabImage& row : kDeviceTabImages) {
        if (row.kind != kind)
            continue;
        kindNamed = true;
        if (row.subKind < 0 || row.subKind == subKind)
            return &row;
    }
    if (kindNamed)
        return nullptr;
    return &kDeviceTabImages.back();
}

} // namespace orvid

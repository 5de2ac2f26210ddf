// What of the power display a device has; the device tells it (see PowerDisplayPartsOf).
#pragma once

namespace orvid {

// The wireless logo that follows the status's wireless flag, and the phone on a charger.
struct PowerDisplayParts
{
    bool wirelessLogo = false;
    bool phoneCharger = false;
};

} // namespace orvid

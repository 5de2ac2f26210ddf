// The device memory regions as a reader wants to see them: each region decoded in the terms of the
// device that holds it (key indices with the key positions their codes belong to, the settings
// blocks field by field, the macro area macro by macro, ...). `dump` prints this above the hex.
#pragma once

#include "tools/devsim/sim_device.h"

#include <string>

namespace orvid::devsim {

// Lines of text; "" when the region has no decoded form.
std::string DecodeRegion(const SimDevice& device, RegionId region);

} // namespace orvid::devsim

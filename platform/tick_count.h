#pragma once
// The program's millisecond tick: a monotonic clock, wrapping at 2^32 like the desktop tick it
// stands in for. Differences of two ticks (unsigned) are elapsed milliseconds.

#include <chrono>
#include <cstdint>

namespace orvid::platform {

inline std::uint32_t tickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

} // namespace orvid::platform

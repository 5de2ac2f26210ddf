#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace orvid::bench {

// The sample at fraction p (0..1) of the sorted samples, nearest rank; -1 when there is none.
inline double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * double(v.size() - 1) + 0.5))];
}

} // namespace orvid::bench

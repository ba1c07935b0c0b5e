#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace qrx {

/// The median of a benchmark's samples (the mean of the middle two for an even count);
/// 0 for none.
inline double median(std::vector<double> samples) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    const std::size_t n = samples.size();
    return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

} // namespace qrx

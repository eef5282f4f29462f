#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora::bench {

// The middle of the samples, the mean of the two middle ones for an even count; NaN for none.
inline double median(std::vector<double> samples) {
  if (samples.empty()) return std::nan("");
  std::sort(samples.begin(), samples.end());
  const std::size_t n = samples.size();
  return n % 2 ? samples[n / 2] : (samples[n / 2 - 1] + samples[n / 2]) / 2;
}

}  // namespace velmora::bench

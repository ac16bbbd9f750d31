/*
 * Fits a list of daily zone offsets to a number of days, cutting it short or continuing its last
 * step around the zones.
 */
#include "core/model/rotation.h"

#include <cmath>
#include <cstddef>
#include <cstdint>

namespace kelvora {

std::vector<int> extendRotation(const std::vector<int>& rotation, double n, int zoneCount) {
  // A day count beyond any competition is as unusable as a fraction; refuse it before allocating.
  constexpr double kMostDays = 10000;
  if (!std::isfinite(n) || n < 1 || n != std::floor(n) || n > kMostDays) return rotation;
  const auto count = static_cast<std::size_t>(n);
  const auto length = static_cast<std::int64_t>(rotation.size());
  const std::int64_t last = rotation.empty() ? 0 : rotation.back();
  const std::int64_t step = length >= 2 ? last - rotation[rotation.size() - 2] : 2;
  std::vector<int> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i < rotation.size()) {
      out.push_back(rotation[i]);
      continue;
    }
    if (zoneCount <= 0) {
      out.push_back(0);
      continue;
    }
    // Counts days past the last existing entry: {0, 2} for 4 days and 5 zones continues with 4,
    // then 6 % 5 = 1.
    const auto ahead = static_cast<std::int64_t>(i) - length + 1;
    std::int64_t entry = (last + step * ahead) % zoneCount;
    // The remainder takes the sign of a falling step: {3, 1} gives -1, which becomes 4 of 5 zones.
    if (entry < 0) entry += zoneCount;
    out.push_back(static_cast<int>(entry));
  }
  return out;
}

}  // namespace kelvora

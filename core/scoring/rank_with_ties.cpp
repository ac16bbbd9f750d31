#include "core/scoring/rank_with_ties.h"

#include "core/model/numbers.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kelvora {

std::vector<double> rankWithTies(std::size_t count, const RankCompare& compare,
                                 EqualPositions mode) {
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
  std::vector<double> positions(count, 0.0);
  std::size_t start = 0;
  while (start < count) {
    std::size_t end = start;
    while (end + 1 < count && compare(order[start], order[end + 1]) == 0) ++end;
    const double best = static_cast<double>(start + 1);
    const double position =
        mode == EqualPositions::Averaged ? (best + static_cast<double>(end + 1)) / 2 : best;
    for (std::size_t i = start; i <= end; ++i) positions[order[i]] = position;
    start = end + 1;
  }
  return positions;
}

int compareHigherFirstTotal(double a, double b) {
  const bool aNaN = std::isnan(a);
  const bool bNaN = std::isnan(b);
  if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
  if (a == b) return 0;
  return a > b ? -1 : 1;
}

double rankingPoints(double points) { return roundHalfUp(points, 6); }

double rankingWeight(double weightKg) { return round4(weightKg); }

}  // namespace kelvora

#include "core/scoring/rank_with_ties.h"

#include <cmath>

namespace kelvora {

std::vector<double> rankWithTies(std::size_t count, const RankCompare& compare,
                                 EqualPositions mode) {
  return rankIndexes(count, compare, mode);
}

int compareHigherFirstTotal(double a, double b) {
  const bool aNaN = std::isnan(a);
  const bool bNaN = std::isnan(b);
  if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
  if (a == b) return 0;
  return a > b ? -1 : 1;
}

// floor(x * 10^d + 0.5): halves upwards; the value is only compared, so it is not scaled back.
double rankingPoints(double points) { return std::floor(points * 1e6 + 0.5); }

double rankingWeight(double weightKg) { return std::floor(weightKg * 1e4 + 0.5); }

}  // namespace kelvora

// Positions for a list under a comparator, runs of equal items sharing the run's best place or
// the mean of its places. Every table of the program ranks through here.
#pragma once

#include "core/model/rule_set.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

namespace kelvora {

// Compares the items at two indexes: negative when the first goes before the second, 0 when
// they are equal.
using RankCompare = std::function<double(std::size_t, std::size_t)>;

// Lists up to this long are sorted in place by insertion.
inline constexpr std::size_t kInsertionSortLimit = 24;

// One position per item, in input order (a stable sort, so equal items keep their order); the
// engine's inner loops hand in `order` and `positions` to reuse them from one list to the next.
template <class Compare>
void rankIndexesInto(std::size_t count, Compare compare, EqualPositions mode,
                     std::vector<std::size_t>& order, std::vector<double>& positions) {
  order.resize(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
  if (count <= kInsertionSortLimit) {
    // A sub-zone or a small field: an insertion sort is as stable and needs no merge buffer.
    for (std::size_t i = 1; i < count; ++i) {
      const std::size_t item = order[i];
      std::size_t at = i;
      for (; at > 0 && compare(item, order[at - 1]) < 0; --at) order[at] = order[at - 1];
      order[at] = item;
    }
  } else {
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return compare(a, b) < 0; });
  }
  positions.assign(count, 0.0);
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
}

template <class Compare>
std::vector<double> rankIndexes(std::size_t count, Compare compare, EqualPositions mode) {
  std::vector<std::size_t> order;
  std::vector<double> positions;
  rankIndexesInto(count, compare, mode, order, positions);
  return positions;
}

std::vector<double> rankWithTies(std::size_t count, const RankCompare& compare,
                                 EqualPositions mode);

template <class T, class Compare>
std::vector<double> rankWithTies(const std::vector<T>& items, Compare compare,
                                 EqualPositions mode) {
  return rankIndexes(
      items.size(), [&](std::size_t a, std::size_t b) { return compare(items[a], items[b]); },
      mode);
}

// b - a: the higher value goes first.
inline double compareHigherFirst(double a, double b) { return b - a; }

// The same order as compareHigherFirst, but a total one: NaN counts as the lowest value and
// equals itself, so a value that did not read can never upset the sort.
inline int compareHigherFirstTotal(double a, double b) {
  const bool aNaN = std::isnan(a);
  const bool bNaN = std::isnan(b);
  if (aNaN || bNaN) return aNaN == bNaN ? 0 : (aNaN ? 1 : -1);
  if (a == b) return 0;
  return a > b ? -1 : 1;
}

// The values the engine ranks by are compared after rounding, so that floating-point noise
// (10 * 1.06 against 10 + 10 * 0.06) cannot decide a place. The results are for comparing
// only: the value rounded to 6 (points) or 4 (weights) decimals, times 10^6 or 10^4.
// floor(x * 10^d + 0.5): halves upwards; the value is only compared, so it is not scaled back.
inline double rankingPoints(double points) { return std::floor(points * 1e6 + 0.5); }
inline double rankingWeight(double weightKg) { return std::floor(weightKg * 1e4 + 0.5); }

}  // namespace kelvora

// Positions for a list under a comparator, runs of equal items sharing the run's best place or
// the mean of its places. Every table of the program ranks through here.
#pragma once

#include "core/model/rule_set.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <vector>

namespace kelvora {

// Compares the items at two indexes: negative when the first goes before the second, 0 when
// they are equal.
using RankCompare = std::function<double(std::size_t, std::size_t)>;

// One position per item, in input order (a stable sort, so equal items keep their order).
template <class Compare>
std::vector<double> rankIndexes(std::size_t count, Compare compare, EqualPositions mode) {
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i) order[i] = i;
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
int compareHigherFirstTotal(double a, double b);

// The values the engine ranks by are compared after rounding, so that floating-point noise
// (10 * 1.06 against 10 + 10 * 0.06) cannot decide a place. The results are for comparing
// only: the value rounded to 6 (points) or 4 (weights) decimals, times 10^6 or 10^4.
double rankingPoints(double points);
double rankingWeight(double weightKg);

}  // namespace kelvora

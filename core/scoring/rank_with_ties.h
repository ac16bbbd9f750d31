// Positions for a list under a comparator, runs of equal items sharing the run's best place or
// the mean of its places. Every table of the program ranks through here.
#pragma once

#include "core/model/rule_set.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace kelvora {

// Compares the items at two indexes: negative when the first goes before the second, 0 when
// they are equal.
using RankCompare = std::function<double(std::size_t, std::size_t)>;

// One position per item, in input order (a stable sort, so equal items keep their order).
std::vector<double> rankWithTies(std::size_t count, const RankCompare& compare,
                                 EqualPositions mode);

template <class T, class Compare>
std::vector<double> rankWithTies(const std::vector<T>& items, Compare compare,
                                 EqualPositions mode) {
  return rankWithTies(
      items.size(), [&](std::size_t a, std::size_t b) { return compare(items[a], items[b]); },
      mode);
}

// b - a: the higher value goes first.
inline double compareHigherFirst(double a, double b) { return b - a; }

// The same order as compareHigherFirst, but a total one: NaN counts as the lowest value and
// equals itself, so a value that did not read can never upset the sort.
int compareHigherFirstTotal(double a, double b);

// The values the engine ranks by are compared after rounding, so that floating-point noise
// (10 * 1.06 against 10 + 10 * 0.06) cannot decide a place.
double rankingPoints(double points);   // 6 decimals
double rankingWeight(double weightKg);  // 4 decimals

}  // namespace kelvora

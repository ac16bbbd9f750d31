/*
 * Hands the std::function form of the comparator on to the rankIndexes template.
 */
#include "core/scoring/rank_with_ties.h"

namespace kelvora {

std::vector<double> rankWithTies(std::size_t count, const RankCompare& compare,
                                 EqualPositions mode) {
  return rankIndexes(count, compare, mode);
}

}  // namespace kelvora

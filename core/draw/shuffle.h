// The Fisher-Yates shuffle of the draws, reading its numbers from a RandomSource.
#pragma once

#include "core/model/random_source.h"

#include <cmath>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace kelvora {

// The index to swap with index i for a number from the source: floor(random × (i + 1)). A number
// outside [0, 1) (1.0 included, NaN) is held to the indexes 0 to i, so no source can index out of
// range.
inline std::size_t swapIndex(double random, std::size_t i) {
  const double scaled = std::floor(random * static_cast<double>(i + 1));
  if (!(scaled >= 0)) return 0;  // negative or NaN
  if (scaled >= static_cast<double>(i)) return i;
  return static_cast<std::size_t>(scaled);
}

// Shuffles in place: for i from the last index down to 1, swap items i and swapIndex(random(), i).
// Reads size − 1 numbers (none for fewer than two items).
template <class T>
void shuffleInPlace(std::vector<T>& items, const RandomSource& random) {
  for (std::size_t i = items.size(); i-- > 1;) {
    const std::size_t j = swapIndex(random(), i);
    if (j != i) std::swap(items[i], items[j]);
  }
}

// A shuffled copy; the list itself is not changed.
std::vector<std::string> shuffle(const std::vector<std::string>& items, const RandomSource& random);

}  // namespace kelvora

#include "core/draw/shuffle.h"

#include <cmath>

namespace kelvora {

std::size_t swapIndex(double random, std::size_t i) {
  const double scaled = std::floor(random * static_cast<double>(i + 1));
  if (!(scaled >= 0)) return 0;  // negative or NaN
  if (scaled >= static_cast<double>(i)) return i;
  return static_cast<std::size_t>(scaled);
}

std::vector<std::string> shuffle(const std::vector<std::string>& items,
                                 const RandomSource& random) {
  std::vector<std::string> out = items;
  shuffleInPlace(out, random);
  return out;
}

}  // namespace kelvora

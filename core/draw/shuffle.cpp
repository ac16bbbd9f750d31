/*
 * Builds the copying shuffle on the in-place one, so both use up the same random numbers.
 */
#include "core/draw/shuffle.h"

namespace kelvora {

std::vector<std::string> shuffle(const std::vector<std::string>& items,
                                 const RandomSource& random) {
  std::vector<std::string> out = items;
  shuffleInPlace(out, random);
  return out;
}

}  // namespace kelvora

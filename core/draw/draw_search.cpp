/*
 * Runs the retry loop behind a random draw, and turns shuffled index orders back into lists of ids
 * so that shuffling moves numbers rather than strings.
 */
#include "core/draw/draw_search.h"

#include "core/draw/shuffle.h"

#include <numeric>

namespace kelvora {

DrawOrder bestOfAttempts(const std::function<DrawOrder()>& attempt,
                         const std::function<std::size_t(const DrawOrder&)>& findings) {
  constexpr int kAttempts = 20;
  DrawOrder best;
  std::size_t bestCount = 0;
  for (int tried = 0; tried < kAttempts; ++tried) {
    DrawOrder draw = attempt();
    const std::size_t count = findings(draw);
    // The first attempt is taken whatever its count: bestCount starts at 0, and no count is below
    // that.
    if (tried == 0 || count < bestCount) {
      best = std::move(draw);
      bestCount = count;
    }
    if (bestCount == 0) break;
  }
  return best;
}

void shuffleIndexes(std::vector<std::size_t>& order, const RandomSource& random) {
  std::iota(order.begin(), order.end(), std::size_t{0});
  shuffleInPlace(order, random);
}

std::vector<std::string> idsAt(const std::vector<std::string>& ids,
                               const std::vector<std::size_t>& order) {
  std::vector<std::string> out;
  out.reserve(order.size());
  // Every index must be below ids.size().
  for (const std::size_t index : order) out.push_back(ids[index]);
  return out;
}

}  // namespace kelvora

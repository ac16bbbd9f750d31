// Pieces shared by the bank and feeder draws: the attempts loop and team orders as indexes.
#pragma once

#include "core/model/competition.h"
#include "core/model/random_source.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace kelvora {

// Up to 20 attempts; an attempt is kept when it has strictly fewer findings than the best so far,
// so the earlier of two equal ones stays, and the search stops once the best has none.
DrawOrder bestOfAttempts(const std::function<DrawOrder()>& attempt,
                         const std::function<std::size_t(const DrawOrder&)>& findings);

// The indexes 0 to count − 1, shuffled.
std::vector<std::size_t> shuffledIndexes(std::size_t count, const RandomSource& random);

// The ids at the given indexes, in that order.
std::vector<std::string> idsAt(const std::vector<std::string>& ids,
                               const std::vector<std::size_t>& order);

}  // namespace kelvora

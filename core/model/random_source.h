// The replaceable source of randomness of the draws: numbers in [0, 1).
#pragma once

#include <functional>

namespace kelvora {

using RandomSource = std::function<double()>;

// 53 random bits of a 64-bit Mersenne Twister seeded from the system.
RandomSource defaultRandomSource();

}  // namespace kelvora

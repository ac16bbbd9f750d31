#include "core/model/random_source.h"

#include <array>
#include <memory>
#include <random>

namespace kelvora {

RandomSource defaultRandomSource() {
  std::random_device device;
  std::array<std::random_device::result_type, 8> seed{};
  for (auto& word : seed) word = device();
  std::seed_seq sequence(seed.begin(), seed.end());
  // Shared so that copies of the source continue one sequence instead of repeating it.
  auto engine = std::make_shared<std::mt19937_64>(sequence);
  return [engine] {
    constexpr double kTwoToMinus53 = 1.0 / 9007199254740992.0;
    return static_cast<double>((*engine)() >> 11) * kTwoToMinus53;
  };
}

}  // namespace kelvora

// Random sources with a fixed sequence for the draw tests, counting the numbers they give.
#pragma once

#include "core/model/random_source.h"

#include <cstdint>
#include <memory>

namespace kelvora::test {

class FixedRandom {
 public:
  // Always the same number (0 moves the first item of every shuffle to the end).
  static FixedRandom constant(double value) { return FixedRandom(false, value, 0); }

  // A linear congruential sequence: s = s × 1664525 + 1013904223 mod 2^32, giving s / 2^32.
  static FixedRandom lcg(std::uint32_t seed) { return FixedRandom(true, 0, seed); }

  // The source to hand to a draw; every copy reads the same sequence and counter.
  RandomSource source() const {
    return [state = m_state] {
      ++state->reads;
      if (!state->congruential) return state->constant;
      state->seed = state->seed * 1664525u + 1013904223u;
      return static_cast<double>(state->seed) / 4294967296.0;
    };
  }

  long long reads() const { return m_state->reads; }

 private:
  struct State {
    bool congruential = false;
    double constant = 0;
    std::uint32_t seed = 0;
    long long reads = 0;
  };

  FixedRandom(bool congruential, double constant, std::uint32_t seed)
      : m_state(std::make_shared<State>()) {
    m_state->congruential = congruential;
    m_state->constant = constant;
    m_state->seed = seed;
  }

  std::shared_ptr<State> m_state;
};

}  // namespace kelvora::test

/*
 * Checks the sources of randomness: identifiers must have the right form and not repeat, and
 * random numbers must be evenly spread, fine-grained and shared between copies of one source.
 */
#include "core/model/ids.h"
#include "core/model/random_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <set>
#include <string>

namespace kelvora {
namespace {

TEST(Ids, NewIdIsALowerCaseVersion4Uuid) {
  // The fixed 4 is the UUID version, and the 8, 9, a or b opening the fourth group is the variant.
  const std::regex uuid("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string id = newId();
    ASSERT_TRUE(std::regex_match(id, uuid)) << id;
    ASSERT_TRUE(seen.insert(id).second) << "repeated " << id;
  }
}

TEST(RandomSource, DrawsAre53BitNumbersInTheUnitInterval) {
  const RandomSource random = defaultRandomSource();
  bool finerThan32Bits = false;
  double sum = 0;
  constexpr int kDraws = 10000;
  for (int i = 0; i < kDraws; ++i) {
    const double value = random();
    ASSERT_GE(value, 0.0);
    ASSERT_LT(value, 1.0);
    // The factor is 2^32, so a draw built from only 32 bits would always scale to a whole number.
    const double scaled = value * 4294967296.0;
    finerThan32Bits = finerThan32Bits || scaled != std::floor(scaled);
    sum += value;
  }
  EXPECT_TRUE(finerThan32Bits);
  EXPECT_NEAR(sum / kDraws, 0.5, 0.02);
}

TEST(RandomSource, CopiesContinueOneSequenceAndSourcesDiffer) {
  const RandomSource first = defaultRandomSource();
  const RandomSource copy = first;  // NOLINT(performance-unnecessary-copy-initialization)
  const RandomSource other = defaultRandomSource();
  std::set<double> seen;
  bool othersDiffer = false;
  for (int i = 0; i < 100; ++i) {
    // A copy with its own state would repeat the number just drawn from first, and this second
    // insert would fail.
    ASSERT_TRUE(seen.insert(first()).second);
    ASSERT_TRUE(seen.insert(copy()).second);
    othersDiffer = othersDiffer || other() != first();
  }
  EXPECT_TRUE(othersDiffer);
}

}  // namespace
}  // namespace kelvora

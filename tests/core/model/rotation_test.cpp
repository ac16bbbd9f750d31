/*
 * Runs extendRotation over a table of rotations, day counts and zone counts and compares the whole
 * vector it returns.
 */
#include "core/model/rotation.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace kelvora {
namespace {

struct RotationCase {
  const char* what;
  std::vector<int> rotation;
  // A double, so that rows can pass 2.5 and NaN, which leave the rotation as it was.
  double days;
  int zones;
  std::vector<int> expected;
};

TEST(ExtendRotation, KeepsTheFirstDaysAndContinuesTheLastStep) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // An added day is the previous offset plus the last step, wrapped into the zones: {3, 1} with 4
  // zones steps by -2, so 1 - 2 = -1 becomes 3. Given entries aren't wrapped: 7 stays with 3
  // zones.
  const RotationCase cases[] = {
      {"longer continues step 2", {0, 2, 4}, 5, 6, {0, 2, 4, 0, 2}},
      {"shorter keeps the first days", {0, 2, 4}, 2, 6, {0, 2}},
      {"same length unchanged", {0, 2, 4}, 3, 6, {0, 2, 4}},
      {"one entry steps by 2", {0}, 3, 4, {0, 2, 0}},
      {"step from the last two", {0, 3}, 4, 5, {0, 3, 1, 4}},
      {"empty steps on from 0", {}, 3, 6, {2, 4, 0}},
      {"falling step never negative", {3, 1}, 4, 4, {3, 1, 3, 1}},
      {"step larger than the zones", {0, 7}, 3, 3, {0, 7, 2}},
      {"no zones adds zeros", {0, 2}, 4, 0, {0, 2, 0, 0}},
      {"zero days unchanged", {0, 2, 4}, 0, 6, {0, 2, 4}},
      {"negative days unchanged", {0, 2}, -1, 6, {0, 2}},
      {"fraction unchanged", {0, 2}, 2.5, 6, {0, 2}},
      {"not a number unchanged", {0, 2}, nan, 6, {0, 2}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(extendRotation(c.rotation, c.days, c.zones), c.expected) << c.what;
}

}  // namespace
}  // namespace kelvora

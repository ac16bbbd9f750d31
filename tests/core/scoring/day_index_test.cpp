#include "core/scoring/day_index.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvora {
namespace {

TEST(IdMap, FindsEveryIdAfterGrowingPastItsReserve) {
  // Ids that share their first and last eight bytes and their length differ only in the middle,
  // so probing and the key comparison, not the hash alone, must tell them apart.
  std::vector<std::string> ids;
  for (int i = 0; i < 300; ++i)
    ids.push_back("0b5c1d2e-aaaa-4bbb-" + std::to_string(1000 + i) + "-0123456789ab");
  ids.push_back("");
  ids.push_back("a");
  ids.push_back("short-id");
  for (const std::size_t reserved : {std::size_t{0}, std::size_t{3}, ids.size()}) {
    IdMap map;
    map.reserve(reserved);
    for (std::size_t i = 0; i < ids.size(); ++i) map.assign(ids[i], static_cast<int>(i));
    EXPECT_EQ(map.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(map.find(ids[i]), static_cast<int>(i)) << ids[i];
    EXPECT_EQ(map.find("0b5c1d2e-aaaa-4bbb-9999-0123456789ab"), -1);
    EXPECT_EQ(map.find("b"), -1);
  }
  EXPECT_EQ(IdMap().find("a"), -1);
}

TEST(IdMap, AssignKeepsTheLastIndexAndAddTheFirst) {
  IdMap map;
  map.assign("x", 1);
  map.assign("x", 2);
  map.add("y", 3);
  map.add("y", 4);
  EXPECT_EQ(map.find("x"), 2);
  EXPECT_EQ(map.find("y"), 3);
  EXPECT_EQ(map.size(), 2u);
}

}  // namespace
}  // namespace kelvora

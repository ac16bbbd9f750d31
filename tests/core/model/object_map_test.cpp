#include "core/model/object_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kelvora {
namespace {

// The map as a plain list searched in order: what the indexed map must always agree with.
struct ListedMap {
  std::vector<std::pair<std::string, int>> entries;

  std::vector<std::pair<std::string, int>>::iterator at(const std::string& key) {
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->first == key) return it;
    return entries.end();
  }
  void set(const std::string& key, int value) {
    if (auto it = at(key); it != entries.end()) {
      it->second = value;
      return;
    }
    auto place = entries.end();
    if (isArrayIndexKey(key)) {
      place = entries.begin();
      while (place != entries.end() && isArrayIndexKey(place->first) &&
             arrayIndexKeyLess(place->first, key))
        ++place;
    }
    entries.insert(place, {key, value});
  }
  void erase(const std::string& key) {
    if (auto it = at(key); it != entries.end()) entries.erase(it);
  }
};

// Maps growing past the size where look-ups switch to the index and shrinking back below it,
// with index keys landing in the middle, must find every key where the list does.
TEST(ObjectMap, LookUpsAgreeWithTheOrderedEntriesThroughEveryChange) {
  std::vector<std::string> keys;
  for (int i = 0; i < 60; ++i) {
    keys.push_back(std::to_string(i * 7 % 61));  // array indexes, out of order
    keys.push_back("angler-" + std::to_string(i));
  }
  keys.push_back("007");  // not an index: it keeps its insertion place
  keys.push_back("4294967295");

  std::uint32_t state = 12345;
  const auto next = [&](std::uint32_t n) {
    state = state * 1103515245u + 12345u;
    return (state >> 8) % n;
  };
  ObjectMap<int> map;
  ListedMap listed;
  for (int step = 0; step < 2000; ++step) {
    const std::string& key = keys[next(static_cast<std::uint32_t>(keys.size()))];
    // Grow for a while, then shrink, so the map crosses the indexed size both ways.
    const bool growing = (step / 400) % 2 == 0;
    if (next(10) < (growing ? 8u : 3u)) {
      map.set(key, step);
      listed.set(key, step);
    } else {
      EXPECT_EQ(map.erase(key), listed.at(key) != listed.entries.end()) << step;
      listed.erase(key);
    }
    ASSERT_EQ(std::vector<ObjectMap<int>::Entry>(map.begin(), map.end()), listed.entries) << step;
    for (const auto& probe : keys) {
      const int* found = map.find(probe);
      const auto expected = listed.at(probe);
      ASSERT_EQ(found != nullptr, expected != listed.entries.end()) << step << " " << probe;
      if (found) {
        ASSERT_EQ(*found, expected->second) << step << " " << probe;
      }
    }
  }

  // A copy and a map read from the same entries look up alike.
  const ObjectMap<int> copy = map;
  const ObjectMap<int> read =
      ObjectMap<int>::fromDistinctEntries({listed.entries.rbegin(), listed.entries.rend()});
  for (const auto& [key, value] : listed.entries) {
    ASSERT_NE(copy.find(key), nullptr);
    ASSERT_NE(read.find(key), nullptr);
    EXPECT_EQ(*read.find(key), value);
  }
}

}  // namespace
}  // namespace kelvora

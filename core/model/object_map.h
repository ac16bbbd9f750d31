// A JSON object of the record (catches by angler id, handicaps by key, ...) with the key order a
// browser gives such an object: keys that are array indexes ("0", "7", "12") first in ascending
// numeric order, then every other key in the order it was added.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora {

// Whether a script object would treat the key as an array index: "0" or a decimal without a
// leading zero below 2^32 - 1.
bool isArrayIndexKey(std::string_view key);

// Whether index key a sorts before index key b (both isArrayIndexKey).
bool arrayIndexKeyLess(std::string_view a, std::string_view b);

template <class T>
class ObjectMap {
 public:
  using Entry = std::pair<std::string, T>;
  using const_iterator = typename std::vector<Entry>::const_iterator;
  using iterator = typename std::vector<Entry>::iterator;

  ObjectMap() = default;
  ObjectMap(std::initializer_list<Entry> entries) {
    for (const auto& entry : entries) set(entry.first, entry.second);
  }

  // From entries with distinct keys (the members of one JSON object), laid out as a browser lays
  // them out; n log n where adding them one by one would be quadratic.
  static ObjectMap fromDistinctEntries(std::vector<Entry> entries) {
    ObjectMap map;
    const auto indexEnd = std::stable_partition(
        entries.begin(), entries.end(), [](const Entry& e) { return isArrayIndexKey(e.first); });
    std::sort(entries.begin(), indexEnd,
              [](const Entry& a, const Entry& b) { return arrayIndexKeyLess(a.first, b.first); });
    map.m_entries = std::move(entries);
    return map;
  }

  std::size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }
  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }

  const T* find(std::string_view key) const {
    for (const auto& entry : m_entries)
      if (entry.first == key) return &entry.second;
    return nullptr;
  }
  T* find(std::string_view key) {
    for (auto& entry : m_entries)
      if (entry.first == key) return &entry.second;
    return nullptr;
  }
  bool contains(std::string_view key) const { return find(key) != nullptr; }

  // Replaces the value in place when the key exists; otherwise adds it at the browser's place.
  T& set(std::string key, T value) {
    if (T* existing = find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    auto at = m_entries.end();
    if (isArrayIndexKey(key)) {
      at = m_entries.begin();
      while (at != m_entries.end() && isArrayIndexKey(at->first) &&
             arrayIndexKeyLess(at->first, key))
        ++at;
    }
    return m_entries.insert(at, Entry(std::move(key), std::move(value)))->second;
  }

  bool erase(std::string_view key) {
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
      if (it->first == key) {
        m_entries.erase(it);
        return true;
      }
    }
    return false;
  }

  bool operator==(const ObjectMap&) const = default;

 private:
  std::vector<Entry> m_entries;
};

}  // namespace kelvora

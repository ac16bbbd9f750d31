// A JSON object of the record (catches by angler id, handicaps by key, ...) with the key order a
// browser gives such an object: keys that are array indexes ("0", "7", "12") first in ascending
// numeric order, then every other key in the order it was added. Look-ups by key take constant
// time: beside the ordered entries a map of more than a few keys keeps a hash index of them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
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

// Positions of entries by the hash of their key, in an open-addressed table; it holds positions
// only, so moving the entries never invalidates it.
class KeyIndex {
 public:
  // Maps this small are searched in order: an index would cost more than it saves.
  static constexpr std::size_t kSearchLimit = 8;

  static std::uint32_t hashKey(std::string_view key);

  bool empty() const { return m_slots.empty(); }
  void clear() {
    m_slots.clear();
    m_used = 0;
  }
  // Indexes position `position` under `hash`.
  void add(std::uint32_t hash, std::size_t position);
  // An entry was inserted at `position`: the ones from there on moved back by one.
  void shiftFrom(std::size_t position);
  // The entry at `position` was erased: the ones behind it moved forward by one.
  void remove(std::size_t position);

  // The position whose key (keyAt(position)) equals key; -1 when none.
  template <class KeyAt>
  std::ptrdiff_t find(std::string_view key, KeyAt keyAt) const {
    return findWhere(hashKey(key), [&](std::size_t position) { return keyAt(position) == key; });
  }

  // The first position indexed under hash for which matches(position) holds; -1 when none.
  template <class Matches>
  std::ptrdiff_t findWhere(std::uint32_t hash, Matches matches) const {
    if (m_slots.empty()) return -1;
    const std::size_t mask = m_slots.size() - 1;
    for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
      const Slot& slot = m_slots[at];
      if (slot.position == 0) return -1;
      if (slot.hash == hash && matches(slot.position - 1))
        return static_cast<std::ptrdiff_t>(slot.position - 1);
    }
  }

  // Room for count positions without growing on the way.
  void reserve(std::size_t count);

 private:
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t position = 0;  // the entry's position + 1; 0 marks a free slot
  };
  void grow();

  std::vector<Slot> m_slots;  // a power of two in size, at most half used
  std::size_t m_used = 0;
};

template <class T>
class ObjectMap {
 public:
  using Entry = std::pair<std::string, T>;
  using const_iterator = typename std::vector<Entry>::const_iterator;
  // Values may be changed through it; keys must not (the index would no longer find them).
  using iterator = typename std::vector<Entry>::iterator;

  ObjectMap() = default;
  ObjectMap(std::initializer_list<Entry> entries) {
    for (const auto& entry : entries) set(entry.first, entry.second);
  }

  // From entries with distinct keys (the members of one JSON object), laid out as a browser lays
  // them out; n log n where adding them one by one would be quadratic.
  static ObjectMap fromDistinctEntries(std::vector<Entry> entries) {
    ObjectMap map;
    const auto isIndex = [](const Entry& e) { return isArrayIndexKey(e.first); };
    if (std::any_of(entries.begin(), entries.end(), isIndex)) {
      const auto indexEnd = std::stable_partition(entries.begin(), entries.end(), isIndex);
      std::sort(entries.begin(), indexEnd,
                [](const Entry& a, const Entry& b) { return arrayIndexKeyLess(a.first, b.first); });
    }
    map.m_entries = std::move(entries);
    map.reindex();
    return map;
  }

  std::size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  const_iterator begin() const { return m_entries.begin(); }
  const_iterator end() const { return m_entries.end(); }
  iterator begin() { return m_entries.begin(); }
  iterator end() { return m_entries.end(); }

  const T* find(std::string_view key) const {
    const std::ptrdiff_t at = position(key);
    return at < 0 ? nullptr : &m_entries[static_cast<std::size_t>(at)].second;
  }
  T* find(std::string_view key) {
    const std::ptrdiff_t at = position(key);
    return at < 0 ? nullptr : &m_entries[static_cast<std::size_t>(at)].second;
  }
  bool contains(std::string_view key) const { return position(key) >= 0; }

  // Replaces the value in place when the key exists; otherwise adds it at the browser's place.
  T& set(std::string key, T value) {
    if (T* existing = find(key)) {
      *existing = std::move(value);
      return *existing;
    }
    auto at = m_entries.end();
    if (isArrayIndexKey(key)) {
      at = std::partition_point(m_entries.begin(), m_entries.end(), [&](const Entry& e) {
        return isArrayIndexKey(e.first) && arrayIndexKeyLess(e.first, key);
      });
    }
    if (at == m_entries.end()) {
      const std::uint32_t hash = m_index.empty() ? 0 : KeyIndex::hashKey(key);
      m_entries.emplace_back(std::move(key), std::move(value));
      if (!m_index.empty()) m_index.add(hash, m_entries.size() - 1);
      else if (m_entries.size() > KeyIndex::kSearchLimit) reindex();
      return m_entries.back().second;
    }
    const std::uint32_t hash = m_index.empty() ? 0 : KeyIndex::hashKey(key);
    const auto offset = static_cast<std::size_t>(at - m_entries.begin());
    m_entries.insert(at, Entry(std::move(key), std::move(value)));
    if (!m_index.empty()) {
      m_index.shiftFrom(offset);
      m_index.add(hash, offset);
    } else if (m_entries.size() > KeyIndex::kSearchLimit) {
      reindex();
    }
    return m_entries[offset].second;
  }

  bool erase(std::string_view key) {
    const std::ptrdiff_t at = position(key);
    if (at < 0) return false;
    m_entries.erase(m_entries.begin() + at);
    if (m_entries.size() <= KeyIndex::kSearchLimit) m_index.clear();
    else m_index.remove(static_cast<std::size_t>(at));
    return true;
  }

  // Equal entries in equal order; the index follows from them.
  bool operator==(const ObjectMap& other) const { return m_entries == other.m_entries; }

 private:
  std::ptrdiff_t position(std::string_view key) const {
    if (m_index.empty()) {
      for (std::size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].first == key) return static_cast<std::ptrdiff_t>(i);
      return -1;
    }
    return m_index.find(key, [this](std::size_t i) -> std::string_view { return m_entries[i].first; });
  }

  void reindex() {
    m_index.clear();
    if (m_entries.size() <= KeyIndex::kSearchLimit) return;
    m_index.reserve(m_entries.size());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
      m_index.add(KeyIndex::hashKey(m_entries[i].first), i);
  }

  std::vector<Entry> m_entries;
  KeyIndex m_index;  // empty while the map is small enough to search in order
};

}  // namespace kelvora

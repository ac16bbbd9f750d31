// A competition record as a flat map of change keys, the unit in which edits are merged locally
// and exchanged with the server: one key per piece that can be edited on its own.
//
// Keys: `meta`, `rules`, `draw`, `team:<id>`, `angler:<id>`, `heavy:<id>`, `day:<n>`,
// `catch:<n>:<anglerId>`, `pen:<n>:<anglerId>`, `tpen:<n>:<teamId>`, `bonus:<n>:<teamId>`; and
// two that never come from a record: `deleted` (true: the competition was deleted) and, under the
// pseudo-record "_library", `rs:<ruleSetId>` with a whole library rule set or null.
#pragma once

#include "core/model/competition.h"
#include "core/model/json.h"
#include "core/model/object_map.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// One keyed change without its time: a null value deletes the key.
struct ChangeItem {
  std::string key;
  Json value;
  bool operator==(const ChangeItem&) const = default;
};

// Key text to JSON value, in the order keys were added; never holds a null value. Setting an
// existing key keeps its place; a key removed and set again goes to the end.
class ChangeMap {
 public:
  struct Entry {
    std::string key;
    Json value;
  };

 private:
  struct Slot {
    Entry entry;
    bool removed = false;
  };

 public:

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = Entry;
    using difference_type = std::ptrdiff_t;
    using pointer = const Entry*;
    using reference = const Entry&;

    const_iterator() = default;
    reference operator*() const { return (*m_slots)[m_at].entry; }
    pointer operator->() const { return &(*m_slots)[m_at].entry; }
    const_iterator& operator++() {
      ++m_at;
      skipRemoved();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

   private:
    friend class ChangeMap;
    const_iterator(const std::vector<ChangeMap::Slot>* slots, std::size_t at)
        : m_slots(slots), m_at(at) {
      skipRemoved();
    }
    void skipRemoved() {
      while (m_at < m_slots->size() && (*m_slots)[m_at].removed) ++m_at;
    }
    const std::vector<ChangeMap::Slot>* m_slots = nullptr;
    std::size_t m_at = 0;
  };

  const_iterator begin() const { return const_iterator(&m_slots, 0); }
  const_iterator end() const { return const_iterator(&m_slots, m_slots.size()); }
  std::size_t size() const { return m_live; }
  bool empty() const { return m_live == 0; }

  const Json* find(std::string_view key) const;
  bool contains(std::string_view key) const { return find(key) != nullptr; }
  // A null value removes the key.
  void set(std::string key, Json value);
  bool erase(std::string_view key);
  // Removes the key and hands its value over; null when the map lacks it. Its slot is left for a
  // later erase to reclaim, as the values of a map are mostly taken one after another.
  Json take(std::string_view key);
  // Room for count keys without growing on the way.
  void reserve(std::size_t count);

  // The entries as one JSON object, in map order, and back (null values left out).
  Json toJson() const;
  static ChangeMap fromJson(const Json& object);

  // Same keys in the same order with equal values.
  bool operator==(const ChangeMap& other) const;

 private:
  // The live slot holding key; -1 when none.
  std::ptrdiff_t position(std::string_view key, std::uint32_t hash) const;
  void compactIfSparse();

  std::vector<Slot> m_slots;
  // Slot positions by key, removed slots included until the map is compacted: the keys are
  // found where they lie rather than copied into an index of their own.
  KeyIndex m_index;
  std::size_t m_live = 0;
};

// The parts of a change key: "catch:2:A:17" gives kind "catch", id "2", sub "A:17"; for team,
// angler and heavy the id is everything after the kind, colons included.
struct ChangeKey {
  std::string kind;
  std::string id;
  std::string sub;
  bool operator==(const ChangeKey&) const = default;
};

ChangeKey parseChangeKey(std::string_view key);

// The record's map. With a previous map, entries it knows keep their `_o` and new teams, anglers
// and heavy fish are numbered after the largest `_o` it holds; without one (or with an empty
// one), each entry's `_o` is its index in its own list.
ChangeMap flattenRecord(const CompetitionRecord& record, const ChangeMap* previous = nullptr);
// The same map from the record's JSON (CompetitionRecord::toJson), taken apart in place.
ChangeMap flattenRecordJson(Json record, const ChangeMap* previous = nullptr);

// Gives every team, angler and heavy fish of `record` the `_o` that the entry of its id in
// `numbered` carries: a record that went into a save learns the numbers the save gave its new
// entries, so that the next save does not hand them out again.
void adoptOrderNumbers(CompetitionRecord& record, const CompetitionRecord& numbered);

// The record the map describes, or nullopt when it lacks `meta` or `rules`. Teams, anglers and
// heavy fish keep their `_o` among their unknown fields.
std::optional<CompetitionRecord> rebuildRecord(const std::string& id, const ChangeMap& map,
                                               const std::string& updatedAt);
// The same, moving the values out of a map that is not needed afterwards.
std::optional<CompetitionRecord> rebuildRecord(const std::string& id, ChangeMap&& map,
                                               const std::string& updatedAt);

// The days the map's day keys describe, in the order of their numbers, as rebuildRecord reads them.
std::vector<CompetitionDay> rebuildDays(const ChangeMap& map);

// The value's JSON text with every object's fields in ascending name order, for comparing values
// whatever their field order; never stored or sent.
std::string canonicalJson(const Json& value);

// An object without its `_o`; any other value unchanged.
Json withoutOrder(const Json& value);

// Whether two values are equal once `_o` is set aside and field order is ignored.
bool sameChangeValue(const Json& a, const Json& b);

// The changes that turn `before` into `after`: changed or added keys in the order of `after`
// (with their `_o`), then removed keys as null in the order of `before`.
std::vector<ChangeItem> diffChangeMaps(const ChangeMap& before, const ChangeMap& after);

// A copy of the map with the changes applied in order; a null value removes the key.
ChangeMap applyChanges(const ChangeMap& map, const std::vector<ChangeItem>& changes);
// The same on a map that is not needed afterwards, without copying it.
ChangeMap applyChanges(ChangeMap&& map, const std::vector<ChangeItem>& changes);

// Whether the last item keyed `deleted` holds exactly true.
bool hasDeletedMark(const std::vector<ChangeItem>& items);

}  // namespace kelvora

// Comparing and merging records that differ in a few entries of their days, entry by entry: only
// the entries that differ are written as JSON, never a whole day with its pegs and catches.
#include "core/model/json_fields.h"
#include "data/sync/record_diff.h"
#include "data/sync/record_pieces.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace kelvora {

using namespace record_pieces;

namespace {

namespace c = json_codec;

// Whether the entry has a key in the map: a number that is no number is written as null, which
// the map leaves out.
template <class Codec, class T>
bool writesKey(const T& x) {
  if constexpr (std::is_same_v<Codec, c::Number>) {
    return std::isfinite(x);
  } else {
    return true;
  }
}

// The four keyed maps of a day, each with its codec and key kind, handed to `visit` in map order.
template <class Visit>
void forEachDayMap(const CompetitionDay& before, const CompetitionDay& after, Visit visit) {
  visit.template operator()<c::Entity<Catch>>("catch", before.catches, after.catches);
  visit.template operator()<c::Number>("pen", before.anglerPenalties, after.anglerPenalties);
  visit.template operator()<c::Number>("tpen", before.teamPenalties, after.teamPenalties);
  visit.template operator()<c::Bool>("bonus", before.teamBonus, after.teamBonus);
}

std::string prefixOf(const char* kind, const CompetitionDay& day) {
  return std::string(kind) + ':' + dayKey(day) + ':';
}

// The changed and added entries, as diffChangeMaps gives them: an entry equal once written is no
// change.
template <class Codec, class T>
void addChanged(std::vector<ChangeItem>& out, const std::string& prefix,
                const ObjectMap<T>& before, const ObjectMap<T>& after) {
  for (const auto& [key, x] : after) {
    const T* old = before.find(key);
    if ((old && *old == x) || !writesKey<Codec>(x)) continue;
    std::optional<Json> value = Codec::write(x);
    if (old && writesKey<Codec>(*old) && sameChangeValue(*Codec::write(*old), *value)) continue;
    out.push_back({prefix + key, std::move(*value)});
  }
}

template <class Codec, class T>
void addRemoved(std::vector<ChangeItem>& out, const std::string& prefix,
                const ObjectMap<T>& before, const ObjectMap<T>& after) {
  for (const auto& [key, x] : before) {
    if (!writesKey<Codec>(x)) continue;
    const T* now = after.find(key);
    if (!now || !writesKey<Codec>(*now)) out.push_back({prefix + key, Json()});
  }
}

// The keys that are no array index, in map order: the map sorts the others itself.
template <class T>
std::vector<std::string_view> namedKeys(const ObjectMap<T>& map) {
  std::vector<std::string_view> keys;
  for (const auto& [key, x] : map)
    if (!isArrayIndexKey(key)) keys.push_back(key);
  return keys;
}

// Whether the base's entries with the edited entries' changes applied rebuild as the edited map:
// each changed entry reads back as it is, and the keys stand in the order the change map puts
// them, the base's first and new ones after them.
template <class Codec, class T>
bool rebuildsAsEdited(const ObjectMap<T>& base, const ObjectMap<T>& edited) {
  for (const auto& [key, x] : edited) {
    if (!writesKey<Codec>(x)) return false;
    const T* old = base.find(key);
    if (old && *old == x) continue;
    const std::optional<Json> value = Codec::write(x);
    // Equal once written, the entry is no change, and the base's stays.
    if (old && sameChangeValue(*Codec::write(*old), *value)) return false;
    if (!(Codec::read(&*value) == x)) return false;
  }
  std::vector<std::string_view> order;
  for (const std::string_view key : namedKeys(base))
    if (edited.contains(key)) order.push_back(key);
  for (const std::string_view key : namedKeys(edited))
    if (!base.contains(key)) order.push_back(key);
  return order == namedKeys(edited);
}

}  // namespace

std::optional<std::vector<ChangeItem>> diffDays(const CompetitionRecord& before,
                                                const CompetitionRecord& after,
                                                const std::vector<std::size_t>& days) {
  const auto& b = before.competition.days;
  const auto& a = after.competition.days;
  for (const std::size_t at : days)
    if (at >= b.size() || at >= a.size() || !sameDayLayout(b[at], a[at])) return std::nullopt;
  std::vector<ChangeItem> changes;
  for (const std::size_t at : days) {
    forEachDayMap(b[at], a[at], [&]<class Codec, class T>(const char* kind, const ObjectMap<T>& was,
                                                          const ObjectMap<T>& now) {
      addChanged<Codec>(changes, prefixOf(kind, a[at]), was, now);
    });
  }
  for (const std::size_t at : days) {
    forEachDayMap(b[at], a[at], [&]<class Codec, class T>(const char* kind, const ObjectMap<T>& was,
                                                          const ObjectMap<T>& now) {
      addRemoved<Codec>(changes, prefixOf(kind, b[at]), was, now);
    });
  }
  return changes;
}

bool daysRebuildAsEdited(const CompetitionRecord& base, const CompetitionRecord& edited,
                         const std::vector<std::size_t>& days) {
  const auto& b = base.competition.days;
  const auto& e = edited.competition.days;
  for (const std::size_t at : days) {
    if (at >= b.size() || at >= e.size() || !sameDayLayout(b[at], e[at])) return false;
    bool rebuilds = true;
    forEachDayMap(b[at], e[at], [&]<class Codec, class T>(const char*, const ObjectMap<T>& was,
                                                          const ObjectMap<T>& now) {
      rebuilds = rebuilds && rebuildsAsEdited<Codec>(was, now);
    });
    if (!rebuilds) return false;
  }
  return true;
}

}  // namespace kelvora

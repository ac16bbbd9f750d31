// Flattening a record into its change map, and comparing two records.
#include "data/sync/change_map.h"
#include "data/sync/record_diff.h"
#include "data/sync/record_pieces.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kelvora {

namespace record_pieces {

const Json* field(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

Json* field(Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  const auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

Json orderNumber(double order) {
  if (order == std::floor(order) && std::fabs(order) < 9007199254740992.0)
    return Json(static_cast<std::int64_t>(order));
  return Json(order);
}

std::optional<double> orderOf(const Json* value) {
  const Json* order = value ? field(*value, "_o") : nullptr;
  if (order && order->is_number()) return order->get<double>();
  return std::nullopt;
}

std::size_t dayMapIndex(std::string_view name, int column) {
  std::size_t i = 0;
  while (i < std::size(kDayMaps) && name != kDayMaps[i][column]) ++i;
  return i;
}

KeyView viewKey(std::string_view key) {
  KeyView parts;
  const auto first = key.find(':');
  parts.kind = key.substr(0, first);
  if (first == std::string_view::npos) return parts;
  const std::string_view rest = key.substr(first + 1);
  if (parts.kind == "team" || parts.kind == "angler" || parts.kind == "heavy") {
    parts.id = rest;
    return parts;
  }
  const auto second = rest.find(':');
  parts.id = rest.substr(0, second);
  if (second != std::string_view::npos) parts.sub = rest.substr(second + 1);
  return parts;
}

std::string keyPart(const Json* value) {
  if (!value) return "undefined";
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return formatJsNumber(value->get<double>());
  if (value->is_boolean()) return value->get<bool>() ? "true" : "false";
  if (value->is_null()) return "null";
  return toJsonText(*value);
}

bool sameDayLayout(const CompetitionDay& a, const CompetitionDay& b) {
  const auto& [aN, aSubZones, aCatches, aPenalties, aTeamPenalties, aBonus, aSubstitutes,
               aTakeovers, aDisqualified, aCancelled, aExtra, aRaw] = a;
  const auto& [bN, bSubZones, bCatches, bPenalties, bTeamPenalties, bBonus, bSubstitutes,
               bTakeovers, bDisqualified, bCancelled, bExtra, bRaw] = b;
  return aN == bN && aCancelled == bCancelled && aExtra == bExtra && aRaw == bRaw &&
         aSubstitutes == bSubstitutes && aTakeovers == bTakeovers &&
         aDisqualified == bDisqualified && aSubZones == bSubZones;
}

std::string dayKey(const CompetitionDay& day) {
  const Json number = *json_codec::Int::write(day.day);
  return keyPart(&number);
}

}  // namespace record_pieces

using namespace record_pieces;

namespace {

// Hands out `_o` for teams, anglers and heavy fish, one counter for the three lists. An entry
// keeps the number the previous map gives its key, else the one it carries itself (a rebuilt
// record keeps the numbers its map held, so that a save knows every number given before);
// a new entry takes the next free number after the previous map, or without one its index.
class OrderNumbers {
 public:
  explicit OrderNumbers(const ChangeMap* previous) : m_previous(previous) {
    if (!previous || previous->empty()) return;
    m_continue = true;
    double largest = -1;
    for (const auto& entry : *previous) largest = std::max(largest, orderOf(&entry.value).value_or(-1));
    m_next = largest + 1;
  }

  Json orderFor(const std::string& key, std::optional<double> own, std::size_t indexInList) {
    if (m_previous) {
      if (const auto known = orderOf(m_previous->find(key))) return orderNumber(*known);
    }
    if (own) return orderNumber(*own);
    if (m_continue) return orderNumber(m_next++);
    return Json(indexInList);
  }

  // The number an entry gets when there is no previous map: that needs no counter.
  static double withoutPrevious(std::optional<double> own, std::size_t indexInList) {
    return own.value_or(static_cast<double>(indexInList));
  }

 private:
  const ChangeMap* m_previous;
  bool m_continue = false;
  double m_next = 0;
};

// One team, angler or heavy fish under its id, with its `_o`.
void addListItem(ChangeMap& map, const char* kind, Json item, OrderNumbers& orders,
                 std::size_t index) {
  std::string key = std::string(kind) + ':' + keyPart(field(std::as_const(item), "id"));
  if (item.is_object()) item["_o"] = orders.orderFor(key, orderOf(&item), index);
  map.set(std::move(key), std::move(item));
}

void addList(ChangeMap& map, Json& list, const char* kind, OrderNumbers& orders) {
  if (!list.is_array()) return;
  std::size_t index = 0;
  for (auto& item : list) addListItem(map, kind, std::move(item), orders, index++);
}

// `day:<n>` from the day's JSON, every field but its four keyed maps; gives n as the keys write it.
std::string addDayLayout(ChangeMap& map, Json& day) {
  const Json* number = field(std::as_const(day), "day");
  std::string n = keyPart(number);
  Json layout = Json::object();
  if (day.is_object()) reserveMembers(layout, day.size());
  if (number) layout["day"] = *number;
  if (day.is_object()) {
    for (auto it = day.begin(); it != day.end(); ++it)
      if (it.key() != "day" && dayMapIndex(it.key(), 0) == std::size(kDayMaps))
        layout[it.key()] = std::move(it.value());
  }
  map.set("day:" + n, std::move(layout));
  return n;
}

void addDay(ChangeMap& map, Json& day) {
  const std::string n = addDayLayout(map, day);
  for (const auto& [name, kind] : kDayMaps) {
    Json* entries = field(day, name);
    if (!entries || !entries->is_object()) continue;
    const std::string prefix = std::string(kind) + ':' + n + ':';
    for (auto it = entries->begin(); it != entries->end(); ++it)
      map.set(prefix + it.key(), std::move(it.value()));
  }
}

// `meta`, `rules` and `draw` from the record's JSON; the competition's lists are taken out first.
void addHead(ChangeMap& map, Json& whole, Json& competition, Json draw) {
  Json rest = Json::object();
  if (competition.is_object()) reserveMembers(rest, competition.size());
  for (auto it = competition.begin(); it != competition.end(); ++it) {
    const std::string& name = it.key();
    if (name != "teams" && name != "anglers" && name != "days" && name != "drawOrder" &&
        name != "heavyFish")
      rest[name] = std::move(it.value());
  }
  Json meta = Json::object();
  reserveMembers(meta, 3);
  if (Json* name = field(whole, "name")) meta["name"] = std::move(*name);
  if (Json* createdAt = field(whole, "createdAt")) meta["createdAt"] = std::move(*createdAt);
  meta["competition"] = std::move(rest);

  map.set("meta", std::move(meta));
  if (Json* rules = field(whole, "rules")) map.set("rules", std::move(*rules));
  map.set("draw", std::move(draw));  // null, and so left out, when there is no draw
}

// ---- flattening the typed record piece by piece ----

bool hasKey(const Json& object, std::string_view name) {
  if (!object.is_object()) return false;
  for (auto it = object.begin(); it != object.end(); ++it)
    if (it.key() == name) return true;
  return false;
}

// Whether the field's JSON may come from somewhere else than its typed value: a stored shape the
// types could not take (kept as read), a key that was missing, or an unknown key of that name.
bool keptApart(const Json& extra, const RawFields& raw, std::string_view name) {
  return hasKey(extra, name) || hasKey(raw.lossy, name) ||
         std::find(raw.missing.begin(), raw.missing.end(), name) != raw.missing.end();
}

// The pieces can be written one by one, without the record's whole JSON, unless a container that
// is split into keys is kept apart from its typed value; then only the whole JSON shows what the
// writer makes of it.
bool writesPieceByPiece(const CompetitionRecord& record) {
  const Competition& k = record.competition;
  if (keptApart(record.extra, record.raw, "competition")) return false;
  for (const char* name : {"teams", "anglers", "days", "drawOrder", "heavyFish"})
    if (keptApart(k.extra, k.raw, name)) return false;
  for (const CompetitionDay& day : k.days)
    for (const auto& [name, kind] : kDayMaps)
      if (keptApart(day.extra, day.raw, name)) return false;
  return true;
}

// The record without the competition's lists. Binding every member means a member added to the
// record, the competition or a day fails to compile here rather than going missing from the map.
CompetitionRecord recordHead(const CompetitionRecord& record) {
  const auto& [id, name, createdAt, updatedAt, rules, competition, extra, raw] = record;
  const auto& [cName, section, division, level, dates, venue, organisers, officials, cancelled,
               publish, teams, anglers, days, drawOrder, heavyFish, cExtra, cRaw] = competition;
  Competition head{cName,     section, division, level, dates, venue, organisers, officials,
                   cancelled, publish, {},       {},    {},    {},    {},         cExtra,
                   cRaw};
  return CompetitionRecord{id, name, createdAt, updatedAt, rules, std::move(head), extra, raw};
}

// Whether the two records give the same `meta` and `rules`: everything but the id, the time of the
// last change and the competition's lists is equal. Binding every member, as recordHead does.
bool sameHead(const CompetitionRecord& a, const CompetitionRecord& b) {
  const auto& [aId, aName, aCreatedAt, aUpdatedAt, aRules, aCompetition, aExtra, aRaw] = a;
  const auto& [bId, bName, bCreatedAt, bUpdatedAt, bRules, bCompetition, bExtra, bRaw] = b;
  const auto& [aCName, aSection, aDivision, aLevel, aDates, aVenue, aOrganisers, aOfficials,
               aCancelled, aPublish, aTeams, aAnglers, aDays, aDrawOrder, aHeavyFish, aCExtra,
               aCRaw] = aCompetition;
  const auto& [bCName, bSection, bDivision, bLevel, bDates, bVenue, bOrganisers, bOfficials,
               bCancelled, bPublish, bTeams, bAnglers, bDays, bDrawOrder, bHeavyFish, bCExtra,
               bCRaw] = bCompetition;
  return aName == bName && aCreatedAt == bCreatedAt && aExtra == bExtra && aRaw == bRaw &&
         aCName == bCName && aSection == bSection && aDivision == bDivision && aLevel == bLevel &&
         aDates == bDates && aVenue == bVenue && aOrganisers == bOrganisers &&
         aOfficials == bOfficials && aCancelled == bCancelled && aPublish == bPublish &&
         aCExtra == bCExtra && aCRaw == bCRaw && aRules == bRules;
}

// The day numbers as their keys write them, when no day keeps its number apart and none repeats.
bool keyedByDayNumbers(const std::vector<CompetitionDay>& days, std::vector<std::string>& numbers) {
  numbers.clear();
  numbers.reserve(days.size());
  for (const CompetitionDay& day : days) {
    if (keptApart(day.extra, day.raw, "day")) return false;
    numbers.push_back(dayKey(day));
  }
  std::vector<std::string_view> sorted(numbers.begin(), numbers.end());
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
}

const CompetitionDay* dayNumbered(const std::vector<CompetitionDay>& days,
                                  const std::vector<std::string>& numbers, std::string_view n) {
  for (std::size_t i = 0; i < days.size(); ++i)
    if (numbers[i] == n) return &days[i];
  return nullptr;
}

// Whether every item of the list is keyed by its typed id, and no id repeats; the ids come back
// sorted for look-ups.
template <class Item>
bool keyedByTypedIds(const std::vector<Item>& items, std::vector<std::string_view>& ids) {
  ids.clear();
  ids.reserve(items.size());
  for (const Item& item : items) {
    if (keptApart(item.extra, item.raw, "id")) return false;
    ids.push_back(item.id);
  }
  std::sort(ids.begin(), ids.end());
  return std::adjacent_find(ids.begin(), ids.end()) == ids.end();
}

// The map of another record flattened without a previous map, whose values are handed over for
// the pieces that are equal in both records: equal typed pieces write equal JSON, so the value is
// moved rather than written again. A value is handed over only where the key can have come from
// that one piece alone.
class PieceDonor {
 public:
  PieceDonor(const CompetitionRecord& base, ChangeMap& baseMap) : m_base(base), m_map(baseMap) {
    m_daysKeyed = keyedByDayNumbers(base.competition.days, m_dayNumbers);
    const Competition& k = base.competition;
    std::vector<std::string_view> ids;
    m_listsKeyed = keyedByTypedIds(k.teams, ids) && keyedByTypedIds(k.anglers, ids) &&
                   (!k.heavyFish || keyedByTypedIds(*k.heavyFish, ids));
  }

  const CompetitionRecord& base() const { return m_base; }

  // The value under key, or null when the map lacks it.
  Json take(std::string_view key) { return m_map.take(key); }

  // The value of the list item at index when the base's item there is equal and the base's ids
  // are distinct, so that the value came from that item; null otherwise.
  template <class Item>
  Json takeItem(const char* kind, const std::vector<Item>& baseItems, const Item& item,
                std::size_t index) {
    if (!m_listsKeyed || index >= baseItems.size() || keptApart(item.extra, item.raw, "id") ||
        !(baseItems[index] == item))
      return Json();
    Json value = take(std::string(kind) + ':' + item.id);
    const auto order = orderOf(&value);
    if (!order || *order != OrderNumbers::withoutPrevious(orderOf(&item.extra), index))
      return Json();
    return value;
  }

  // The base's day with the key number n; null when the base's days may share a number.
  const CompetitionDay* dayNumber(std::string_view n, std::size_t at) const {
    if (!m_daysKeyed) return nullptr;
    const auto& days = m_base.competition.days;
    if (at < days.size() && m_dayNumbers[at] == n) return &days[at];
    return dayNumbered(days, m_dayNumbers, n);
  }

 private:
  const CompetitionRecord& m_base;
  ChangeMap& m_map;
  bool m_daysKeyed = false;
  bool m_listsKeyed = false;
  std::vector<std::string> m_dayNumbers;
};

template <class Codec, class T>
void addEntries(ChangeMap& map, const std::string& prefix, const ObjectMap<T>& entries,
                const ObjectMap<T>* donorEntries, PieceDonor* donor) {
  for (const auto& [key, x] : entries) {
    std::string entryKey = prefix + key;
    if (donorEntries) {
      if (const T* old = donorEntries->find(key); old && *old == x) {
        if (Json value = donor->take(entryKey); !value.is_null()) {
          map.set(std::move(entryKey), std::move(value));
          continue;
        }
      }
    }
    std::optional<Json> value = Codec::write(x);
    map.set(std::move(entryKey), value ? std::move(*value) : Json());
  }
}

template <class Item>
void addItems(ChangeMap& map, const char* kind, const std::vector<Item>& items,
              OrderNumbers& orders, const std::vector<Item>* donorItems, PieceDonor* donor) {
  for (std::size_t index = 0; index < items.size(); ++index) {
    const Item& item = items[index];
    if (donorItems) {
      if (Json value = donor->takeItem(kind, *donorItems, item, index); !value.is_null()) {
        map.set(std::string(kind) + ':' + item.id, std::move(value));
        continue;
      }
    }
    addListItem(map, kind, item.toJson(), orders, index);
  }
}

// The day's `day:<n>` and keyed entries; the donor, when there is one, gives those of its day of
// that number that are equal.
void addTypedDay(ChangeMap& map, const CompetitionDay& day, std::size_t at, PieceDonor* donor) {
  namespace c = json_codec;
  // A day whose number is its typed one is matched with the donor's day of that number; its
  // layout is written only when the donor's differs.
  const bool typedNumber = !keptApart(day.extra, day.raw, "day");
  Json layout = typedNumber ? Json() : day.toJsonWithoutKeyedMaps();
  const std::string n = typedNumber ? dayKey(day) : keyPart(field(std::as_const(layout), "day"));
  const CompetitionDay* old = donor && typedNumber ? donor->dayNumber(n, at) : nullptr;
  if (Json kept = old && sameDayLayout(*old, day) ? donor->take("day:" + n) : Json();
      !kept.is_null()) {
    map.set("day:" + n, std::move(kept));
  } else {
    if (layout.is_null()) layout = day.toJsonWithoutKeyedMaps();
    addDayLayout(map, layout);
  }
  addEntries<c::Entity<Catch>>(map, "catch:" + n + ':', day.catches,
                               old ? &old->catches : nullptr, donor);
  addEntries<c::Number>(map, "pen:" + n + ':', day.anglerPenalties,
                        old ? &old->anglerPenalties : nullptr, donor);
  addEntries<c::Number>(map, "tpen:" + n + ':', day.teamPenalties,
                        old ? &old->teamPenalties : nullptr, donor);
  addEntries<c::Bool>(map, "bonus:" + n + ':', day.teamBonus, old ? &old->teamBonus : nullptr,
                      donor);
}

// The number of keys the record's map will hold, at most.
std::size_t keyCount(const Competition& k) {
  std::size_t count =
      3 + k.teams.size() + k.anglers.size() + (k.heavyFish ? k.heavyFish->size() : 0);
  for (const CompetitionDay& day : k.days)
    count += 1 + day.catches.size() + day.anglerPenalties.size() + day.teamPenalties.size() +
             day.teamBonus.size();
  return count;
}

// The donor, when there is one, gives the pieces equal in its record; without a previous map only,
// as the order numbers of the two maps must agree.
ChangeMap flattenPieces(const CompetitionRecord& record, const ChangeMap* previous,
                        PieceDonor* donor = nullptr) {
  const Competition& k = record.competition;
  const Competition* donorK = donor ? &donor->base().competition : nullptr;
  ChangeMap map;
  map.reserve(keyCount(k));

  Json meta;
  Json rules;
  if (donor && sameHead(record, donor->base())) {
    meta = donor->take("meta");
    rules = donor->take("rules");
  }
  const bool drawKept = donorK && donorK->drawOrder == k.drawOrder;
  Json draw = drawKept ? donor->take("draw") : Json();
  if (!drawKept || (k.drawOrder && draw.is_null()))
    draw = k.drawOrder ? k.drawOrder->toJson() : Json();
  if (meta.is_null() || rules.is_null()) {
    Json whole = recordHead(record).toJson();
    Json competition = Json::object();
    if (Json* found = field(whole, "competition"); found && found->is_object())
      competition = std::move(*found);
    addHead(map, whole, competition, std::move(draw));
  } else {
    map.set("meta", std::move(meta));
    map.set("rules", std::move(rules));
    map.set("draw", std::move(draw));
  }

  OrderNumbers orders(previous);
  addItems(map, "team", k.teams, orders, donorK ? &donorK->teams : nullptr, donor);
  addItems(map, "angler", k.anglers, orders, donorK ? &donorK->anglers : nullptr, donor);
  if (k.heavyFish) {
    const auto* donorFish = donorK && donorK->heavyFish ? &*donorK->heavyFish : nullptr;
    addItems(map, "heavy", *k.heavyFish, orders, donorFish, donor);
  }

  for (std::size_t at = 0; at < k.days.size(); ++at) addTypedDay(map, k.days[at], at, donor);
  return map;
}

}  // namespace

ChangeMap flattenRecord(const CompetitionRecord& record, const ChangeMap* previous) {
  if (writesPieceByPiece(record)) return flattenPieces(record, previous);
  return flattenRecordJson(record.toJson(), previous);
}

ChangeMap flattenRecordReusing(const CompetitionRecord& record, const CompetitionRecord& base,
                               ChangeMap&& baseMap) {
  if (!writesPieceByPiece(record)) return flattenRecordJson(record.toJson());
  // The base's map holds what its typed pieces write only when it too was written piece by piece.
  if (!writesPieceByPiece(base)) return flattenPieces(record, nullptr);
  PieceDonor donor(base, baseMap);
  return flattenPieces(record, nullptr, &donor);
}

namespace {

template <class Item>
void adoptOrders(std::vector<Item>& items, const std::vector<Item>& numbered) {
  std::unordered_map<std::string_view, double> orders;
  for (const Item& item : numbered)
    if (const auto order = orderOf(&item.extra)) orders.emplace(item.id, *order);
  for (Item& item : items) {
    const auto found = orders.find(item.id);
    if (found == orders.end() || orderOf(&item.extra) == found->second) continue;
    item.extra["_o"] = orderNumber(found->second);
  }
}

}  // namespace

void adoptOrderNumbers(CompetitionRecord& record, const CompetitionRecord& numbered) {
  Competition& k = record.competition;
  const Competition& from = numbered.competition;
  adoptOrders(k.teams, from.teams);
  adoptOrders(k.anglers, from.anglers);
  if (k.heavyFish && from.heavyFish) adoptOrders(*k.heavyFish, *from.heavyFish);
}

ChangeMap flattenRecordJson(Json whole, const ChangeMap* previous) {
  // The JSON is ours alone: its pieces are moved into the map, never copied.
  Json competition = Json::object();
  if (Json* found = field(whole, "competition"); found && found->is_object())
    competition = std::move(*found);
  auto take = [&competition](const char* name) {
    Json piece;
    if (Json* found = field(competition, name)) piece = std::move(*found);
    return piece;
  };
  Json teams = take("teams");
  Json anglers = take("anglers");
  Json days = take("days");
  Json draw = take("drawOrder");
  Json heavyFish = take("heavyFish");

  ChangeMap map;
  addHead(map, whole, competition, std::move(draw));
  OrderNumbers orders(previous);
  addList(map, teams, "team", orders);
  addList(map, anglers, "angler", orders);
  addList(map, heavyFish, "heavy", orders);

  if (days.is_array())
    for (auto& day : days) addDay(map, day);
  return map;
}

// ---- comparing two typed records piece by piece ----

namespace {

bool hasId(const std::vector<std::string_view>& sortedIds, std::string_view id) {
  return std::binary_search(sortedIds.begin(), sortedIds.end(), id);
}

// The position of the item with the id: where it stands in the other list when that matches, else
// found by search (the lists are short beside the record's keyed maps).
template <class Item>
const Item* sameIdIn(const std::vector<Item>& items, std::size_t at, const std::string& id) {
  if (at < items.size() && items[at].id == id) return &items[at];
  for (const Item& item : items)
    if (item.id == id) return &item;
  return nullptr;
}

// diffChangeMaps(beforeMap, flattenRecord(after, &beforeMap)) for two records that both flatten
// piece by piece with one key per piece: a piece equal in both records has equal JSON, so only the
// pieces that differ are written and compared.
class PieceDiff {
 public:
  PieceDiff(const CompetitionRecord& before, const ChangeMap& beforeMap,
            const CompetitionRecord& after)
      : m_before(before), m_beforeMap(beforeMap), m_after(after) {}

  // False when the records do not meet the conditions above.
  bool applies() {
    const Competition& b = m_before.competition;
    const Competition& a = m_after.competition;
    std::vector<std::string_view> ids;
    std::vector<std::string> numbers;
    return writesPieceByPiece(m_before) && writesPieceByPiece(m_after) &&
           keyedByTypedIds(b.teams, ids) && keyedByTypedIds(b.anglers, ids) &&
           keyedByTypedIds(b.heavyFish ? *b.heavyFish : m_noHeavyFish, ids) &&
           keyedByDayNumbers(b.days, m_beforeDays) && keyedByTypedIds(a.teams, m_afterTeams) &&
           keyedByTypedIds(a.anglers, m_afterAnglers) &&
           keyedByTypedIds(a.heavyFish ? *a.heavyFish : m_noHeavyFish, m_afterHeavyFish) &&
           keyedByDayNumbers(a.days, m_afterDays);
  }

  std::optional<std::vector<ChangeItem>> run() {
    compareHead();
    compareList("team", m_before.competition.teams, m_after.competition.teams);
    compareList("angler", m_before.competition.anglers, m_after.competition.anglers);
    compareList("heavy", m_before.competition.heavyFish ? *m_before.competition.heavyFish
                                                        : m_noHeavyFish,
                m_after.competition.heavyFish ? *m_after.competition.heavyFish : m_noHeavyFish);
    m_unchangedDays.assign(m_after.competition.days.size(), false);
    for (std::size_t i = 0; i < m_after.competition.days.size(); ++i) compareDay(i);
    for (const auto& entry : m_beforeMap) {
      const auto kept = afterHolds(entry.key);
      if (!kept) return std::nullopt;
      if (!*kept) m_changes.push_back({entry.key, Json()});
    }
    return std::move(m_changes);
  }

 private:
  // The after record's value under the key; null when the key is absent from its map.
  void compare(std::string key, Json value) {
    if (value.is_null()) return;
    const Json* old = m_beforeMap.find(key);
    if (!old || !sameChangeValue(*old, value)) m_changes.push_back({std::move(key), std::move(value)});
  }

  void compareHead() {
    m_sameHead = sameHead(m_before, m_after);
    const auto& draw = m_after.competition.drawOrder;
    if (m_sameHead) {
      if (!(m_before.competition.drawOrder == draw))
        compare("draw", draw ? draw->toJson() : Json());
      return;
    }
    Json whole = recordHead(m_after).toJson();
    Json competition = Json::object();
    if (Json* found = field(whole, "competition"); found && found->is_object())
      competition = std::move(*found);
    addHead(m_afterHead, whole, competition, draw ? draw->toJson() : Json());
    for (const auto& entry : m_afterHead) compare(entry.key, entry.value);
  }

  OrderNumbers& orders() {
    if (!m_orders) m_orders.emplace(&m_beforeMap);
    return *m_orders;
  }

  template <class Item>
  void compareList(const char* kind, const std::vector<Item>& before,
                   const std::vector<Item>& after) {
    for (std::size_t i = 0; i < after.size(); ++i) {
      const Item* old = sameIdIn(before, i, after[i].id);
      if (old && *old == after[i]) continue;
      ChangeMap one;
      addListItem(one, kind, after[i].toJson(), orders(), i);
      for (const auto& entry : one) compare(entry.key, entry.value);
    }
  }

  template <class Codec, class T>
  void compareEntries(const std::string& prefix, const ObjectMap<T>* before,
                      const ObjectMap<T>& after) {
    for (const auto& [key, x] : after) {
      const T* old = before ? before->find(key) : nullptr;
      if (old && *old == x) continue;
      std::optional<Json> value = Codec::write(x);
      if (value) compare(prefix + key, std::move(*value));
    }
  }

  void compareDay(std::size_t at) {
    namespace c = json_codec;
    const CompetitionDay& day = m_after.competition.days[at];
    const std::string& n = m_afterDays[at];
    const CompetitionDay* old = dayNumbered(m_before.competition.days, m_beforeDays, n);
    if (old && *old == day) {
      m_unchangedDays[at] = true;
      return;
    }
    if (!old || !sameDayLayout(*old, day)) {
      ChangeMap one;
      Json layout = day.toJsonWithoutKeyedMaps();
      addDayLayout(one, layout);
      for (const auto& entry : one) compare(entry.key, entry.value);
    }
    compareEntries<c::Entity<Catch>>("catch:" + n + ':', old ? &old->catches : nullptr, day.catches);
    compareEntries<c::Number>("pen:" + n + ':', old ? &old->anglerPenalties : nullptr,
                              day.anglerPenalties);
    compareEntries<c::Number>("tpen:" + n + ':', old ? &old->teamPenalties : nullptr,
                              day.teamPenalties);
    compareEntries<c::Bool>("bonus:" + n + ':', old ? &old->teamBonus : nullptr, day.teamBonus);
  }

  // Whether the after record's map holds a key of the before map; nullopt for a key no record
  // flattens to.
  std::optional<bool> afterHolds(std::string_view key) const {
    const Competition& a = m_after.competition;
    if (key == "meta" || key == "rules") return m_sameHead || m_afterHead.contains(key);
    if (key == "draw") return a.drawOrder.has_value();
    const KeyView parts = viewKey(key);
    if (parts.kind == "team") return hasId(m_afterTeams, parts.id);
    if (parts.kind == "angler") return hasId(m_afterAnglers, parts.id);
    if (parts.kind == "heavy") return hasId(m_afterHeavyFish, parts.id);
    const CompetitionDay* day = dayNumbered(a.days, m_afterDays, parts.id);
    if (parts.kind == "day" && parts.sub.empty() && key.size() > 4) return day != nullptr;
    const auto holdsNumber = [&](const ObjectMap<double>& entries) {
      const double* x = entries.find(parts.sub);
      return x && std::isfinite(*x);
    };
    // A day equal in both records holds every key it had.
    if (day && m_unchangedDays[static_cast<std::size_t>(day - a.days.data())] &&
        dayMapIndex(parts.kind, 1) != std::size(kDayMaps))
      return true;
    if (parts.kind == "catch") return day && day->catches.contains(parts.sub);
    if (parts.kind == "pen") return day && holdsNumber(day->anglerPenalties);
    if (parts.kind == "tpen") return day && holdsNumber(day->teamPenalties);
    if (parts.kind == "bonus") return day && day->teamBonus.contains(parts.sub);
    return std::nullopt;
  }

  const CompetitionRecord& m_before;
  const ChangeMap& m_beforeMap;
  const CompetitionRecord& m_after;
  const std::vector<HeavyFish> m_noHeavyFish;
  std::vector<std::string_view> m_afterTeams;
  std::vector<std::string_view> m_afterAnglers;
  std::vector<std::string_view> m_afterHeavyFish;
  std::vector<std::string> m_beforeDays;
  std::vector<std::string> m_afterDays;
  std::vector<bool> m_unchangedDays;  // by the after record's day
  bool m_sameHead = false;
  ChangeMap m_afterHead;
  std::optional<OrderNumbers> m_orders;
  std::vector<ChangeItem> m_changes;
};

}  // namespace

std::optional<std::vector<ChangeItem>> diffPieceByPiece(const CompetitionRecord& before,
                                                        const ChangeMap& beforeMap,
                                                        const CompetitionRecord& after) {
  PieceDiff diff(before, beforeMap, after);
  if (!diff.applies()) return std::nullopt;
  return diff.run();
}

std::vector<ChangeItem> diffRecords(const CompetitionRecord& before, const ChangeMap& beforeMap,
                                    const CompetitionRecord& after) {
  if (auto changes = diffPieceByPiece(before, beforeMap, after)) return std::move(*changes);
  return diffChangeMaps(beforeMap, flattenRecord(after, &beforeMap));
}

std::optional<std::vector<std::size_t>> daysApart(const CompetitionRecord& a,
                                                  const CompetitionRecord& b,
                                                  const std::vector<std::size_t>& passOver) {
  const Competition& ka = a.competition;
  const Competition& kb = b.competition;
  if (!writesPieceByPiece(a) || !writesPieceByPiece(b) || !sameHead(a, b) ||
      !(ka.drawOrder == kb.drawOrder) || !(ka.teams == kb.teams) || !(ka.anglers == kb.anglers) ||
      !(ka.heavyFish == kb.heavyFish) || ka.days.size() != kb.days.size())
    return std::nullopt;
  std::vector<std::size_t> apart;
  for (std::size_t at = 0; at < ka.days.size(); ++at) {
    const CompetitionDay& da = ka.days[at];
    const CompetitionDay& db = kb.days[at];
    if (keptApart(da.extra, da.raw, "day") || keptApart(db.extra, db.raw, "day") ||
        dayKey(da) != dayKey(db))
      return std::nullopt;
    if (!std::binary_search(passOver.begin(), passOver.end(), at) && !(da == db))
      apart.push_back(at);
  }
  return apart;
}

std::optional<ChangeMap> flattenDays(const CompetitionRecord& record,
                                     const std::vector<std::size_t>& days) {
  if (!writesPieceByPiece(record)) return std::nullopt;
  ChangeMap map;
  for (const std::size_t at : days) {
    if (at >= record.competition.days.size()) return std::nullopt;
    addTypedDay(map, record.competition.days[at], at, nullptr);
  }
  return map;
}

}  // namespace kelvora

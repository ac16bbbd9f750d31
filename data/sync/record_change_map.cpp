// Flattening a record into its change map, rebuilding it from one, and comparing two records.
#include "data/sync/change_map.h"
#include "data/sync/record_diff.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace kelvora {

namespace {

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

// A value as a script writes it into a key: numbers in their shortest form, texts as they are.
std::string keyPart(const Json* value) {
  if (!value) return "undefined";
  if (value->is_string()) return value->get<std::string>();
  if (value->is_number()) return formatJsNumber(value->get<double>());
  if (value->is_boolean()) return value->get<bool>() ? "true" : "false";
  if (value->is_null()) return "null";
  return toJsonText(*value);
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

// Hands out `_o` for teams, anglers and heavy fish, one counter for the three lists.
class OrderNumbers {
 public:
  explicit OrderNumbers(const ChangeMap* previous) : m_previous(previous) {
    if (!previous || previous->empty()) return;
    m_continue = true;
    double largest = -1;
    for (const auto& entry : *previous) largest = std::max(largest, orderOf(&entry.value).value_or(-1));
    m_next = largest + 1;
  }

  Json orderFor(const std::string& key, std::size_t indexInList) {
    if (m_previous) {
      if (const auto known = orderOf(m_previous->find(key))) return orderNumber(*known);
    }
    if (m_continue) return orderNumber(m_next++);
    return Json(indexInList);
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
  if (item.is_object()) item["_o"] = orders.orderFor(key, index);
  map.set(std::move(key), std::move(item));
}

void addList(ChangeMap& map, Json& list, const char* kind, OrderNumbers& orders) {
  if (!list.is_array()) return;
  std::size_t index = 0;
  for (auto& item : list) addListItem(map, kind, std::move(item), orders, index++);
}

constexpr const char* kDayMaps[][2] = {{"catches", "catch"},
                                       {"anglerPenalties", "pen"},
                                       {"teamPenalties", "tpen"},
                                       {"teamBonus", "bonus"}};

// The map's index in kDayMaps by its field name (column 0) or key kind (column 1); past the end
// when it is none of them.
std::size_t dayMapIndex(std::string_view name, int column) {
  std::size_t i = 0;
  while (i < std::size(kDayMaps) && name != kDayMaps[i][column]) ++i;
  return i;
}

// `day:<n>` from the day's JSON, every field but its four keyed maps; gives n as the keys write it.
std::string addDayLayout(ChangeMap& map, Json& day) {
  const Json* number = field(std::as_const(day), "day");
  std::string n = keyPart(number);
  Json layout = Json::object();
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
  for (auto it = competition.begin(); it != competition.end(); ++it) {
    const std::string& name = it.key();
    if (name != "teams" && name != "anglers" && name != "days" && name != "drawOrder" &&
        name != "heavyFish")
      rest[name] = std::move(it.value());
  }
  Json meta = Json::object();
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

template <class Codec, class T>
void addEntries(ChangeMap& map, const std::string& prefix, const ObjectMap<T>& entries) {
  for (const auto& [key, x] : entries) {
    std::optional<Json> value = Codec::write(x);
    map.set(prefix + key, value ? std::move(*value) : Json());
  }
}

template <class Item>
void addItems(ChangeMap& map, const char* kind, const std::vector<Item>& items,
              OrderNumbers& orders) {
  std::size_t index = 0;
  for (const Item& item : items) addListItem(map, kind, item.toJson(), orders, index++);
}

ChangeMap flattenPieces(const CompetitionRecord& record, const ChangeMap* previous) {
  namespace c = json_codec;
  const Competition& k = record.competition;
  Json whole = recordHead(record).toJson();
  Json competition = Json::object();
  if (Json* found = field(whole, "competition"); found && found->is_object())
    competition = std::move(*found);

  ChangeMap map;
  addHead(map, whole, competition, k.drawOrder ? k.drawOrder->toJson() : Json());
  OrderNumbers orders(previous);
  addItems(map, "team", k.teams, orders);
  addItems(map, "angler", k.anglers, orders);
  if (k.heavyFish) addItems(map, "heavy", *k.heavyFish, orders);

  for (const CompetitionDay& day : k.days) {
    Json layout = day.toJsonWithoutKeyedMaps();
    const std::string n = addDayLayout(map, layout);
    addEntries<c::Entity<Catch>>(map, "catch:" + n + ':', day.catches);
    addEntries<c::Number>(map, "pen:" + n + ':', day.anglerPenalties);
    addEntries<c::Number>(map, "tpen:" + n + ':', day.teamPenalties);
    addEntries<c::Bool>(map, "bonus:" + n + ':', day.teamBonus);
  }
  return map;
}

// The day number a key names, as a script's Number() reads plain decimal text.
std::optional<double> dayNumber(std::string_view id) {
  double n = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), n);
  if (error != std::errc() || end != id.data() + id.size() || !std::isfinite(n)) return std::nullopt;
  return n;
}

// A team, angler or heavy fish of the map, read in place: the map outlives the rebuild.
struct Ordered {
  double order;
  std::string id;
  const Json* value;
};

void sortByOrder(std::vector<Ordered>& items) {
  std::optional<QCollator> collator;  // only entries with equal _o need it
  std::stable_sort(items.begin(), items.end(), [&](const Ordered& a, const Ordered& b) {
    if (a.order != b.order) return a.order < b.order;
    if (!collator) collator.emplace(QLocale(QLocale::English, QLocale::SouthAfrica));
    return collator->compare(QString::fromStdString(a.id), QString::fromStdString(b.id)) < 0;
  });
}

Json jsonList(const std::vector<Ordered>& items) {
  Json list = Json::array();
  for (const Ordered& item : items) {
    list.push_back(*item.value);
    if (list.back().is_object()) list.back().erase("_o");
  }
  return list;
}

// The entities of a sorted list, read as the record's reader reads a list of objects; nullopt when
// an item is no object, which the reader keeps as it came and only the JSON way reproduces. `_o`
// is read as an unknown field and dropped, as if it had never been there.
template <class E>
std::optional<std::vector<E>> entityList(const std::vector<Ordered>& items) {
  std::vector<E> out;
  out.reserve(items.size());
  for (const Ordered& item : items) {
    if (!item.value->is_object()) return std::nullopt;
    E entity = E::fromJson(*item.value);
    entity.extra.erase("_o");
    out.push_back(std::move(entity));
  }
  return out;
}

// An object built key by key from values of the map, read in place: a key set again keeps its
// place and takes the later value, found without the linear search of a JSON object's lookup. The
// keys are views into the map, which outlives the builder.
class ObjectBuilder {
 public:
  void set(std::string_view key, const Json* value) {
    const std::uint32_t hash = KeyIndex::hashKey(key);
    const std::ptrdiff_t at =
        m_index.findWhere(hash, [&](std::size_t i) { return m_items[i].first == key; });
    if (at >= 0) {
      m_items[static_cast<std::size_t>(at)].second = value;
      return;
    }
    m_index.add(hash, m_items.size());
    m_items.emplace_back(key, value);
  }
  void reset() {
    m_items.clear();
    m_index.clear();
  }
  const std::vector<std::pair<std::string_view, const Json*>>& items() const { return m_items; }
  Json take() {
    Json out = Json::object();
    auto& members = out.get_ref<Json::object_t&>();
    members.reserve(m_items.size());
    for (const auto& [key, value] : m_items) appendMember(members, std::string(key), *value);
    reset();
    return out;
  }

 private:
  std::vector<std::pair<std::string_view, const Json*>> m_items;
  KeyIndex m_index;
};

struct DayParts {
  Json fields;
  ObjectBuilder maps[std::size(kDayMaps)];
};

Json emptyDay(double n) {
  return Json{{"day", orderNumber(n)},          {"subZones", Json::array()},
              {"catches", Json::object()},      {"anglerPenalties", Json::object()},
              {"teamPenalties", Json::object()}, {"teamBonus", Json::object()}};
}

// The keyed map as the record's reader reads it; false when a value would not read back as it
// stands, which the reader keeps as it came and only the JSON way reproduces.
template <class Codec, class T>
bool readMap(const ObjectBuilder& builder, ObjectMap<T>& out) {
  std::vector<typename ObjectMap<T>::Entry> entries;
  entries.reserve(builder.items().size());
  for (const auto& [key, value] : builder.items()) {
    T x = Codec::read(value);
    if (!json_codec::readsBackAs<Codec>(*value, x)) return false;
    entries.emplace_back(key, std::move(x));
  }
  out = ObjectMap<T>::fromDistinctEntries(std::move(entries));
  return true;
}

// The day from its fields and maps: read straight into the typed maps when every value reads
// back, else through the day's whole JSON.
CompetitionDay readDay(DayParts& parts) {
  namespace c = json_codec;
  CompetitionDay day = CompetitionDay::fromJson(parts.fields);  // its maps still empty objects
  if (readMap<c::Entity<Catch>>(parts.maps[0], day.catches) &&
      readMap<c::Number>(parts.maps[1], day.anglerPenalties) &&
      readMap<c::Number>(parts.maps[2], day.teamPenalties) &&
      readMap<c::Bool>(parts.maps[3], day.teamBonus))
    return day;
  for (std::size_t i = 0; i < std::size(kDayMaps); ++i)
    parts.fields[kDayMaps[i][0]] = parts.maps[i].take();
  return CompetitionDay::fromJson(parts.fields);
}

}  // namespace

ChangeMap flattenRecord(const CompetitionRecord& record, const ChangeMap* previous) {
  if (writesPieceByPiece(record)) return flattenPieces(record, previous);
  return flattenRecordJson(record.toJson(), previous);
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

namespace {

// The map's value, moved out when the map is the caller's to consume.
Json valueOf(const Json& value, bool steal) {
  // Only reached with steal for a map passed as an rvalue, which is not const.
  return steal ? std::move(const_cast<Json&>(value)) : value;
}

// A key's kind, id and sub as parseChangeKey gives them, as views into the key.
struct KeyView {
  std::string_view kind;
  std::string_view id;
  std::string_view sub;
};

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

std::optional<CompetitionRecord> rebuild(const std::string& id, const ChangeMap& map,
                                         const std::string& updatedAt, bool steal) {
  const Json* meta = map.find("meta");
  const Json* rules = map.find("rules");
  if (!meta || !rules) return std::nullopt;

  std::vector<Ordered> teams;
  std::vector<Ordered> anglers;
  std::vector<Ordered> heavyFish;
  std::map<double, DayParts> days;

  for (const auto& entry : map) {
    const KeyView key = viewKey(entry.key);
    std::vector<Ordered>* list = key.kind == "team"     ? &teams
                                 : key.kind == "angler" ? &anglers
                                 : key.kind == "heavy"  ? &heavyFish
                                                        : nullptr;
    if (list) {
      list->push_back({orderOf(&entry.value).value_or(0), std::string(key.id), &entry.value});
      continue;
    }
    const bool isDay = key.kind == "day";
    const std::size_t mapIndex = dayMapIndex(key.kind, 1);
    if (!isDay && mapIndex == std::size(kDayMaps)) continue;
    // A key whose day is no number names no day; it cannot be placed and is left out.
    const auto n = dayNumber(key.id);
    if (!n) continue;
    auto [at, created] = days.try_emplace(*n);
    DayParts& day = at->second;
    if (created) day.fields = emptyDay(*n);
    if (!isDay) {
      day.maps[mapIndex].set(key.sub, &entry.value);
    } else if (entry.value.is_object()) {
      for (auto it = entry.value.begin(); it != entry.value.end(); ++it) {
        const std::size_t fieldMap = dayMapIndex(it.key(), 0);
        if (fieldMap == std::size(kDayMaps)) {
          day.fields[it.key()] = valueOf(it.value(), steal);
          continue;
        }
        // A whole map in the day's own value replaces what that map held so far.
        day.maps[fieldMap].reset();
        if (it.value().is_object())
          for (auto item = it.value().begin(); item != it.value().end(); ++item)
            day.maps[fieldMap].set(item.key(), &item.value());
      }
    }
  }

  // The lists and days are read into their types directly; the record's reader then sees them
  // empty and reads only the rest. A list holding something other than objects goes the JSON
  // way, so the reader keeps it as it does any stored value of the wrong shape.
  Json competition = Json::object();
  if (const Json* name = field(*meta, "name")) competition["name"] = *name;
  if (const Json* fields = field(*meta, "competition"); fields && fields->is_object())
    for (auto it = fields->begin(); it != fields->end(); ++it)
      competition[it.key()] = valueOf(it.value(), steal);
  sortByOrder(teams);
  sortByOrder(anglers);
  sortByOrder(heavyFish);
  auto typedTeams = entityList<Team>(teams);
  auto typedAnglers = entityList<Angler>(anglers);
  auto typedHeavyFish = entityList<HeavyFish>(heavyFish);
  competition["teams"] = typedTeams ? Json::array() : jsonList(teams);
  competition["anglers"] = typedAnglers ? Json::array() : jsonList(anglers);
  competition["days"] = Json::array();
  if (const Json* draw = map.find("draw")) competition["drawOrder"] = valueOf(*draw, steal);
  if (!heavyFish.empty()) {
    if (typedHeavyFish)
      competition.erase("heavyFish");
    else
      competition["heavyFish"] = jsonList(heavyFish);
  }

  Json json = Json::object();
  json["id"] = id;
  if (const Json* name = field(*meta, "name")) json["name"] = *name;
  if (const Json* createdAt = field(*meta, "createdAt")) json["createdAt"] = *createdAt;
  json["updatedAt"] = updatedAt;
  json["rules"] = valueOf(*rules, steal);
  json["competition"] = std::move(competition);
  CompetitionRecord record = CompetitionRecord::fromJson(json);

  Competition& k = record.competition;
  if (typedTeams) k.teams = std::move(*typedTeams);
  if (typedAnglers) k.anglers = std::move(*typedAnglers);
  if (typedHeavyFish && !typedHeavyFish->empty()) k.heavyFish = std::move(*typedHeavyFish);
  k.days.reserve(days.size());
  for (auto& [n, day] : days) k.days.push_back(readDay(day));
  return record;
}

}  // namespace

std::optional<CompetitionRecord> rebuildRecord(const std::string& id, const ChangeMap& map,
                                               const std::string& updatedAt) {
  return rebuild(id, map, updatedAt, false);
}

std::optional<CompetitionRecord> rebuildRecord(const std::string& id, ChangeMap&& map,
                                               const std::string& updatedAt) {
  return rebuild(id, map, updatedAt, true);
}


// ---- comparing two typed records piece by piece ----

namespace {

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

bool hasId(const std::vector<std::string_view>& sortedIds, std::string_view id) {
  return std::binary_search(sortedIds.begin(), sortedIds.end(), id);
}

// The day numbers as their keys write them, when no day keeps its number apart and none repeats.
bool keyedByDayNumbers(const std::vector<CompetitionDay>& days, std::vector<std::string>& numbers) {
  numbers.clear();
  numbers.reserve(days.size());
  for (const CompetitionDay& day : days) {
    if (keptApart(day.extra, day.raw, "day")) return false;
    const Json number = *json_codec::Int::write(day.day);
    numbers.push_back(keyPart(&number));
  }
  std::vector<std::string_view> sorted(numbers.begin(), numbers.end());
  std::sort(sorted.begin(), sorted.end());
  return std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end();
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

// Whether the two days give the same `day:<n>`: equal in all but their four keyed maps.
bool sameDayLayout(const CompetitionDay& a, const CompetitionDay& b) {
  const auto& [aN, aSubZones, aCatches, aPenalties, aTeamPenalties, aBonus, aSubstitutes,
               aTakeovers, aDisqualified, aCancelled, aExtra, aRaw] = a;
  const auto& [bN, bSubZones, bCatches, bPenalties, bTeamPenalties, bBonus, bSubstitutes,
               bTakeovers, bDisqualified, bCancelled, bExtra, bRaw] = b;
  return aN == bN && aCancelled == bCancelled && aExtra == bExtra && aRaw == bRaw &&
         aSubstitutes == bSubstitutes && aTakeovers == bTakeovers &&
         aDisqualified == bDisqualified && aSubZones == bSubZones;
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

const CompetitionDay* dayNumbered(const std::vector<CompetitionDay>& days,
                                  const std::vector<std::string>& numbers, std::string_view n) {
  for (std::size_t i = 0; i < days.size(); ++i)
    if (numbers[i] == n) return &days[i];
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
    if (old && *old == day) return;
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
  bool m_sameHead = false;
  ChangeMap m_afterHead;
  std::optional<OrderNumbers> m_orders;
  std::vector<ChangeItem> m_changes;
};

}  // namespace

std::vector<ChangeItem> diffRecords(const CompetitionRecord& before, const ChangeMap& beforeMap,
                                    const CompetitionRecord& after) {
  PieceDiff diff(before, beforeMap, after);
  if (diff.applies())
    if (auto changes = diff.run()) return std::move(*changes);
  return diffChangeMaps(beforeMap, flattenRecord(after, &beforeMap));
}

}  // namespace kelvora

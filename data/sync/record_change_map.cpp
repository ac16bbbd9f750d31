// Flattening a record into its change map and rebuilding it from one.
#include "data/sync/change_map.h"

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

// A day without its four keyed maps.
CompetitionDay dayLayout(const CompetitionDay& day) {
  const auto& [n, subZones, catches, anglerPenalties, teamPenalties, teamBonus, substitutes,
               takeovers, disqualified, cancelled, extra, raw] = day;
  return CompetitionDay{n,  subZones, {}, {}, {}, {}, substitutes, takeovers, disqualified,
                        cancelled, extra, raw};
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
    Json layout = dayLayout(day).toJson();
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
// place and takes the later value, found without the linear search of a JSON object's lookup.
class ObjectBuilder {
 public:
  void set(const std::string& key, const Json* value) {
    const auto [it, added] = m_index.try_emplace(key, m_items.size());
    if (added)
      m_items.emplace_back(key, value);
    else
      m_items[it->second].second = value;
  }
  void reset() {
    m_items.clear();
    m_index.clear();
  }
  const std::vector<std::pair<std::string, const Json*>>& items() const { return m_items; }
  Json take() {
    Json out = Json::object();
    auto& items = static_cast<std::vector<std::pair<const std::string, Json>>&>(
        out.get_ref<Json::object_t&>());
    items.reserve(m_items.size());
    for (auto& [key, value] : m_items) items.emplace_back(std::move(key), *value);
    reset();
    return out;
  }

 private:
  std::vector<std::pair<std::string, const Json*>> m_items;
  std::unordered_map<std::string, std::size_t> m_index;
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
      day.maps[mapIndex].set(std::string(key.sub), &entry.value);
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

}  // namespace kelvora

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

void addList(ChangeMap& map, Json& list, const char* kind, OrderNumbers& orders) {
  if (!list.is_array()) return;
  std::size_t index = 0;
  for (auto& item : list) {
    std::string key = std::string(kind) + ':' + keyPart(field(std::as_const(item), "id"));
    Json value = std::move(item);
    if (value.is_object()) value["_o"] = orders.orderFor(key, index);
    map.set(std::move(key), std::move(value));
    ++index;
  }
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

void addDay(ChangeMap& map, Json& day) {
  const Json* number = field(std::as_const(day), "day");
  const std::string n = keyPart(number);
  Json layout = Json::object();
  if (number) layout["day"] = *number;
  if (day.is_object()) {
    for (auto it = day.begin(); it != day.end(); ++it)
      if (it.key() != "day" && dayMapIndex(it.key(), 0) == std::size(kDayMaps)) layout[it.key()] = std::move(it.value());
  }
  map.set("day:" + n, std::move(layout));
  for (const auto& [name, kind] : kDayMaps) {
    Json* entries = field(day, name);
    if (!entries || !entries->is_object()) continue;
    const std::string prefix = std::string(kind) + ':' + n + ':';
    for (auto it = entries->begin(); it != entries->end(); ++it)
      map.set(prefix + it.key(), std::move(it.value()));
  }
}

// The day number a key names, as a script's Number() reads plain decimal text.
std::optional<double> dayNumber(const std::string& id) {
  double n = 0;
  const auto [end, error] = std::from_chars(id.data(), id.data() + id.size(), n);
  if (error != std::errc() || end != id.data() + id.size() || !std::isfinite(n)) return std::nullopt;
  return n;
}

struct Ordered {
  double order;
  std::string id;
  Json value;
};

Json sortedList(std::vector<Ordered> items) {
  std::optional<QCollator> collator;  // only entries with equal _o need it
  std::stable_sort(items.begin(), items.end(), [&](const Ordered& a, const Ordered& b) {
    if (a.order != b.order) return a.order < b.order;
    if (!collator) collator.emplace(QLocale(QLocale::English, QLocale::SouthAfrica));
    return collator->compare(QString::fromStdString(a.id), QString::fromStdString(b.id)) < 0;
  });
  Json list = Json::array();
  for (auto& item : items) list.push_back(std::move(item.value));
  return list;
}

// An object built key by key: a key set again keeps its place and takes the later value, found
// without the linear search of a JSON object's own lookup.
class ObjectBuilder {
 public:
  void set(const std::string& key, Json value) {
    const auto [it, added] = m_index.try_emplace(key, m_items.size());
    if (added)
      m_items.emplace_back(key, std::move(value));
    else
      m_items[it->second].second = std::move(value);
  }
  void reset() {
    m_items.clear();
    m_index.clear();
  }
  Json take() {
    Json out = Json::object();
    auto& items = static_cast<std::vector<std::pair<const std::string, Json>>&>(
        out.get_ref<Json::object_t&>());
    items.reserve(m_items.size());
    for (auto& [key, value] : m_items) items.emplace_back(std::move(key), std::move(value));
    reset();
    return out;
  }

 private:
  std::vector<std::pair<std::string, Json>> m_items;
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

}  // namespace

ChangeMap flattenRecord(const CompetitionRecord& record, const ChangeMap* previous) {
  // The record's JSON is ours alone: its pieces are moved into the map, never copied.
  Json whole = record.toJson();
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

  ChangeMap map;
  map.set("meta", std::move(meta));
  if (Json* rules = field(whole, "rules")) map.set("rules", std::move(*rules));
  map.set("draw", std::move(draw));  // null, and so left out, when there is no draw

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
    const ChangeKey key = parseChangeKey(entry.key);
    std::vector<Ordered>* list = key.kind == "team"     ? &teams
                                 : key.kind == "angler" ? &anglers
                                 : key.kind == "heavy"  ? &heavyFish
                                                        : nullptr;
    if (list) {
      Json value = valueOf(entry.value, steal);
      const double order = orderOf(&value).value_or(0);
      if (value.is_object()) value.erase("_o");
      list->push_back({order, key.id, std::move(value)});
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
      day.maps[mapIndex].set(key.sub, valueOf(entry.value, steal));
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
            day.maps[fieldMap].set(item.key(), valueOf(item.value(), steal));
      }
    }
  }

  Json competition = Json::object();
  if (const Json* name = field(*meta, "name")) competition["name"] = *name;
  if (const Json* fields = field(*meta, "competition"); fields && fields->is_object())
    for (auto it = fields->begin(); it != fields->end(); ++it)
      competition[it.key()] = valueOf(it.value(), steal);
  competition["teams"] = sortedList(std::move(teams));
  competition["anglers"] = sortedList(std::move(anglers));
  Json dayList = Json::array();
  for (auto& [n, day] : days) {
    for (std::size_t i = 0; i < std::size(kDayMaps); ++i)
      day.fields[kDayMaps[i][0]] = day.maps[i].take();
    dayList.push_back(std::move(day.fields));
  }
  competition["days"] = std::move(dayList);
  if (const Json* draw = map.find("draw")) competition["drawOrder"] = valueOf(*draw, steal);
  if (!heavyFish.empty()) competition["heavyFish"] = sortedList(std::move(heavyFish));

  Json record = Json::object();
  record["id"] = id;
  if (const Json* name = field(*meta, "name")) record["name"] = *name;
  if (const Json* createdAt = field(*meta, "createdAt")) record["createdAt"] = *createdAt;
  record["updatedAt"] = updatedAt;
  record["rules"] = valueOf(*rules, steal);
  record["competition"] = std::move(competition);
  return CompetitionRecord::fromJson(record);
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

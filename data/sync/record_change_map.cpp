// Flattening a record into its change map and rebuilding it from one.
#include "data/sync/change_map.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>

namespace kelvora {

namespace {

const Json* field(const Json& object, const char* name) {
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

void addList(ChangeMap& map, const Json* list, const char* kind, OrderNumbers& orders) {
  if (!list || !list->is_array()) return;
  std::size_t index = 0;
  for (const auto& item : *list) {
    std::string key = std::string(kind) + ':' + keyPart(field(item, "id"));
    Json value = item;
    if (value.is_object()) value["_o"] = orders.orderFor(key, index);
    map.set(std::move(key), std::move(value));
    ++index;
  }
}

constexpr const char* kDayMaps[][2] = {{"catches", "catch"},
                                       {"anglerPenalties", "pen"},
                                       {"teamPenalties", "tpen"},
                                       {"teamBonus", "bonus"}};

bool isDayMap(const std::string& name) {
  return std::any_of(std::begin(kDayMaps), std::end(kDayMaps),
                     [&](const auto& pair) { return name == pair[0]; });
}

void addDay(ChangeMap& map, const Json& day) {
  const Json* number = field(day, "day");
  const std::string n = keyPart(number);
  Json layout = Json::object();
  if (number) layout["day"] = *number;
  if (day.is_object()) {
    for (auto it = day.begin(); it != day.end(); ++it)
      if (it.key() != "day" && !isDayMap(it.key())) layout[it.key()] = it.value();
  }
  map.set("day:" + n, std::move(layout));
  for (const auto& [name, kind] : kDayMaps) {
    const Json* entries = field(day, name);
    if (!entries || !entries->is_object()) continue;
    for (auto it = entries->begin(); it != entries->end(); ++it)
      map.set(std::string(kind) + ':' + n + ':' + it.key(), it.value());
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
  const QCollator collator{QLocale(QLocale::English, QLocale::SouthAfrica)};
  std::stable_sort(items.begin(), items.end(), [&](const Ordered& a, const Ordered& b) {
    if (a.order != b.order) return a.order < b.order;
    return collator.compare(QString::fromStdString(a.id), QString::fromStdString(b.id)) < 0;
  });
  Json list = Json::array();
  for (auto& item : items) list.push_back(std::move(item.value));
  return list;
}

Json emptyDay(double n) {
  return Json{{"day", orderNumber(n)},          {"subZones", Json::array()},
              {"catches", Json::object()},      {"anglerPenalties", Json::object()},
              {"teamPenalties", Json::object()}, {"teamBonus", Json::object()}};
}

}  // namespace

ChangeMap flattenRecord(const CompetitionRecord& record, const ChangeMap* previous) {
  const Json whole = record.toJson();
  const Json* competitionJson = field(whole, "competition");
  const Json competition = competitionJson ? *competitionJson : Json::object();

  Json rest = Json::object();
  if (competition.is_object()) {
    for (auto it = competition.begin(); it != competition.end(); ++it) {
      const std::string& name = it.key();
      if (name != "teams" && name != "anglers" && name != "days" && name != "drawOrder" &&
          name != "heavyFish")
        rest[name] = it.value();
    }
  }
  Json meta = Json::object();
  if (const Json* name = field(whole, "name")) meta["name"] = *name;
  if (const Json* createdAt = field(whole, "createdAt")) meta["createdAt"] = *createdAt;
  meta["competition"] = std::move(rest);

  ChangeMap map;
  map.set("meta", std::move(meta));
  if (const Json* rules = field(whole, "rules")) map.set("rules", *rules);
  if (const Json* draw = field(competition, "drawOrder")) map.set("draw", *draw);

  OrderNumbers orders(previous);
  addList(map, field(competition, "teams"), "team", orders);
  addList(map, field(competition, "anglers"), "angler", orders);
  addList(map, field(competition, "heavyFish"), "heavy", orders);

  if (const Json* days = field(competition, "days"); days && days->is_array())
    for (const auto& day : *days) addDay(map, day);
  return map;
}

std::optional<CompetitionRecord> rebuildRecord(const std::string& id, const ChangeMap& map,
                                               const std::string& updatedAt) {
  const Json* meta = map.find("meta");
  const Json* rules = map.find("rules");
  if (!meta || !rules) return std::nullopt;

  std::vector<Ordered> teams;
  std::vector<Ordered> anglers;
  std::vector<Ordered> heavyFish;
  std::map<double, Json> days;
  auto dayFor = [&](double n) -> Json& {
    auto it = days.find(n);
    if (it == days.end()) it = days.emplace(n, emptyDay(n)).first;
    return it->second;
  };

  for (const auto& entry : map) {
    const ChangeKey key = parseChangeKey(entry.key);
    std::vector<Ordered>* list = key.kind == "team"     ? &teams
                                 : key.kind == "angler" ? &anglers
                                 : key.kind == "heavy"  ? &heavyFish
                                                        : nullptr;
    if (list) {
      list->push_back({orderOf(&entry.value).value_or(0), key.id, withoutOrder(entry.value)});
      continue;
    }
    const bool isDay = key.kind == "day";
    const auto* dayMap = std::find_if(std::begin(kDayMaps), std::end(kDayMaps),
                                      [&](const auto& pair) { return key.kind == pair[1]; });
    if (!isDay && dayMap == std::end(kDayMaps)) continue;
    // A key whose day is no number names no day; it cannot be placed and is left out.
    const auto n = dayNumber(key.id);
    if (!n) continue;
    Json& day = dayFor(*n);
    if (isDay) {
      if (entry.value.is_object())
        for (auto it = entry.value.begin(); it != entry.value.end(); ++it) day[it.key()] = it.value();
    } else {
      Json& target = day[(*dayMap)[0]];
      if (!target.is_object()) target = Json::object();
      target[key.sub] = entry.value;
    }
  }

  Json competition = Json::object();
  if (const Json* name = field(*meta, "name")) competition["name"] = *name;
  if (const Json* fields = field(*meta, "competition"); fields && fields->is_object())
    for (auto it = fields->begin(); it != fields->end(); ++it) competition[it.key()] = it.value();
  competition["teams"] = sortedList(std::move(teams));
  competition["anglers"] = sortedList(std::move(anglers));
  Json dayList = Json::array();
  for (auto& [n, day] : days) dayList.push_back(std::move(day));
  competition["days"] = std::move(dayList);
  if (const Json* draw = map.find("draw")) competition["drawOrder"] = *draw;
  if (!heavyFish.empty()) competition["heavyFish"] = sortedList(std::move(heavyFish));

  Json record = Json::object();
  record["id"] = id;
  if (const Json* name = field(*meta, "name")) record["name"] = *name;
  if (const Json* createdAt = field(*meta, "createdAt")) record["createdAt"] = *createdAt;
  record["updatedAt"] = updatedAt;
  record["rules"] = *rules;
  record["competition"] = std::move(competition);
  return CompetitionRecord::fromJson(record);
}

}  // namespace kelvora

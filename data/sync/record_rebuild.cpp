// Rebuilding a record from its change map.
#include "core/model/json_fields.h"
#include "data/sync/change_map.h"
#include "data/sync/record_pieces.h"

#include <QCollator>
#include <QLocale>
#include <QString>

#include <charconv>
#include <cmath>
#include <map>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvora {

using namespace record_pieces;

namespace {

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

// Each entry keeps its `_o` (as a field the record does not know), the number the server sorts it
// by: the next save of the record keeps it, and numbers new entries after it.
Json jsonList(const std::vector<Ordered>& items) {
  Json list = Json::array();
  for (const Ordered& item : items) list.push_back(*item.value);
  return list;
}

// The entities of a sorted list, read as the record's reader reads a list of objects; nullopt when
// an item is no object, which the reader keeps as it came and only the JSON way reproduces.
template <class E>
std::optional<std::vector<E>> entityList(const std::vector<Ordered>& items) {
  std::vector<E> out;
  out.reserve(items.size());
  for (const Ordered& item : items) {
    if (!item.value->is_object()) return std::nullopt;
    out.push_back(E::fromJson(*item.value));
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


// The map's value, moved out when the map is the caller's to consume.
Json valueOf(const Json& value, bool steal) {
  // Only reached with steal for a map passed as an rvalue, which is not const.
  return steal ? std::move(const_cast<Json&>(value)) : value;
}

// The days of a map, gathered key by key: a day's layout and its four keyed maps.
class DayCollector {
 public:
  explicit DayCollector(bool steal) : m_steal(steal) {}

  // False when the key belongs to no day.
  bool add(const KeyView& key, const Json& value) {
    const bool isDay = key.kind == "day";
    const std::size_t mapIndex = dayMapIndex(key.kind, 1);
    if (!isDay && mapIndex == std::size(kDayMaps)) return false;
    // The keys of one day mostly follow each other: its number is read once for them.
    if (!m_lastDay || key.id != m_lastDayId) {
      // A key whose day is no number names no day; it cannot be placed and is left out.
      const auto n = dayNumber(key.id);
      if (!n) return true;
      auto [at, created] = m_days.try_emplace(*n);
      if (created) at->second.fields = emptyDay(*n);
      m_lastDay = &at->second;
      m_lastDayId = key.id;
    }
    DayParts& day = *m_lastDay;
    if (!isDay) {
      day.maps[mapIndex].set(key.sub, &value);
    } else if (value.is_object()) {
      reserveMembers(day.fields, value.size());
      for (auto it = value.begin(); it != value.end(); ++it) {
        const std::size_t fieldMap = dayMapIndex(it.key(), 0);
        if (fieldMap == std::size(kDayMaps)) {
          day.fields[it.key()] = valueOf(it.value(), m_steal);
          continue;
        }
        // A whole map in the day's own value replaces what that map held so far.
        day.maps[fieldMap].reset();
        if (it.value().is_object())
          for (auto item = it.value().begin(); item != it.value().end(); ++item)
            day.maps[fieldMap].set(item.key(), &item.value());
      }
    }
    return true;
  }

  // The days in the order of their numbers; the parts stay until the collector goes.
  std::vector<CompetitionDay> read() {
    std::vector<CompetitionDay> days;
    days.reserve(m_days.size());
    for (auto& [n, day] : m_days) days.push_back(readDay(day));
    return days;
  }

 private:
  bool m_steal;
  std::map<double, DayParts> m_days;
  DayParts* m_lastDay = nullptr;  // the day of the last day key, a node of m_days
  std::string_view m_lastDayId;
};

std::optional<CompetitionRecord> rebuild(const std::string& id, const ChangeMap& map,
                                         const std::string& updatedAt, bool steal) {
  const Json* meta = map.find("meta");
  const Json* rules = map.find("rules");
  if (!meta || !rules) return std::nullopt;

  std::vector<Ordered> teams;
  std::vector<Ordered> anglers;
  std::vector<Ordered> heavyFish;
  DayCollector days(steal);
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
    days.add(key, entry.value);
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
  k.days = days.read();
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

std::vector<CompetitionDay> rebuildDays(const ChangeMap& map) {
  DayCollector days(false);
  for (const auto& entry : map) days.add(viewKey(entry.key), entry.value);
  return days.read();
}

}  // namespace kelvora

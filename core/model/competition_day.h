// One competition day: its pegs (sub-zones and slots), catches, penalties and marks.
#pragma once

#include "core/model/json.h"
#include "core/model/json_fields.h"
#include "core/model/object_map.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// The catch of one score-card column.
struct GroupCatch {
  double fish = 0;
  double weightKg = 0;
  Json extra = Json::object();
  RawFields raw;

  static GroupCatch fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const GroupCatch&) const = default;
};

// An angler's weighed catch of a day; `groups` (column id to its catch) only with two or more
// score-card columns, `fish` and `weightKg` then being the sums over the columns.
struct Catch {
  double fish = 0;
  double weightKg = 0;
  std::optional<ObjectMap<GroupCatch>> groups;
  Json extra = Json::object();
  RawFields raw;

  static Catch fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const Catch&) const = default;
};

enum class SlotKind { Angler, Empty, Filler };
inline constexpr std::string_view kSlotKindNames[] = {"angler", "empty", "filler"};

struct Slot {
  SlotKind kind = SlotKind::Empty;
  std::string peg;                       // "B7", "B7L"; a filler's label begins "x@"
  std::optional<std::string> anglerId;   // kind Angler only
  std::optional<std::string> sourcePeg;  // kind Filler only ("" when unknown)
  Json extra = Json::object();
  RawFields raw;

  static Slot fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const Slot&) const = default;
};

struct SubZone {
  std::string zone;
  int index = 0;  // from 1 within the zone, in peg order
  std::vector<Slot> slots;
  Json extra = Json::object();
  RawFields raw;

  static SubZone fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const SubZone&) const = default;
};

struct CompetitionDay {
  int day = 0;  // from 1
  std::vector<SubZone> subZones;
  ObjectMap<Catch> catches;           // by angler id
  ObjectMap<double> anglerPenalties;  // by angler id
  ObjectMap<double> teamPenalties;    // by team id
  ObjectMap<bool> teamBonus;          // by team id; false switches the automatic bonus off
  std::optional<ObjectMap<std::string>> substitutes;  // angler id to reserve id; may be empty
  std::optional<ObjectMap<std::string>> takeovers;    // angler id to reserve id; may be empty
  std::optional<ObjectMap<bool>> disqualified;        // a cleared mark stays as false
  bool cancelled = false;                             // stored only when true
  Json extra = Json::object();
  RawFields raw;

  static CompetitionDay fromJson(const Json& json);
  Json toJson() const;
  // toJson() without the members `catches`, `anglerPenalties`, `teamPenalties` and `teamBonus`:
  // the day's layout, written without touching its keyed maps.
  Json toJsonWithoutKeyedMaps() const;
  bool operator==(const CompetitionDay&) const = default;

  bool isDisqualified(std::string_view anglerId) const {
    const bool* mark = disqualified ? disqualified->find(anglerId) : nullptr;
    return mark && *mark;
  }

  // The reserve who took over from the angler; null when none did (an empty id names nobody).
  const std::string* takeoverOf(std::string_view anglerId) const {
    const std::string* reserve = takeovers ? takeovers->find(anglerId) : nullptr;
    return reserve && !reserve->empty() ? reserve : nullptr;
  }
};

}  // namespace kelvora

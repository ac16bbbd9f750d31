// The placing of one slot of a sub-zone on one day.
#pragma once

#include "core/model/competition_day.h"
#include "core/model/object_map.h"
#include "core/scoring/catch_arithmetic.h"
#include "core/scoring/shared_id.h"

#include <optional>
#include <string>

namespace kelvora {

struct SlotResult {
  // Made member by member: a defaulted one would clear all of its bytes first, on every slot.
  SlotResult() {}  // NOLINT(modernize-use-equals-default)

  // The members that own memory come first and close together: freeing a field's results then
  // reads two lines of each rather than four.
  std::optional<ColumnList> groups;  // only when the scoring catch carries columns
  std::string zone;
  SharedId anglerId;  // null for empty and filler slots
  SharedId teamId;    // null without an angler of the competition with a team
  std::string peg;
  int subZone = 0;  // the sub-zone's index within the zone, from 1
  SlotKind kind = SlotKind::Empty;
  double fish = 0;
  double weightKg = 0;
  double catchPoints = 0;
  double handicap = 0;
  double adjustedCatchPoints = 0;
  std::optional<double> position;  // null when not placed or the day is cancelled
  double zonePoints = 0;

  bool operator==(const SlotResult&) const = default;
};

}  // namespace kelvora

// Small builders for hand-made scoring cases: catches, slots, anglers and days.
#pragma once

#include "core/model/competition.h"
#include "core/model/competition_day.h"

#include <string>
#include <utility>
#include <vector>

namespace kelvora::test {

Catch makeCatch(double fish, double weightKg);
// A catch typed per column: {column id, fish, weight} in column order, totals summed.
struct ColumnCatch {
  std::string id;
  double fish;
  double weightKg;
};
Catch makeGroupedCatch(const std::vector<ColumnCatch>& columns);

Slot anglerSlot(std::string peg, std::string anglerId);
Slot emptySlot(std::string peg);
Slot fillerSlot(std::string peg, std::string sourcePeg);
SubZone makeSubZone(std::string zone, int index, std::vector<Slot> slots);

Team makeTeam(std::string id);
Angler makeAngler(std::string id, std::string teamId, std::string startZone);
Angler makeReserve(std::string id, std::string teamId);

// A day with its number and sub-zones and every map empty.
CompetitionDay makeDay(int number, std::vector<SubZone> subZones = {});

}  // namespace kelvora::test

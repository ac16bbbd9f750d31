// What the draw tab shows of one day and the changes its choices make, without widgets: the rows
// of every zone's table, a team moved onto a peg, and a reserve chosen for a slot.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora {

// One slot of the chosen day as a row of its zone's table.
struct DrawRow {
  bool filler = false;
  bool subZoneStart = false;  // the first row of a sub-zone after the first
  std::string peg;            // the slot's label
  std::string sourcePeg;      // a filler's repeated peg
  int pegIndex = -1;          // position in the zone's order of the day; -1 for a filler
  int side = 0;               // 1 for an "R" peg
  std::string drawnTeam;      // "" for a peg without a team
  std::optional<std::string> drawnAngler;  // the team's angler for this zone and side
  std::optional<std::string> slotAngler;   // who the slot holds
  std::optional<std::string> takeover;     // the reserve taking over from the drawn angler
  std::vector<std::string> reserves;       // the reserves on offer for this slot
  bool operator==(const DrawRow&) const = default;
};

struct DrawZoneRows {
  std::string zone;
  std::vector<DrawRow> rows;
  bool operator==(const DrawZoneRows&) const = default;
};

// The chosen day's rows, zone by zone in zone order; none when the day does not exist or has no
// part in the draw order.
std::optional<std::vector<DrawZoneRows>> drawDayRows(const RuleSet& rules,
                                                     const Competition& competition, int day);

// The draw order with `teamId` put on peg `pegIndex` of `zone` on `day`: the team there moves to
// the chosen team's old peg, or leaves the zone for that day when the chosen team was not in it.
// A small field changes every zone of the day alike; other days stay as they are.
DrawOrder teamOntoPeg(const RuleSet& rules, const Competition& competition, int day,
                      const std::string& zone, int pegIndex, const std::string& teamId);

// An entry of a slot's angler choice.
struct AnglerChoice {
  enum class Kind { Drawn, Substitute, Takeover };
  Kind kind = Kind::Drawn;
  std::string reserveId;  // Substitute and Takeover
  bool operator==(const AnglerChoice&) const = default;
};

// The drawn angler, then every offered reserve for the day, then every one of them taking over;
// empty when the slot offers no choice (no drawn angler or no reserve on offer).
std::vector<AnglerChoice> anglerChoices(const DrawRow& row);

// The entry shown: the take-over when one is set, else the reserve in the slot, else the drawn
// angler.
AnglerChoice shownAnglerChoice(const DrawRow& row);

// The slot is not held by its drawn angler, or a reserve takes over.
bool anglerChanged(const DrawRow& row);

// The competition with the choice made for `anglerId` on `day`: a take-over, or no take-over and
// the reserve (none for the drawn angler) fishing the whole day in his place.
Competition chooseAngler(const RuleSet& rules, const Competition& competition, int day,
                         const std::string& anglerId, const AnglerChoice& choice);

}  // namespace kelvora

// A competition's days laid out from its draw order, the draw order rebuilt from laid-out days,
// and the days fitted to a rule set. Pure functions: each returns a new value.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"

#include <string>
#include <vector>

namespace kelvora {

// Whether the angler's start zone is one of the zones, so the layout places him; anyone else is a
// reserve of his team.
bool hasStartZone(const RuleSet& rules, const Angler& angler);

// The team's anglers who fish `zone` on `day`, in the competition's angler order. The pointers
// point into `competition`.
std::vector<const Angler*> teamAnglersInZone(const RuleSet& rules, const Competition& competition,
                                             const std::string& teamId, const std::string& zone,
                                             int day);

// The first of them, or nullptr.
const Angler* teamAnglerInZone(const RuleSet& rules, const Competition& competition,
                               const std::string& teamId, const std::string& zone, int day);

// Ids of the teams (in team order) that stand in no zone of any day of the draw order; none when
// the competition has no draw order or an empty one.
std::vector<std::string> teamsNotInDraw(const Competition& competition);

// The competition with the draw order cleaned of removed teams and every day's sub-zones laid out
// from it; catches, penalties and the other day fields stay as they are.
Competition applyDrawOrder(const RuleSet& rules, const Competition& competition,
                           const DrawOrder& drawOrder);

// applyDrawOrder with the competition's own draw order; unchanged when it has none.
Competition relayoutDays(const RuleSet& rules, const Competition& competition);

// A draw order rebuilt from the days' non-filler slots, one entry per day in day order. Teams
// missing from a zone take its empty pegs from the front. A slot whose peg number is below 1 is
// ignored; one numbered beyond the zone's peg count that day (its distinct peg numbers) counts as
// its last peg, so a mistyped label cannot stretch the list.
DrawOrder drawOrderFromLayout(const Competition& competition);

// The competition with days 1 to structure.days, keeping later days only when they hold a catch,
// sorted by number and laid out again.
Competition fitDaysToRules(const RuleSet& rules, const Competition& competition);

// The rule fields that fitting and laying out the days read. Days are fitted again only when one
// of these changes: an edit elsewhere in the rules keeps every day's sub-zones, which may be a
// layout of the competition's own (an imported workbook's) that no rule set would give.
struct DayLayoutRules {
  int days = 0;
  std::vector<std::string> zones;
  int anglersPerTeam = 0;
  int maxSubZoneSize = 0;
  ShortSubZone shortSubZone = ShortSubZone::FillerRepeatsLastPeg;
  std::vector<int> rotation;
  DrawMethod draw = DrawMethod::Bank;
  bool operator==(const DayLayoutRules&) const = default;
};

DayLayoutRules dayLayoutRules(const RuleSet& rules);

// Whether `after` lays out a day of `before` otherwise (other sub-zones, pegs or fillers) or no
// longer holds it: the entered catches then score elsewhere.
bool daysLaidOutOtherwise(const Competition& before, const Competition& after);

}  // namespace kelvora

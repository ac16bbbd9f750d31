// Rule sets and realistic competitions for the scoring tests and benchmarks.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"

#include <string>
#include <vector>

namespace kelvora::test {

// The federation's bank-angling rules: 12 anglers a team over zones A-F (two to a peg), 3 days,
// score-card columns yellowfish (limit 10) and other, descending placing, PoC bonus.
RuleSet bankRules();

// The federation's feeder rules: 6 anglers over sectors A-F, 2 days, weight only, ascending
// placing with averaged ties, a missing angler charged the number of teams plus one.
RuleSet feederRules();

// The shape of a generated competition.
struct FieldShape {
  int teams = 8;
  int days = 3;
  bool catchGroups = false;  // catches typed per score-card column
  bool takeovers = false;    // reserves taking over during a day
  bool substitutes = false;  // reserves fishing a whole day, some of them for PoC anglers
  bool missingAnglers = false;  // some teams a zone short
  unsigned seed = 1;
};

// A competition of `shape.teams` teams under `rules`, drawn and laid out for every day with a
// plausible catch on every angler slot, a few penalties, a disqualification and bonuses by hand.
Competition generateCompetition(const RuleSet& rules, const FieldShape& shape);

// The four fields of the benchmarks, each with the rule set it is scored under.
struct Field {
  std::string name;
  RuleSet rules;
  Competition competition;
};
Field premierField();  // 8 teams of 13, 6 zones, 3 days, 2 anglers a peg
Field largeField();    // 24 teams
Field stressField();   // 60 teams, 4 days, catch groups, takeovers and PoC substitutions
Field feederField();   // 20 teams, 6 sectors, 2 days

// The field as a stored record named after it.
CompetitionRecord fieldRecord(const Field& field);

// The number of slots of all days.
int slotCount(const Competition& competition);

}  // namespace kelvora::test

// The bank draw: a search over shuffled team orders against a cost that counts the draw rules
// each order would break, tried up to 20 times and judged by drawIssues.
#pragma once

#include "core/model/competition.h"
#include "core/model/random_source.h"
#include "core/model/rule_set.h"

namespace kelvora {

// A draw for every day and zone of the rule set, each zone listing every team once. A feeder rule
// set is drawn by makeFeederDraw. The source is read attempt by attempt, day by day, in a large
// field zone by zone, and per order its first shuffle and then the further ones. An empty source
// means the default one.
DrawOrder makeDraw(const RuleSet& rules, const Competition& competition,
                   const RandomSource& random);
// The same with a freshly seeded default source.
DrawOrder makeDraw(const RuleSet& rules, const Competition& competition);

// The competition with a new draw laid out.
Competition drawAndApply(const RuleSet& rules, const Competition& competition,
                         const RandomSource& random);
Competition drawAndApply(const RuleSet& rules, const Competition& competition);

}  // namespace kelvora

// What the competition document hands its tabs, without any widget: the record shown with its
// results, and a change as a function of the old value.
#pragma once

#include "core/draw/day_layout.h"
#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "core/scoring/competition_results.h"

#include <functional>

namespace kelvora {

using CompetitionChange = std::function<Competition(const Competition&)>;
using RuleSetChange = std::function<RuleSet(const RuleSet&)>;

// Everything a tab shows; the pointers stay valid until the next showRecord.
struct CompetitionView {
  const CompetitionRecord* record = nullptr;
  const CompetitionResults* results = nullptr;  // the results of record (without days when those fail)
  bool readOnly = false;                        // a viewer: fields take no input, changes are dropped
  bool hasCatches = false;                      // some day holds a fish or a weight
  // The rule fields the days were last fitted to; null: those of the record's rules.
  const DayLayoutRules* laidOutBy = nullptr;
};

}  // namespace kelvora

// The columns of a score card: which a rule set gives, in order, with their heads, widths and
// alignment.
#pragma once

#include "ui/texts/text_key.h"

#include "core/model/rule_set.h"
#include "ui/reports/report_style.h"

#include <vector>

namespace kelvora {

enum class CardColumn {
  Peg,
  Angler,
  Number,
  Team,
  Helper,
  Fish,
  Weight,
  Penalty,
  Signature,
  CatchPoints,
  AdjustedPoints,
  ZonePoints,
};

struct ScoreCardColumn {
  CardColumn kind = CardColumn::Peg;
  TextKey headKey = TextKey::peg;
  double width = 0;  // mm; the columns fill the content width exactly
  HAlign align = HAlign::Left;
};

struct ScoreCardLayout {
  std::vector<ScoreCardColumn> columns;
  // The score-card columns printed as fish and weight pairs; empty with fewer than two.
  std::vector<const CatchGroup*> groups;
  bool helper = false;
};

// The angler column never gets less: the team column gives way first, then every other column
// in proportion.
inline constexpr double kCardAnglerMinWidth = 30;
inline constexpr double kCardTeamMinWidth = 16;

// The card's columns under the rule set, for blank or filled cards. The layout refers to the
// rule set's own score-card columns.
ScoreCardLayout scoreCardLayout(const RuleSet& rules, bool blank);

}  // namespace kelvora

// Catch arithmetic shared by the score cards, the placing and the reports: score-card columns,
// takeovers, bag limits, catch points and handicaps. Pure functions; points are never rounded,
// summed weights are rounded to 4 decimals.
#pragma once

#include "core/model/competition.h"
#include "core/model/competition_day.h"
#include "core/model/object_map.h"
#include "core/model/rule_set.h"
#include "core/model/team.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// The fish and weight of one score-card column.
struct GroupTotals {
  double fish = 0;
  double weightKg = 0;
  bool operator==(const GroupTotals&) const = default;
};

// One score-card column of a catch.
struct ColumnTotals {
  std::string id;
  GroupTotals totals;
  bool operator==(const ColumnTotals&) const = default;
};

// The columns of a catch in their stored order, each id once. The engine builds one for every
// slot, so the usual two columns live inline and cost no allocation.
class ColumnList {
public:
  // Made member by member: a defaulted one would clear every byte first, on every slot.
  ColumnList() {}  // NOLINT(modernize-use-equals-default)

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const ColumnTotals* begin() const { return m_size <= kInline ? m_inline.data() : m_more.data(); }
  const ColumnTotals* end() const { return begin() + m_size; }
  ColumnTotals* data() { return m_size <= kInline ? m_inline.data() : m_more.data(); }
  void push_back(ColumnTotals column);
  void push_back(std::string_view id, GroupTotals totals);

  bool operator==(const ColumnList& other) const {
    return std::equal(begin(), end(), other.begin(), other.end());
  }

private:
  static constexpr std::size_t kInline = 2;
  std::array<ColumnTotals, kInline> m_inline;
  std::vector<ColumnTotals> m_more;  // every column once there are more than kInline
  std::size_t m_size = 0;
};

const GroupTotals* findColumn(const ColumnList& columns, std::string_view id);

// A catch as the engine computes with it: the totals and, when it carries them, its columns.
struct CatchTotals {
  double fish = 0;
  double weightKg = 0;
  std::optional<ColumnList> groups;
  bool operator==(const CatchTotals&) const = default;
};

// A typed change of one column: a new fish count, a new weight, or both.
struct CatchChange {
  std::optional<double> fish;
  std::optional<double> weightKg;
};

// A recorded number that did not read as one (text, null) counts as nothing rather than
// spreading NaN through every sum and comparison.
double finiteOrZero(double value);

// {fish 0, weightKg 0} without groups.
Catch emptyCatch();

// True when the rule set has two or more score-card columns.
bool hasCatchGroups(const RuleSet& rules);

// One column of a catch. A catch stored without groups counts wholly in the last column; with
// fewer than two columns the whole catch is every column.
GroupTotals groupCatch(const RuleSet& rules, const Catch* entry, std::string_view columnId);

// The catch with one column changed and its totals made up again.
Catch setGroupCatch(const RuleSet& rules, const Catch* entry, std::string_view columnId,
                    const CatchChange& change);

// Ids of the columns holding more fish than their bag limit, in column order.
std::vector<std::string> overLimitGroups(const RuleSet& rules, const Catch& entry);

// The catch with every column over its limit counting nothing; unchanged when none is over.
Catch applyBagLimits(const RuleSet& rules, const Catch& entry);

// Two catches summed column by column.
Catch addCatches(const RuleSet& rules, const Catch& a, const Catch& b);

// The angler's catch that day plus that of the reserve who took over from him.
Catch catchWithTakeover(const RuleSet& rules, const CompetitionDay& day, std::string_view anglerId);

// The catch that scores: nothing when disqualified, else the bag-limited catch with takeover.
Catch scoredCatch(const RuleSet& rules, const CompetitionDay& day, std::string_view anglerId);

// Catch points under the rule set's scoring mode.
double catchPointsFor(const RuleSet& rules, const Catch& entry);
double catchPointsFor(const RuleSet& rules, double fish, double weightKg);

// The helper-rating fraction plus the category fraction; 0 without an angler.
double handicapFraction(const RuleSet& rules, const Angler* angler);

// Catch points with the handicap applied; 0 stays 0.
double adjustedCatchPoints(double catchPoints, double handicap);

// The same operations on CatchTotals, for the engine's inner loops (no JSON bookkeeping).
CatchTotals toTotals(const Catch& entry);
Catch fromTotals(const CatchTotals& totals);
GroupTotals groupTotals(const RuleSet& rules, const CatchTotals* entry, std::string_view columnId);
CatchTotals addTotals(const RuleSet& rules, const CatchTotals& a, const CatchTotals& b);
// Nothing is over its limit: returns false and leaves `entry` alone.
bool limitTotals(const RuleSet& rules, CatchTotals& entry);

// The bag-limited catch of an angler plus, when a reserve took over from him, the reserve's,
// written into a slot's empty fields without a CatchTotals in between: the engine's form of
// scoredCatch for anglers not disqualified.
void scoreCatchInto(const RuleSet& rules, const Catch* own, bool tookOver, const Catch* theirs,
                    double& fish, double& weightKg, std::optional<ColumnList>& groups);

}  // namespace kelvora

#include "core/scoring/catch_arithmetic.h"

#include "core/model/numbers.h"

#include <cmath>
#include <cstddef>
#include <iterator>
#include <utility>

namespace kelvora {
namespace {

const std::vector<CatchGroup>& columns(const RuleSet& rules) { return rules.catchRules.groups; }

// Every column of the rule set with its totals; weights summed in column order.
CatchTotals fromColumns(ColumnList groups) {
  CatchTotals out;
  for (const ColumnTotals& column : groups) {
    out.fish += column.totals.fish;
    out.weightKg += column.totals.weightKg;
  }
  out.weightKg = round4(out.weightKg);
  out.groups = std::move(groups);
  return out;
}

bool overLimit(const CatchGroup& column, double fish) {
  return column.maxFish && fish > static_cast<double>(*column.maxFish);
}

// groupTotals on a catch given by its parts.
GroupTotals columnOf(const RuleSet& rules, double fish, double weightKg, const ColumnList* groups,
                     std::string_view columnId) {
  if (!hasCatchGroups(rules)) return {fish, weightKg};
  if (groups) {
    const GroupTotals* column = findColumn(*groups, columnId);
    return column ? *column : GroupTotals{};
  }
  if (columnId == columns(rules).back().id) return {fish, weightKg};
  return {};
}

bool anyOverLimit(const RuleSet& rules, double fish, double weightKg, const ColumnList* groups) {
  for (const CatchGroup& column : columns(rules))
    if (column.maxFish && overLimit(column, columnOf(rules, fish, weightKg, groups, column.id).fish))
      return true;
  return false;
}

// When the catch holds exactly the rule set's columns in their order, the limited catch is the
// same list with the columns over their limit emptied: made so without building a new list.
bool limitInPlace(const std::vector<CatchGroup>& ruleColumns, ColumnList& groups, CatchTotals& entry) {
  if (groups.size() != ruleColumns.size()) return false;
  ColumnTotals* column = groups.data();
  for (std::size_t i = 0; i < ruleColumns.size(); ++i)
    if (column[i].id != ruleColumns[i].id) return false;
  entry.fish = 0;
  entry.weightKg = 0;
  for (std::size_t i = 0; i < ruleColumns.size(); ++i) {
    if (overLimit(ruleColumns[i], column[i].totals.fish)) column[i].totals = {};
    entry.fish += column[i].totals.fish;
    entry.weightKg += column[i].totals.weightKg;
  }
  entry.weightKg = round4(entry.weightKg);
  return true;
}

// toTotals into fields that hold nothing yet.
void copyCatch(const Catch& entry, double& fish, double& weightKg,
               std::optional<ColumnList>& groups) {
  fish = finiteOrZero(entry.fish);
  weightKg = finiteOrZero(entry.weightKg);
  if (!entry.groups) return;
  ColumnList& out = groups.emplace();
  for (const auto& [id, column] : *entry.groups)
    out.push_back(id, {finiteOrZero(column.fish), finiteOrZero(column.weightKg)});
}

}  // namespace

void ColumnList::push_back(ColumnTotals column) {
  if (m_size < kInline) {
    m_inline[m_size++] = std::move(column);
    return;
  }
  if (m_size == kInline) m_more.assign(std::make_move_iterator(m_inline.begin()),
                                       std::make_move_iterator(m_inline.end()));
  m_more.push_back(std::move(column));
  ++m_size;
}

void ColumnList::push_back(std::string_view id, GroupTotals totals) {
  if (m_size < kInline) {
    ColumnTotals& column = m_inline[m_size++];
    column.id.assign(id);
    column.totals = totals;
    return;
  }
  push_back(ColumnTotals{std::string(id), totals});
}

const GroupTotals* findColumn(const ColumnList& columns, std::string_view id) {
  for (const ColumnTotals& column : columns)
    if (column.id == id) return &column.totals;
  return nullptr;
}

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

Catch emptyCatch() { return Catch{}; }

bool hasCatchGroups(const RuleSet& rules) { return columns(rules).size() >= 2; }

CatchTotals toTotals(const Catch& entry) {
  CatchTotals out;
  copyCatch(entry, out.fish, out.weightKg, out.groups);
  return out;
}

Catch fromTotals(const CatchTotals& totals) {
  Catch out;
  out.fish = totals.fish;
  out.weightKg = totals.weightKg;
  if (totals.groups) {
    out.groups.emplace();
    for (const ColumnTotals& column : *totals.groups) {
      GroupCatch group;
      group.fish = column.totals.fish;
      group.weightKg = column.totals.weightKg;
      out.groups->set(column.id, std::move(group));
    }
  }
  return out;
}

GroupTotals groupTotals(const RuleSet& rules, const CatchTotals* entry, std::string_view columnId) {
  if (!entry) return {};
  return columnOf(rules, entry->fish, entry->weightKg, entry->groups ? &*entry->groups : nullptr,
                  columnId);
}

GroupTotals groupCatch(const RuleSet& rules, const Catch* entry, std::string_view columnId) {
  if (!entry) return {};
  const CatchTotals totals = toTotals(*entry);
  return groupTotals(rules, &totals, columnId);
}

Catch setGroupCatch(const RuleSet& rules, const Catch* entry, std::string_view columnId,
                    const CatchChange& change) {
  if (!hasCatchGroups(rules)) {
    Catch out = entry ? *entry : emptyCatch();
    if (change.fish) out.fish = *change.fish;
    if (change.weightKg) out.weightKg = *change.weightKg;
    return out;
  }
  const CatchTotals totals = entry ? toTotals(*entry) : CatchTotals{};
  ColumnList groups;
  for (const CatchGroup& column : columns(rules)) {
    GroupTotals value = groupTotals(rules, &totals, column.id);
    if (column.id == columnId) {
      if (change.fish) value.fish = *change.fish;
      if (change.weightKg) value.weightKg = *change.weightKg;
    }
    groups.push_back({column.id, value});
  }
  return fromTotals(fromColumns(std::move(groups)));
}

std::vector<std::string> overLimitGroups(const RuleSet& rules, const Catch& entry) {
  std::vector<std::string> ids;
  const CatchTotals totals = toTotals(entry);
  for (const CatchGroup& column : columns(rules))
    if (overLimit(column, groupTotals(rules, &totals, column.id).fish)) ids.push_back(column.id);
  return ids;
}

bool limitTotals(const RuleSet& rules, CatchTotals& entry) {
  if (!anyOverLimit(rules, entry.fish, entry.weightKg, entry.groups ? &*entry.groups : nullptr))
    return false;
  if (!hasCatchGroups(rules)) {
    entry = CatchTotals{};
    return true;
  }
  if (entry.groups && limitInPlace(columns(rules), *entry.groups, entry)) return true;
  ColumnList groups;
  for (const CatchGroup& column : columns(rules)) {
    const GroupTotals value = groupTotals(rules, &entry, column.id);
    groups.push_back({column.id, overLimit(column, value.fish) ? GroupTotals{} : value});
  }
  entry = fromColumns(std::move(groups));
  return true;
}

void scoreCatchInto(const RuleSet& rules, const Catch* own, bool tookOver, const Catch* theirs,
                    double& fish, double& weightKg, std::optional<ColumnList>& groups) {
  CatchTotals limited;
  if (tookOver) {
    limited = addTotals(rules, own ? toTotals(*own) : CatchTotals{},
                        theirs ? toTotals(*theirs) : CatchTotals{});
  } else {
    // Most catches are within their limits: they go into the slot as they are.
    if (own) copyCatch(*own, fish, weightKg, groups);
    if (!anyOverLimit(rules, fish, weightKg, groups ? &*groups : nullptr)) return;
    limited = CatchTotals{fish, weightKg, std::move(groups)};
  }
  limitTotals(rules, limited);
  fish = limited.fish;
  weightKg = limited.weightKg;
  groups = std::move(limited.groups);
}

Catch applyBagLimits(const RuleSet& rules, const Catch& entry) {
  CatchTotals totals = toTotals(entry);
  return limitTotals(rules, totals) ? fromTotals(totals) : entry;
}

CatchTotals addTotals(const RuleSet& rules, const CatchTotals& a, const CatchTotals& b) {
  if (!hasCatchGroups(rules)) return {a.fish + b.fish, round4(a.weightKg + b.weightKg), std::nullopt};
  ColumnList groups;
  for (const CatchGroup& column : columns(rules)) {
    const GroupTotals x = groupTotals(rules, &a, column.id);
    const GroupTotals y = groupTotals(rules, &b, column.id);
    groups.push_back({column.id, {x.fish + y.fish, round4(x.weightKg + y.weightKg)}});
  }
  return fromColumns(std::move(groups));
}

Catch addCatches(const RuleSet& rules, const Catch& a, const Catch& b) {
  return fromTotals(addTotals(rules, toTotals(a), toTotals(b)));
}

Catch catchWithTakeover(const RuleSet& rules, const CompetitionDay& day,
                        std::string_view anglerId) {
  const Catch* own = day.catches.find(anglerId);
  const std::string* reserve = day.takeoverOf(anglerId);
  if (!reserve) return own ? *own : emptyCatch();
  const Catch* theirs = day.catches.find(*reserve);
  return addCatches(rules, own ? *own : emptyCatch(), theirs ? *theirs : emptyCatch());
}

Catch scoredCatch(const RuleSet& rules, const CompetitionDay& day, std::string_view anglerId) {
  if (day.isDisqualified(anglerId)) return emptyCatch();
  return applyBagLimits(rules, catchWithTakeover(rules, day, anglerId));
}

double catchPointsFor(const RuleSet& rules, double fish, double weightKg) {
  const CatchRules& r = rules.catchRules;
  switch (r.mode) {
    case CatchMode::WeightOnly:
      return weightKg * r.pointsPerKg;
    case CatchMode::FishOnly:
      return fish * r.pointsPerFish;
    case CatchMode::FishAndWeight:
      break;
  }
  return fish * r.pointsPerFish + weightKg * r.pointsPerKg;
}

double catchPointsFor(const RuleSet& rules, const Catch& entry) {
  return catchPointsFor(rules, finiteOrZero(entry.fish), finiteOrZero(entry.weightKg));
}

double handicapFraction(const RuleSet& rules, const Angler* angler) {
  if (!angler) return 0;
  double fraction = 0;
  // An empty table gives nothing; skipping it saves writing the key out as text.
  if (angler->helperRating.hasValue() && !rules.handicaps.helperRating.empty())
    fraction += handicapTableFraction(rules.handicaps.helperRating, *angler->helperRating);
  if (angler->category.hasValue() && !rules.handicaps.category.empty())
    fraction += handicapTableFraction(rules.handicaps.category, *angler->category);
  return fraction;
}

double adjustedCatchPoints(double catchPoints, double handicap) {
  return catchPoints == 0 ? 0 : catchPoints + catchPoints * handicap;
}

}  // namespace kelvora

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

const GroupTotals* findColumn(const ColumnList& columns, std::string_view id) {
  for (const ColumnTotals& column : columns)
    if (column.id == id) return &column.totals;
  return nullptr;
}

double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

Catch emptyCatch() { return Catch{}; }

bool hasCatchGroups(const RuleSet& rules) { return columns(rules).size() >= 2; }

CatchTotals toTotals(const Catch& entry) {
  CatchTotals out{finiteOrZero(entry.fish), finiteOrZero(entry.weightKg), std::nullopt};
  if (entry.groups) {
    out.groups.emplace();
    for (const auto& [id, column] : *entry.groups)
      out.groups->push_back({id, {finiteOrZero(column.fish), finiteOrZero(column.weightKg)}});
  }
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
  if (!hasCatchGroups(rules)) return {entry->fish, entry->weightKg};
  if (entry->groups) {
    const GroupTotals* column = findColumn(*entry->groups, columnId);
    return column ? *column : GroupTotals{};
  }
  if (columnId == columns(rules).back().id) return {entry->fish, entry->weightKg};
  return {};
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
  bool any = false;
  for (const CatchGroup& column : columns(rules))
    any = any || (column.maxFish && overLimit(column, groupTotals(rules, &entry, column.id).fish));
  if (!any) return false;
  if (!hasCatchGroups(rules)) {
    entry = CatchTotals{};
    return true;
  }
  ColumnList groups;
  for (const CatchGroup& column : columns(rules)) {
    const GroupTotals value = groupTotals(rules, &entry, column.id);
    groups.push_back({column.id, overLimit(column, value.fish) ? GroupTotals{} : value});
  }
  entry = fromColumns(std::move(groups));
  return true;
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

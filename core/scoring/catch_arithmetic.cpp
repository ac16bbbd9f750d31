/*
 * Turns recorded catches into the fish and weight that score, and those into points. Catch is the
 * recorded form and CatchTotals, with its compact ColumnList, the computing form; toTotals and
 * fromTotals convert between them. columnOf decides what a rule-set column holds, and groupTotals,
 * the limit test and the rebuilding of a limited catch rely on it. scoredCatch and scoreCatchInto
 * both add a reserve's catch before testing bag limits. catchPointsFor applies no limit itself, so
 * it needs totals that have already been limited.
 */
#include "core/scoring/catch_arithmetic.h"

#include "core/model/numbers.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <utility>

namespace kelvora {
namespace {

const std::vector<CatchGroup>& columns(const RuleSet& rules) { return rules.catchRules.groups; }

// Every column of the rule set with its totals; weights summed in column order.
CatchTotals fromColumns(ColumnList groups) {
  CatchTotals out;
  for (const ColumnView column : groups) {
    out.fish += column.totals.fish;
    out.weightKg += column.totals.weightKg;
  }
  // Rounded once after the sum, so that binary fractions added up do not leave stray digits in the
  // total.
  out.weightKg = round4(out.weightKg);
  out.groups = std::move(groups);
  return out;
}

// The limit itself is still allowed: with maxFish 10, 10 fish count and 11 are over. A column
// without maxFish has no limit.
bool overLimit(const CatchGroup& column, double fish) {
  return column.maxFish && fish > static_cast<double>(*column.maxFish);
}

// groupTotals on a catch given by its parts.
GroupTotals columnOf(const RuleSet& rules, double fish, double weightKg, const ColumnList* groups,
                     std::string_view columnId) {
  // The cases in order: with fewer than two rule columns the id is ignored and the whole catch is
  // returned; a stored list gives its own column, or zeros if it lacks the id; a catch without a
  // list sits wholly in the last column. With columns a and b and 5 fish but no list, a holds 0
  // and b holds 5.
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
bool limitInPlace(const std::vector<CatchGroup>& ruleColumns, ColumnList& groups, double& fish,
                  double& weightKg) {
  // All ids are compared before anything is written, so on false the caller can still rebuild from
  // the untouched catch.
  if (groups.size() != ruleColumns.size()) return false;
  for (std::size_t i = 0; i < ruleColumns.size(); ++i)
    if (!sameShortText(groups[i].id, ruleColumns[i].id)) return false;
  fish = 0;
  weightKg = 0;
  for (std::size_t i = 0; i < ruleColumns.size(); ++i) {
    GroupTotals& totals = groups.totalsAt(i);
    // The whole column is emptied, not cut down to its limit. With a limit of 10 on the first of
    // two columns, 12 fish of 3 kg and 4 fish of 1.5 kg become 4 fish and 1.5 kg in total.
    if (overLimit(ruleColumns[i], totals.fish)) totals = {};
    fish += totals.fish;
    weightKg += totals.weightKg;
  }
  weightKg = round4(weightKg);
  return true;
}

// toTotals into fields that hold nothing yet.
void copyCatch(const Catch& entry, double& fish, double& weightKg,
               std::optional<ColumnList>& groups) {
  // The recorded totals are taken as they stand, not summed from the columns. Without entry.groups
  // the target's groups are left alone, which is why they must be empty beforehand.
  fish = finiteOrZero(entry.fish);
  weightKg = finiteOrZero(entry.weightKg);
  if (!entry.groups) return;
  ColumnList& out = groups.emplace();
  for (const auto& [id, column] : *entry.groups)
    out.push_back(id, {finiteOrZero(column.fish), finiteOrZero(column.weightKg)});
}

// A list's spilled columns, copied.
std::unique_ptr<std::vector<ColumnTotals>> copyOf(
    const std::unique_ptr<std::vector<ColumnTotals>>& columns) {
  return columns ? std::make_unique<std::vector<ColumnTotals>>(*columns) : nullptr;
}

}  // namespace

ColumnList::ColumnList(const ColumnList& other) : m_more(copyOf(other.m_more)) { copyInline(other); }

ColumnList::ColumnList(ColumnList&& other) noexcept {
  // Must come before the move: copyInline looks at other.m_more to tell whether the inline columns
  // are in use. A spilled list keeps its size but loses its columns when moved from, so it may
  // afterwards only be assigned to or destroyed.
  copyInline(other);
  m_more = std::move(other.m_more);
}

ColumnList& ColumnList::operator=(const ColumnList& other) {
  if (this != &other) {
    copyInline(other);
    m_more = copyOf(other.m_more);
  }
  return *this;
}

ColumnList& ColumnList::operator=(ColumnList&& other) noexcept {
  if (this != &other) {
    // Same order as in the move constructor, for the same reason. Taking over a null m_more also
    // switches a list that had spilled back to its inline columns.
    copyInline(other);
    m_more = std::move(other.m_more);
  }
  return *this;
}

// The size and the inline columns; spilled columns are copied or taken by the caller.
void ColumnList::copyInline(const ColumnList& other) {
  m_size = other.m_size;
  // A spilled list is read through m_more, so its inline arrays need no copy. An empty list has no
  // last end to look up below.
  if (other.m_more || m_size == 0) return;
  std::copy_n(other.m_ends, m_size, m_ends);
  // The last end is the number of text bytes in use: ids of 3 and 5 bytes have ends 3 and 8, so 8
  // bytes are copied.
  std::copy_n(other.m_text, m_ends[m_size - 1], m_text);
  std::copy_n(other.m_totals, m_size, m_totals);
}

// Reached from push_back for a fifth column, for ids that together exceed the inline text buffer,
// or once the list has spilled. The first time, it moves the inline columns over too, so that
// m_more holds the full list in order.
void ColumnList::spill(std::string_view id, GroupTotals totals) {
  if (!m_more) {
    // Built aside: the list reads its columns from m_more as soon as that holds any.
    std::vector<ColumnTotals> all;
    // Leaves room for the new column as well, so the push after the move does not have to grow the
    // vector.
    all.reserve(m_size + 1);
    for (std::size_t i = 0; i < m_size; ++i) {
      const ColumnView column = (*this)[i];
      all.push_back({std::string(column.id), column.totals});
    }
    m_more = std::make_unique<std::vector<ColumnTotals>>(std::move(all));
  }
  m_more->push_back({std::string(id), totals});
  // size() and the iterators read m_size in both forms, so it has to keep pace with m_more.
  ++m_size;
}

// Order counts, but the way of storing does not: an inline list and a spilled one with the same
// columns are equal.
bool ColumnList::operator==(const ColumnList& other) const {
  if (m_size != other.m_size) return false;
  for (std::size_t i = 0; i < m_size; ++i) {
    const ColumnView a = (*this)[i];
    const ColumnView b = other[i];
    if (a.id != b.id || !(a.totals == b.totals)) return false;
  }
  return true;
}

const GroupTotals* findColumn(const ColumnList& columns, std::string_view id) {
  return columns.find(id);
}

// The pointer leads into the list itself and may dangle once a column is added, since that can
// spill the list or grow the vector.
const GroupTotals* ColumnList::find(std::string_view id) const {
  if (m_more) {
    for (const ColumnTotals& column : *m_more)
      if (column.id == id) return &column.totals;
    return nullptr;
  }
  std::size_t from = 0;
  // The step sets from to the end of the current id before moving on: with ends 3 and 8, the
  // second id is bytes 3 up to 8.
  for (std::size_t i = 0; i < m_size; from = m_ends[i++]) {
    if (sameShortText(std::string_view(m_text + from, m_ends[i] - from), id))
      return &m_totals[i];
  }
  return nullptr;
}

Catch emptyCatch() { return Catch{}; }

// A single column is treated like none: the catch's own totals are that column, and no list is
// needed.
bool hasCatchGroups(const RuleSet& rules) { return columns(rules).size() >= 2; }

CatchTotals toTotals(const Catch& entry) {
  CatchTotals out;
  copyCatch(entry, out.fish, out.weightKg, out.groups);
  return out;
}

// Builds a new Catch, so nothing but fish, weight and columns comes across. Callers that must keep
// the recorded entry as it is return that entry instead.
Catch fromTotals(const CatchTotals& totals) {
  Catch out;
  out.fish = totals.fish;
  out.weightKg = totals.weightKg;
  if (totals.groups) {
    out.groups.emplace();
    for (const ColumnView column : *totals.groups) {
      GroupCatch group;
      group.fish = column.totals.fish;
      group.weightKg = column.totals.weightKg;
      out.groups->set(std::string(column.id), std::move(group));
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
  // Going through toTotals makes numbers that are not finite count as 0 here too.
  const CatchTotals totals = toTotals(*entry);
  return groupTotals(rules, &totals, columnId);
}

Catch setGroupCatch(const RuleSet& rules, const Catch* entry, std::string_view columnId,
                    const CatchChange& change) {
  // Here columnId plays no part: the change goes to the whole catch, on a copy of the entry.
  if (!hasCatchGroups(rules)) {
    Catch out = entry ? *entry : emptyCatch();
    if (change.fish) out.fish = *change.fish;
    if (change.weightKg) out.weightKg = *change.weightKg;
    return out;
  }
  const CatchTotals totals = entry ? toTotals(*entry) : CatchTotals{};
  ColumnList groups;
  // The list is rebuilt from the rule set's columns in their order, so stored columns it does not
  // name drop out, and an unknown columnId changes no value. For a catch of 5 fish without a list,
  // under columns a and b, setting a to 2 fish gives a 2, b 5 and a total of 7.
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

// Works for a rule set with one limited column as well, since groupTotals then returns the whole
// catch.
std::vector<std::string> overLimitGroups(const RuleSet& rules, const Catch& entry) {
  std::vector<std::string> ids;
  const CatchTotals totals = toTotals(entry);
  for (const CatchGroup& column : columns(rules))
    if (overLimit(column, groupTotals(rules, &totals, column.id).fish)) ids.push_back(column.id);
  return ids;
}

namespace {

// limitTotals on a catch, given by its parts, known to hold a column over its limit.
void limitOverLimit(const RuleSet& rules, double& fish, double& weightKg,
                    std::optional<ColumnList>& groups) {
  // The one column is the whole catch, and it is known to be over, so everything goes.
  if (!hasCatchGroups(rules)) {
    fish = 0;
    weightKg = 0;
    groups.reset();
    return;
  }
  if (groups && limitInPlace(columns(rules), *groups, fish, weightKg)) return;
  ColumnList limited;
  // Reached when the catch has no list or its columns differ from the rules in number or order.
  // fish and weightKg are still read by columnOf on each pass, so they are overwritten only after
  // the loop.
  for (const CatchGroup& column : columns(rules)) {
    const GroupTotals value =
        columnOf(rules, fish, weightKg, groups ? &*groups : nullptr, column.id);
    limited.push_back({column.id, overLimit(column, value.fish) ? GroupTotals{} : value});
  }
  CatchTotals out = fromColumns(std::move(limited));
  fish = out.fish;
  weightKg = out.weightKg;
  groups = std::move(out.groups);
}

enum class Limits { Within, Over, Unknown };

// copyCatch of a catch with columns under a rule set with two or more, checking the limits on
// the way: a catch usually lists the rule set's columns in their order, so each limited column is
// then found at its own place without a search. Unknown when some limited column was not.
Limits copyColumnsChecked(const std::vector<CatchGroup>& ruleColumns, const Catch& entry,
                          double& fish, double& weightKg, std::optional<ColumnList>& groups) {
  fish = finiteOrZero(entry.fish);
  weightKg = finiteOrZero(entry.weightKg);
  // The copy runs to the end whatever the checks find, so the slot holds the full catch for all
  // three results.
  ColumnList& out = groups.emplace();
  bool over = false;
  bool unknown = false;
  std::size_t i = 0;
  for (const auto& [id, column] : *entry.groups) {
    const GroupTotals totals{finiteOrZero(column.fish), finiteOrZero(column.weightKg)};
    out.push_back(id, totals);
    // Ids are compared only at places where the rules set a limit. A limited column stored
    // elsewhere leaves a mismatch at its own place, or a gap at the end, and either one gives
    // Unknown.
    if (i < ruleColumns.size() && ruleColumns[i].maxFish && !unknown) {
      if (sameShortText(ruleColumns[i].id, id)) over = over || overLimit(ruleColumns[i], totals.fish);
      else unknown = true;
    }
    ++i;
  }
  // Limited rule columns beyond the end of the stored list were not met at their place. With rules
  // a (no limit) and b (limited) and a stored list of just b, the loop above checks nothing and
  // this line reports Unknown.
  for (; i < ruleColumns.size() && !unknown; ++i) unknown = ruleColumns[i].maxFish.has_value();
  if (unknown) return Limits::Unknown;
  return over ? Limits::Over : Limits::Within;
}

}  // namespace

bool limitTotals(const RuleSet& rules, CatchTotals& entry) {
  if (!anyOverLimit(rules, entry.fish, entry.weightKg, entry.groups ? &*entry.groups : nullptr))
    return false;
  limitOverLimit(rules, entry.fish, entry.weightKg, entry.groups);
  return true;
}

void scoreCatchInto(const RuleSet& rules, const Catch* own, bool tookOver, const Catch* theirs,
                    double& fish, double& weightKg, std::optional<ColumnList>& groups) {
  // Without a takeover, theirs is ignored. A null own writes nothing, so the slot's initial zeros
  // stand as the result.
  if (!tookOver) {
    // Most catches are within their limits: they go into the slot as they are.
    Limits limits = Limits::Unknown;
    if (own && own->groups && hasCatchGroups(rules))
      limits = copyColumnsChecked(columns(rules), *own, fish, weightKg, groups);
    else if (own)
      copyCatch(*own, fish, weightKg, groups);
    // Unknown also covers catches without a list and rule sets with fewer than two columns; these
    // take the full search below. Over goes straight to the limiting.
    if (limits == Limits::Within) return;
    if (limits == Limits::Unknown &&
        !anyOverLimit(rules, fish, weightKg, groups ? &*groups : nullptr))
      return;
    // Limited where it lies in the slot, without a copy when in the rules' order.
    limitOverLimit(rules, fish, weightKg, groups);
    return;
  }
  // The limit is tested on the sum: 6 fish from each angler make 12, which empties a column
  // limited to 10 though neither catch was over alone.
  CatchTotals limited = addTotals(rules, own ? toTotals(*own) : CatchTotals{},
                                  theirs ? toTotals(*theirs) : CatchTotals{});
  limitTotals(rules, limited);
  fish = limited.fish;
  weightKg = limited.weightKg;
  groups = std::move(limited.groups);
}

Catch applyBagLimits(const RuleSet& rules, const Catch& entry) {
  CatchTotals totals = toTotals(entry);
  // When nothing is over, the entry itself is returned, not a conversion of it, so it keeps its
  // recorded form.
  return limitTotals(rules, totals) ? fromTotals(totals) : entry;
}

CatchTotals addTotals(const RuleSet& rules, const CatchTotals& a, const CatchTotals& b) {
  // Without columns the sum carries no list either, even if a or b had one.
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
  // Without a takeover the recorded catch is returned unchanged; addCatches would rebuild it from
  // the rule set's columns.
  if (!reserve) return own ? *own : emptyCatch();
  const Catch* theirs = day.catches.find(*reserve);
  return addCatches(rules, own ? *own : emptyCatch(), theirs ? *theirs : emptyCatch());
}

Catch scoredCatch(const RuleSet& rules, const CompetitionDay& day, std::string_view anglerId) {
  // Tested before the takeover, so a disqualified angler does not score the reserve's catch
  // either.
  if (day.isDisqualified(anglerId)) return emptyCatch();
  return applyBagLimits(rules, catchWithTakeover(rules, day, anglerId));
}

double catchPointsFor(const RuleSet& rules, double fish, double weightKg) {
  const CatchRules& r = rules.catchRules;
  // With 5 fish, 2.5 kg, 1 point per fish and 10 per kg, WeightOnly gives 25, FishOnly 5 and
  // FishAndWeight 30.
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
  // Uses the catch's totals and not its columns, so the totals must already agree with them.
  return catchPointsFor(rules, finiteOrZero(entry.fish), finiteOrZero(entry.weightKg));
}

double handicapFraction(const RuleSet& rules, const Angler* angler) {
  if (!angler) return 0;
  // The two fractions are added, not compounded: 0.1 and 0.05 give 0.15, which adjustedCatchPoints
  // turns into 115 for a catch of 100 points.
  double fraction = 0;
  // An empty table gives nothing; skipping it saves writing the key out as text.
  if (angler->helperRating.hasValue() && !rules.handicaps.helperRating.empty())
    fraction += handicapTableFraction(rules.handicaps.helperRating, *angler->helperRating);
  if (angler->category.hasValue() && !rules.handicaps.category.empty())
    fraction += handicapTableFraction(rules.handicaps.category, *angler->category);
  return fraction;
}

double adjustedCatchPoints(double catchPoints, double handicap) {
  // The test for zero also keeps a handicap that is not finite from turning an empty catch into
  // NaN.
  return catchPoints == 0 ? 0 : catchPoints + catchPoints * handicap;
}

}  // namespace kelvora

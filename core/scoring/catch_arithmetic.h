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
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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

// Copies and comparisons of the short texts that column ids are, without a library call: two
// overlapping words cover any length from one word to two.
template <typename Word>
void copyTwoWords(char* to, const char* from, std::size_t n) {
  Word head = 0;
  Word tail = 0;
  std::memcpy(&head, from, sizeof(Word));
  std::memcpy(&tail, from + n - sizeof(Word), sizeof(Word));
  std::memcpy(to, &head, sizeof(Word));
  std::memcpy(to + n - sizeof(Word), &tail, sizeof(Word));
}

template <typename Word>
bool sameTwoWords(const char* a, const char* b, std::size_t n) {
  Word x = 0;
  Word y = 0;
  std::memcpy(&x, a, sizeof(Word));
  std::memcpy(&y, b, sizeof(Word));
  if (x != y) return false;
  std::memcpy(&x, a + n - sizeof(Word), sizeof(Word));
  std::memcpy(&y, b + n - sizeof(Word), sizeof(Word));
  return x == y;
}

inline void copyShortText(char* to, const char* from, std::size_t n) {
  if (n >= 8 && n <= 16) copyTwoWords<std::uint64_t>(to, from, n);
  else if (n >= 4 && n < 8) copyTwoWords<std::uint32_t>(to, from, n);
  else if (n > 0) std::memcpy(to, from, n);
}

inline bool sameShortText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  const std::size_t n = a.size();
  if (n >= 8 && n <= 16) return sameTwoWords<std::uint64_t>(a.data(), b.data(), n);
  if (n >= 4 && n < 8) return sameTwoWords<std::uint32_t>(a.data(), b.data(), n);
  return a == b;
}

// A column as a list gives it out: its id and totals, read in place.
struct ColumnView {
  std::string_view id;
  const GroupTotals& totals;
};

// The columns of a catch in their stored order, each id once. The engine builds one for every
// slot, so up to four columns with short ids live inline, ids side by side in one small buffer:
// filling one copies a few bytes and allocates nothing.
class ColumnList {
public:
  class const_iterator {
  public:
    const_iterator(const ColumnList* list, std::size_t at) : m_list(list), m_at(at) {}
    ColumnView operator*() const { return (*m_list)[m_at]; }
    const_iterator& operator++() {
      ++m_at;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return m_at == other.m_at; }

  private:
    const ColumnList* m_list;
    std::size_t m_at;
  };

  // Made member by member: a defaulted one would clear every byte first, on every slot.
  ColumnList() {}  // NOLINT(modernize-use-equals-default)
  ColumnList(const ColumnList& other);
  ColumnList(ColumnList&& other) noexcept;
  ColumnList& operator=(const ColumnList& other);
  ColumnList& operator=(ColumnList&& other) noexcept;
  ~ColumnList() = default;

  std::size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, m_size}; }
  ColumnView operator[](std::size_t at) const {
    if (m_more) return {(*m_more)[at].id, (*m_more)[at].totals};
    const std::size_t from = at == 0 ? 0 : m_ends[at - 1];
    return {std::string_view(m_text + from, m_ends[at] - from), m_totals[at]};
  }
  GroupTotals& totalsAt(std::size_t at) { return m_more ? (*m_more)[at].totals : m_totals[at]; }
  void push_back(const ColumnTotals& column) { push_back(column.id, column.totals); }
  void push_back(std::string_view id, GroupTotals totals) {
    const std::size_t n = m_size;
    const std::size_t from = n == 0 ? 0 : m_ends[n - 1];
    if (n >= kInline || id.size() > kText - from || m_more) {
      spill(id, totals);
      return;
    }
    m_ends[n] = static_cast<std::uint8_t>(from + id.size());
    m_totals[n] = totals;
    m_size = static_cast<std::uint16_t>(n + 1);
    // Last, so that nothing above is read again after the copy.
    copyShortText(m_text + from, id.data(), id.size());
  }

  bool operator==(const ColumnList& other) const;
  const GroupTotals* find(std::string_view id) const;  // null when no column has that id

private:
  static constexpr std::size_t kInline = 4;
  static constexpr std::size_t kText = 26;
  void copyInline(const ColumnList& other);
  void spill(std::string_view id, GroupTotals totals);  // adds a column that does not fit inline

  // Kept to 104 bytes, the spilled columns behind one pointer, so that a slot result holding a
  // list stays small and its destructor reads one line of it.
  std::uint16_t m_size = 0;
  std::uint8_t m_ends[kInline];  // where each inline id ends in m_text
  char m_text[kText];
  GroupTotals m_totals[kInline];
  std::unique_ptr<std::vector<ColumnTotals>> m_more;  // every column, once one does not fit inline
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
inline double finiteOrZero(double value) { return std::isfinite(value) ? value : 0.0; }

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

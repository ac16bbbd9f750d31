/*
 * Places teams at random on the pegs of each sector under two spreading rules, and lists or counts
 * where a given draw breaks them. Each try is a fresh FeederAttempt, which bestOfAttempts scores
 * through feederDrawIssueCount. Day 1 is found by trial, scoring shuffles against a FifthTally;
 * each later day is built from the day before, so the days must be made in order. Building and
 * checking use the same end mask, fifths and tally, so a change to one of these moves both
 * together.
 */
#include "core/draw/feeder_draw.h"

#include "core/draw/draw_checks.h"
#include "core/draw/draw_search.h"
#include "core/draw/peg_layout.h"
#include "core/draw/shuffle.h"
#include "core/draw/zone_rotation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <unordered_map>

namespace kelvora {

// With 15 positions and a maxSubZoneSize of 8 the split is 8 and 7: the first gives 0, 1, 6 and 7,
// the second 8 and 14.
std::vector<int> endPegIndexes(const RuleSet& rules, int positions) {
  std::vector<int> ends;
  int start = 0;
  for (const int size : splitSubZones(positions, rules.structure.maxSubZoneSize)) {
    if (size >= 8) {
      ends.insert(ends.end(), {start, start + 1, start + size - 2, start + size - 1});
    } else if (size >= 3) {
      ends.insert(ends.end(), {start, start + size - 1});
    }
    start += size;
  }
  return ends;
}

int fifthOf(int position, int length) {
  if (length <= 0) return 0;
  // Widened to 64 bits so that p * 5 cannot overflow on a long list. For a length of 12, position
  // 4 gives 20 / 12 = 1 and position 5 gives 25 / 12 = 2.
  const auto p = static_cast<std::int64_t>(std::clamp(position, 0, length - 1));
  return static_cast<int>(p * 5 / length);
}

namespace {

constexpr int kDayOneCandidates = 200;

// Whether each position of a list of `length` is an end position.
std::vector<char> endMask(const RuleSet& rules, int length) {
  std::vector<char> mask(static_cast<std::size_t>(std::max(length, 0)), 0);
  for (const int at : endPegIndexes(rules, length)) mask[static_cast<std::size_t>(at)] = 1;
  return mask;
}

// For each team id, its first position in the list, or -1.
std::vector<int> positionsOf(const std::vector<std::string>& list,
                             const std::vector<std::string>& teamIds) {
  std::unordered_map<std::string, int> first;
  // try_emplace leaves an existing entry alone, so an id listed twice keeps its earlier position.
  for (std::size_t p = 0; p < list.size(); ++p) first.try_emplace(list[p], static_cast<int>(p));
  std::vector<int> out;
  out.reserve(teamIds.size());
  for (const auto& team : teamIds) {
    const auto it = first.find(team);
    out.push_back(it == first.end() ? -1 : it->second);
  }
  return out;
}

// A team that is not in the list has position -1 and counts as not on an end.
bool isEnd(const std::vector<char>& mask, int position) {
  return position >= 0 && static_cast<std::size_t>(position) < mask.size() &&
         mask[static_cast<std::size_t>(position)];
}

// Day 1's pegs per fifth for each team id, sector by sector.
class FifthTally {
 public:
  FifthTally(std::size_t teams, int limit) : m_counts(teams, {0, 0, 0, 0, 0}), m_limit(limit) {}

  // The teams over the limit with one more sector of `length` whose positions are given per team.
  int overWith(const std::vector<int>& positions, int length) const {
    // Scores a candidate without storing it, so many can be tried against the same tally. One more
    // peg raises a single fifth, so the new maximum is the old one or that fifth plus 1: at a
    // limit of 1, a team with one peg in fifth 0 goes over with another there, but not with one in
    // fifth 3. A team already over stays counted.
    int over = 0;
    for (std::size_t i = 0; i < m_counts.size(); ++i) {
      const auto& counts = m_counts[i];
      int most = *std::max_element(counts.begin(), counts.end());
      if (positions[i] >= 0)
        most = std::max(most, counts[static_cast<std::size_t>(fifthOf(positions[i], length))] + 1);
      if (most > m_limit) ++over;
    }
    return over;
  }

  void add(const std::vector<int>& positions, int length) {
    for (std::size_t i = 0; i < m_counts.size(); ++i)
      if (positions[i] >= 0) ++m_counts[i][static_cast<std::size_t>(fifthOf(positions[i], length))];
  }

  bool isOver(std::size_t team) const {
    const auto& counts = m_counts[team];
    return *std::max_element(counts.begin(), counts.end()) > m_limit;
  }

 private:
  std::vector<std::array<int, 5>> m_counts;
  int m_limit;
};

// Sectors divided by 5, rounded up: the lowest maximum a team can reach when its pegs are spread
// evenly. 5 sectors allow 1 peg per fifth, 6 allow 2.
int fifthsLimit(std::size_t sectors) { return static_cast<int>((sectors + 4) / 5); }

void checkFeederDraw(const RuleSet& rules, const DrawOrder& drawOrder,
                     const std::vector<std::string>& teamIds, FindingSink& sink) {
  const std::vector<std::string> sectors = drawnZones(rules);
  if (!drawOrder.days.empty()) {
    FifthTally tally(teamIds.size(), fifthsLimit(sectors.size()));
    for (const auto& sector : sectors) {
      const std::vector<std::string>* list = drawOrder.days.front().find(sector);
      // A sector without a list on day 1 adds nothing to the tally, though the limit still counts
      // it.
      if (list) tally.add(positionsOf(*list, teamIds), static_cast<int>(list->size()));
    }
    for (std::size_t i = 0; i < teamIds.size(); ++i)
      if (tally.isOver(i)) sink.add([&] { return DrawIssue::feederFifths(teamIds[i]); });
  }
  for (std::size_t d = 1; d < drawOrder.days.size(); ++d) {
    const int day = static_cast<int>(d);  // the earlier of the two days
    for (const auto& sector : sectors) {
      // Undoes the earlier day's rotation and applies the next day's, which gives the sector that
      // the anglers of `sector` move to.
      const std::string next = zoneOnDay(rules, zoneBeforeRotation(rules, sector, day), day + 1);
      const std::vector<std::string>* before = drawOrder.days[d - 1].find(sector);
      const std::vector<std::string>* after = drawOrder.days[d].find(next);
      if (!before || !after) continue;
      // Each day gets its own mask, since the two lists may differ in length and then have
      // different end positions.
      const auto beforeEnds = endMask(rules, static_cast<int>(before->size()));
      const auto afterEnds = endMask(rules, static_cast<int>(after->size()));
      const auto beforeAt = positionsOf(*before, teamIds);
      const auto afterAt = positionsOf(*after, teamIds);
      for (std::size_t i = 0; i < teamIds.size(); ++i)
        if (isEnd(beforeEnds, beforeAt[i]) && isEnd(afterEnds, afterAt[i]))
          sink.add([&] { return DrawIssue::feederEnds(teamIds[i], day + 1, next); });
    }
  }
}

}  // namespace

std::vector<DrawIssue> feederDrawIssues(const RuleSet& rules, const DrawOrder& drawOrder,
                                        const std::vector<std::string>& teamIds) {
  std::vector<DrawIssue> out;
  FindingSink sink(&out);
  checkFeederDraw(rules, drawOrder, teamIds, sink);
  return out;
}

std::size_t feederDrawIssueCount(const RuleSet& rules, const DrawOrder& drawOrder,
                                 const std::vector<std::string>& teamIds) {
  FindingSink sink(nullptr);
  checkFeederDraw(rules, drawOrder, teamIds, sink);
  return sink.count();
}

namespace {

// One attempt of the feeder draw over team indexes; ids only at the edge.
class FeederAttempt {
 public:
  FeederAttempt(const RuleSet& rules, const std::vector<std::string>& teamIds,
                const std::vector<std::string>& sectors, const RandomSource& random)
      : m_rules(rules), m_teamIds(teamIds), m_sectors(sectors), m_random(random) {
    // Equal ids share their first index, so a candidate's positions match those the check reads.
    std::unordered_map<std::string, std::size_t> first;
    for (std::size_t i = 0; i < teamIds.size(); ++i)
      m_canonical.push_back(first.try_emplace(teamIds[i], i).first->second);
  }

  DrawOrder run() {
    DrawOrder draw;
    const int days = std::max(m_rules.structure.days, 0);
    // laterDay reads the last stored day by reference. It has returned its result before push_back
    // runs, so growing the vector cannot pull that day away.
    for (int day = 1; day <= days; ++day)
      draw.days.push_back(day == 1 ? firstDay() : laterDay(draw.days.back(), day));
    return draw;
  }

 private:
  // For each team id, its first position in the list of ids that `order` gives.
  std::vector<int> positionsIn(const std::vector<std::size_t>& order) const {
    // `order` must hold every team index once. Walking backwards writes the lowest position last,
    // so it wins for repeated ids: for ids A, B, A and order 2, 1, 0, both A entries get position
    // 0.
    std::vector<int> first(order.size(), -1);
    for (std::size_t p = order.size(); p-- > 0;) first[m_canonical[order[p]]] = static_cast<int>(p);
    std::vector<int> out(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) out[i] = first[m_canonical[i]];
    return out;
  }

  // Each sector takes the first of up to 200 shuffles that adds no fifths finding, or else the
  // first of those that add the fewest.
  DrawDay firstDay() {
    const int length = static_cast<int>(m_teamIds.size());
    FifthTally tally(m_teamIds.size(), fifthsLimit(m_sectors.size()));
    // The number of teams over the limit after the sectors chosen so far.
    int base = 0;
    DrawDay entry;
    for (const auto& sector : m_sectors) {
      std::vector<std::size_t> best;
      std::vector<int> bestPositions;
      int bestCount = 0;
      for (int candidate = 0; candidate < kDayOneCandidates; ++candidate) {
        std::vector<std::size_t> order(m_teamIds.size());
        shuffleIndexes(order, m_random);
        auto positions = positionsIn(order);
        const int count = tally.overWith(positions, length);
        if (candidate == 0 || count < bestCount) {
          best = std::move(order);
          bestPositions = std::move(positions);
          bestCount = count;
        }
        // Adding a sector never lowers a count, so no candidate can score below base, and one that
        // equals it ends the search.
        if (bestCount <= base) break;
      }
      // Only the chosen order enters the tally; the next sector is scored on top of it.
      tally.add(bestPositions, length);
      base = bestCount;
      entry.set(sector, idsAt(m_teamIds, best));
    }
    return entry;
  }

  // Yesterday's end-peg teams of the sector these anglers come from take today's inner pegs first.
  DrawDay laterDay(const DrawDay& yesterday, int day) {
    const int length = static_cast<int>(m_teamIds.size());
    const auto todayEnds = endMask(m_rules, length);
    DrawDay entry;
    for (const auto& sector : m_sectors) {
      // The reverse of the step in checkFeederDraw: from today's sector back to the one its
      // anglers fished yesterday.
      const std::string from =
          zoneOnDay(m_rules, zoneBeforeRotation(m_rules, sector, day), day - 1);
      std::vector<std::size_t> inner;
      std::vector<std::size_t> ends;
      for (std::size_t p = 0; p < todayEnds.size(); ++p) (todayEnds[p] ? ends : inner).push_back(p);
      std::vector<std::size_t> endTeams;
      std::vector<std::size_t> others;
      const std::vector<std::string>* before = yesterday.find(from);
      // Without a list for yesterday, every position is -1 and the mask is empty, so all teams
      // fall into `others` and the sector becomes a plain shuffle.
      const std::vector<int> beforeAt =
          before ? positionsOf(*before, m_teamIds) : std::vector<int>(m_teamIds.size(), -1);
      const auto beforeEnds = endMask(m_rules, before ? static_cast<int>(before->size()) : 0);
      for (std::size_t i = 0; i < m_teamIds.size(); ++i)
        (isEnd(beforeEnds, beforeAt[i]) ? endTeams : others).push_back(i);
      // The order of these four shuffles decides which random values each group gets; swapping
      // them changes the draw that a repeatable source produces.
      shuffleInPlace(inner, m_random);
      shuffleInPlace(ends, m_random);
      shuffleInPlace(endTeams, m_random);
      shuffleInPlace(others, m_random);
      // After the two joins, entry k of one list is paired with entry k of the other, so end-peg
      // teams use up the inner pegs before any end. In a single sub-sector of 3 there are two ends
      // and one inner peg, so one of yesterday's two end teams lands on an end again.
      inner.insert(inner.end(), ends.begin(), ends.end());
      endTeams.insert(endTeams.end(), others.begin(), others.end());
      // Both joined lists hold each index once and are as long as the team list, so every place is
      // filled exactly once.
      std::vector<std::string> list(m_teamIds.size());
      for (std::size_t k = 0; k < endTeams.size(); ++k) list[inner[k]] = m_teamIds[endTeams[k]];
      entry.set(sector, std::move(list));
    }
    return entry;
  }

  // Held by reference: the rules, ids, sectors and source must outlive the attempt. makeFeederDraw
  // creates and runs each one within a single call.
  const RuleSet& m_rules;
  const std::vector<std::string>& m_teamIds;
  const std::vector<std::string>& m_sectors;
  const RandomSource& m_random;
  std::vector<std::size_t> m_canonical;
};

}  // namespace

DrawOrder makeFeederDraw(const RuleSet& rules, const std::vector<std::string>& teamIds,
                         const RandomSource& random) {
  const std::vector<std::string> sectors = drawnZones(rules);
  return bestOfAttempts(
      [&] { return FeederAttempt(rules, teamIds, sectors, random).run(); },
      [&](const DrawOrder& draw) { return feederDrawIssueCount(rules, draw, teamIds); });
}

}  // namespace kelvora

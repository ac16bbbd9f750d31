/*
 * Draws team orders by random search on two levels. Inside one attempt each order is the cheapest
 * of a series of shuffles, measured against the pegs that attempt has already given out, and is
 * then fixed for the rest of the attempt. Because an early choice can force a poor one later,
 * bestOfAttempts runs whole attempts and compares them by drawIssueCount. drawAndApply hands the
 * chosen draw to applyDrawOrder, which lays out the days.
 */
#include "core/draw/bank_draw.h"

#include "core/draw/day_layout.h"
#include "core/draw/draw_checks.h"
#include "core/draw/draw_search.h"
#include "core/draw/feeder_draw.h"

#include <algorithm>
#include <utility>

namespace kelvora {

namespace {

constexpr int kFurtherShuffles = 200;

// One attempt of the bank draw over team indexes: the positions each team has used per zone and
// its outside pegs so far.
class BankAttempt {
 public:
  BankAttempt(const RuleSet& rules, const std::vector<std::string>& teamIds,
              const std::vector<std::string>& zones, const RandomSource& random)
      : m_teamIds(teamIds),
        m_zones(zones),
        m_random(random),
        m_teams(teamIds.size()),
        m_days(std::max(rules.structure.days, 0)),
        m_small(isSmallField(static_cast<int>(teamIds.size()), rules)),
        m_share(fairOutsideShare(static_cast<int>(teamIds.size()), m_days,
                                 m_small ? 1 : static_cast<int>(zones.size()))),
        m_repeatsCount(static_cast<int>(teamIds.size()) >= m_days),
        m_used(m_teams * zones.size() * m_teams, 0),
        m_outside(m_teams, 0) {}

  // In a small field one order serves all zones of the day, which puts a team on the same peg
  // number everywhere. In a larger field each zone gets its own order, checked against the zone
  // before it; the first zone of a day has none before it.
  DrawOrder run() {
    DrawOrder draw;
    for (int day = 1; day <= m_days; ++day) {
      DrawDay entry;
      if (m_small) {
        const auto ids = idsAt(m_teamIds, drawOneOrder(0, m_zones.size(), nullptr));
        for (const auto& zone : m_zones) entry.set(zone, ids);
      } else {
        std::vector<std::size_t> previous;
        for (std::size_t z = 0; z < m_zones.size(); ++z) {
          // The call reads the old order through the pointer; previous is overwritten only once
          // the new order has been returned.
          previous = drawOneOrder(z, z + 1, z == 0 ? nullptr : &previous);
          entry.set(m_zones[z], idsAt(m_teamIds, previous));
        }
      }
      draw.days.push_back(std::move(entry));
    }
    return draw;
  }

 private:
  // The flat index of a (team, zone, position) flag. With 8 teams and 4 zones, team 2 in zone 1 at
  // position 3 is (2 * 4 + 1) * 8 + 3 = 75.
  std::size_t usedAt(std::size_t team, std::size_t zone, std::size_t position) const {
    return (team * m_zones.size() + zone) * m_teams + position;
  }

  // The rule breaks the order would add in zones [from, to), after the previous zone's order.
  int cost(const std::vector<std::size_t>& order, std::size_t from, std::size_t to,
           const std::vector<std::size_t>* previous) const {
    // Each peg a team has had before adds 1 per zone, so in a small field, where the order covers
    // every zone, one repeated position costs as much as there are zones.
    int total = 0;
    if (m_repeatsCount)
      for (std::size_t p = 0; p < order.size(); ++p)
        for (std::size_t z = from; z < to; ++z) total += m_used[usedAt(order[p], z, p)];
    if (order.empty()) return total;
    const std::size_t first = order.front();
    const std::size_t last = order.back();
    // An end peg costs 1 when it would take the team over its share: with a share of 2, a team
    // that already has two outside pegs adds 1. A lone team is both ends and is charged once.
    if (m_outside[first] + 1 > m_share) ++total;
    if (last != first && m_outside[last] + 1 > m_share) ++total;
    if (previous && order.size() > 1 && previous->back() == first) ++total;
    return total;
  }

  // The cheapest of a first shuffle and up to 200 further ones (the first of equals), committed.
  std::vector<std::size_t> drawOneOrder(std::size_t from, std::size_t to,
                                        const std::vector<std::size_t>* previous) {
    std::vector<std::size_t> best(m_teams);
    shuffleIndexes(best, m_random);
    int bestCost = cost(best, from, to, previous);
    std::vector<std::size_t> candidate(m_teams);
    // A cost of 0 cannot be beaten, so the search stops there; how many numbers are read from the
    // source therefore depends on the shuffles.
    for (int further = 0; bestCost > 0 && further < kFurtherShuffles; ++further) {
      shuffleIndexes(candidate, m_random);
      const int candidateCost = cost(candidate, from, to, previous);
      if (candidateCost < bestCost) {
        std::swap(best, candidate);
        bestCost = candidateCost;
      }
    }
    // Committing the order is what lets later calls to cost see it: its positions are flagged in
    // every zone it covers, and its ends are added to the outside counts.
    for (std::size_t p = 0; p < best.size(); ++p)
      for (std::size_t z = from; z < to; ++z) m_used[usedAt(best[p], z, p)] = 1;
    if (!best.empty()) {
      ++m_outside[best.front()];
      if (best.back() != best.front()) ++m_outside[best.back()];
    }
    return best;
  }

  // The first three fields are references, so the arguments must outlive the attempt.
  const std::vector<std::string>& m_teamIds;
  const std::vector<std::string>& m_zones;
  const RandomSource& m_random;
  // Fields are initialised in the order declared here: m_small and m_days must stand before
  // m_share, and m_teams before m_used and m_outside, because their initialisers read them.
  std::size_t m_teams;
  int m_days;
  bool m_small;
  int m_share;
  bool m_repeatsCount;
  std::vector<char> m_used;  // by usedAt
  std::vector<int> m_outside;
};

}  // namespace

DrawOrder makeDraw(const RuleSet& rules, const Competition& competition,
                   const RandomSource& random) {
  // The two-argument overload calls back here with defaultRandomSource(), so that source must not
  // be empty, or the two would call each other without end.
  if (!random) return makeDraw(rules, competition);
  std::vector<std::string> teamIds;
  teamIds.reserve(competition.teams.size());
  for (const auto& team : competition.teams) teamIds.push_back(team.id);
  if (rules.structure.drawMethod() == DrawMethod::Feeder)
    return makeFeederDraw(rules, teamIds, random);

  const std::vector<std::string> zones = drawnZones(rules);
  // Each attempt builds a new BankAttempt, so used pegs and outside counts start from nothing,
  // while the random source runs on from one attempt to the next.
  return bestOfAttempts(
      [&] { return BankAttempt(rules, teamIds, zones, random).run(); },
      [&](const DrawOrder& draw) { return drawIssueCount(rules, draw, teamIds); });
}

DrawOrder makeDraw(const RuleSet& rules, const Competition& competition) {
  return makeDraw(rules, competition, defaultRandomSource());
}

Competition drawAndApply(const RuleSet& rules, const Competition& competition,
                         const RandomSource& random) {
  return applyDrawOrder(rules, competition, makeDraw(rules, competition, random));
}

Competition drawAndApply(const RuleSet& rules, const Competition& competition) {
  return applyDrawOrder(rules, competition, makeDraw(rules, competition));
}

}  // namespace kelvora

/*
 * Builds whole competitions from a rule set, a shape and a seed, for tests that need more data
 * than can be written by hand. generateCompetition() makes the teams and anglers first, then for
 * each day draws the pegs, lays them out in sub-zones, swaps in reserves and only then hands out
 * catches and penalties. All random values come from one generator in a fixed sequence, so adding,
 * removing or moving a single draw changes everything generated after it. The named fields at the
 * end pair a rule set with the competition generated from it.
 */
#include "support/scoring_fixtures.h"

#include "core/model/json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kelvora::test {
namespace {

// Twelve anglers over six zones make generateCompetition() put two on a peg. The group ids must
// stay the same as those randomCatch() writes, and rotation has one offset for each of the three
// days.
const char* const kBankRules = R"({
  "schemaVersion": 1, "id": "trevan-bank", "name": "Bank angling", "version": "2025.2",
  "facet": "bank",
  "structure": {"days": 3, "sessionsPerDay": 1, "sessionHours": 8, "anglersPerTeam": 12,
    "reserves": 1, "zones": ["A", "B", "C", "D", "E", "F"], "maxSubZoneSize": 7,
    "shortSubZone": "fillerRepeatsLastPeg", "rotation": [0, 2, 4], "fillerKeepsHandicap": false},
  "catch": {"mode": "fishAndWeight", "pointsPerFish": 10, "pointsPerKg": 10,
    "minQualifyingFishKg": 0.15, "weightDecimals": 3,
    "groups": [{"id": "yellowfish", "name": "Geelvis", "maxFish": 10},
               {"id": "other", "name": "Ander spesies", "maxFish": null}],
    "species": []},
  "handicaps": {"helperRating": {}, "category": {}},
  "zonePlacing": {"scheme": "descending", "blankCatch": "zero",
    "tieBreakers": ["adjustedCatchPoints", "fishCount"], "equalPositions": "shared"},
  "individual": {"penaltyFloorZero": true, "standardPenalty": "teamsInZone",
    "tieBreakers": ["totalFish", "totalWeight"], "equalPositions": "shared"},
  "team": {"countBest": null, "bonus": {"label": "POC", "points": "numberOfTeams"},
    "tieBreakers": ["totalFish", "totalWeight", "bestAngler"],
    "dayEqualPositions": "averaged", "overallEqualPositions": "shared"}
})";

// Six anglers over six zones give one angler to a peg. The ascending placing scheme is what makes
// the generator treat these rules as feeder rules.
const char* const kFeederRules = R"({
  "schemaVersion": 1, "id": "trevan-feeder", "name": "Feeder", "version": "2023.3",
  "facet": "feeder",
  "structure": {"days": 2, "sessionsPerDay": 1, "sessionHours": 5, "anglersPerTeam": 6,
    "reserves": 1, "zones": ["A", "B", "C", "D", "E", "F"], "maxSubZoneSize": 8,
    "shortSubZone": "fewerPegs", "rotation": [0, 3], "fillerKeepsHandicap": false,
    "draw": "feeder"},
  "catch": {"mode": "weightOnly", "pointsPerFish": 0, "pointsPerKg": 1000,
    "minQualifyingFishKg": 0, "weightDecimals": 3, "groups": [], "species": []},
  "handicaps": {"helperRating": {}, "category": {}},
  "zonePlacing": {"scheme": "ascending", "blankCatch": "lastPlacePlusOne",
    "tieBreakers": ["weight"], "equalPositions": "averaged"},
  "individual": {"penaltyFloorZero": true, "standardPenalty": 1,
    "tieBreakers": ["totalWeight", "bestDayWeight", "pegNumberSum"], "equalPositions": "shared",
    "everyDayFirst": true},
  "team": {"countBest": null, "bonus": {"label": "", "points": 0},
    "tieBreakers": ["totalWeight", "heaviestAngler", "bestAngler"],
    "overallTieBreakers": ["totalWeight", "bestDayWeight", "bestDayPoints"],
    "dayEqualPositions": "shared", "overallEqualPositions": "shared",
    "missingAngler": "numberOfTeamsPlusOne"}
})";

// A small deterministic generator, so that every platform builds the same fields.
class Random {
public:
  // The arithmetic is unsigned and wraps around, which C++ defines, so the sequence is the same on
  // all platforms.
  explicit Random(unsigned seed) : m_state(seed * 2654435761u + 1) {}
  std::uint32_t next() {
    m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
    // Takes the upper 31 bits, since the low bits of such a generator repeat with short periods.
    return static_cast<std::uint32_t>(m_state >> 33);
  }
  // Gives 0 to n - 1; n must be above 0.
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint32_t>(n)); }
  std::string uuid() {
    static const char* const hex = "0123456789abcdef";
    // Only the x places are filled, so the 4 and the 8 stay fixed and each id uses 30 draws.
    std::string id = "xxxxxxxx-xxxx-4xxx-8xxx-xxxxxxxxxxxx";
    for (char& c : id)
      if (c == 'x') c = hex[below(16)];
    return id;
  }

private:
  std::uint64_t m_state;
};

// Splits pegs into as few sub-zones as the limit allows, with sizes that differ by at most one and
// the larger ones first. For 60 pegs and a limit of 7, count is 66 / 7 = 9 and size is 68 / 9 = 7;
// 60 - 9 * 6 = 6 sub-zones get 7 pegs and the other three get 6.
std::vector<int> subZoneSizes(int pegs, int largest) {
  if (pegs <= 0) return {};
  const int count = (pegs + largest - 1) / largest;
  const int size = (pegs + count - 1) / count;
  std::vector<int> sizes;
  for (int k = 0; k < count; ++k) sizes.push_back(k < pegs - count * (size - 1) ? size : size - 1);
  return sizes;
}

// One entry for each angler sharing the peg; an entry without a value is a free place and becomes
// an empty slot.
struct Peg {
  std::vector<std::optional<std::string>> sides;
};

// Peg A3 stays "A3" for one angler and becomes "A3L" and "A3R" for two.
std::string sideLabel(const std::string& base, int side, int perPeg) {
  return perPeg == 1 ? base : base + (side == 0 ? "L" : "R");
}

// Pegs of one zone into sub-zones, with fillers repeating the previous sub-zone's last pegs.
std::vector<SubZone> layoutZone(const RuleSet& rules, const std::string& zone,
                                const std::vector<Peg>& pegs, int perPeg) {
  const std::vector<int> sizes =
      subZoneSizes(static_cast<int>(pegs.size()), rules.structure.maxSubZoneSize);
  std::vector<SubZone> out;
  int at = 0;
  for (std::size_t j = 0; j < sizes.size(); ++j) {
    SubZone subZone;
    subZone.zone = zone;
    subZone.index = static_cast<int>(j) + 1;
    for (int p = 0; p < sizes[j]; ++p) {
      for (int side = 0; side < perPeg; ++side) {
        Slot slot;
        slot.peg = sideLabel(zone + std::to_string(at + p + 1), side, perPeg);
        // Each peg needs perPeg entries in sides, which the caller ensures by resizing them.
        const auto& id = pegs[static_cast<std::size_t>(at + p)].sides[static_cast<std::size_t>(side)];
        slot.kind = id ? SlotKind::Angler : SlotKind::Empty;
        slot.anglerId = id;
        subZone.slots.push_back(std::move(slot));
      }
    }
    // The first sub-zone is among the largest, so its size is the one the shorter ones are filled
    // up to.
    if (j > 0 && rules.structure.shortSubZone == ShortSubZone::FillerRepeatsLastPeg) {
      for (int f = 0; f < sizes[0] - sizes[j]; ++f) {
        // Here at still counts the pegs before this sub-zone, so it must not grow until the
        // fillers are made. With 60 pegs in zone A, the seventh sub-zone starts at 42: source is
        // 41, and filler "x@A7L" repeats peg "A42L".
        const int source = at - 1 - f;  // counted back from the previous sub-zone's last peg
        std::string label = "x@" + zone + std::to_string(j + 1);
        if (f > 0) label += "-" + std::to_string(f + 1);
        for (int side = 0; side < perPeg; ++side) {
          Slot slot;
          slot.kind = SlotKind::Filler;
          slot.peg = sideLabel(label, side, perPeg);
          slot.sourcePeg = sideLabel(zone + std::to_string(source + 1), side, perPeg);
          subZone.slots.push_back(std::move(slot));
        }
      }
    }
    at += sizes[j];
    out.push_back(std::move(subZone));
  }
  return out;
}

double grams(int g) { return g / 1000.0; }

Catch randomCatch(Random& random, bool groups, bool feeder) {
  Catch entry;
  if (feeder) {
    // About one feeder catch in four is a blank; the others have 1 to 30 fish.
    const int fish = random.below(4) == 0 ? 0 : 1 + random.below(30);
    entry.fish = fish;
    entry.weightKg = fish == 0 ? 0 : grams(fish * (40 + random.below(200)));
    return entry;
  }
  // About one catch in nine has 11 yellowfish, one more than the maxFish of 10 in the bank rules,
  // so the limit comes into play; the others have 0 to 7.
  const int yellow = random.below(9) == 0 ? 11 : random.below(8);
  const int other = random.below(5);
  const double yellowKg = grams(yellow * (250 + random.below(900)));
  const double otherKg = grams(other * (150 + random.below(1500)));
  entry.fish = yellow + other;
  // Rounding to four decimals removes the noise of adding two binary fractions, while the whole
  // grams stay exact to the eye.
  entry.weightKg = std::round((yellowKg + otherKg) * 10000) / 10000;
  // All draws are made by now, so asking for groups does not shift the random sequence.
  if (groups) {
    entry.groups.emplace();
    GroupCatch y;
    y.fish = yellow;
    y.weightKg = yellowKg;
    GroupCatch o;
    o.fish = other;
    o.weightKg = otherKg;
    entry.groups->set("yellowfish", std::move(y));
    entry.groups->set("other", std::move(o));
  }
  return entry;
}

}  // namespace

// Parsed anew on each call, so a caller can change its rule set without touching another's.
RuleSet bankRules() { return RuleSet::fromJson(parseJson(kBankRules)); }

RuleSet feederRules() { return RuleSet::fromJson(parseJson(kFeederRules)); }

Competition generateCompetition(const RuleSet& rules, const FieldShape& shape) {
  Random random(shape.seed);
  const auto& zones = rules.structure.zones;
  const int zoneCount = static_cast<int>(zones.size());
  const int perTeam = rules.structure.anglersPerTeam;
  // Two anglers share a peg once a team has at least two for each zone: 12 anglers over 6 zones
  // give 2, and 6 anglers give 1.
  const int perPeg = zoneCount > 0 && perTeam >= 2 * zoneCount ? 2 : 1;
  const bool feeder = rules.zonePlacing.scheme == PlacingScheme::Ascending;

  Competition competition;
  competition.name = "Generated";
  competition.section = feeder ? "feeder" : "seniors";
  competition.division = "A";
  competition.level = "Premier";

  // Teams, each with perTeam anglers (two to a zone when they share pegs) and one reserve.
  std::vector<std::vector<std::string>> rosters;  // per team: zone anglers, then the reserve
  for (int t = 0; t < shape.teams; ++t) {
    Team team;
    team.id = random.uuid();
    team.name = "Team " + std::to_string(t + 1);
    std::vector<std::string> roster;
    // One pass more than perTeam: the last one makes the reserve.
    for (int a = 0; a <= perTeam; ++a) {
      const bool reserve = a == perTeam;
      // With two to a peg, anglers 0 and 1 start in zone A, 2 and 3 in B, and 10 and 11 in F.
      const std::string zone = reserve ? "" : zones[static_cast<std::size_t>(a / perPeg % zoneCount)];
      // A team short of one angler leaves its peg in zone D empty.
      if (shape.missingAnglers && !reserve && t % 7 == 3 && zone == "D") continue;
      Angler angler;
      angler.id = random.uuid();
      angler.name = team.name + " angler " + std::to_string(a + 1);
      angler.teamId = team.id;
      // The null start zone keeps reserves out of the peg draw below, which matches anglers by
      // start zone.
      angler.startZone = reserve ? Nullable<std::string>::null() : Nullable<std::string>(zone);
      angler.helperRating = nullptr;
      angler.nominated = false;
      angler.affiliationNo = 10000 + random.below(90000);
      if (a < 2 || (reserve && t % 3 == 0)) angler.poc = true;
      roster.push_back(angler.id);
      competition.anglers.push_back(std::move(angler));
    }
    rosters.push_back(std::move(roster));
    competition.teams.push_back(std::move(team));
  }

  DrawOrder draw;
  for (int d = 1; d <= shape.days; ++d) {
    CompetitionDay day;
    day.day = d;
    const int offset = rules.structure.rotationOffset(d);
    DrawDay drawDay;
    for (int z = 0; z < zoneCount; ++z) {
      std::vector<int> order(static_cast<std::size_t>(shape.teams));
      for (int t = 0; t < shape.teams; ++t) order[static_cast<std::size_t>(t)] = t;
      // Shuffles the teams anew for each zone and day. It is written out with the generator above
      // because the order std::shuffle gives may differ between standard libraries.
      for (int i = shape.teams - 1; i > 0; --i)
        std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(random.below(i + 1))]);
      std::vector<std::string> ids;
      std::vector<Peg> pegs;
      const std::string& zone = zones[static_cast<std::size_t>(z)];
      // Finds who fishes zone z today by stepping back by the day's offset. With offset 2 and six
      // zones, zone 0 gives -2, then 4, so zone A holds the anglers who started in E. The added
      // zoneCount is needed because % keeps the minus sign in C++.
      const std::string& startZone = zones[static_cast<std::size_t>(((z - offset) % zoneCount + zoneCount) % zoneCount)];
      for (const int t : order) {
        const Team& team = competition.teams[static_cast<std::size_t>(t)];
        ids.push_back(team.id);
        Peg peg;
        for (const Angler& angler : competition.anglers)
          if (angler.teamId.hasValue() && *angler.teamId == team.id && angler.startZone.hasValue() &&
              *angler.startZone == startZone && static_cast<int>(peg.sides.size()) < perPeg)
            peg.sides.emplace_back(angler.id);
        // Fills up with entries without a value when a team has too few anglers for this zone, so
        // the peg keeps its place in the draw.
        peg.sides.resize(static_cast<std::size_t>(perPeg));
        pegs.push_back(std::move(peg));
      }
      drawDay.set(zone, ids);
      for (SubZone& subZone : layoutZone(rules, zone, pegs, perPeg))
        day.subZones.push_back(std::move(subZone));
    }
    draw.days.push_back(std::move(drawDay));

    // A reserve fishes the whole day for one angler, or takes over from another during it.
    for (int t = 0; t < shape.teams; ++t) {
      const auto& roster = rosters[static_cast<std::size_t>(t)];
      // The reserve is added last and is not left out for any team, so it is at the back even of a
      // shorter roster.
      const std::string& reserve = roster.back();
      // On day 1, team index 3 gives 4 and qualifies; 4 % 3 = 1 picks the second angler on its
      // roster. The reserve takes over the slot itself, which has to happen before catches are
      // handed out, so that the catch goes to the reserve.
      if (shape.substitutes && (t + d) % 4 == 0) {
        const std::string& replaced = roster[static_cast<std::size_t>((t + d) % 3)];
        if (!day.substitutes) day.substitutes.emplace();
        day.substitutes->set(replaced, reserve);
        for (SubZone& subZone : day.subZones)
          for (Slot& slot : subZone.slots)
            if (slot.anglerId && *slot.anglerId == replaced) slot.anglerId = reserve;
      } else if (shape.takeovers && (t + 2 * d) % 5 == 1) {
        if (!day.takeovers) day.takeovers.emplace();
        // The replaced angler keeps the slot and can still get a catch below. The reserve has no
        // slot, so its own catch has to be set here. The roster needs at least six ids.
        day.takeovers->set(roster[5], reserve);
        Catch late = randomCatch(random, shape.catchGroups, feeder);
        day.catches.set(reserve, std::move(late));
      }
    }

    // About one angler in twelve gets no entry at all, which is not the same as a blank catch.
    // Empty and filler slots are ruled out before the draw and use no random number.
    for (const SubZone& subZone : day.subZones)
      for (const Slot& slot : subZone.slots)
        if (slot.kind == SlotKind::Angler && random.below(12) != 0)
          day.catches.set(*slot.anglerId, randomCatch(random, shape.catchGroups, feeder));
    for (int k = 0; k < 3 && !competition.anglers.empty(); ++k) {
      // Each pick is independent, so the same angler can come up more than once.
      const auto& angler = competition.anglers[static_cast<std::size_t>(random.below(static_cast<int>(competition.anglers.size())))];
      day.anglerPenalties.set(angler.id, feeder ? 1 : 5);
    }
    // Moves on by one team each day: with 8 teams, day 1 gives the penalty to index 1 and sets the
    // bonus to false for index 2. At least one team is needed.
    day.teamPenalties.set(competition.teams[static_cast<std::size_t>(d % shape.teams)].id, 2);
    day.teamBonus.set(competition.teams[static_cast<std::size_t>((d + 1) % shape.teams)].id, false);
    if (d == 2) {
      day.disqualified.emplace();
      // The fourth angler generated, who belongs to the first team under both rule sets here.
      day.disqualified->set(competition.anglers[3].id, true);
    }
    competition.days.push_back(std::move(day));
  }
  competition.drawOrder = std::move(draw);
  return competition;
}

Field premierField() {
  RuleSet rules = bankRules();
  // The rules are copied into the field, not moved, because the initializers run from left to
  // right and the generator still reads them.
  return {"premier", rules, generateCompetition(rules, {8, 3, false, false, false, false, 11})};
}

Field largeField() {
  RuleSet rules = bankRules();
  return {"large", rules, generateCompetition(rules, {24, 3, false, false, false, false, 12})};
}

Field stressField() {
  RuleSet rules = bankRules();
  rules.structure.days = 4;
  // Day 4 needs an offset of its own, so the rotation grows along with the number of days.
  rules.structure.rotation = {0, 2, 4, 1};
  return {"stress", rules, generateCompetition(rules, {60, 4, true, true, true, false, 13})};
}

Field feederField() {
  RuleSet rules = feederRules();
  return {"feeder", rules, generateCompetition(rules, {20, 2, false, false, false, true, 14})};
}

// Counts empty and filler slots too, and both sides of a shared peg.
int slotCount(const Competition& competition) {
  int count = 0;
  for (const CompetitionDay& day : competition.days)
    for (const SubZone& subZone : day.subZones) count += static_cast<int>(subZone.slots.size());
  return count;
}

CompetitionRecord fieldRecord(const Field& field) {
  CompetitionRecord record;
  // The id is the same for all fields, so in a store keyed by id a second field's record replaces
  // the first.
  record.id = "field";
  record.name = field.name;
  record.rules = field.rules;
  record.competition = field.competition;
  return record;
}

}  // namespace kelvora::test

/*
 * Builds championship records whose results follow directly from the input. rankedChampionship and
 * teamChampionship both start from emptyChampionship, a single day with one sub-zone of empty
 * slots, fill the slots from peg 1 upwards through seat, and wrap the result with record, which
 * adds the rules. The first gives equal catches and sets the anglers apart by penalties; the
 * second sets the teams apart by weight.
 */
#include "support/championship_fixtures.h"

#include "core/model/json.h"

#include <string>
#include <utility>

namespace kelvora::test {
namespace {

constexpr int kSlots = 100;

// Catch points come from weight alone, as a fish counts 0 and a kilogram 1. The fish count still
// breaks ties between equal catch points, so a shared place needs both values equal.
const char* const kPlacingRules = R"({
  "schemaVersion": 1, "id": "placing", "name": "Placing", "version": "1", "facet": "bank",
  "structure": {"days": 1, "sessionsPerDay": 1, "sessionHours": 5, "anglersPerTeam": 1,
    "reserves": 0, "zones": ["A"], "maxSubZoneSize": 100, "shortSubZone": "fewerPegs",
    "rotation": [0], "fillerKeepsHandicap": false},
  "catch": {"mode": "fishAndWeight", "pointsPerFish": 0, "pointsPerKg": 1,
    "minQualifyingFishKg": 0, "weightDecimals": 3,
    "groups": [{"id": "all", "name": "Geelvis", "maxFish": null}], "species": []},
  "handicaps": {"helperRating": {}, "category": {}},
  "zonePlacing": {"scheme": "descending", "blankCatch": "zero",
    "tieBreakers": ["adjustedCatchPoints", "fishCount"], "equalPositions": "shared"},
  "individual": {"penaltyFloorZero": true, "standardPenalty": 1,
    "tieBreakers": ["totalFish", "totalWeight"], "equalPositions": "shared"},
  "team": {"countBest": null, "bonus": {"label": "", "points": 0},
    "tieBreakers": ["totalFish", "totalWeight"],
    "dayEqualPositions": "shared", "overallEqualPositions": "shared"}
})";

Competition emptyChampionship(const ChampionshipInfo& info) {
  Competition competition;
  competition.name = info.name;
  competition.section = info.section;
  competition.division = info.division;
  competition.level = info.level;
  competition.dates = info.dates;
  competition.cancelled = info.cancelled;
  CompetitionDay day;
  day.day = 1;
  SubZone subZone;
  subZone.zone = "A";
  subZone.index = 1;
  // Pegs run from A1 to A100, and peg n sits at index n - 1, which seat relies on.
  for (int peg = 1; peg <= kSlots; ++peg) {
    Slot slot;
    slot.kind = SlotKind::Empty;
    slot.peg = "A" + std::to_string(peg);
    subZone.slots.push_back(std::move(slot));
  }
  day.subZones.push_back(std::move(subZone));
  competition.days.push_back(std::move(day));
  return competition;
}

// Seats the angler at a peg with a catch of `weightKg`: of 100 slots, the k-th heaviest catch
// earns 101 - k zone points.
void seat(Competition& competition, Angler angler, int peg, double weightKg, double fish) {
  CompetitionDay& day = competition.days.front();
  // at() throws std::out_of_range past the last slot, so a 101st angler or team stops the test
  // here.
  Slot& slot = day.subZones.front().slots.at(static_cast<std::size_t>(peg - 1));
  slot.kind = SlotKind::Angler;
  slot.anglerId = angler.id;
  Catch caught;
  caught.fish = fish;
  caught.weightKg = weightKg;
  day.catches.set(angler.id, std::move(caught));
  // Moved last, because the slot and the catch above still need the id.
  competition.anglers.push_back(std::move(angler));
}

CompetitionRecord record(const ChampionshipInfo& info, Competition competition) {
  CompetitionRecord stored;
  // Records with the same name and dates get the same id, so a test that needs distinct ids must
  // vary one of them.
  stored.id = "record-" + info.name + "-" + info.dates;
  stored.name = info.name;
  stored.rules = placingRules();
  stored.competition = std::move(competition);
  return stored;
}

}  // namespace

RuleSet placingRules() { return RuleSet::fromJson(parseJson(kPlacingRules)); }

CompetitionRecord rankedChampionship(const ChampionshipInfo& info,
                                     const std::vector<AnglerPercent>& anglers) {
  Competition competition = emptyChampionship(info);
  for (std::size_t i = 0; i < anglers.size(); ++i) {
    Angler angler;
    angler.id = "angler-" + std::to_string(i + 1);
    angler.name = anglers[i].name;
    angler.teamId = nullptr;
    angler.startZone = std::string("A");
    angler.affiliationNo = anglers[i].affiliationNo;
    // Equal catches all share first place and 100 zone points; the penalty takes off the rest.
    seat(competition, angler, static_cast<int>(i) + 1, 1, 1);
    // For 97 percent the penalty is 3, which leaves 97 of the 100 zone points; at 100 percent no
    // penalty is set. seat received a copy of the angler, so the id can still be read here.
    if (anglers[i].percent < kSlots)
      competition.days.front().anglerPenalties.set(angler.id, kSlots - anglers[i].percent);
  }
  return record(info, std::move(competition));
}

CompetitionRecord teamChampionship(const ChampionshipInfo& info,
                                   const std::vector<PlacedTeam>& teams) {
  Competition competition = emptyChampionship(info);
  // Weights fall by 1 kg per team: 100 kg for the first, 99 kg for the second and still 1 kg for
  // the 100th. No two are equal, so the fish counts from the test do not affect the zone places.
  for (std::size_t i = 0; i < teams.size(); ++i) {
    Team team;
    team.id = "team-" + std::to_string(i + 1);
    team.name = teams[i].name;
    team.region = teams[i].region;
    Angler angler;
    angler.id = "angler-" + std::to_string(i + 1);
    angler.name = teams[i].name + " angler";
    // Copied before the team is moved into the list below.
    angler.teamId = team.id;
    angler.startZone = std::string("A");
    competition.teams.push_back(std::move(team));
    // Heavier catches for better teams: team i + 1 is placed i + 1.
    seat(competition, std::move(angler), static_cast<int>(i) + 1, kSlots - static_cast<double>(i), teams[i].fish);
  }
  return record(info, std::move(competition));
}

}  // namespace kelvora::test

/*
 * Builds three rule sets in code and hands them out by reference from one list. The bank set
 * starts as a copy of the disabled set and replaces only what differs, so a value changed in the
 * disabled set reaches the bank set too unless it is assigned again there. The feeder set is built
 * on its own. Two accessors pick their set by its position in the list, so the list's order is
 * part of the contract.
 */
#include "core/model/built_in_rule_sets.h"

namespace kelvora {

namespace {

CatchGroup group(std::string id, std::string name, std::optional<int> maxFish) {
  CatchGroup g;
  g.id = std::move(id);
  g.name = std::move(name);
  g.maxFish = maxFish;
  return g;
}

// groupId is plain text that has to equal the id of a catch group; nothing here checks it.
Species species(std::string name, std::string groupId, bool weighed,
                std::optional<std::string> notes = std::nullopt) {
  Species s;
  s.name = std::move(name);
  s.group = std::move(groupId);
  s.weighed = weighed;
  s.notes = std::move(notes);
  return s;
}

// The order counts: rotation offsets are steps through this list.
std::vector<std::string> zonesAToF() { return {"A", "B", "C", "D", "E", "F"}; }

RuleSet makeDisabled() {
  RuleSet r;
  r.schemaVersion = 1;
  r.id = std::string(kDisabledRuleSetId);
  r.name = "TREVAN Gestremde Hengelaars / Disabled Anglers";
  r.version = "2025.2";
  r.effectiveFrom = "2025-08-16";
  r.notes =
      "TREVAN Angling Rules Disabled (16 August 2025) and By-Law O (6 classes). The rules do not "
      "publish the helper deductions; they are taken from the scoring workbook of the disabled "
      "anglers' association of September 2025.";
  r.facet = Facet::Bank;

  auto& s = r.structure;
  s.days = 3;
  s.sessionsPerDay = 1;
  s.sessionHours = 8;
  s.anglersPerTeam = 6;
  s.reserves = 0;
  s.zones = zonesAToF();
  s.maxSubZoneSize = 7;
  // With 16 pegs a zone splits into 6, 5 and 5, and the two shorter sub-zones are each padded with
  // a filler repeating the last peg of the sub-zone before.
  s.shortSubZone = ShortSubZone::FillerRepeatsLastPeg;
  // One offset per day: who starts in A fishes A, C and E; who starts in E wraps round and fishes
  // E, A and C.
  s.rotation = {0, 2, 4};
  s.fillerKeepsHandicap = false;

  auto& k = r.catchRules;
  k.mode = CatchMode::FishAndWeight;
  k.pointsPerFish = 10;
  // By the formula in the bank set's notes, one fish of 2.5 kg gives 10 points for the fish and 25
  // for its weight, 35 in all.
  k.pointsPerKg = 10;
  k.minQualifyingFishKg = 0.15;
  k.weightDecimals = 3;
  k.groups = defaultCatchGroups();
  k.species = defaultSpecies();

  // makeBank empties both handicap tables, so entries added here stay with the disabled set.
  r.handicaps.helperRating = {{"1", 0}, {"2", -0.05}, {"3", -0.09}, {"4", -0.15}, {"5", -0.15}};
  r.handicaps.category = {{"1", 0}, {"2", 0}, {"3", 0}, {"4", 0}, {"5", 0}, {"6", 0}};

  r.zonePlacing.scheme = PlacingScheme::Descending;
  r.zonePlacing.blankCatch = BlankCatch::Zero;
  r.zonePlacing.tieBreakers = {ZoneTieBreaker::AdjustedCatchPoints, ZoneTieBreaker::FishCount};
  r.zonePlacing.equalPositions = EqualPositions::Shared;

  r.individual.penaltyFloorZero = true;
  r.individual.standardPenalty = StandardPenalty{false, 5};
  r.individual.tieBreakers = {IndividualTieBreaker::TotalFish, IndividualTieBreaker::TotalWeight};
  r.individual.equalPositions = EqualPositions::Shared;

  r.team.countBest = std::nullopt;
  r.team.bonus.label = "POC";
  r.team.bonus.points = BonusPoints{true, 0};
  r.team.tieBreakers = {TeamTieBreaker::TotalFish, TeamTieBreaker::TotalWeight,
                        TeamTieBreaker::BestAngler};
  r.team.dayEqualPositions = EqualPositions::Averaged;
  r.team.overallEqualPositions = EqualPositions::Shared;

  MedalRules medals;
  medals.enabled = true;
  medals.rankBy = MedalRankBy::IndividualResult;
  medals.tableOrder = MedalTableOrder::GoldFirst;
  r.medals = medals;
  return r;
}

// Fields not assigned here keep the disabled set's values, among them the version, effective date,
// zones, rotation, catch rules, zone placing and team rules.
RuleSet makeBank() {
  RuleSet r = makeDisabled();
  // The copy needs its own id: it stands first in the list, so with the old one it would answer
  // lookups meant for the disabled set.
  r.id = std::string(kBankRuleSetId);
  r.name = "TREVAN Oewerhengel / Bank Angling";
  r.notes =
      "TREVAN Bank Angling Rules (By-Law C, 16 August 2025): 10 points per fish of 150 g and "
      "heavier plus 10 points per kg.";
  // Twelve anglers over six zones make two per zone, so anglersPerPeg gives 2 and peg labels end
  // in L or R; the disabled set's six anglers give 1 and no suffix.
  r.structure.anglersPerTeam = 12;
  r.structure.reserves = 1;
  r.individual.standardPenalty = StandardPenalty{true, 0};
  r.handicaps.helperRating = {};
  r.handicaps.category = {};
  // The disabled set fills in medals, so the copy has to drop them.
  r.medals.reset();
  return r;
}

// Starts from a plain RuleSet instead of the disabled set, so catch groups, species, handicaps and
// medals keep whatever RuleSet itself gives them.
RuleSet makeFeeder() {
  RuleSet r;
  r.schemaVersion = 1;
  r.id = std::string(kFeederRuleSetId);
  r.name = "TREVAN Feeder";
  r.version = "2023.3";
  r.effectiveFrom = "2023-01-26";
  r.notes =
      "TREVAN National Feeder Rules, revision 3 of 26 January 2023, based on the feeder rules of "
      "the international freshwater angling federation. 1 point per gram, 1 penalty point for the "
      "heaviest in the sector, shared places averaged, no fish last place + 1, disqualified teams "
      "+ 1, a missing angler (e.g. the A division's absent PoC) number of teams + 1. More than 8 "
      "teams: two sub-sectors, the first the larger. Each sector drawn separately: day 1 a team's "
      "pegs spread over the fifths of the sectors, day 2 nobody on an end peg or the one next to "
      "it again. Ties: individual on total weight, best leg, higher sum of peg numbers; team per "
      "leg on weight, heaviest angler, best angler; overall on weight, best leg weight, best leg "
      "penalties.";
  r.facet = Facet::Feeder;

  auto& s = r.structure;
  s.days = 2;
  s.sessionsPerDay = 1;
  s.sessionHours = 5;
  s.anglersPerTeam = 6;
  s.reserves = 1;
  s.zones = zonesAToF();
  s.maxSubZoneSize = 8;
  // Nine pegs in a zone split into 5 and 4, and the second sub-zone stays one short instead of
  // getting a filler.
  s.shortSubZone = ShortSubZone::FewerPegs;
  // An offset of 3 over six zones trades the halves: A fishes D on day 2, and D fishes A.
  s.rotation = {0, 3};
  s.fillerKeepsHandicap = false;
  s.draw = DrawMethod::Feeder;

  auto& k = r.catchRules;
  k.mode = CatchMode::WeightOnly;
  k.pointsPerFish = 0;
  // 1000 points per kg is one per gram, and the three weight decimals keep whole grams: 2.345 kg
  // gives 2345 points.
  k.pointsPerKg = 1000;
  k.minQualifyingFishKg = 0;
  k.weightDecimals = 3;

  r.zonePlacing.scheme = PlacingScheme::Ascending;
  r.zonePlacing.blankCatch = BlankCatch::LastPlacePlusOne;
  r.zonePlacing.tieBreakers = {ZoneTieBreaker::Weight};
  r.zonePlacing.equalPositions = EqualPositions::Averaged;

  r.individual.penaltyFloorZero = true;
  r.individual.standardPenalty = StandardPenalty{false, 1};
  r.individual.tieBreakers = {IndividualTieBreaker::TotalWeight,
                              IndividualTieBreaker::BestDayWeight,
                              IndividualTieBreaker::PegNumberSum};
  r.individual.equalPositions = EqualPositions::Shared;
  r.individual.everyDayFirst = true;

  r.team.countBest = std::nullopt;
  r.team.bonus.label = "";
  r.team.bonus.points = BonusPoints{false, 0};
  r.team.tieBreakers = {TeamTieBreaker::TotalWeight, TeamTieBreaker::HeaviestAngler,
                        TeamTieBreaker::BestAngler};
  // The list above settles ties within a leg; this one settles the overall result.
  r.team.overallTieBreakers = std::vector{
      TeamTieBreaker::TotalWeight, TeamTieBreaker::BestDayWeight, TeamTieBreaker::BestDayPoints};
  r.team.dayEqualPositions = EqualPositions::Shared;
  r.team.overallEqualPositions = EqualPositions::Shared;
  r.team.missingAngler = MissingAnglerRule::NumberOfTeamsPlusOne;
  return r;
}

}  // namespace

std::vector<CatchGroup> defaultCatchGroups() {
  return {group("yellowfish", "Geelvis", 10), group("other", "Ander spesies", std::nullopt)};
}

// The second argument ties a species to a catch group, so both yellowfish share the group limited
// to 10. Grootbekgeelvis is the one species marked as not weighed: its note says it is protected
// and must be released at once.
std::vector<Species> defaultSpecies() {
  return {
      species("Kleinbekgeelvis", "yellowfish", true,
              "Hoogstens 10 geelvis per dag; lengte volgens die provinsie se ordonnansie"),
      species("Grootbekgeelvis", "yellowfish", false,
              "Beskermd (TOPS): dadelik vrylaat, nie weeg nie"),
      species("Karp", "other", true),
      species("Graskarp", "other", true),
      species("Koi", "other", true),
      species("Moddervis", "other", true),
      species("Baber", "other", true),
      species("Klipbaber", "other", true),
      species("Goudvis", "other", true),
      species("Blou kurper", "other", true),
      species("Kanarie kurper", "other", true),
      species("Moggel", "other", true),
      species("Paling", "other", true),
      species("Baars", "other", true),
  };
}

const std::vector<RuleSet>& builtInRuleSets() {
  // Built once, on the first call, and kept until the program ends, so references and pointers
  // into it stay valid. A new set belongs at the end, because the accessors below count on bank at
  // 0 and disabled at 1.
  static const std::vector<RuleSet> sets{makeBank(), makeDisabled(), makeFeeder()};
  return sets;
}

const RuleSet& defaultRuleSet() { return builtInRuleSets()[0]; }

const RuleSet& disabledRuleSet() { return builtInRuleSets()[1]; }

// Ids are compared exactly, case included. The pointer leads into the static list, so the caller
// must not delete it.
const RuleSet* findBuiltInRuleSet(std::string_view id) {
  for (const auto& set : builtInRuleSets())
    if (set.id == id) return &set;
  return nullptr;
}

bool isBuiltInRuleSetId(std::string_view id) { return findBuiltInRuleSet(id) != nullptr; }

}  // namespace kelvora

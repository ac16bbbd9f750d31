// The rule set: how a competition is structured and scored. Every competition record carries its
// own copy; these are value types, so a copy shares nothing with its source.
//
// Reading follows json_fields.h: it never throws, a field of the wrong shape reads as its
// fallback while the stored value is kept and written back, and unknown keys survive. So the
// engines can read any rule set a record holds (validateRuleSet tells whether it is sound), and
// a rule set read and written again gives the same JSON.
#pragma once

#include "core/model/json.h"
#include "core/model/json_fields.h"
#include "core/model/object_map.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

// Enumerations are stored as these texts (in enumerator order). A text the program does not know
// reads as the first value and is kept for writing.
enum class Facet { Bank, Feeder, Match, Carp };
inline constexpr std::string_view kFacetNames[] = {"bank", "feeder", "match", "carp"};

enum class ShortSubZone { FillerRepeatsLastPeg, FewerPegs };
inline constexpr std::string_view kShortSubZoneNames[] = {"fillerRepeatsLastPeg", "fewerPegs"};

enum class DrawMethod { Bank, Feeder };
inline constexpr std::string_view kDrawMethodNames[] = {"bank", "feeder"};

enum class CatchMode { FishAndWeight, WeightOnly, FishOnly };
inline constexpr std::string_view kCatchModeNames[] = {"fishAndWeight", "weightOnly", "fishOnly"};

enum class PlacingScheme { Descending, Ascending };
inline constexpr std::string_view kPlacingSchemeNames[] = {"descending", "ascending"};

enum class BlankCatch { Zero, LastPlace, LastPlacePlusOne, AverageUnplaced };
inline constexpr std::string_view kBlankCatchNames[] = {"zero", "lastPlace", "lastPlacePlusOne",
                                                        "averageUnplaced"};

enum class ZoneTieBreaker { AdjustedCatchPoints, CatchPoints, FishCount, Weight };
inline constexpr std::string_view kZoneTieBreakerNames[] = {"adjustedCatchPoints", "catchPoints",
                                                            "fishCount", "weight"};

enum class EqualPositions { Shared, Averaged };
inline constexpr std::string_view kEqualPositionsNames[] = {"shared", "averaged"};

enum class IndividualTieBreaker {
  TotalFish,
  TotalWeight,
  BestDayWeight,
  PegNumberSum,
  AffiliationNumberDescending
};
inline constexpr std::string_view kIndividualTieBreakerNames[] = {
    "totalFish", "totalWeight", "bestDayWeight", "pegNumberSum", "affiliationNumberDescending"};

enum class TeamTieBreaker {
  TotalFish,
  TotalWeight,
  BestAngler,
  HeaviestAngler,
  BestDayWeight,
  BestDayPoints
};
inline constexpr std::string_view kTeamTieBreakerNames[] = {
    "totalFish", "totalWeight", "bestAngler", "heaviestAngler", "bestDayWeight", "bestDayPoints"};

enum class MissingAnglerRule { NumberOfTeamsPlusOne };
inline constexpr std::string_view kMissingAnglerRuleNames[] = {"numberOfTeamsPlusOne"};

enum class MedalRankBy { IndividualResult, TotalWeight, TotalFish };
inline constexpr std::string_view kMedalRankByNames[] = {"individualResult", "totalWeight",
                                                         "totalFish"};

enum class MedalTableOrder { GoldFirst, TotalMedals, Points };
inline constexpr std::string_view kMedalTableOrderNames[] = {"goldFirst", "totalMedals", "points"};

// The key `structure`.
struct StructureRules {
  int days = 0;
  double sessionsPerDay = 0;  // stored, read by nothing
  double sessionHours = 0;    // for information only
  int anglersPerTeam = 0;     // the number of zones, or twice it (two anglers share a peg)
  int reserves = 0;
  std::vector<std::string> zones;
  int maxSubZoneSize = 0;
  ShortSubZone shortSubZone = ShortSubZone::FillerRepeatsLastPeg;
  std::vector<int> rotation;  // zone offset per day, index day - 1
  bool fillerKeepsHandicap = false;
  std::optional<DrawMethod> draw;  // absent: bank
  Json extra = Json::object();
  RawFields raw;

  static StructureRules fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const StructureRules&) const = default;

  DrawMethod drawMethod() const { return draw.value_or(DrawMethod::Bank); }
  // The zone offset of a day (from 1); 0 where the list is shorter.
  int rotationOffset(int day) const;
};

// A score-card column.
struct CatchGroup {
  std::string id;
  std::string name;
  std::optional<int> maxFish;  // null: no bag limit
  Json extra = Json::object();
  RawFields raw;

  static CatchGroup fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const CatchGroup&) const = default;
};

struct Species {
  std::string name;
  std::string group;  // the id of its score-card column
  bool weighed = false;
  std::optional<int> minLengthMm;  // null when none
  std::optional<std::string> notes;
  Json extra = Json::object();
  RawFields raw;

  static Species fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const Species&) const = default;
};

// The key `catch`.
struct CatchRules {
  CatchMode mode = CatchMode::FishAndWeight;
  double pointsPerFish = 0;
  double pointsPerKg = 0;
  double minQualifyingFishKg = 0;
  int weightDecimals = 0;
  std::vector<CatchGroup> groups;
  std::vector<Species> species;
  Json extra = Json::object();
  RawFields raw;

  static CatchRules fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const CatchRules&) const = default;
};

// Key (a number as its decimal text) to a fraction of the catch points; a missing key counts 0.
// Keys that look like whole numbers are kept in ascending order, as a browser keeps them.
using HandicapTable = ObjectMap<double>;

// The key `handicaps`.
struct HandicapRules {
  HandicapTable helperRating;
  HandicapTable category;
  Json extra = Json::object();
  RawFields raw;

  static HandicapRules fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const HandicapRules&) const = default;
};

// The fraction of a handicap table for an angler's number (looked up as its decimal text).
double handicapTableFraction(const HandicapTable& table, double key);

// The key `zonePlacing`.
struct ZonePlacingRules {
  PlacingScheme scheme = PlacingScheme::Descending;
  BlankCatch blankCatch = BlankCatch::Zero;
  std::vector<ZoneTieBreaker> tieBreakers;
  EqualPositions equalPositions = EqualPositions::Shared;
  Json extra = Json::object();
  RawFields raw;

  static ZonePlacingRules fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const ZonePlacingRules&) const = default;
};

// A fixed penalty per offence, or the number of teams in the sub-zone.
struct StandardPenalty {
  bool teamsInZone = false;
  double points = 0;
  bool operator==(const StandardPenalty&) const = default;
};

// The key `individual`.
struct IndividualRules {
  bool penaltyFloorZero = false;
  StandardPenalty standardPenalty;
  std::vector<IndividualTieBreaker> tieBreakers;
  EqualPositions equalPositions = EqualPositions::Shared;
  std::optional<bool> everyDayFirst;  // absent: false
  Json extra = Json::object();
  RawFields raw;

  static IndividualRules fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const IndividualRules&) const = default;

  bool anglersWhoMissADayLast() const { return everyDayFirst.value_or(false); }
};

// A number of points, or as many as there are teams.
struct BonusPoints {
  bool numberOfTeams = false;
  double points = 0;
  bool operator==(const BonusPoints&) const = default;
};

struct TeamBonusRule {
  std::string label;  // containing "poc" in any case: the automatic PoC bonus
  BonusPoints points;
  Json extra = Json::object();
  RawFields raw;

  static TeamBonusRule fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const TeamBonusRule&) const = default;
};

// The key `team`.
struct TeamRules {
  std::optional<int> countBest;  // null: every zone result counts
  TeamBonusRule bonus;
  std::vector<TeamTieBreaker> tieBreakers;
  std::optional<std::vector<TeamTieBreaker>> overallTieBreakers;  // absent: tieBreakers
  EqualPositions dayEqualPositions = EqualPositions::Shared;
  EqualPositions overallEqualPositions = EqualPositions::Shared;
  std::optional<MissingAnglerRule> missingAngler;
  Json extra = Json::object();
  RawFields raw;

  static TeamRules fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const TeamRules&) const = default;

  const std::vector<TeamTieBreaker>& overallTieBreakersOrDay() const {
    return overallTieBreakers ? *overallTieBreakers : tieBreakers;
  }
};

// The key `medals`.
struct MedalRules {
  bool enabled = false;
  MedalRankBy rankBy = MedalRankBy::IndividualResult;
  MedalTableOrder tableOrder = MedalTableOrder::GoldFirst;
  Json extra = Json::object();
  RawFields raw;

  static MedalRules fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const MedalRules&) const = default;
};

struct RuleSet {
  double schemaVersion = 1;
  std::string id;
  std::string name;
  std::string version;
  std::optional<std::string> effectiveFrom;  // YYYY-MM-DD
  std::optional<std::string> notes;
  Facet facet = Facet::Bank;
  StructureRules structure;
  CatchRules catchRules;  // the key `catch`
  HandicapRules handicaps;
  ZonePlacingRules zonePlacing;
  IndividualRules individual;
  TeamRules team;
  std::optional<MedalRules> medals;  // absent: no medals
  Json extra = Json::object();
  RawFields raw;

  static RuleSet fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const RuleSet&) const = default;

  bool medalsEnabled() const { return medals && medals->enabled; }
};

inline constexpr int kRuleSchemaVersion = 1;

}  // namespace kelvora

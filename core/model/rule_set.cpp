/*
 * Maps the rule set and its parts to and from JSON, and answers two look-ups on them: a day's zone
 * offset and a handicap fraction. Each type has one field list that pairs a JSON key with a codec
 * and a member; fromJson hands it to readEntity and toJson hands the same list to writeEntity.
 * RuleSet's list nests the other parts through c::Entity, so one call on RuleSet covers the whole
 * tree. The codec aliases tie each enumeration to its table of stored texts.
 */
#include "core/model/rule_set.h"

namespace kelvora {

namespace c = json_codec;

namespace {

using ShortSubZoneCodec = c::Enum<ShortSubZone, kShortSubZoneNames>;
using DrawCodec = c::Optional<c::Enum<DrawMethod, kDrawMethodNames>>;
using FacetCodec = c::Enum<Facet, kFacetNames>;
using CatchModeCodec = c::Enum<CatchMode, kCatchModeNames>;
using SchemeCodec = c::Enum<PlacingScheme, kPlacingSchemeNames>;
using BlankCodec = c::Enum<BlankCatch, kBlankCatchNames>;
using EqualCodec = c::Enum<EqualPositions, kEqualPositionsNames>;
using ZoneTieCodec = c::EnumList<ZoneTieBreaker, kZoneTieBreakerNames>;
using IndividualTieCodec = c::EnumList<IndividualTieBreaker, kIndividualTieBreakerNames>;
using TeamTieCodec = c::EnumList<TeamTieBreaker, kTeamTieBreakerNames>;
using MissingCodec = c::Optional<c::Enum<MissingAnglerRule, kMissingAnglerRuleNames>>;
using RankByCodec = c::Enum<MedalRankBy, kMedalRankByNames>;
using TableOrderCodec = c::Enum<MedalTableOrder, kMedalTableOrderNames>;
using OptText = c::Optional<c::Text>;
using CountOrNull = c::OrNull<c::Int>;

// A number, or one keyword in its place.
template <const char* Keyword, class T, bool T::*Flag>
struct NumberOrKeyword {
  // Only the exact keyword sets the flag, and points then stays 0; any other value, or a null
  // pointer, is left to c::Number. For the penalty, "teamsInZone" gives {true, 0} and 5 gives
  // {false, 5}.
  static T read(const Json* v) {
    T x;
    if (v && v->is_string() && v->get_ref<const std::string&>() == Keyword) {
      x.*Flag = true;
    } else {
      x.points = c::Number::read(v);
    }
    return x;
  }
  // The flag wins: when it is set, points is not written, whatever it holds.
  static std::optional<Json> write(const T& x) {
    if (x.*Flag) return Json(Keyword);
    return c::Number::write(x.points);
  }
};

// Named arrays because a string literal cannot be a template argument. The texts are the stored
// form, so changing one would stop existing records from being read as the keyword.
constexpr char kTeamsInZone[] = "teamsInZone";
constexpr char kNumberOfTeams[] = "numberOfTeams";
using PenaltyCodec = NumberOrKeyword<kTeamsInZone, StandardPenalty, &StandardPenalty::teamsInZone>;
using BonusCodec = NumberOrKeyword<kNumberOfTeams, BonusPoints, &BonusPoints::numberOfTeams>;

}  // namespace

// Both parameters are generic so that one list serves reading into a mutable object and writing
// from a const one. A new member belongs here once; without a line here it is neither filled by
// fromJson nor written from its value by toJson.
constexpr auto structureRulesFields = [](auto& io, auto& e) {
  io.template field<c::Int>("days", e.days);
  io.template field<c::Number>("sessionsPerDay", e.sessionsPerDay);
  io.template field<c::Number>("sessionHours", e.sessionHours);
  io.template field<c::Int>("anglersPerTeam", e.anglersPerTeam);
  io.template field<c::Int>("reserves", e.reserves);
  io.template field<c::List<c::Text>>("zones", e.zones);
  io.template field<c::Int>("maxSubZoneSize", e.maxSubZoneSize);
  io.template field<ShortSubZoneCodec>("shortSubZone", e.shortSubZone);
  io.template field<c::List<c::Int>>("rotation", e.rotation);
  io.template field<c::Bool>("fillerKeepsHandicap", e.fillerKeepsHandicap);
  io.template field<DrawCodec>("draw", e.draw);
};

// The pairs below follow this pattern. Reader and writer must be given the same list, or a value
// read under one key would not return to it.
StructureRules StructureRules::fromJson(const Json& json) {
  return readEntity<StructureRules>(json, structureRulesFields);
}

Json StructureRules::toJson() const { return writeEntity(*this, structureRulesFields); }

int StructureRules::rotationOffset(int day) const {
  // Day 0 has to be refused before the subtraction, as it would pass the size test and index out
  // of range. With {0, 2, 4}, day 2 gives 2 and day 4 gives 0.
  if (day < 1 || static_cast<std::size_t>(day) > rotation.size()) return 0;
  return rotation[static_cast<std::size_t>(day - 1)];
}

constexpr auto catchGroupFields = [](auto& io, auto& e) {
  io.template field<c::Text>("id", e.id);
  io.template field<c::Text>("name", e.name);
  // CountOrNull is for fields where null itself has a meaning, here no bag limit; a limit of 0
  // remains a different value. Keys that may be absent use c::Optional instead.
  io.template field<CountOrNull>("maxFish", e.maxFish);
};

CatchGroup CatchGroup::fromJson(const Json& json) {
  return readEntity<CatchGroup>(json, catchGroupFields);
}

Json CatchGroup::toJson() const { return writeEntity(*this, catchGroupFields); }

constexpr auto speciesFields = [](auto& io, auto& e) {
  io.template field<c::Text>("name", e.name);
  // Taken as plain text and not looked up among the catch groups, so reading does not depend on
  // the order of the two lists.
  io.template field<c::Text>("group", e.group);
  io.template field<c::Bool>("weighed", e.weighed);
  io.template field<CountOrNull>("minLengthMm", e.minLengthMm);
  io.template field<OptText>("notes", e.notes);
};

Species Species::fromJson(const Json& json) { return readEntity<Species>(json, speciesFields); }

Json Species::toJson() const { return writeEntity(*this, speciesFields); }

constexpr auto catchRulesFields = [](auto& io, auto& e) {
  io.template field<CatchModeCodec>("mode", e.mode);
  io.template field<c::Number>("pointsPerFish", e.pointsPerFish);
  io.template field<c::Number>("pointsPerKg", e.pointsPerKg);
  io.template field<c::Number>("minQualifyingFishKg", e.minQualifyingFishKg);
  io.template field<c::Int>("weightDecimals", e.weightDecimals);
  io.template field<c::List<c::Entity<CatchGroup>>>("groups", e.groups);
  io.template field<c::List<c::Entity<Species>>>("species", e.species);
};

CatchRules CatchRules::fromJson(const Json& json) {
  return readEntity<CatchRules>(json, catchRulesFields);
}

Json CatchRules::toJson() const { return writeEntity(*this, catchRulesFields); }

constexpr auto handicapRulesFields = [](auto& io, auto& e) {
  // Both tables are ObjectMaps, so the key "5" comes before "10" by number, not after it as text
  // order would have it.
  io.template field<c::Map<c::Number>>("helperRating", e.helperRating);
  io.template field<c::Map<c::Number>>("category", e.category);
};

HandicapRules HandicapRules::fromJson(const Json& json) {
  return readEntity<HandicapRules>(json, handicapRulesFields);
}

Json HandicapRules::toJson() const { return writeEntity(*this, handicapRulesFields); }

// The key must match as text: 5 is looked up as "5", so an entry stored under "05" is not found. A
// missing entry and a value that is not finite both count as 0, which keeps NaN and infinity out
// of the caller's sums.
double handicapTableFraction(const HandicapTable& table, double key) {
  const double* value = table.find(formatJsNumber(key));
  return value && std::isfinite(*value) ? *value : 0.0;
}

constexpr auto zonePlacingRulesFields = [](auto& io, auto& e) {
  io.template field<SchemeCodec>("scheme", e.scheme);
  io.template field<BlankCodec>("blankCatch", e.blankCatch);
  io.template field<ZoneTieCodec>("tieBreakers", e.tieBreakers);
  io.template field<EqualCodec>("equalPositions", e.equalPositions);
};

ZonePlacingRules ZonePlacingRules::fromJson(const Json& json) {
  return readEntity<ZonePlacingRules>(json, zonePlacingRulesFields);
}

Json ZonePlacingRules::toJson() const { return writeEntity(*this, zonePlacingRulesFields); }

constexpr auto individualRulesFields = [](auto& io, auto& e) {
  io.template field<c::Bool>("penaltyFloorZero", e.penaltyFloorZero);
  // One JSON value fills both members of StandardPenalty, either a number or the keyword.
  io.template field<PenaltyCodec>("standardPenalty", e.standardPenalty);
  io.template field<IndividualTieCodec>("tieBreakers", e.tieBreakers);
  io.template field<EqualCodec>("equalPositions", e.equalPositions);
  // Absent and false act alike in anglersWhoMissADayLast() but stay distinct in the member, so two
  // rule sets that differ only in this compare as unequal.
  io.template field<c::Optional<c::Bool>>("everyDayFirst", e.everyDayFirst);
};

IndividualRules IndividualRules::fromJson(const Json& json) {
  return readEntity<IndividualRules>(json, individualRulesFields);
}

Json IndividualRules::toJson() const { return writeEntity(*this, individualRulesFields); }

constexpr auto teamBonusRuleFields = [](auto& io, auto& e) {
  io.template field<c::Text>("label", e.label);
  // For the keyword only the flag is kept; the number of teams is not known here, so code using
  // the bonus must test numberOfTeams before it takes points.
  io.template field<BonusCodec>("points", e.points);
};

TeamBonusRule TeamBonusRule::fromJson(const Json& json) {
  return readEntity<TeamBonusRule>(json, teamBonusRuleFields);
}

Json TeamBonusRule::toJson() const { return writeEntity(*this, teamBonusRuleFields); }

constexpr auto teamRulesFields = [](auto& io, auto& e) {
  io.template field<CountOrNull>("countBest", e.countBest);
  io.template field<c::Entity<TeamBonusRule>>("bonus", e.bonus);
  io.template field<TeamTieCodec>("tieBreakers", e.tieBreakers);
  // An absent list and an empty one differ: overallTieBreakersOrDay() falls back to tieBreakers
  // for the first, but returns the empty list for the second.
  io.template field<c::Optional<TeamTieCodec>>("overallTieBreakers", e.overallTieBreakers);
  io.template field<EqualCodec>("dayEqualPositions", e.dayEqualPositions);
  io.template field<EqualCodec>("overallEqualPositions", e.overallEqualPositions);
  io.template field<MissingCodec>("missingAngler", e.missingAngler);
};

TeamRules TeamRules::fromJson(const Json& json) {
  return readEntity<TeamRules>(json, teamRulesFields);
}

Json TeamRules::toJson() const { return writeEntity(*this, teamRulesFields); }

constexpr auto medalRulesFields = [](auto& io, auto& e) {
  // Having this object is not enough for medals to count: medalsEnabled() needs both the object
  // and this flag.
  io.template field<c::Bool>("enabled", e.enabled);
  io.template field<RankByCodec>("rankBy", e.rankBy);
  io.template field<TableOrderCodec>("tableOrder", e.tableOrder);
};

MedalRules MedalRules::fromJson(const Json& json) {
  return readEntity<MedalRules>(json, medalRulesFields);
}

Json MedalRules::toJson() const { return writeEntity(*this, medalRulesFields); }

constexpr auto ruleSetFields = [](auto& io, auto& e) {
  io.template field<c::Number>("schemaVersion", e.schemaVersion);
  io.template field<c::Text>("id", e.id);
  io.template field<c::Text>("name", e.name);
  io.template field<c::Text>("version", e.version);
  io.template field<OptText>("effectiveFrom", e.effectiveFrom);
  io.template field<OptText>("notes", e.notes);
  io.template field<FacetCodec>("facet", e.facet);
  io.template field<c::Entity<StructureRules>>("structure", e.structure);
  // The member cannot share the key's name, since catch is a C++ keyword.
  io.template field<c::Entity<CatchRules>>("catch", e.catchRules);
  io.template field<c::Entity<HandicapRules>>("handicaps", e.handicaps);
  io.template field<c::Entity<ZonePlacingRules>>("zonePlacing", e.zonePlacing);
  io.template field<c::Entity<IndividualRules>>("individual", e.individual);
  io.template field<c::Entity<TeamRules>>("team", e.team);
  // Optional around the entity keeps a record without medals apart from one whose medals are
  // switched off, though medalsEnabled() is false for both.
  io.template field<c::Optional<c::Entity<MedalRules>>>("medals", e.medals);
};

RuleSet RuleSet::fromJson(const Json& json) { return readEntity<RuleSet>(json, ruleSetFields); }

Json RuleSet::toJson() const { return writeEntity(*this, ruleSetFields); }

}  // namespace kelvora

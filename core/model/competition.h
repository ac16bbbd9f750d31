// The record of one competition: CompetitionRecord and the Competition inside it.
//
// Every entity reads and writes itself (fromJson, toJson) as json_fields.h describes: reading
// never throws, a value of the wrong shape reads as a fallback and is written back unchanged,
// unknown keys survive, and absent, null and false stay apart where the record keeps them apart.
#pragma once

#include "core/model/competition_day.h"
#include "core/model/json.h"
#include "core/model/json_fields.h"
#include "core/model/object_map.h"
#include "core/model/rule_set.h"
#include "core/model/team.h"

#include <optional>
#include <string>
#include <vector>

namespace kelvora {

// Roles: "chief", "control", "zone", "computer" (labels official_ + role).
struct Official {
  std::string role;
  std::string name;
  Json extra = Json::object();
  RawFields raw;

  static Official fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const Official&) const = default;
};

// Present while the results are published.
struct PublishInfo {
  std::string slug;
  std::string publishedAt;  // time stamp of the last publish
  Json extra = Json::object();
  RawFields raw;

  static PublishInfo fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const PublishInfo&) const = default;
};

// The record claim of a heavy fish; the measures are absent when 0.
struct RecordFish {
  bool weighedAtOnce = false;
  std::optional<double> lengthMm;
  std::optional<double> girthMm;
  std::optional<double> lineMm;
  std::optional<std::string> official;
  Json extra = Json::object();
  RawFields raw;

  static RecordFish fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const RecordFish&) const = default;
};

struct HeavyFish {
  std::string id;
  std::string anglerId;  // "" until chosen
  std::string species;
  double weightKg = 0;
  std::optional<double> day;
  std::optional<RecordFish> record;
  Json extra = Json::object();
  RawFields raw;

  static HeavyFish fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const HeavyFish&) const = default;
};

// One day of the draw: zone letter to team ids in peg order, "" for a peg without a team.
using DrawDay = ObjectMap<std::vector<std::string>>;

// The draw, one entry per day; the entry at position day - 1 belongs to that day.
struct DrawOrder {
  std::vector<DrawDay> days;

  static DrawOrder fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const DrawOrder&) const = default;
};

struct Competition {
  std::string name;
  std::optional<std::string> section;   // a section id
  std::optional<std::string> division;  // A, A&B, B, B&C, C, C&D, D
  std::optional<std::string> level;     // free text; its words classify the competition
  std::optional<std::string> dates;     // display text of the days
  std::optional<std::string> venue;
  std::optional<std::vector<std::string>> organisers;  // absent rather than empty
  std::optional<std::vector<Official>> officials;      // absent rather than empty
  bool cancelled = false;                              // stored only when true
  std::optional<PublishInfo> publish;
  std::vector<Team> teams;
  std::vector<Angler> anglers;
  std::vector<CompetitionDay> days;
  std::optional<DrawOrder> drawOrder;
  std::optional<std::vector<HeavyFish>> heavyFish;  // absent rather than empty
  Json extra = Json::object();
  RawFields raw;

  static Competition fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const Competition&) const = default;

  const Team* findTeam(const std::string& id) const;
  const Angler* findAngler(const std::string& id) const;
};

struct CompetitionRecord {
  std::string id;
  std::string name;
  std::string createdAt;  // ISO 8601 UTC with milliseconds
  std::string updatedAt;
  RuleSet rules;  // the record's own copy
  Competition competition;
  Json extra = Json::object();
  RawFields raw;

  static CompetitionRecord fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const CompetitionRecord&) const = default;
};

// What the new-competition form gives a new competition; each field absent when not filled.
struct CompetitionDetails {
  std::optional<std::string> section;
  std::optional<std::string> division;
  std::optional<std::string> level;
  std::optional<std::string> dates;
  std::optional<std::string> venue;
  std::optional<std::vector<std::string>> organisers;
  std::optional<std::vector<Official>> officials;
  bool operator==(const CompetitionDetails&) const = default;
};

// A competition named `name` with the details, no teams or anglers and structure.days empty days.
// Pass the rules after applySectionStructure, so the day count is final. Officials without a name
// are dropped; an empty list of organisers or officials leaves the key out.
Competition newCompetition(const std::string& name, const RuleSet& rules,
                           const CompetitionDetails& details);

// A record with the id given, both time stamps `now`, its own copy of the rules and the
// competition unchanged.
CompetitionRecord newRecord(const std::string& name, const RuleSet& rules, Competition competition,
                            std::string id, const std::string& now);

// Whether some day holds a catch whose fish count or weight is not zero.
bool hasCatches(const Competition& competition);

}  // namespace kelvora

// Teams and anglers of a competition.
#pragma once

#include "core/model/json.h"
#include "core/model/json_fields.h"
#include "core/model/nullable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kelvora {

struct Team {
  std::string id;
  std::string name;
  std::optional<std::string> region;  // the province; when absent teamRegion derives it
  Json extra = Json::object();
  RawFields raw;

  static Team fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const Team&) const = default;
};

// A team's province: its region, trimmed, when not blank; otherwise the name, trimmed, without a
// final run of white space and one capital letter A to Z (Gauteng A and Gauteng B: Gauteng).
std::string teamRegion(const Team& team);

// Four sessions of a trial entrant; null where not filled.
using SessionNumbers = std::vector<std::optional<double>>;

// Selection-trial data of an angler; every field keeps missing and null apart.
struct AnglerTrial {
  Nullable<std::string> colours;  // protea, norvak, trevan or null
  Nullable<double> zone;          // trials zone 1 to 4
  Nullable<double> sub;           // 1, 2 or null: half of a split zone
  std::optional<SessionNumbers> pegs;
  std::optional<SessionNumbers> of;
  std::optional<SessionNumbers> places;
  Nullable<double> selectors;  // out of 20
  Nullable<double> tarnby;     // outside ranking series point, 0 to 100
  Json extra = Json::object();
  RawFields raw;

  static AnglerTrial fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const AnglerTrial&) const = default;
};

struct Angler {
  std::string id;
  std::string name;
  Nullable<std::string> teamId;     // null: a trial entrant or an angler without a team
  Nullable<std::string> startZone;  // null: a reserve; missing for trial entrants (reads as null)
  Nullable<double> helperRating;    // a key of handicaps.helperRating, as a number
  std::optional<bool> nominated;    // missing for trial entrants
  std::optional<std::int64_t> affiliationNo;
  std::optional<std::string> birthDate;  // YYYY-MM-DD
  std::optional<std::string> sex;        // "M" or "F"
  Nullable<double> category;             // a key of handicaps.category; null once cleared
  std::optional<bool> poc;
  std::optional<std::string> loanFrom;
  std::optional<AnglerTrial> trial;
  Json extra = Json::object();
  RawFields raw;

  static Angler fromJson(const Json& json);
  Json toJson() const;
  bool operator==(const Angler&) const = default;

  bool isPoc() const { return poc.value_or(false); }
};

}  // namespace kelvora

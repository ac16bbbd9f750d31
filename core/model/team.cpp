/*
 * Reads and writes teams, anglers and their trial data as JSON, and works out a team's province.
 * One generic lambda per type lists its keys, codecs and members; fromJson hands it to readEntity
 * and toJson hands the same lambda to writeEntity, so both directions follow a single list. The
 * angler's list nests the trial entity under "trial". A new member that belongs in the JSON needs
 * an entry in the matching lambda.
 */
#include "core/model/team.h"

#include "core/model/text_util.h"

#include <limits>

namespace kelvora {

namespace c = json_codec;

namespace {

using NumberOrNull = c::Tristate<c::Number>;
using Sessions = c::Optional<c::List<c::OrNull<c::Number>>>;

// Codec for a whole number held as an integer, not a double. A missing value, or one for which
// wholeNumber gives no result within plus or minus 2^53, reads as 0, so a 0 from read does not
// tell these cases from a stored 0.
struct AffiliationNo {
  static std::int64_t read(const Json* v) {
    // Whole numbers a browser holds exactly.
    constexpr std::int64_t limit = std::int64_t{1} << 53;
    return v ? c::wholeNumber(*v, -limit, limit).value_or(0) : 0;
  }
  static std::optional<Json> write(std::int64_t x) { return Json(x); }
};

}  // namespace

constexpr auto teamFields = [](auto& io, auto& e) {
  io.template field<c::Text>("id", e.id);
  io.template field<c::Text>("name", e.name);
  io.template field<c::Optional<c::Text>>("region", e.region);
};

Team Team::fromJson(const Json& json) { return readEntity<Team>(json, teamFields); }

Json Team::toJson() const { return writeEntity(*this, teamFields); }

std::string teamRegion(const Team& team) {
  // A region of white space alone falls through to the name. A region that is used keeps its last
  // letter: "Gauteng A" given as region stays "Gauteng A".
  if (team.region) {
    const auto region = trimText(*team.region);
    if (!region.empty()) return std::string(region);
  }
  std::string_view name = trimText(team.name);
  // A second team of a province: the name, white space, one capital letter.
  if (name.size() >= 2 && name.back() >= 'A' && name.back() <= 'Z') {
    // The letter goes only when white space stands before it: "Gauteng B" gives "Gauteng", but
    // "GautengB" stays whole. The name is already trimmed, so rest begins with other text and the
    // stripping cannot empty it.
    std::string_view rest = name.substr(0, name.size() - 1);
    if (trailingWhiteSpaceLength(rest) > 0) {
      while (auto n = trailingWhiteSpaceLength(rest)) rest.remove_suffix(n);
      return std::string(rest);
    }
  }
  return std::string(name);
}

constexpr auto anglerTrialFields = [](auto& io, auto& e) {
  io.template field<c::Tristate<c::Text>>("colours", e.colours);
  io.template field<NumberOrNull>("zone", e.zone);
  io.template field<NumberOrNull>("sub", e.sub);
  io.template field<Sessions>("pegs", e.pegs);
  io.template field<Sessions>("of", e.of);
  io.template field<Sessions>("places", e.places);
  io.template field<NumberOrNull>("selectors", e.selectors);
  io.template field<NumberOrNull>("tarnby", e.tarnby);
};

AnglerTrial AnglerTrial::fromJson(const Json& json) {
  return readEntity<AnglerTrial>(json, anglerTrialFields);
}

Json AnglerTrial::toJson() const { return writeEntity(*this, anglerTrialFields); }

constexpr auto anglerFields = [](auto& io, auto& e) {
  io.template field<c::Text>("id", e.id);
  io.template field<c::Text>("name", e.name);
  io.template field<c::Tristate<c::Text>>("teamId", e.teamId);
  io.template field<c::Tristate<c::Text>>("startZone", e.startZone);
  io.template field<NumberOrNull>("helperRating", e.helperRating);
  io.template field<c::Optional<c::Bool>>("nominated", e.nominated);
  io.template field<c::Optional<AffiliationNo>>("affiliationNo", e.affiliationNo);
  io.template field<c::Optional<c::Text>>("birthDate", e.birthDate);
  io.template field<c::Optional<c::Text>>("sex", e.sex);
  io.template field<NumberOrNull>("category", e.category);
  io.template field<c::Optional<c::Bool>>("poc", e.poc);
  io.template field<c::Optional<c::Text>>("loanFrom", e.loanFrom);
  io.template field<c::Optional<c::Entity<AnglerTrial>>>("trial", e.trial);
};

Angler Angler::fromJson(const Json& json) { return readEntity<Angler>(json, anglerFields); }

Json Angler::toJson() const { return writeEntity(*this, anglerFields); }

}  // namespace kelvora

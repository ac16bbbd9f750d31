/*
 * Turns the competition types into JSON and back, and builds new competitions and records. Each
 * entity has one field list, run by both readEntity and writeEntity, so reading and writing share
 * the same keys and codecs. The draw order differs: it is a bare list and has a codec of its own.
 * A record nests the rule set and the competition, which in turn nests its teams, anglers and
 * days.
 */
#include "core/model/competition.h"

#include "core/model/text_util.h"

namespace kelvora {

namespace c = json_codec;

namespace {
using OptText = c::Optional<c::Text>;
using DrawDayCodec = c::Map<c::List<c::Text>>;
using Officials = c::Optional<c::List<c::Entity<Official>>>;
using Organisers = c::Optional<c::List<c::Text>>;
}  // namespace

// The quoted text is the stored key, so renaming it cuts off data already saved under the old one.
// The word template is needed because io's type depends on the lambda's parameter; without it the
// < would be read as less-than.
constexpr auto officialFields = [](auto& io, auto& e) {
  io.template field<c::Text>("role", e.role);
  io.template field<c::Text>("name", e.name);
};

Official Official::fromJson(const Json& json) { return readEntity<Official>(json, officialFields); }

Json Official::toJson() const { return writeEntity(*this, officialFields); }

constexpr auto publishInfoFields = [](auto& io, auto& e) {
  io.template field<c::Text>("slug", e.slug);
  io.template field<c::Text>("publishedAt", e.publishedAt);
};

PublishInfo PublishInfo::fromJson(const Json& json) {
  return readEntity<PublishInfo>(json, publishInfoFields);
}

Json PublishInfo::toJson() const { return writeEntity(*this, publishInfoFields); }

constexpr auto recordFishFields = [](auto& io, auto& e) {
  io.template field<c::Bool>("weighedAtOnce", e.weighedAtOnce);
  io.template field<c::Optional<c::Number>>("lengthMm", e.lengthMm);
  io.template field<c::Optional<c::Number>>("girthMm", e.girthMm);
  io.template field<c::Optional<c::Number>>("lineMm", e.lineMm);
  io.template field<OptText>("official", e.official);
};

RecordFish RecordFish::fromJson(const Json& json) {
  return readEntity<RecordFish>(json, recordFishFields);
}

Json RecordFish::toJson() const { return writeEntity(*this, recordFishFields); }

// anglerId and species are read as plain text; whether such an angler exists is not checked here.
constexpr auto heavyFishFields = [](auto& io, auto& e) {
  io.template field<c::Text>("id", e.id);
  io.template field<c::Text>("anglerId", e.anglerId);
  io.template field<c::Text>("species", e.species);
  io.template field<c::Number>("weightKg", e.weightKg);
  io.template field<c::Optional<c::Number>>("day", e.day);
  io.template field<c::Optional<c::Entity<RecordFish>>>("record", e.record);
};

HeavyFish HeavyFish::fromJson(const Json& json) {
  return readEntity<HeavyFish>(json, heavyFishFields);
}

Json HeavyFish::toJson() const { return writeEntity(*this, heavyFishFields); }

DrawOrder DrawOrder::fromJson(const Json& json) {
  // Tolerant: a day that is not an object has no zones, a team id that is not text is "".
  DrawOrder d;
  d.days = c::List<DrawDayCodec>::read(&json);
  return d;
}

// Relies on the list codec giving a value for every list, an empty one included, as the result is
// dereferenced directly.
Json DrawOrder::toJson() const { return *c::List<DrawDayCodec>::write(days); }

namespace {
// The draw order is stored as a list, so the object codec Entity never reads it. Any list stands
// for a draw order: a damaged day or peg inside it must not throw the whole draw away.
struct DrawOrderCodec {
  static bool fits(const Json& v) { return v.is_array(); }
  static bool readsBack(const Json& v) { return c::List<DrawDayCodec>::readsBack(v); }
  // A null pointer gives a default draw order instead of being dereferenced.
  static DrawOrder read(const Json* v) { return v ? DrawOrder::fromJson(*v) : DrawOrder{}; }
  static std::optional<Json> write(const DrawOrder& x) { return x.toJson(); }
};
}  // namespace

// Teams, anglers and days are plain lists, while organisers, officials, the draw order and heavy
// fish are optional, so absent can be told from empty; newCompetition leaves organisers and
// officials absent when there are none.
constexpr auto competitionFields = [](auto& io, auto& e) {
  io.template field<c::Text>("name", e.name);
  io.template field<OptText>("section", e.section);
  io.template field<OptText>("division", e.division);
  io.template field<OptText>("level", e.level);
  io.template field<OptText>("dates", e.dates);
  io.template field<OptText>("venue", e.venue);
  io.template field<Organisers>("organisers", e.organisers);
  io.template field<Officials>("officials", e.officials);
  io.template field<c::TrueFlag>("cancelled", e.cancelled);
  io.template field<c::Optional<c::Entity<PublishInfo>>>("publish", e.publish);
  io.template field<c::List<c::Entity<Team>>>("teams", e.teams);
  io.template field<c::List<c::Entity<Angler>>>("anglers", e.anglers);
  io.template field<c::List<c::Entity<CompetitionDay>>>("days", e.days);
  io.template field<c::Optional<DrawOrderCodec>>("drawOrder", e.drawOrder);
  io.template field<c::Optional<c::List<c::Entity<HeavyFish>>>>("heavyFish", e.heavyFish);
};

Competition Competition::fromJson(const Json& json) {
  return readEntity<Competition>(json, competitionFields);
}

Json Competition::toJson() const { return writeEntity(*this, competitionFields); }

// The first match wins if two teams share an id. The pointer leads into teams, so it must not be
// used after that vector grows or the competition is gone.
const Team* Competition::findTeam(const std::string& id) const {
  for (const auto& team : teams)
    if (team.id == id) return &team;
  return nullptr;
}

// Same lifetime rule as findTeam. canStepIn counts on nullptr for an unknown id to refuse a
// reserve.
const Angler* Competition::findAngler(const std::string& id) const {
  for (const auto& angler : anglers)
    if (angler.id == id) return &angler;
  return nullptr;
}

// The record carries a whole rule set rather than the id of one, so it can be read without looking
// the rules up.
constexpr auto competitionRecordFields = [](auto& io, auto& e) {
  io.template field<c::Text>("id", e.id);
  io.template field<c::Text>("name", e.name);
  io.template field<c::Text>("createdAt", e.createdAt);
  io.template field<c::Text>("updatedAt", e.updatedAt);
  io.template field<c::Entity<RuleSet>>("rules", e.rules);
  io.template field<c::Entity<Competition>>("competition", e.competition);
};

CompetitionRecord CompetitionRecord::fromJson(const Json& json) {
  return readEntity<CompetitionRecord>(json, competitionRecordFields);
}

Json CompetitionRecord::toJson() const { return writeEntity(*this, competitionRecordFields); }

// Sets the details and the empty days; teams and anglers are not touched here.
Competition newCompetition(const std::string& name, const RuleSet& rules,
                           const CompetitionDetails& details) {
  Competition k;
  k.name = name;
  k.section = details.section;
  k.division = details.division;
  k.level = details.level;
  k.dates = details.dates;
  k.venue = details.venue;
  // Absent rather than empty; officials without a name are left out.
  if (details.organisers && !details.organisers->empty()) k.organisers = details.organisers;
  if (details.officials) {
    std::vector<Official> named;
    // Trimming serves only the test: a name of spaces alone drops the official, while a kept name
    // is stored as given.
    for (const auto& official : *details.officials)
      if (!trimText(official.name).empty()) named.push_back(official);
    if (!named.empty()) k.officials = std::move(named);
  }
  const int days = rules.structure.days;
  // The days have to exist from the start, since setSubstitute and setTakeover return the
  // competition unchanged for a day they cannot find. Three days give entries 1, 2 and 3; a count
  // below 1 gives none.
  for (int day = 1; day <= days; ++day) {
    CompetitionDay entry;
    entry.day = day;
    k.days.push_back(std::move(entry));
  }
  return k;
}

// The name goes to the record alone: the competition keeps its own, so the two can differ. Both
// time stamps get the same text, which shows a record not yet updated.
CompetitionRecord newRecord(const std::string& name, const RuleSet& rules, Competition competition,
                            std::string id, const std::string& now) {
  CompetitionRecord record;
  record.id = std::move(id);
  record.name = name;
  record.createdAt = now;
  record.updatedAt = now;
  record.rules = rules;  // value types: the copy shares nothing with the caller's rule set
  record.competition = std::move(competition);
  return record;
}

// An entry alone is not a catch: 0 fish and 0 kg is passed over, while 0 fish with 1.2 kg counts.
// Penalties and the heavy fish list are not looked at.
bool hasCatches(const Competition& competition) {
  for (const auto& day : competition.days) {
    for (const auto& entry : day.catches) {
      if (entry.second.fish != 0 || entry.second.weightKg != 0) return true;
    }
  }
  return false;
}

}  // namespace kelvora

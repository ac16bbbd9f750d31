/*
 * Checks how normalizeRecord completes and updates a record. Records are put together from JSON
 * fragments: competition() joins the parts of a competition and recordWith() wraps the text in a
 * full record with fixed id and times. One test runs a table of competitions that lack start zones
 * or a draw order, the other takes rules in an older form. Both also check that what is already
 * complete comes back unchanged.
 */
#include "data/store/normalize_record.h"

#include "core/model/built_in_rule_sets.h"
#include "core/model/rules_file.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// The default rules are current ones, so in the table below only the competition can change; the
// migration test passes older rules instead.
CompetitionRecord recordWith(const char* competition, Json rules = defaultRuleSet().toJson()) {
  return CompetitionRecord::fromJson(Json{{"id", "c1"},
                                          {"name", "Vaal"},
                                          {"createdAt", "2025-03-01T08:00:00.000Z"},
                                          {"updatedAt", "2025-03-02T08:00:00.000Z"},
                                          {"rules", rules},
                                          {"competition", Json::parse(competition)}});
}

// Two teams; a1 and a2 fish zone A on day 1, a5 zone B beside an empty peg; a3 has no peg on
// day 1, a4 is a reserve.
constexpr char kTeams[] =
    R"("teams":[{"id":"t1","name":"Gauteng A"},{"id":"t2","name":"Vrystaat"}],)"
    R"("anglers":[{"id":"a1","name":"A","teamId":"t1"},{"id":"a2","name":"B","teamId":"t2"},)"
    R"({"id":"a3","name":"C","teamId":"t1"},{"id":"a4","name":"D","teamId":"t2","startZone":null},)"
    R"({"id":"a5","name":"E","teamId":"t1","startZone":"B"}],)";
// Day 1 gives zone A the order t1, t2 (a1, a2) and zone B t1 (a5) followed by the empty B2. Day 2
// turns zone A round to t2, t1; its filler peg repeats another peg and adds no team to the draw
// order.
constexpr char kDays[] =
    R"("days":[{"day":1,"subZones":[)"
    R"({"zone":"A","index":1,"slots":[{"kind":"angler","peg":"A1","anglerId":"a1"},)"
    R"({"kind":"angler","peg":"A2","anglerId":"a2"}]},)"
    R"({"zone":"B","index":1,"slots":[{"kind":"angler","peg":"B1","anglerId":"a5"},)"
    R"({"kind":"empty","peg":"B2"}]}]},)"
    R"({"day":2,"subZones":[{"zone":"A","index":1,"slots":[{"kind":"angler","peg":"A1","anglerId":"a2"},)"
    R"({"kind":"angler","peg":"A2","anglerId":"a1"},{"kind":"filler","peg":"x@A1","sourcePeg":"A2"}]}]}])";

// The parts are joined as they stand: teams has to end in a comma, days must not, and a rest that
// is not empty has to begin with one.
std::string competition(const std::string& teams, const std::string& days,
                        const std::string& rest = "") {
  return R"({"name":"Vaal",)" + teams + days + rest + "}";
}

TEST(NormalizeRecord, CompletesLaidOutRecordsWithoutDrawOrder) {
  // Start zones come from day 1 alone: a1 and a2 get A, a5 keeps B, and a3, who has no peg that
  // day, gets an explicit null like the reserve a4.
  const std::string completedTeams =
      R"("teams":[{"id":"t1","name":"Gauteng A"},{"id":"t2","name":"Vrystaat"}],)"
      R"("anglers":[{"id":"a1","name":"A","teamId":"t1","startZone":"A"},)"
      R"({"id":"a2","name":"B","teamId":"t2","startZone":"A"},)"
      R"({"id":"a3","name":"C","teamId":"t1","startZone":null},)"
      R"({"id":"a4","name":"D","teamId":"t2","startZone":null},)"
      R"({"id":"a5","name":"E","teamId":"t1","startZone":"B"}],)";
  // B2 is empty and read as the peg of t2, the team without an angler in zone B.
  const std::string rebuilt = R"(,"drawOrder":[{"A":["t1","t2"],"B":["t1","t2"]},{"A":["t2","t1"]}])";
  const std::string twiceTeams =
      R"("teams":[{"id":"t1","name":"T"}],"anglers":[{"id":"a1","name":"A","teamId":"t1"}],)";
  // a1 sits in zone A and again in zone B on the same day. The later B wins as start zone, while
  // the draw order names t1 in both zones.
  const std::string twiceDays =
      R"("days":[{"day":1,"subZones":[{"zone":"A","index":1,"slots":[{"kind":"angler","peg":"A1","anglerId":"a1"}]},)"
      R"({"zone":"B","index":1,"slots":[{"kind":"angler","peg":"B1","anglerId":"a1"}]}]}])";
  // The days are there but hold no pegs to derive anything from, so not even the null start zone
  // for a3 is added.
  const std::string unlaidDays = R"("days":[{"day":1,"subZones":[]},{"day":2,"subZones":[]}])";
  // Differs from the pegs on purpose: day 1 would give t1, t2 and there would be a second day. Any
  // rebuilding of an existing draw order would therefore show.
  const std::string kept = R"(,"drawOrder":[{"A":["t2","t1"]}])";

  struct Case {
    const char* name;
    std::string before;
    std::string after;
  };
  const Case cases[] = {
      {"start zones from day 1, draw order from every day", competition(kTeams, kDays),
       competition(completedTeams, kDays, rebuilt)},
      {"a null draw order counts as none", competition(kTeams, kDays, R"(,"drawOrder":null)"),
       competition(completedTeams, kDays, rebuilt)},
      {"an angler found twice takes the later zone", competition(twiceTeams, twiceDays),
       competition(R"("teams":[{"id":"t1","name":"T"}],"anglers":[{"id":"a1","name":"A","teamId":"t1","startZone":"B"}],)",
                   twiceDays, R"(,"drawOrder":[{"A":["t1"],"B":["t1"]}])")},
      {"a record with a draw order stays as it is", competition(kTeams, kDays, kept),
       competition(kTeams, kDays, kept)},
      {"no sub-zones on any day: nothing to complete", competition(kTeams, unlaidDays),
       competition(kTeams, unlaidDays)},
  };
  for (const Case& c : cases) {
    const CompetitionRecord before = recordWith(c.before.c_str());
    const CompetitionRecord after = normalizeRecord(before);
    EXPECT_EQ(after.competition.toJson(), Json::parse(c.after)) << c.name;
    EXPECT_EQ(after.rules, before.rules) << c.name;
    EXPECT_EQ(after.id, before.id);
    EXPECT_EQ(after.updatedAt, before.updatedAt);
  }
}

TEST(NormalizeRecord, MigratesOlderRulesAndKeepsCurrentOnes) {
  Json old = defaultRuleSet().toJson();
  // Turns current rules into an older form: a single zoneShiftPerDay instead of rotation, and
  // neither maxSubZoneSize nor the catch groups.
  old["structure"].erase("maxSubZoneSize");
  old["structure"].erase("rotation");
  old["structure"]["zoneShiftPerDay"] = 1;
  old["catch"].erase("groups");
  const CompetitionRecord record = recordWith(R"({"name":"Vaal","teams":[],"anglers":[],"days":[]})", old);
  const CompetitionRecord normalized = normalizeRecord(record);
  EXPECT_EQ(normalized.rules, migrateRuleSet(record.rules));
  // Shows that the migration had something to do; otherwise the comparison above would hold even
  // if it changed nothing.
  EXPECT_NE(normalized.rules, record.rules);
  // The field was erased above, so the 7 is filled in on the way and not carried over from the
  // input.
  EXPECT_EQ(normalized.rules.structure.maxSubZoneSize, 7);
  // A second pass must change nothing, because a record that was read and saved again is
  // normalised again on the next read.
  EXPECT_EQ(normalizeRecord(normalized), normalized);

  // Rules that cannot be brought up to date fail the read rather than pass as they are.
  Json broken = old;
  // Unlike the fields erased above, zones has no value that the migration could fill in.
  broken["structure"].erase("zones");
  EXPECT_THROW(normalizeRecord(recordWith(R"({"name":"Vaal"})", broken)), RuleFileError);
}

}  // namespace
}  // namespace kelvora

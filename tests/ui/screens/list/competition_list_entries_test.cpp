// The competitions list's entries and the new-competition form's values, without widgets.
#include "ui/screens/list/competition_list_entries.h"

#include "core/model/built_in_rule_sets.h"

#include <gtest/gtest.h>

namespace kelvora {
namespace {

// Only id, time and dates vary between the entries; without dates the summary carries none at all,
// which differs from an empty text.
RecordSummary summary(std::string id, std::string updatedAt,
                      std::optional<std::string> dates = std::nullopt) {
  return {std::move(id), "Local", std::move(updatedAt), std::move(dates)};
}

// The revision is left at its default; a test that compares revisions sets it on the returned
// entry.
RemoteCompetition remote(std::string id, std::string updatedAt,
                         std::optional<std::string> dates = std::nullopt, bool deleted = false) {
  RemoteCompetition entry;
  entry.id = std::move(id);
  entry.name = "Remote";
  entry.updatedAt = std::move(updatedAt);
  entry.dates = std::move(dates);
  entry.deleted = deleted;
  return entry;
}

// Reduces entries to their ids, so one comparison checks both which entries are there and their
// order.
std::vector<std::string> ids(const std::vector<ListEntry>& entries) {
  std::vector<std::string> out;
  for (const ListEntry& e : entries) out.push_back(e.id);
  return out;
}

TEST(CompetitionListEntries, OrderTodayAndYears) {
  // The entries are deliberately out of order, and two share a first day so that only their update
  // time can separate them.
  const std::vector<RecordSummary> local{
      summary("old", "2023-02-01T08:00:00.000Z", "2023-01-10"),
      summary("running", "2025-04-01T08:00:00.000Z", "2025-04-05 – 2025-04-07"),
      summary("sameDayEarlier", "2025-01-01T08:00:00.000Z", "2025-03-01"),
      summary("sameDayLater", "2025-02-01T08:00:00.000Z", "2025-03-01"),
      summary("badDates", "2024-06-30T23:00:00.000Z", "some day"),
      summary("alsoOnServerDeleted", "2024-05-01T08:00:00.000Z", "2024-05-01"),
  };
  const std::vector<RemoteCompetition> server{
      remote("alsoOnServerDeleted", "2024-05-02T08:00:00.000Z", "2024-05-01", true),
      remote("serverOnly", "2024-01-01T08:00:00.000Z", "2024-08-09"),
      remote("serverDeleted", "2024-01-01T08:00:00.000Z", "2024-08-09", true),
  };
  const auto entries = buildListEntries(local, server);
  // Newest first day comes first. The two of 2025-03-01 are ordered by the later update. "some
  // day" is no date, so that entry is placed by its update time, 2024-06-30, between 2024-08-09
  // and 2024-05-01. "serverDeleted" exists only as a deleted server entry and drops out.
  EXPECT_EQ(ids(entries),
            (std::vector<std::string>{"running", "sameDayLater", "sameDayEarlier", "serverOnly",
                                      "badDates", "alsoOnServerDeleted", "old"}));
  EXPECT_TRUE(entries[5].server && entries[5].server->deleted) << "the local entry keeps its line";

  // 2025-04-06 lies within 2025-04-05 – 2025-04-07, so a competition of several days counts as
  // today's on its middle day too.
  const ListGroups groups = groupListEntries(entries, "2025-04-06");
  EXPECT_EQ(ids(groups.today), std::vector<std::string>{"running"});
  ASSERT_EQ(groups.years.size(), 3u);
  EXPECT_EQ(groups.years[0].year, "2025");
  EXPECT_EQ(ids(groups.years[0].entries), (std::vector<std::string>{"sameDayLater", "sameDayEarlier"}));
  // localIds covers the whole year: "running" is included although its line stands under today and
  // not in the year's entries.
  EXPECT_EQ(groups.years[0].localIds,
            (std::vector<std::string>{"running", "sameDayLater", "sameDayEarlier"}));
  EXPECT_EQ(groups.years[1].year, "2024");
  EXPECT_EQ(ids(groups.years[1].entries),
            (std::vector<std::string>{"serverOnly", "badDates", "alsoOnServerDeleted"}));
  // "serverOnly" is listed in 2024 but is not held here, so it is missing from the local ids.
  EXPECT_EQ(groups.years[1].localIds, (std::vector<std::string>{"badDates", "alsoOnServerDeleted"}));
  EXPECT_EQ(groups.years[2].year, "2023");
}

// A competition deleted here stays in the server's list until the deletion has reached it (and
// the list fetched before the upload keeps it even longer): it is not offered as on the website.
TEST(CompetitionListEntries, AServerEntryDeletedHereIsLeftOutUntilTheServerHasANewerOne) {
  const struct {
    const char* name;
    // The revision recorded on this machine for the id; none means that the map has no key for it.
    std::optional<std::int64_t> heldHere;
    std::int64_t onServer;
    bool listed;
  } cases[] = {
      {"never here", std::nullopt, 3, true},
      {"deleted here, not yet sent", 3, 3, false},
      {"deleted here, sent after the list came", 4, 3, false},
      {"changed on the server since", 3, 5, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RemoteCompetition entry = remote("web", "2025-01-01T08:00:00.000Z", "2025-01-10");
    entry.rev = c.onServer;
    RevisionMap revisions;
    if (c.heldHere) revisions["web"] = *c.heldHere;
    // No local summary is passed, so only the revisions decide. The entry is left out while the
    // recorded revision is at least the server's (3 against 3, 4 against 3) and returns when the
    // server is ahead (3 against 5).
    EXPECT_EQ(ids(buildListEntries({}, {entry}, revisions)).size(), c.listed ? 1u : 0u);
  }
}

TEST(CompetitionListEntries, AYearWithOnlyTodaysEntriesHasNoGroup) {
  // The single entry moves to today, which would leave 2025 with nothing to list.
  const auto groups = groupListEntries(
      buildListEntries({summary("a", "2025-04-06T08:00:00.000Z", "2025-04-06")}, {}), "2025-04-06");
  EXPECT_EQ(ids(groups.today), std::vector<std::string>{"a"});
  EXPECT_TRUE(groups.years.empty());
}

Session sessionOf(const char* id, const char* role) {
  // The parsed user is dereferenced unchecked, so the JSON must hold all that User::fromJson asks
  // for.
  return Session{QStringLiteral("token"),
                 *User::fromJson(Json{{"id", id}, {"name", "Someone"}, {"role", role}}),
                 QStringLiteral("https://example.org")};
}

TEST(CompetitionListEntries, WhoMayDelete) {
  ListEntry neverSynced{"n", "N", "", true, std::nullopt, std::nullopt, std::nullopt, ""};
  ListEntry synced = neverSynced;
  synced.id = "s";
  synced.server = remote("s", "");
  synced.server->createdBy = "7";
  ListEntry serverOnly = synced;
  serverOnly.local = false;
  // Only "s" has a revision, which together with its server entry makes it synced; "n" has
  // neither.
  const RevisionMap revisions{{"s", 3}};
  struct Case {
    const char* name;
    std::optional<Session> session;
    // A reference, so the entries above must stay alive and unmoved while the cases are used.
    const ListEntry& entry;
    bool expected;
  };
  // A scorer may delete what was never synced, and a synced competition only as its creator, here
  // user 7. An admin may delete another's, but not one that exists on the server alone, even with
  // a revision recorded for it.
  const Case cases[] = {
      {"nobody", std::nullopt, neverSynced, false},
      {"viewer, never synced", sessionOf("7", "viewer"), neverSynced, false},
      {"scorer, never synced", sessionOf("8", "scorer"), neverSynced, true},
      {"scorer, synced by another", sessionOf("8", "scorer"), synced, false},
      {"scorer who created it", sessionOf("7", "scorer"), synced, true},
      {"admin, synced by another", sessionOf("9", "admin"), synced, true},
      {"admin, server only", sessionOf("9", "admin"), serverOnly, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(mayDelete(c.entry, c.session, revisions), c.expected) << c.name;
}

TEST(NewCompetitionValues, NameCompletenessAndLastDay) {
  NewCompetitionValues values;
  // The blanks around the level must not reach the generated name.
  values.level = " Klub ";
  values.section = "seniors";
  values.division = "A";
  values.firstDay = "2025-04-05";
  values.lastDay = "2025-04-07";
  EXPECT_EQ(generatedName(values, Language::en), "Klub · Seniors A · 05-07 April 2025");
  EXPECT_TRUE(formComplete(values, Language::en));

  struct Case {
    const char* name;
    std::string first, last;
    bool complete;
  };
  // Every case starts from the complete values above, so the dates alone decide. Equal first and
  // last days are allowed.
  const Case cases[] = {{"no first day", "", "2025-04-07", false},
                        {"no last day", "2025-04-05", "", false},
                        {"last before first", "2025-04-05", "2025-04-04", false},
                        {"one day", "2025-04-05", "2025-04-05", true}};
  for (const Case& c : cases) {
    NewCompetitionValues changed = values;
    changed.firstDay = c.first;
    changed.lastDay = c.last;
    EXPECT_EQ(formComplete(changed, Language::af), c.complete) << c.name;
  }

  // The division "A" stays in the form's values; it is the section that keeps it out of the
  // details and the name.
  NewCompetitionValues disabled = values;
  disabled.section = "disabled";
  EXPECT_EQ(formDetails(disabled, Language::en).division, std::nullopt);
  EXPECT_EQ(generatedName(disabled, Language::en).find(" A "), std::string::npos);

  RuleSet threeDays = builtInRuleSets().front();
  // The first day counts as one of the days: 5 April plus 3 - 1 gives 7 April. With 0 days the
  // last day falls back to the first instead of lying before it.
  threeDays.structure.days = 3;
  EXPECT_EQ(lastDayFor("2025-04-05", threeDays), "2025-04-07");
  threeDays.structure.days = 0;
  EXPECT_EQ(lastDayFor("2025-04-05", threeDays), "2025-04-05");
}

TEST(NewCompetitionValues, OfferedRuleSetsLeaveOutSetsWithIssues) {
  RuleSet good = builtInRuleSets().front();
  good.id = "lib-good";
  RuleSet bad = good;
  bad.id = "lib-bad";
  // Zero days is the issue that keeps this copy out of the offer.
  bad.structure.days = 0;
  const auto offered = offeredRuleSets({bad, good});
  ASSERT_EQ(offered.size(), builtInRuleSets().size() + 1);
  EXPECT_EQ(offered.back().id, "lib-good");
  // Asking for an id that was not offered gives the first built-in set, so the caller has a rule
  // set in any case.
  EXPECT_EQ(offeredRuleSet(offered, "lib-bad").id, builtInRuleSets().front().id);
}

TEST(NewCompetitionValues, TheRecordDropsUnnamedOfficialsAndFitsTheSection) {
  NewCompetitionValues values;
  values.firstDay = "2025-04-05";
  values.lastDay = "2025-04-06";
  values.section = "feeder";
  // An id no rule set has: the record must still be made.
  values.ruleSetId = "nonexistent";
  // The second name consists of blanks and counts as unnamed, so one official is left.
  values.officials.officials =
      std::vector<Official>{makeOfficial("chief", "Anna"), makeOfficial("zone", "  ")};
  const auto record = recordFromForm(values, offeredRuleSets({}), Language::en, "id-1",
                                     "2025-04-06T10:00:00.000Z");
  EXPECT_EQ(record.id, "id-1");
  EXPECT_EQ(record.name, generatedName(values, Language::en));
  ASSERT_TRUE(record.competition.officials);
  ASSERT_EQ(record.competition.officials->size(), 1u);
  EXPECT_EQ(record.competition.officials->front().name, "Anna");

  NewCompetitionValues noOfficials = values;
  // When no named official remains, the record holds no list at all rather than an empty one.
  noOfficials.officials.officials = std::vector<Official>{makeOfficial("chief")};
  EXPECT_FALSE(recordFromForm(noOfficials, offeredRuleSets({}), Language::en, "id-2",
                              "2025-04-06T10:00:00.000Z")
                   .competition.officials);
}

}  // namespace
}  // namespace kelvora

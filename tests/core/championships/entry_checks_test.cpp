/*
 * Checks the warnings raised about a championship's entries: too few or too many teams or
 * provinces, two teams of one province, too many anglers on loan, feeder teams without a drawn
 * POC, and anglers of the wrong age or sex. The cases start from a shared rule set and a small
 * competition, then change the few fields that matter. Small factories build the expected issues,
 * and whole lists are compared, so an extra issue or a different order fails too. The issues are
 * plain return values; the competition and rules go in as they are.
 */
#include "core/championships/entry_checks.h"

#include "support/scoring_fixtures.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvora {
namespace {

// The id is the name, so an expected issue can point to a team by its name. The id has to be
// copied before the name is moved away.
Team entryTeam(std::string name, std::optional<std::string> region = std::nullopt) {
  Team made;
  made.id = name;
  made.name = std::move(name);
  made.region = std::move(region);
  return made;
}

// A start zone marks an angler as drawn, so the default gives a drawn angler and passing nullptr
// gives a reserve. The name is taken from made.id because the id parameter has already been moved
// from.
Angler angler(std::string id, std::string teamId, Nullable<std::string> startZone = std::string("A")) {
  Angler made;
  made.id = std::move(id);
  made.name = made.id;
  made.teamId = std::move(teamId);
  made.startZone = std::move(startZone);
  return made;
}

Competition competitionOf(std::vector<std::string> teamNames, std::string level,
                          std::string section = "seniors") {
  Competition competition;
  competition.section = std::move(section);
  competition.level = std::move(level);
  for (auto& name : teamNames) competition.teams.push_back(entryTeam(std::move(name)));
  return competition;
}

// These factories fill EntryIssue by position: kind, count, province, team id, maximum. Adding or
// reordering fields there means changing them all. Values that do not belong to a kind stay empty.
EntryIssue teamCount(int count) { return {EntryIssueKind::TeamCount, count, {}, {}, {}}; }
EntryIssue provinceCount(int count) { return {EntryIssueKind::ProvinceCount, count, {}, {}, {}}; }
EntryIssue sameProvince(std::string province) {
  return {EntryIssueKind::SameProvince, {}, std::move(province), {}, {}};
}
EntryIssue tooManyLoans(std::string teamId, int count, int max) {
  return {EntryIssueKind::TooManyLoans, count, {}, std::move(teamId), max};
}
EntryIssue feederNoPoc(std::string teamId) {
  return {EntryIssueKind::FeederNoPoc, {}, {}, std::move(teamId), {}};
}

// Four teams from four provinces pass; three of either are reported, and so are nine teams. An
// empty competition gives no issue rather than a count of 0. Issues come in a fixed order: team
// count, province count, then shared provinces. The level is matched in any case, but province
// names are not: "gauteng" and "Gauteng" count as two. The teams "A", "B" and "C" count as three
// provinces, so a name that is just a letter is not stripped to nothing.
TEST(ChampionshipEntryIssues, TeamsAndProvincesAtPremierAndPresidentLevels) {
  struct Case {
    const char* what;
    std::vector<std::string> teams;
    std::string level;
    std::string section;
    std::vector<EntryIssue> expected;
  };
  // Nine different provinces, so the number of teams is the one thing that can be reported.
  const std::vector<std::string> nine = {"Gauteng",  "Limpopo",   "Vrystaat",
                                         "Noordwes", "Wes-Kaap",  "Oos-Kaap",
                                         "Suid-Kaap", "Mpumalanga", "Noord-Kaap"};
  const Case cases[] = {
      {"no teams", {}, "Premier", "seniors", {}},
      {"Gauteng A and B are one province",
       {"Gauteng A", "Gauteng B", "Limpopo", "Vrystaat"},
       "Premier",
       "seniors",
       {provinceCount(3), sameProvince("Gauteng")}},
      {"nine teams", nine, "President", "seniors", {teamCount(9)}},
      {"level in any case", {"A", "B", "C"}, "sa PREMIER liga", "seniors",
       {teamCount(3), provinceCount(3)}},
      {"not a Premier level", nine, "SA Kampioenskappe", "seniors", {}},
      {"disabled section", {"Gauteng A", "Gauteng B"}, "Premier", "disabled", {}},
      {"provinces compare in exact case", {"gauteng", "Gauteng", "Limpopo", "Vrystaat"}, "Premier",
       "seniors", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RuleSet rules = test::bankRules();
    EXPECT_EQ(championshipEntryIssues(competitionOf(c.teams, c.level, c.section), rules),
              c.expected);
  }
}

// Region fields win over names and are trimmed, so Noord and Suid both stand for Gauteng. That
// leaves five teams from four provinces, enough for both counts, and the shared province is
// reported once.
TEST(ChampionshipEntryIssues, ARegionFieldDecidesTheProvince) {
  Competition competition = competitionOf({}, "Premier");
  competition.teams = {entryTeam("Noord", "Gauteng"), entryTeam("Suid", " Gauteng "), entryTeam("Limpopo"),
                       entryTeam("Vrystaat"), entryTeam("Noordwes")};
  EXPECT_EQ(championshipEntryIssues(competition, test::bankRules()),
            (std::vector<EntryIssue>{sameProvince("Gauteng")}));
}

// The expected limits fit a third of the team size, rounded down, for 4, 8 and 12 anglers (1, 2
// and 4), and half, rounded down, for 5 and 6 (2 and 3). Disabled teams get half at twelve as
// well: 6 instead of 4. An issue carries both the number found and the limit.
TEST(ChampionshipEntryIssues, LoanAnglersAreDrawnAnglersWithAProvinceOfLoan) {
  struct Case {
    const char* what;
    std::string section;
    int anglersPerTeam;
    int loans;        // drawn anglers on loan
    bool reserveLoan;  // plus a reserve on loan
    bool blankLoan;    // plus a drawn angler whose province of loan is spaces
    std::vector<EntryIssue> expected;
  };
  const Case cases[] = {
      {"twelve anglers allow four", "seniors", 12, 4, true, true, {}},
      {"a fifth is too many", "seniors", 12, 5, false, false, {tooManyLoans("T", 5, 4)}},
      {"four anglers allow one", "veterans", 4, 2, false, false, {tooManyLoans("T", 2, 1)}},
      {"eight anglers allow two", "seniors", 8, 2, false, false, {}},
      {"six anglers allow three", "seniors", 6, 4, false, false, {tooManyLoans("T", 4, 3)}},
      {"five anglers allow two", "seniors", 5, 3, false, false, {tooManyLoans("T", 3, 2)}},
      {"a disabled team of six allows three", "disabled", 6, 3, false, false, {}},
      {"a fourth is too many for it", "disabled", 6, 4, false, false, {tooManyLoans("T", 4, 3)}},
      {"a disabled team of twelve allows six", "disabled", 12, 6, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RuleSet rules = test::bankRules();
    // The limit follows the team size in the rules, not the number of anglers entered: the first
    // case enters far fewer than twelve and is still allowed four loans.
    rules.structure.anglersPerTeam = c.anglersPerTeam;
    Competition competition = competitionOf({"T"}, "Premier", c.section);
    // Club level keeps the team and province counts quiet, since a single team would break both at
    // Premier level. It also shows that loans are checked below championship level.
    competition.level = "Klub";
    for (int i = 0; i < c.loans; ++i) {
      competition.anglers.push_back(angler("loan" + std::to_string(i), "T"));
      competition.anglers.back().loanFrom = "Limpopo";
    }
    competition.anglers.push_back(angler("own", "T"));
    // The first case sits exactly at its limit of 4, so counting either the reserve or the blank
    // loan would make 5 and raise an issue.
    if (c.reserveLoan) {
      competition.anglers.push_back(angler("reserve", "T", nullptr));
      competition.anglers.back().loanFrom = "Vrystaat";
    }
    if (c.blankLoan) {
      competition.anglers.push_back(angler("blank", "T"));
      competition.anglers.back().loanFrom = "   ";
    }
    EXPECT_EQ(championshipEntryIssues(competition, rules), c.expected);
  }
}

// Each team stands for one situation: Poc has a drawn POC, NoPoc has none, ReservePoc has one who
// is not drawn, and Empty has no anglers. The two in the middle are reported, while a team without
// anglers is passed over.
TEST(ChampionshipEntryIssues, FeederTeamsOfSixNeedADrawnPoc) {
  const auto feederCompetition = [](std::string section) {
    Competition competition = competitionOf({"Poc", "NoPoc", "ReservePoc", "Empty"}, "Klub",
                                            std::move(section));
    competition.anglers = {angler("p1", "Poc"), angler("p2", "Poc"), angler("n1", "NoPoc"),
                           angler("r1", "ReservePoc"), angler("r2", "ReservePoc", nullptr)};
    // The indexes rely on the order of the list above: 1 is p2, who is drawn, and 4 is r2, the
    // reserve.
    competition.anglers[1].poc = true;
    competition.anglers[4].poc = true;
    return competition;
  };
  struct Case {
    const char* what;
    std::string section;
    int anglersPerTeam;
    bool numberOfTeamsPlusOne;
    std::vector<EntryIssue> expected;
  };
  const Case cases[] = {
      {"feeder of six", "feeder", 6, true, {feederNoPoc("NoPoc"), feederNoPoc("ReservePoc")}},
      {"feeder masters", "feederMasters", 6, true, {}},
      {"five a team", "feeder", 5, true, {}},
      {"no missing-angler rule", "feeder", 6, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RuleSet rules = test::feederRules();
    rules.structure.anglersPerTeam = c.anglersPerTeam;
    // Without a missing-angler rule the POC check does not apply, even to a feeder team of six.
    if (!c.numberOfTeamsPlusOne) rules.team.missingAngler.reset();
    const Competition competition = feederCompetition(c.section);
    // Emptiness can stand in for "does not apply" because this field has two failing teams
    // whenever the check does apply. A new case where the check applies but finds nothing would
    // need its own flag.
    EXPECT_EQ(feederPocApplies(competition, rules), !c.expected.empty());
    EXPECT_EQ(championshipEntryIssues(competition, rules), c.expected);
  }
}

// Feeder masters are measured on 31 December of the year before: born on 1970-01-01, an angler is
// 54 then, though already 55 on the first day in March 2025. The other sections with an age limit
// use the first day, so a junior born on 2006-06-01 is 19 on 1 June 2025. Limits are inclusive, as
// 50 passes for masters and 18 for juniors. If either date is missing or impossible the age check
// is skipped, but the sex check still runs. Age comes before sex when both fail.
TEST(EligibilityIssues, AgesOnTheFirstDayOrThePreviousYearEndAndSex) {
  struct Case {
    const char* what;
    std::string section;
    std::string dates;
    std::optional<std::string> birthDate;
    std::optional<std::string> sex;
    std::vector<EligibilityIssue> expected;
  };
  // The id "a" must match the entrant built in the loop below.
  const auto tooYoung = [](int age, int limit) {
    return EligibilityIssue{"a", EligibilityIssueKind::TooYoung, age, limit, std::nullopt};
  };
  const auto tooOld = [](int age, int limit) {
    return EligibilityIssue{"a", EligibilityIssueKind::TooOld, age, limit, std::nullopt};
  };
  const auto sex = [](char required) {
    return EligibilityIssue{"a", EligibilityIssueKind::Sex, {}, {}, required};
  };
  const Case cases[] = {
      {"feeder masters: 54 on the previous year end", "feederMasters", "2025-03-10",
       "1970-01-01", {}, {tooYoung(54, 55)}},
      {"feeder masters: 55 on the previous year end", "feederMasters", "2025-03-10",
       "1969-12-31", {}, {}},
      {"masters: 50 on the day", "masters", "2025-06-01", "1975-06-01", {}, {}},
      {"masters: 49 on the day", "masters", "2025-06-01", "1975-06-02", {}, {tooYoung(49, 50)}},
      {"juniors: 18 passes", "juniors", "2025-06-01", "2007-06-01", {}, {}},
      {"juniors: 19 is too old", "juniors", "2025-06-01", "2006-06-01", {}, {tooOld(19, 18)}},
      {"dates in words", "juniors", "1-3 Junie 2025", "2006-06-01", {}, {tooOld(19, 18)}},
      {"a birth date not zero-padded gives no age", "juniors", "2025-06-01", "2007-3-5", "F", {}},
      {"an impossible birth date gives no age", "juniors", "2025-06-01", "2000-02-30", {}, {}},
      {"dates that do not parse: sex is still checked", "ladies", "sometime", "1990-01-01", "M",
       {sex('F')}},
      {"impossible dates give no age", "masters", "2025-02-30", "1990-01-01", {}, {}},
      {"lady masters: a man of 49 gets both", "ladyMasters", "2025-06-01", "1976-01-01", "M",
       {tooYoung(49, 50), sex('F')}},
      {"an angler without a sex passes", "ladies", "2025-06-01", {}, {}, {}},
      {"a section without conditions", "feeder", "2025-06-01", "2020-01-01", "F", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Competition competition;
    competition.section = c.section;
    competition.dates = c.dates;
    Angler entrant = angler("a", "T");
    entrant.birthDate = c.birthDate;
    entrant.sex = c.sex;
    competition.anglers.push_back(entrant);
    EXPECT_EQ(eligibilityIssues(competition), c.expected);
  }
}

// Loans and POCs look at drawn anglers, but eligibility covers reserves and anglers without a team
// as well. Each man in a ladies' section gives one issue, in the order of the anglers.
TEST(EligibilityIssues, EveryAnglerIsCheckedReservesAndTeamlessOnesToo) {
  Competition competition;
  competition.section = "ladies";
  competition.anglers = {angler("drawn", "T"), angler("reserve", "T", nullptr),
                         angler("free", "")};
  // A null team, not an empty id, is what makes this angler teamless.
  competition.anglers[2].teamId = nullptr;
  for (Angler& entrant : competition.anglers) entrant.sex = "M";
  const auto issues = eligibilityIssues(competition);
  ASSERT_EQ(issues.size(), 3u);
  EXPECT_EQ(issues[1].anglerId, "reserve");
  EXPECT_EQ(issues[2].anglerId, "free");

  // Without a section there are no conditions to fail, so the same three men pass.
  competition.section.reset();
  EXPECT_TRUE(eligibilityIssues(competition).empty());
}

// The size is asserted first because front() and back() on an empty list would be undefined.
// Adding or removing a province, or moving the first or last one, has to be matched here.
TEST(ProvinceNames, FourteenInTheirOrder) {
  ASSERT_EQ(provinceNames().size(), 14u);
  EXPECT_EQ(provinceNames().front(), "Gauteng");
  EXPECT_EQ(provinceNames().back(), "Noordoos-Mpumalanga");
}

}  // namespace
}  // namespace kelvora

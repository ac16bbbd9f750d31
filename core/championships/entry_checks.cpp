/*
 * Turns a competition and its rules into lists of findings and changes neither. The championship
 * checks append to one list in a fixed order: province checks for the higher levels, then loans
 * per team, then the PoC check where its rule applies. The eligibility checks look up the
 * section's conditions once, derive one reference date from the competition's dates and apply both
 * to each angler in turn. A missing section, date or sex skips the check that needs it.
 */
#include "core/championships/entry_checks.h"

#include "core/model/dates.h"
#include "core/model/text_util.h"

#include <algorithm>
#include <unordered_map>

namespace kelvora {
namespace {

bool isSection(const Competition& competition, std::string_view id) {
  return competition.section && *competition.section == id;
}

bool isDrawn(const Angler& angler) { return angler.startZone && !angler.startZone->empty(); }

bool isLoanAngler(const Angler& angler) {
  // A loan counts only once the angler has a start zone, and a province made of blanks counts as
  // none.
  return isDrawn(angler) && angler.loanFrom && !trimText(*angler.loanFrom).empty();
}

bool belongsTo(const Angler& angler, const Team& team) {
  return angler.teamId && *angler.teamId == team.id;
}

void appendProvinceIssues(const Competition& competition, std::vector<EntryIssue>& issues) {
  const int teamCount = static_cast<int>(competition.teams.size());
  // With 3 or 9 teams the count is reported, with 4 to 8 it is not; a competition without teams
  // gets no count finding, here or for provinces below.
  if (teamCount > 0 && (teamCount < 4 || teamCount > 8))
    issues.push_back({EntryIssueKind::TeamCount, teamCount, {}, {}, {}});

  std::vector<std::string> provinces;  // distinct, in order of first occurrence
  std::unordered_map<std::string, int> teamsPerProvince;
  for (const Team& team : competition.teams) {
    std::string province = teamRegion(team);
    // The old count of 0 marks a first occurrence, and the name is moved only after it has served
    // as the map key.
    if (teamsPerProvince[province]++ == 0) provinces.push_back(std::move(province));
  }
  if (teamCount > 0 && provinces.size() < 4)
    issues.push_back(
        {EntryIssueKind::ProvinceCount, static_cast<int>(provinces.size()), {}, {}, {}});
  for (const std::string& province : provinces)
    if (teamsPerProvince[province] > 1)
      issues.push_back({EntryIssueKind::SameProvince, {}, province, {}, {}});
}

// 31 December of the year before an ISO date.
std::string previousYearEnd(const std::string& isoDate) {
  // Only the first four characters matter: 2024-06-15 becomes 2024-01-01 and then 2023-12-31.
  return addDays(isoDate.substr(0, 4) + "-01-01", -1);
}

}  // namespace

const std::vector<std::string_view>& provinceNames() {
  // Built on the first call and kept until the program ends, so the returned reference stays
  // valid.
  static const std::vector<std::string_view> names = {
      "Gauteng",    "Sentraal-Gauteng", "Gauteng-Noord", "Limpopo",    "Noordwes",
      "Sentraal-Noordwes", "Vrystaat",  "Noord-Kaap",    "KwaZulu-Natal", "Wes-Kaap",
      "Suid-Kaap",  "Oos-Kaap",         "Mpumalanga",    "Noordoos-Mpumalanga"};
  return names;
}

bool feederPocApplies(const Competition& competition, const RuleSet& rules) {
  return rules.team.missingAngler == MissingAnglerRule::NumberOfTeamsPlusOne &&
         isSection(competition, "feeder") && rules.structure.anglersPerTeam == 6;
}

int maxLoanAnglers(const Competition& competition, const RuleSet& rules) {
  const int n = rules.structure.anglersPerTeam;
  if (!isSection(competition, "disabled")) {
    // The table matches exact team sizes. A team of 6 is not in it and falls through to half, 3
    // loans; the disabled section skips the table, so its team of 8 gets 4 instead of 2.
    for (const LoanLimit& limit : kLoanLimits)
      if (limit.anglersPerTeam == n) return limit.loans;
  }
  // Integer division truncates toward zero, so the negative branch rounds its magnitude up to
  // reach the floor: -3 gives -((3 + 1) / 2) = -2.
  return n >= 0 ? n / 2 : -((-n + 1) / 2);  // floor(n / 2)
}

std::vector<EntryIssue> championshipEntryIssues(const Competition& competition,
                                                const RuleSet& rules) {
  std::vector<EntryIssue> issues;
  if (levelNamesPremierOrPresident(competition.level) && !isSection(competition, "disabled"))
    appendProvinceIssues(competition, issues);

  const int maxLoans = maxLoanAnglers(competition, rules);
  for (const Team& team : competition.teams) {
    const auto loans = std::count_if(
        competition.anglers.begin(), competition.anglers.end(),
        [&](const Angler& angler) { return belongsTo(angler, team) && isLoanAngler(angler); });
    if (loans > maxLoans)
      issues.push_back(
          {EntryIssueKind::TooManyLoans, static_cast<int>(loans), {}, team.id, maxLoans});
  }

  if (feederPocApplies(competition, rules)) {
    for (const Team& team : competition.teams) {
      bool anyDrawn = false;
      bool anyPoc = false;
      for (const Angler& angler : competition.anglers) {
        // Undrawn anglers are left out, so a team with nobody drawn gets no finding and an undrawn
        // PoC does not satisfy the rule.
        if (!belongsTo(angler, team) || !isDrawn(angler)) continue;
        anyDrawn = true;
        anyPoc = anyPoc || angler.isPoc();
      }
      if (anyDrawn && !anyPoc)
        issues.push_back({EntryIssueKind::FeederNoPoc, {}, {}, team.id, {}});
    }
  }
  return issues;
}

std::optional<int> ageOnRealDates(std::string_view birthDate, std::string_view on) {
  // A date that is no day of the calendar gives no age rather than a made-up one.
  if (!isValidIsoDate(birthDate) || !isValidIsoDate(on)) return std::nullopt;
  return ageOn(birthDate, on);
}

std::vector<EligibilityIssue> anglerEligibilityIssues(
    const Angler& angler, const Eligibility& eligibility,
    std::optional<std::string_view> referenceDate) {
  std::vector<EligibilityIssue> issues;
  std::optional<int> age;
  if (angler.birthDate && referenceDate) age = ageOnRealDates(*angler.birthDate, *referenceDate);
  // Both limits are inclusive: with a minimum of 50, age 50 passes and 49 is reported. An unknown
  // age skips both tests.
  if (age && eligibility.minAge && *age < *eligibility.minAge)
    issues.push_back(
        {angler.id, EligibilityIssueKind::TooYoung, age, eligibility.minAge, std::nullopt});
  if (age && eligibility.maxAge && *age > *eligibility.maxAge)
    issues.push_back(
        {angler.id, EligibilityIssueKind::TooOld, age, eligibility.maxAge, std::nullopt});
  // The required letter is made a string so that the whole stored text is compared; an angler
  // without a recorded sex gives no finding.
  if (angler.sex && !angler.sex->empty() && eligibility.sex &&
      *angler.sex != std::string(1, *eligibility.sex))
    issues.push_back({angler.id, EligibilityIssueKind::Sex, {}, {}, eligibility.sex});
  return issues;
}

std::vector<EligibilityIssue> eligibilityIssues(const Competition& competition) {
  const Section* section = competition.section ? findSection(*competition.section) : nullptr;
  if (!section || !section->eligibility) return {};
  const Eligibility& eligibility = *section->eligibility;

  std::optional<std::string> referenceDate;
  if (const auto range = parseDateRange(competition.dates)) {
    // Age is taken on the first day of the competition or on the 31 December before it. Dates that
    // do not parse leave this empty, and then only the sex is checked.
    referenceDate = eligibility.onPreviousYearEnd ? previousYearEnd(range->first) : range->first;
  }

  std::vector<EligibilityIssue> issues;
  for (const Angler& angler : competition.anglers) {
    auto found = anglerEligibilityIssues(angler, eligibility, referenceDate);
    issues.insert(issues.end(), found.begin(), found.end());
  }
  return issues;
}

}  // namespace kelvora

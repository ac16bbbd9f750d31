// Warnings of the teams screen: championship entry (team and province counts, loan anglers, a
// feeder team's PoC) and each angler's age and sex against the section's entry conditions.
// Findings never block anything; the checks never throw.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "core/model/sections.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

enum class EntryIssueKind { TeamCount, ProvinceCount, SameProvince, TooManyLoans, FeederNoPoc };
inline constexpr std::string_view kEntryIssueKindNames[] = {
    "teamCount", "provinceCount", "sameProvince", "tooManyLoans", "feederNoPoc"};

// One championship entry finding; the fields a kind does not name stay empty.
struct EntryIssue {
  EntryIssueKind kind = EntryIssueKind::TeamCount;
  std::optional<int> count;             // teamCount, provinceCount, tooManyLoans
  std::optional<std::string> province;  // sameProvince
  std::optional<std::string> teamId;    // tooManyLoans, feederNoPoc
  std::optional<int> max;               // tooManyLoans

  bool operator==(const EntryIssue&) const = default;
};

enum class EligibilityIssueKind { TooYoung, TooOld, Sex };
inline constexpr std::string_view kEligibilityIssueKindNames[] = {"tooYoung", "tooOld", "sex"};

// One angler's entry-condition finding: age and limit in whole years for tooYoung and tooOld,
// the sex the section requires ('M' or 'F') for sex.
struct EligibilityIssue {
  std::string anglerId;
  EligibilityIssueKind kind = EligibilityIssueKind::TooYoung;
  std::optional<int> age;
  std::optional<int> limit;
  std::optional<char> sex;

  bool operator==(const EligibilityIssue&) const = default;
};

// Loan anglers allowed per team, by team size: 4 anglers 1, 8 anglers 2, 12 anglers 4.
struct LoanLimit {
  int anglersPerTeam;
  int loans;
};
inline constexpr LoanLimit kLoanLimits[] = {{4, 1}, {8, 2}, {12, 4}};

// The fourteen provinces offered for a loan angler's province, the same in both languages.
const std::vector<std::string_view>& provinceNames();

// Findings in order: team count, province count and shared provinces (Premier and President
// levels, not the disabled section), too many loan anglers per team, feeder teams without a PoC.
std::vector<EntryIssue> championshipEntryIssues(const Competition& competition,
                                                const RuleSet& rules);

// Every angler's findings, in angler order, under the section's entry conditions.
std::vector<EligibilityIssue> eligibilityIssues(const Competition& competition);

// One angler's findings: too young, too old, then the wrong sex. Without a reference date (or
// without a real birth date) only the sex is checked.
std::vector<EligibilityIssue> anglerEligibilityIssues(const Angler& angler,
                                                      const Eligibility& eligibility,
                                                      std::optional<std::string_view> referenceDate);

// A feeder team of six must field a PoC: missing anglers are charged the number of teams plus one.
bool feederPocApplies(const Competition& competition, const RuleSet& rules);

int maxLoanAnglers(const Competition& competition, const RuleSet& rules);

// The age on the reference date when both are real YYYY-MM-DD dates, else nothing.
std::optional<int> ageOnRealDates(std::string_view birthDate, std::string_view on);

}  // namespace kelvora

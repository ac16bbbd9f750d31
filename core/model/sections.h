// Competition sections (seniors, ladies, ...), their team structures per division, the divisions,
// the suggested level names and the words of a level that classify a competition.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvora {

struct TeamStructure {
  int anglersPerTeam = 0;
  std::vector<std::string> zones;
  std::vector<int> rotation;
  bool operator==(const TeamStructure&) const = default;
};

// Who may enter a section.
struct Eligibility {
  std::optional<char> sex;  // 'M' or 'F'
  std::optional<int> minAge;
  std::optional<int> maxAge;
  bool onPreviousYearEnd = false;  // age on 31 December before the first day, else on that day
  bool operator==(const Eligibility&) const = default;
};

// How a section's team structure follows from the division.
enum class SectionTeams {
  None,
  Twelve,
  Six,
  Four,
  MastersByDivision,
  FeederByDivision,
  FeederFour
};

struct Section {
  std::string_view id;
  std::string_view af;
  std::string_view en;
  std::string_view templateId;  // a built-in rule set
  std::optional<double> sessionHours;
  std::optional<Eligibility> eligibility;
  SectionTeams teams = SectionTeams::None;

  // The team structure for a division (absent: none given), or none.
  std::optional<TeamStructure> teamStructure(std::optional<std::string_view> division) const;
  // The name in "af" or "en" (anything but "en" is Afrikaans).
  std::string_view name(std::string_view language) const { return language == "en" ? en : af; }
};

// The twelve sections, in the order every section list shows them.
const std::vector<Section>& sections();
const Section* findSection(std::string_view id);

// A, A&B, B, B&C, C, C&D, D.
const std::vector<std::string_view>& divisions();

// Suggestions for the free level text.
const std::vector<std::string_view>& levelSuggestions();

// The rules fitted to a section and division when they are the section's template: session
// hours, team size, zones and rotation (a fixed shift when the structure's rotation does not
// have one entry per day). Any other rule set, or an unknown section, comes back unchanged.
RuleSet applySectionStructure(const RuleSet& rules, std::string_view sectionId,
                              std::optional<std::string_view> division);

struct ParsedSectionName {
  std::string section;
  std::optional<std::string> division;
  bool operator==(const ParsedSectionName&) const = default;
};

// An Afrikaans section text such as "Meesters A" or "Meesters, Dames B&C"; nothing when it names
// no section. The division is matched case-sensitively.
std::optional<ParsedSectionName> parseSectionName(std::string_view text);

// Section name and division, then the level, joined by " · ": "Meesters A · Premier".
std::string sectionLabel(const Competition& competition, std::string_view language);

// The new competition's name: level (trimmed), section and division, dates, joined by " · ".
std::string competitionTitle(const CompetitionDetails& details, std::string_view language);

// Level words, in any case, anywhere in the level (absent: "").
bool levelNamesPresident(const std::optional<std::string>& level);           // president
bool levelNamesPremierOrPresident(const std::optional<std::string>& level);  // entry checks
bool levelNamesTrials(const std::optional<std::string>& level);              // proewe, trials
bool levelNamesNationalChampionship(const std::optional<std::string>& level);

// A selection-trials competition.
bool isTrials(const Competition& competition);

}  // namespace kelvora

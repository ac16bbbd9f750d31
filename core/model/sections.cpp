/*
 * Holds the fixed table of sections and fits rule sets and texts to it. applySectionStructure
 * finds a section by its id, asks teamStructure for the team layout of the division and writes
 * that into a copy of the rules. parseSectionName turns a written name with an optional division
 * into an id, while sectionLabel and competitionTitle build display text from the ids. The level
 * functions search free text for known words. The table and lists are static and built on first
 * use, so pointers from findSection stay valid.
 */
#include "core/model/sections.h"

#include "core/model/rules_file.h"
#include "core/model/text_util.h"

#include <initializer_list>

namespace kelvora {

namespace {

TeamStructure structure(int anglers, std::vector<std::string> zones, std::vector<int> rotation) {
  return TeamStructure{anglers, std::move(zones), std::move(rotation)};
}

// The rotation holds one zone offset per day, to be taken modulo the zone count. In this and the
// next three layouts a team has two anglers per zone.
TeamStructure twelve() { return structure(12, {"A", "B", "C", "D", "E", "F"}, {0, 2, 4}); }
TeamStructure eight() { return structure(8, {"A", "B", "C", "D"}, {0, 2, 1}); }
// With 3 zones the offsets 0, 2, 4 reduce to 0, 2, 1, so each day still brings a new zone.
TeamStructure six() { return structure(6, {"A", "B", "C"}, {0, 2, 4}); }
// Three days over two zones must use one zone twice: 0, 1, 2 reduces to 0, 1, 0.
TeamStructure four() { return structure(4, {"A", "B"}, {0, 1, 2}); }
// The feeder layouts have one angler per zone and offsets for two days.
TeamStructure feederSix() { return structure(6, {"A", "B", "C", "D", "E", "F"}, {0, 3}); }
TeamStructure feederFive() { return structure(5, {"A", "B", "C", "D", "E"}, {0, 2}); }
TeamStructure feederFour() { return structure(4, {"A", "B", "C", "D"}, {0, 2}); }

// Looks at the first letter only and minds its case: "C&D" begins with C, but "B&C" counts as B.
// No division or an empty one matches nothing.
bool beginsWith(std::optional<std::string_view> division, char letter) {
  return division && !division->empty() && division->front() == letter;
}

Eligibility eligible(std::optional<char> sex, std::optional<int> minAge, std::optional<int> maxAge,
                     bool onPreviousYearEnd = false) {
  return Eligibility{sex, minAge, maxAge, onPreviousYearEnd};
}

// Only the level is lowered, so the words passed in must be in lower case already. A missing level
// is searched as empty text and matches none of them.
bool containsAny(const std::optional<std::string>& level,
                 std::initializer_list<std::string_view> words) {
  const std::string text = asciiLower(level.value_or(""));
  for (auto word : words)
    if (text.find(word) != std::string::npos) return true;
  return false;
}

void appendJoined(std::string& out, std::string_view part, std::string_view separator) {
  // An empty part adds no separator either, so missing pieces leave no gap or doubled mark in the
  // result.
  if (part.empty()) return;
  if (!out.empty()) out += separator;
  out += part;
}

std::string sectionAndDivision(const std::optional<std::string>& sectionId,
                               const std::optional<std::string>& division,
                               std::string_view language) {
  std::string out;
  // An unknown section id is left out silently, and the division is still shown.
  if (sectionId)
    if (const Section* section = findSection(*sectionId))
      appendJoined(out, section->name(language), " ");
  if (division) appendJoined(out, *division, " ");
  return out;
}

}  // namespace

std::optional<TeamStructure> Section::teamStructure(
    std::optional<std::string_view> division) const {
  // Without a default label a compiler can warn when a new SectionTeams value is not handled. An
  // empty result means that the rule set keeps its own layout.
  switch (teams) {
    case SectionTeams::None:
      return std::nullopt;
    case SectionTeams::Twelve:
      return twelve();
    case SectionTeams::Six:
      return six();
    case SectionTeams::Four:
      return four();
    case SectionTeams::MastersByDivision:
      // "C" and "C&D" get the smaller layout; every other division, and none at all, gets twelve
      // anglers.
      return beginsWith(division, 'C') ? eight() : twelve();
    case SectionTeams::FeederByDivision:
      // "C" and "C&D" lead to four anglers, "B" and "B&C" to five; the rest, including no
      // division, fall through to six.
      if (beginsWith(division, 'C')) return feederFour();
      if (beginsWith(division, 'B')) return feederFive();
      return feederSix();
    case SectionTeams::FeederFour:
      return feederFour();
  }
  return std::nullopt;
}

const std::vector<Section>& sections() {
  using T = SectionTeams;
  // The rows are filled by position, so their order must match the members of Section. The ids are
  // also what parseSectionName returns, and the fourth value is what applySectionStructure
  // compares with the rule set's id.
  static const std::vector<Section> all{
      {"seniors", "Seniors", "Seniors", "trevan-bank", {}, eligible('M', {}, {}), T::Twelve},
      {"ladies", "Dames", "Ladies", "trevan-bank", {}, eligible('F', {}, {}), T::Twelve},
      {"masters",
       "Meesters",
       "Masters",
       "trevan-bank",
       {},
       eligible({}, 50, {}),
       T::MastersByDivision},
      {"ladyMasters",
       "Meesters, Dames",
       "Lady Masters",
       "trevan-bank",
       {},
       eligible('F', 50, {}),
       T::Twelve},
      {"veterans", "Veterane", "Veterans", "trevan-bank", {}, eligible({}, 60, {}), T::Six},
      {"juniors",
       "Juniors (O/19)",
       "Juniors (U19)",
       "trevan-bank",
       {},
       eligible({}, {}, 18),
       T::Twelve},
      {"youngLadies",
       "Jonge Dames (O/19)",
       "Young Ladies (U19)",
       "trevan-bank",
       {},
       eligible('F', {}, 18),
       T::Four},
      {"u13", "O/13 (Penkoppe)", "U13 (Penkoppe)", "trevan-bank", 6.0, eligible({}, {}, 13),
       T::Six},
      {"disabled", "Gestremdes", "Disabled", "trevan-disabled", {}, {}, T::None},
      {"games", "VELDRA Spele", "TREVAN Games", "trevan-bank", {}, {}, T::None},
      {"feeder", "Feeder", "Feeder", "trevan-feeder", {}, {}, T::FeederByDivision},
      {"feederMasters",
       "Feeder Meesters",
       "Feeder Masters",
       "trevan-feeder",
       {},
       eligible({}, 55, {}, true),
       T::FeederFour},
  };
  return all;
}

// Returns nullptr for an unknown id, which callers have to test.
const Section* findSection(std::string_view id) {
  for (const auto& section : sections())
    if (section.id == id) return &section;
  return nullptr;
}

const std::vector<std::string_view>& divisions() {
  static const std::vector<std::string_view> all{"A", "A&B", "B", "B&C", "C", "C&D", "D"};
  return all;
}

const std::vector<std::string_view>& levelSuggestions() {
  static const std::vector<std::string_view> all{
      "SA Kampioenskappe", "Nasionale Proewe", "Premier",      "President",   "A-Afdeling",
      "B-Afdeling",        "Junior Toer",      "VELDRA/Magte", "N-Streek",    "O-Streek",
      "S-Streek",          "W-Streek",         "Streek 5",     "Provinsiaal", "Klub"};
  return all;
}

RuleSet applySectionStructure(const RuleSet& rules, std::string_view sectionId,
                              std::optional<std::string_view> division) {
  const Section* section = findSection(sectionId);
  // Only a rule set whose id is the section's template is changed; any other comes back as it was.
  if (!section || rules.id != section->templateId) return rules;
  RuleSet fitted = rules;
  auto& s = fitted.structure;
  if (section->sessionHours) s.sessionHours = *section->sessionHours;
  if (auto team = section->teamStructure(division)) {
    s.anglersPerTeam = team->anglersPerTeam;
    s.zones = team->zones;
    // The sign is tested before the cast, as a negative day count would become a huge unsigned
    // number.
    const bool onePerDay = s.days >= 0 && team->rotation.size() == static_cast<std::size_t>(s.days);
    if (onePerDay) {
      s.rotation = team->rotation;
    } else {
      // When the day count differs from the preset, its second entry serves as the daily shift,
      // since every preset starts at 0. For twelve anglers over 5 days the shift of 2 gives 0, 2,
      // 4, 0, 2.
      const int shift = team->rotation.size() > 1 ? team->rotation[1] : 0;
      s.rotation = rotationFromShift(shift, s.days, static_cast<int>(team->zones.size()));
    }
  }
  return fitted;
}

std::optional<ParsedSectionName> parseSectionName(std::string_view text) {
  const std::string_view trimmed = trimText(text);
  std::optional<std::string> division;
  std::string_view rest = trimmed;
  for (auto candidate : divisions()) {
    if (division && candidate.size() <= division->size()) continue;
    // The division must follow a space and have something before it. "Feeder B&C" therefore gives
    // "B&C", because its "C" follows an ampersand, and a lone "C" is no division. The size test
    // also keeps the index before the candidate in range.
    if (trimmed.size() > candidate.size() &&
        trimmed.substr(trimmed.size() - candidate.size()) == candidate &&
        trimmed[trimmed.size() - candidate.size() - 1] == ' ') {
      division = std::string(candidate);
      rest = trimmed.substr(0, trimmed.size() - candidate.size() - 1);
    }
  }
  // The left side must be in lower case to match the key below, and the right side must be an id
  // from sections().
  static const std::pair<std::string_view, std::string_view> names[] = {
      {"senior", "seniors"},
      {"seniors", "seniors"},
      {"dames", "ladies"},
      {"meesters", "masters"},
      {"meesters, dames", "ladyMasters"},
      {"dames meesters", "ladyMasters"},
      {"veterane", "veterans"},
      {"juniors", "juniors"},
      {"jonge dames", "youngLadies"},
      {"o/13", "u13"},
      {"gestremdes", "disabled"},
      {"veldra spele", "games"},
      {"feeder", "feeder"},
      {"feeder meesters", "feederMasters"},
  };
  // Case is ignored for the section name but not for the division, which was compared exactly
  // above.
  const std::string key = asciiLower(rest);
  for (const auto& [name, id] : names)
    if (key == name) return ParsedSectionName{std::string(id), division};
  // An unknown name gives no result, even if a division was found.
  return std::nullopt;
}

// The level comes last here: section "feeder", division "B" and level "Klub" give "Feeder B ·
// Klub". competitionTitle puts the level first.
std::string sectionLabel(const Competition& competition, std::string_view language) {
  std::string out = sectionAndDivision(competition.section, competition.division, language);
  if (competition.level) appendJoined(out, *competition.level, " · ");
  return out;
}

std::string competitionTitle(const CompetitionDetails& details, std::string_view language) {
  std::string out;
  // A level that trims to nothing disappears along with its separator.
  if (details.level) appendJoined(out, trimText(*details.level), " · ");
  appendJoined(out, sectionAndDivision(details.section, details.division, language), " · ");
  if (details.dates) appendJoined(out, *details.dates, " · ");
  return out;
}

bool levelNamesPresident(const std::optional<std::string>& level) {
  return containsAny(level, {"president"});
}

bool levelNamesPremierOrPresident(const std::optional<std::string>& level) {
  return containsAny(level, {"premier", "president"});
}

bool levelNamesTrials(const std::optional<std::string>& level) {
  return containsAny(level, {"proewe", "trials"});
}

// Matches parts of words, so "Nasionale Proewe" counts here as well as in levelNamesTrials. A
// caller that must tell the two apart has to ask both.
bool levelNamesNationalChampionship(const std::optional<std::string>& level) {
  return containsAny(level,
                     {"sa kampioen", "sa champ", "nasiona", "national", "premier", "president"});
}

bool isTrials(const Competition& competition) { return levelNamesTrials(competition.level); }

}  // namespace kelvora

/*
 * Builds the national ranking list of one section, division and year from stored records. A
 * builder takes the records one by one: each championship that counts is scored, an angler's days
 * become a mean percentage, and that percentage times the championship's weight is kept per angler
 * and year. Finishing then fills cancelled years, averages the best years, applies the first-timer
 * rule and sorts, in that order, because each step reads what the one before it stored. Anglers,
 * entries and groups refer to one another by index, since their vectors grow while records are
 * added.
 */
#include "core/championships/ranking_list.h"

#include "core/championships/champion_of_champions.h"
#include "core/championships/championship_records.h"
#include "core/championships/name_order.h"
#include "core/model/dates.h"
#include "core/model/numbers.h"
#include "core/scoring/day_index.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <functional>
#include <numeric>
#include <unordered_set>

namespace kelvora {
namespace {

struct AnglerPercentage {
  std::size_t angler;  // index into the competition's anglers
  // From 0 to 100, the mean over the days that counted.
  double percent;
};

// The slots of one day, indexed for the placings: each angler's first slot and the number of
// slots in its zone and sub-zone. Anglers are known by their place in `ids`, so that the days
// share one index of the competition's ids rather than hashing every id again for each day.
class DaySlots {
 public:
  // `ids` gives indexes below `anglers`.
  DaySlots(const std::vector<SlotResult>& slots, const IdMap& ids, std::size_t anglers)
      : m_sizeOfSlot(slots.size(), 0), m_firstSlot(anglers, -1) {
    // Slots come sub-zone after sub-zone, so they are counted per run; runs of one sub-zone
    // (should a day list a sub-zone twice) are added together.
    struct Run {
      std::size_t first;
      // One past the run's last slot; it starts equal to first and moves on with each slot.
      std::size_t end;
      std::size_t subZone;  // index into subZones
    };
    struct SubZoneCount {
      // A view into the slots given to the constructor, used only while that runs.
      std::string_view zone;
      int index;
      int slots;
    };
    std::vector<Run> runs;
    std::vector<SubZoneCount> subZones;
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const SlotResult& slot = slots[i];
      if (runs.empty() || slots[runs.back().first].subZone != slot.subZone ||
          slots[runs.back().first].zone != slot.zone) {
        // This search runs when a run begins, not for each slot.
        const auto known = std::find_if(subZones.begin(), subZones.end(), [&](const SubZoneCount& s) {
          return s.index == slot.subZone && s.zone == slot.zone;
        });
        // When nothing is found this equals the old size, which is the index the push on the next
        // line gives the new element.
        const std::size_t at = static_cast<std::size_t>(known - subZones.begin());
        if (known == subZones.end()) subZones.push_back({slot.zone, slot.subZone, 0});
        runs.push_back({i, i, at});
      }
      ++runs.back().end;
      ++subZones[runs.back().subZone].slots;
      // The slot has already been counted above, so one of another kind or without an angler still
      // adds to the size of its sub-zone.
      if (slot.kind != SlotKind::Angler || !slot.anglerId) continue;
      const int angler = ids.find(*slot.anglerId);
      if (angler >= 0 && m_firstSlot[static_cast<std::size_t>(angler)] < 0)
        m_firstSlot[static_cast<std::size_t>(angler)] = static_cast<int>(i);
    }
    // Sizes are written only after all slots are counted, because a later run can still raise the
    // number: runs of 5 and 3 slots in one sub-zone both get 8.
    for (const Run& run : runs)
      std::fill(m_sizeOfSlot.begin() + static_cast<std::ptrdiff_t>(run.first),
                m_sizeOfSlot.begin() + static_cast<std::ptrdiff_t>(run.end), subZones[run.subZone].slots);
  }

  // The number of slots in the sub-zone of the first slot of the angler that `ids` finds at
  // `angler`; 0 when he has none.
  int subZoneSizeOf(int angler) const {
    // A negative index stands for an id that the map does not know and reads as no slot.
    const int found = angler < 0 ? -1 : m_firstSlot[static_cast<std::size_t>(angler)];
    return found < 0 ? 0 : m_sizeOfSlot[static_cast<std::size_t>(found)];
  }

 private:
  std::vector<int> m_sizeOfSlot;
  std::vector<int> m_firstSlot;  // per index that `ids` gives: his first slot, or -1
};

// First place gives 100 and last place 100 / n. In a sub-zone of 10, place 3 gives (10 + 1 - 3) /
// 10 * 100 = 80; under descending points, 8 points mean place 10 + 1 - 8 = 3 and the same 80. The
// size must not be 0, which the caller rules out.
double dayPercentage(bool descending, int slotsInSubZone, double dayPoints) {
  const double n = slotsInSubZone;
  const double place = descending ? n + 1 - dayPoints : dayPoints;
  // Points can lie beyond the size of the sub-zone: place 12 of 10 would give -10 and becomes 0.
  return std::clamp((n + 1 - place) / n * 100, 0.0, 100.0);
}

// The percentages in the competition's angler order.
std::vector<AnglerPercentage> percentagesInOrder(const RuleSet& rules,
                                                 const CompetitionResults& results,
                                                 const Competition& competition) {
  const bool descending = rules.zonePlacing.scheme == PlacingScheme::Descending;
  std::vector<int> cancelledDays;
  for (const CompetitionDay& day : competition.days)
    if (day.cancelled) cancelledDays.push_back(day.day);
  // The competition's anglers by id, numbered densely for the days' lists.
  IdMap ids;
  ids.reserve(competition.anglers.size());
  for (std::size_t i = 0; i < competition.anglers.size(); ++i)
    ids.add(competition.anglers[i].id, static_cast<int>(i));
  std::vector<std::pair<int, DaySlots>> days;
  days.reserve(results.slots.size());
  // DaySlots keeps only numbers, no references to the slots, and the shared ids make an angler's
  // index the same on each day.
  for (const auto& [day, slots] : results.slots) days.emplace_back(day, DaySlots(slots, ids, competition.anglers.size()));
  const auto slotsOfDay = [&](int day) -> const DaySlots* {
    for (const auto& [number, slots] : days)
      if (number == day) return &slots;
    return nullptr;
  };

  // Results list the competition's anglers in its order; the index is only for one that does not.
  std::unordered_map<std::string_view, std::size_t> anglerIndex;
  // Tries the same position first and builds the map on the first miss. A repeated id leads to its
  // first angler, an unknown one to nothing.
  const auto indexOf = [&](std::size_t at, const std::string& id) -> std::optional<std::size_t> {
    if (at < competition.anglers.size() && competition.anglers[at].id == id) return at;
    if (anglerIndex.empty())
      for (std::size_t i = 0; i < competition.anglers.size(); ++i)
        anglerIndex.try_emplace(competition.anglers[i].id, i);
    const auto found = anglerIndex.find(id);
    return found == anglerIndex.end() ? std::nullopt : std::optional<std::size_t>(found->second);
  };

  std::vector<AnglerPercentage> percentages;
  percentages.reserve(results.anglers.size());
  for (std::size_t at = 0; at < results.anglers.size(); ++at) {
    const AnglerResult& result = results.anglers[at];
    // These anglers get no percentage at all rather than 0, so this championship leaves no value
    // for them in the ranking.
    if (!result.fished || result.averaged) continue;
    const auto angler = indexOf(at, result.anglerId);
    if (!angler) continue;
    const int key = ids.find(result.anglerId);
    double sum = 0;
    int counted = 0;
    for (const AnglerDayResult& day : result.days) {
      // A skipped day also stays out of the divisor: days of 80 and 60 with a third one cancelled
      // give 70, not 46.67.
      if (!day.peg || std::find(cancelledDays.begin(), cancelledDays.end(), day.day) != cancelledDays.end())
        continue;
      const DaySlots* slots = slotsOfDay(day.day);
      if (!slots) continue;
      const int size = slots->subZoneSizeOf(key);
      // Without a slot of his own on that day there is no sub-zone to measure against, and
      // dayPercentage would divide by 0.
      if (size == 0) continue;
      sum += dayPercentage(descending, size, day.points);
      ++counted;
    }
    if (counted > 0) percentages.push_back({*angler, sum / counted});
  }
  return percentages;
}

// The letter a division's rules go by: its first letter, A when there is none.
char divisionLetter(std::optional<std::string_view> division) {
  return division && !division->empty() ? division->front() : 'A';
}

// The view points into the given string, which must outlive its use.
std::optional<std::string_view> optionalView(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

std::string yearText(int year) {
  std::array<char, 16> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), year).ptr;
  std::string text(digits.data(), end);
  // Pads to four digits, as in an ISO date: 987 becomes 0987.
  if (year >= 0 && text.size() < 4) text.insert(0, 4 - text.size(), '0');
  return text;
}

// An angler's highest weighted value of every year he has one, any year.
using YearValues = std::vector<std::pair<int, double>>;

// Keeps a single pair per year, so the length of the list is the number of distinct years; the
// first-timer rule relies on that.
void keepHighest(YearValues& values, int year, double value) {
  for (auto& [y, v] : values) {
    if (y == year) {
      v = std::max(v, value);
      return;
    }
  }
  values.emplace_back(year, value);
}

// The pointer leads into the list and holds only until the list next changes.
const double* valueOf(const YearValues& values, int year) {
  for (const auto& [y, v] : values)
    if (y == year) return &v;
  return nullptr;
}

// A cancelled year's value: the mean of the best two of the three years before it.
std::optional<double> fillFromEarlierYears(const YearValues& values, int cancelledYear) {
  // Values of 70, 90 and 80 in those years give (90 + 80) / 2 = 85, and a lone value is taken as
  // it is. With none the year stays empty, which also avoids dividing by 0.
  std::vector<double> earlier;
  for (int back = 1; back <= 3; ++back)
    if (const double* value = valueOf(values, cancelledYear - back)) earlier.push_back(*value);
  if (earlier.empty()) return std::nullopt;
  std::sort(earlier.begin(), earlier.end(), std::greater<>());
  if (earlier.size() > 2) earlier.resize(2);
  return std::accumulate(earlier.begin(), earlier.end(), 0.0) / static_cast<double>(earlier.size());
}

double bestMean(const RankingEntry& entry, int best) {
  std::vector<double> values;
  for (const auto& value : entry.years)
    if (value) values.push_back(*value);
  std::sort(values.begin(), values.end(), std::greater<>());
  if (values.size() > static_cast<std::size_t>(best)) values.resize(static_cast<std::size_t>(best));
  // The divisor is best, not the number of values found, so missing years pull the mean down: with
  // best 3, values of 90 and 60 give 150 / 3 = 50. It must not be 0, and the windows in
  // rankingWindowFor hold no 0.
  return round2(std::accumulate(values.begin(), values.end(), 0.0) / best);
}

// Years filled for a cancelled championship count as well, since they have a value by the time
// this is called.
int valuedYears(const RankingEntry& entry) {
  return static_cast<int>(std::count_if(entry.years.begin(), entry.years.end(),
                                        [](const auto& value) { return value.has_value(); }));
}

// Anglers met at one championship of the ranking year, grouped by the record's name.
struct FirstTimerGroup {
  std::vector<std::size_t> anglers;  // indexes of the anglers' keys
};

// What the list knows of one angler key across all records.
struct KeyedAngler {
  YearValues values;  // his highest weighted value of every year, any year
  // Index into m_entries; empty for an angler with values only outside the window.
  std::optional<std::size_t> entry;
  std::size_t lastGroup = 0;  // 1 + the last first-timer group he joined; 0 for none
};

// Collects values per angler key over any number of add calls and settles the points in finish.
// Call finish once, after the last record: the cancelled years and the first-timer means are
// complete only then, and it moves the entries out.
class RankingListBuilder {
 public:
  RankingListBuilder(std::string_view section, std::optional<std::string_view> division, int year)
      : m_section(section),
        m_letter(divisionLetter(division)),
        m_year(year),
        m_window(rankingWindowFor(section, division)) {}

  void add(const CompetitionRecord& record) {
    const Competition& competition = record.competition;
    if (!isNationalChampionship(competition)) return;
    // The year comes from the start date, so a record without a readable date range cannot be
    // placed and is left out.
    const auto range = parseDateRange(competition.dates);
    if (!range) return;
    const double weight = rankingWeight(competition, m_section);
    // A weight of 0 means that this championship does not count for the section's list.
    if (weight == 0) return;
    int year = 0;
    // Reads the first four characters of the start date, which a parsed range is expected to hold
    // as digits.
    std::from_chars(range->first.data(), range->first.data() + 4, year);
    if (competition.cancelled) {
      // Only a cancelled championship of the list's own section and division marks the year; one
      // that would count through a cross weight does not.
      if (competition.section && *competition.section == m_section &&
          divisionLetter(optionalView(competition.division)) == m_letter)
        m_cancelledYears.insert(year);
      return;
    }
    // Scoring waits until the cheaper tests above have passed, and a record that fails to score is
    // skipped.
    const auto results = individualResultsOrNothing(record);
    if (!results) return;

    // 0 is the ranking year itself and 1 the year before. With four years in the window, 2024
    // takes in 2021 to 2024; a later year gives a negative index and stays outside.
    const int windowIndex = m_year - year;
    const bool inWindow = windowIndex >= 0 && windowIndex < m_window.years;
    std::size_t group = 0;
    if (year == m_year) {
      // Records of the ranking year that carry the same name share one group. The number kept is
      // the index plus 1, so that 0 can mean no group.
      const auto [at, added] = m_groupOf.try_emplace(record.name, m_groups.size());
      if (added) m_groups.emplace_back();
      group = at->second + 1;
    }
    const std::string yearName = yearText(year);
    for (const auto& [index, percent] : percentagesInOrder(record.rules, *results, competition)) {
      const Angler& angler = competition.anglers[index];
      const std::size_t key = keyIndex(anglerRankingKey(angler));
      // Taken after keyIndex, which may grow m_keyed and move its elements; entryFor grows only
      // m_entries, so the reference holds to the end of the loop body.
      KeyedAngler& keyed = m_keyed[key];
      const double value = percent * weight;
      // Years outside the window are kept too: filling a cancelled year looks up to three years
      // further back, and the first-timer rule must know of earlier results.
      keepHighest(keyed.values, year, value);
      if (inWindow) {
        RankingEntry& entry = entryFor(key, angler);
        auto& slot = entry.years[static_cast<std::size_t>(windowIndex)];
        // Two championships in one year do not add up. With 72 and 65 the slot keeps 72, while
        // sources lists both.
        slot = slot ? std::max(*slot, value) : value;
        entry.sources.push_back({record.name, yearName, percent, weight});
      }
      // When two anglers of one record share a key, the second finds lastGroup already set and the
      // key is not added again.
      if (group != 0 && keyed.lastGroup != group) {
        keyed.lastGroup = group;
        m_groups[group - 1].anglers.push_back(key);
      }
    }
  }

  std::vector<RankingEntry> finish() {
    for (std::size_t key = 0; key < m_keyed.size(); ++key) {
      if (!m_keyed[key].entry) continue;
      RankingEntry& entry = m_entries[*m_keyed[key].entry];
      // Filling comes before the mean so that a filled year counts in the points.
      fillCancelledYears(entry, m_keyed[key].values);
      entry.points = bestMean(entry, m_window.best);
    }
    // The rule averages other anglers' points, so it must follow the loop above. With best 1 a
    // single year is not divided down, and the rule is skipped.
    if (m_window.best >= 2)
      for (const FirstTimerGroup& group : m_groups) applyFirstTimerRule(group);
    return ordered();
  }

 private:
  std::size_t keyIndex(std::string key) {
    // The size is read before the new element is added, so a new key gets exactly that element's
    // index.
    const auto [at, added] = m_keyIndex.try_emplace(std::move(key), m_keyed.size());
    if (added) m_keyed.emplace_back();
    return at->second;
  }

  RankingEntry& entryFor(std::size_t key, const Angler& angler) {
    KeyedAngler& keyed = m_keyed[key];
    if (!keyed.entry) {
      keyed.entry = m_entries.size();
      RankingEntry entry;
      entry.key = anglerRankingKey(angler);
      // Name and number come from the first record that gives him a value inside the window; later
      // records do not change them.
      entry.name = angler.name;
      entry.affiliationNo = angler.affiliationNo;
      // One place per year of the window, the ranking year first, and empty until a value arrives.
      entry.years.assign(static_cast<std::size_t>(m_window.years), std::nullopt);
      entry.filled.assign(static_cast<std::size_t>(m_window.years), false);
      m_entries.push_back(std::move(entry));
    }
    return m_entries[*keyed.entry];
  }

  void fillCancelledYears(RankingEntry& entry, const YearValues& values) const {
    for (std::size_t i = 0; i < entry.years.size(); ++i) {
      const int year = m_year - static_cast<int>(i);
      // A year with a value of its own, for example from another section's championship, is kept
      // and not filled.
      if (entry.years[i] || !m_cancelledYears.contains(year)) continue;
      if (const auto filled = fillFromEarlierYears(values, year)) {
        // The filled value goes into the entry and not into values, so one cancelled year is never
        // filled from another filled one.
        entry.years[i] = filled;
        entry.filled[i] = true;
      }
    }
  }

  // Lifts anglers whose only value is from the ranking year to at least the mean points of the
  // experienced anglers in the same group. A first-timer has just one valued year and never enters
  // that mean, so the order of the groups does not change the outcome.
  void applyFirstTimerRule(const FirstTimerGroup& group) {
    double sum = 0;
    int experienced = 0;
    for (const std::size_t key : group.anglers) {
      const auto& entry = m_keyed[key].entry;
      // Experienced means at least two valued years inside the window, filled ones included.
      if (!entry || valuedYears(m_entries[*entry]) < 2) continue;
      sum += m_entries[*entry].points;
      ++experienced;
    }
    // Without experienced anglers there is no mean to give, so nobody in the group is raised or
    // marked.
    if (experienced == 0) return;
    // Experienced anglers with 60, 50 and 40 points give 50: a first-timer with 30 rises to 50,
    // one with 55 keeps his 55.
    const double mean = round2(sum / experienced);
    for (const std::size_t key : group.anglers) {
      const KeyedAngler& keyed = m_keyed[key];
      // The values reach beyond the window, so an older result outside it still rules an angler
      // out.
      const bool onlyThisYear = keyed.values.size() == 1 && keyed.values.front().first == m_year;
      if (!onlyThisYear || !keyed.entry) continue;
      RankingEntry& entry = m_entries[*keyed.entry];
      // Points are never lowered, and an angler in several groups ends with the highest of their
      // means.
      entry.points = std::max(entry.points, mean);
      entry.firstTime = true;
    }
  }

  std::vector<RankingEntry> ordered() {
    std::vector<AlphabeticalKey> names;
    names.reserve(m_entries.size());
    // The sort keys are built once here, as the sort compares each name many times.
    for (const RankingEntry& entry : m_entries) names.push_back(alphabeticalKey(entry.name));
    std::vector<std::size_t> order(m_entries.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      if (m_entries[a].points != m_entries[b].points)
        return m_entries[a].points > m_entries[b].points;
      return compareAlphabetical(names[a], names[b]) < 0;
    });
    std::vector<RankingEntry> list;
    list.reserve(order.size());
    for (const std::size_t i : order) {
      RankingEntry& entry = m_entries[i];
      // Equal points share a position and the next one counts the lines before it: 90, 80, 80, 70
      // give 1, 2, 2, 4. The test reads the new list because entries already placed have been
      // moved out of m_entries.
      const bool sharesPlace = !list.empty() && list.back().points == entry.points;
      entry.position = sharesPlace ? list.back().position : static_cast<double>(list.size() + 1);
      list.push_back(std::move(entry));
    }
    return list;
  }

  std::string m_section;
  char m_letter;
  int m_year;
  RankingWindow m_window;
  // Years in which a championship of the list's own section and division was cancelled.
  std::unordered_set<int> m_cancelledYears;
  // From angler key to index in m_keyed; the two grow together in keyIndex.
  std::unordered_map<std::string, std::size_t> m_keyIndex;
  std::vector<KeyedAngler> m_keyed;
  std::vector<RankingEntry> m_entries;
  std::vector<FirstTimerGroup> m_groups;
  // From record name to index in m_groups, for records of the ranking year only.
  std::unordered_map<std::string, std::size_t> m_groupOf;
};

}  // namespace

std::unordered_map<std::string, double> rankingPercentages(const RuleSet& rules,
                                                           const CompetitionResults& results,
                                                           const Competition& competition) {
  std::unordered_map<std::string, double> byAngler;
  // If an id occurs twice, emplace keeps the first percentage.
  for (const auto& [index, percent] : percentagesInOrder(rules, results, competition))
    byAngler.emplace(competition.anglers[index].id, percent);
  return byAngler;
}

RankingWindow rankingWindowFor(std::optional<std::string_view> section,
                               std::optional<std::string_view> division) {
  const std::string_view id = section.value_or("");
  const char letter = divisionLetter(division);
  const bool a = letter == 'A';
  const bool b = letter == 'B';
  // These three sections alone tell division B from the later letters. For lady masters and
  // juniors anything but A gets the one-year window, and veterans and disabled ignore the
  // division.
  if (id == "seniors" || id == "ladies" || id == "masters") {
    if (a) return {4, 3};
    if (b) return {3, 2};
    return {1, 1};
  }
  if (id == "ladyMasters") return a ? RankingWindow{4, 3} : RankingWindow{1, 1};
  if (id == "juniors") return a ? RankingWindow{3, 2} : RankingWindow{1, 1};
  if (id == "veterans" || id == "disabled") return {3, 2};
  return {1, 1};
}

double rankingWeight(const Competition& championship, std::string_view section) {
  // Stays 0 when the championship has no section or no cross weight for this list.
  double sectionFactor = 0;
  if (championship.section && *championship.section == section) {
    sectionFactor = 1;
  } else if (championship.section) {
    for (const SectionCrossWeight& cross : kSectionCrossWeights)
      if (cross.list == section && cross.championship == *championship.section)
        sectionFactor = cross.weight;
  }
  // A missing division counts as A. In the list's own section a division B championship weighs 1 *
  // 0.9, so 80 percent is worth 72.
  const double divisionFactor = divisionLetter(optionalView(championship.division)) == 'A' ? 1 : 0.9;
  return sectionFactor * divisionFactor;
}

std::vector<RankingEntry> nationalRankingList(const std::vector<CompetitionRecord>& records,
                                              std::string_view section,
                                              std::optional<std::string_view> division, int year) {
  RankingListBuilder builder(section, division, year);
  // The order of the records decides which name and number an entry shows and how its sources are
  // listed, but not the highest value of a year.
  for (const CompetitionRecord& record : records) builder.add(record);
  return builder.finish();
}

}  // namespace kelvora

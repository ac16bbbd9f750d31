#include "core/championships/ranking_list.h"

#include "core/championships/champion_of_champions.h"
#include "core/championships/championship_records.h"
#include "core/championships/name_order.h"
#include "core/model/dates.h"
#include "core/model/numbers.h"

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
  double percent;
};

// The slots of one day, indexed for the placings: each angler's first slot and the number of
// slots of every sub-zone.
class DaySlots {
 public:
  explicit DaySlots(const std::vector<SlotResult>& slots) : m_slots(slots) {
    for (std::size_t i = 0; i < slots.size(); ++i) {
      const SlotResult& slot = slots[i];
      ++m_subZoneSizes[subZoneKey(slot)];
      if (slot.kind == SlotKind::Angler && slot.anglerId) m_firstSlot.try_emplace(*slot.anglerId, i);
    }
  }

  // The number of slots in the sub-zone of the angler's first slot; 0 when he has none.
  int subZoneSizeOf(const std::string& anglerId) const {
    const auto found = m_firstSlot.find(anglerId);
    if (found == m_firstSlot.end()) return 0;
    return m_subZoneSizes.at(subZoneKey(m_slots[found->second]));
  }

 private:
  static std::string subZoneKey(const SlotResult& slot) {
    return slot.zone + '\x1f' + std::to_string(slot.subZone);
  }

  const std::vector<SlotResult>& m_slots;
  std::unordered_map<std::string_view, std::size_t> m_firstSlot;
  std::unordered_map<std::string, int> m_subZoneSizes;
};

double dayPercentage(bool descending, int slotsInSubZone, double dayPoints) {
  const double n = slotsInSubZone;
  const double place = descending ? n + 1 - dayPoints : dayPoints;
  return std::clamp((n + 1 - place) / n * 100, 0.0, 100.0);
}

// The percentages in the competition's angler order.
std::vector<AnglerPercentage> percentagesInOrder(const RuleSet& rules,
                                                 const CompetitionResults& results,
                                                 const Competition& competition) {
  const bool descending = rules.zonePlacing.scheme == PlacingScheme::Descending;
  std::unordered_set<int> cancelledDays;
  for (const CompetitionDay& day : competition.days)
    if (day.cancelled) cancelledDays.insert(day.day);
  std::unordered_map<int, DaySlots> days;
  for (const auto& [day, slots] : results.slots) days.emplace(day, DaySlots(slots));

  std::unordered_map<std::string_view, std::size_t> anglerIndex;
  for (std::size_t i = 0; i < competition.anglers.size(); ++i)
    anglerIndex.try_emplace(competition.anglers[i].id, i);

  std::vector<AnglerPercentage> percentages;
  for (const AnglerResult& result : results.anglers) {
    if (!result.fished || result.averaged) continue;
    const auto angler = anglerIndex.find(result.anglerId);
    if (angler == anglerIndex.end()) continue;
    double sum = 0;
    int counted = 0;
    for (const AnglerDayResult& day : result.days) {
      if (!day.peg || cancelledDays.contains(day.day)) continue;
      const auto slots = days.find(day.day);
      if (slots == days.end()) continue;
      const int size = slots->second.subZoneSizeOf(result.anglerId);
      if (size == 0) continue;
      sum += dayPercentage(descending, size, day.points);
      ++counted;
    }
    if (counted > 0) percentages.push_back({angler->second, sum / counted});
  }
  return percentages;
}

// The letter a division's rules go by: its first letter, A when there is none.
char divisionLetter(std::optional<std::string_view> division) {
  return division && !division->empty() ? division->front() : 'A';
}

std::optional<std::string_view> optionalView(const std::optional<std::string>& text) {
  return text ? std::optional<std::string_view>(*text) : std::nullopt;
}

std::string yearText(int year) {
  std::array<char, 16> digits{};
  const auto end = std::to_chars(digits.data(), digits.data() + digits.size(), year).ptr;
  std::string text(digits.data(), end);
  if (year >= 0 && text.size() < 4) text.insert(0, 4 - text.size(), '0');
  return text;
}

// An angler's highest weighted value of every year he has one, any year.
using YearValues = std::vector<std::pair<int, double>>;

void keepHighest(YearValues& values, int year, double value) {
  for (auto& [y, v] : values) {
    if (y == year) {
      v = std::max(v, value);
      return;
    }
  }
  values.emplace_back(year, value);
}

const double* valueOf(const YearValues& values, int year) {
  for (const auto& [y, v] : values)
    if (y == year) return &v;
  return nullptr;
}

// A cancelled year's value: the mean of the best two of the three years before it.
std::optional<double> fillFromEarlierYears(const YearValues& values, int cancelledYear) {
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
  return round2(std::accumulate(values.begin(), values.end(), 0.0) / best);
}

int valuedYears(const RankingEntry& entry) {
  return static_cast<int>(std::count_if(entry.years.begin(), entry.years.end(),
                                        [](const auto& value) { return value.has_value(); }));
}

// Anglers met at one championship of the ranking year, grouped by the record's name.
struct FirstTimerGroup {
  std::vector<std::string> keys;
  std::unordered_set<std::string> members;
};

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
    const auto range = parseDateRange(competition.dates);
    if (!range) return;
    const double weight = rankingWeight(competition, m_section);
    if (weight == 0) return;
    int year = 0;
    std::from_chars(range->first.data(), range->first.data() + 4, year);
    if (competition.cancelled) {
      if (competition.section && *competition.section == m_section &&
          divisionLetter(optionalView(competition.division)) == m_letter)
        m_cancelledYears.insert(year);
      return;
    }
    const auto results = resultsOrNothing(record);
    if (!results) return;

    const int windowIndex = m_year - year;
    const bool inWindow = windowIndex >= 0 && windowIndex < m_window.years;
    FirstTimerGroup* group = nullptr;
    if (year == m_year) {
      const auto [at, added] = m_groupOf.try_emplace(record.name, m_groups.size());
      if (added) m_groups.emplace_back();
      group = &m_groups[at->second];
    }
    for (const auto& [index, percent] : percentagesInOrder(record.rules, *results, competition)) {
      const Angler& angler = competition.anglers[index];
      std::string key = anglerRankingKey(angler);
      const double value = percent * weight;
      keepHighest(m_allYears[key], year, value);
      if (inWindow) {
        RankingEntry& entry = entryFor(key, angler);
        auto& slot = entry.years[static_cast<std::size_t>(windowIndex)];
        slot = slot ? std::max(*slot, value) : value;
        entry.sources.push_back({record.name, yearText(year), percent, weight});
      }
      if (group && group->members.insert(key).second) group->keys.push_back(std::move(key));
    }
  }

  std::vector<RankingEntry> finish() {
    for (RankingEntry& entry : m_entries) {
      fillCancelledYears(entry);
      entry.points = bestMean(entry, m_window.best);
    }
    if (m_window.best >= 2)
      for (const FirstTimerGroup& group : m_groups) applyFirstTimerRule(group);
    return ordered();
  }

 private:
  RankingEntry& entryFor(const std::string& key, const Angler& angler) {
    const auto [at, added] = m_entryOf.try_emplace(key, m_entries.size());
    if (added) {
      RankingEntry entry;
      entry.key = key;
      entry.name = angler.name;
      entry.affiliationNo = angler.affiliationNo;
      entry.years.assign(static_cast<std::size_t>(m_window.years), std::nullopt);
      entry.filled.assign(static_cast<std::size_t>(m_window.years), false);
      m_entries.push_back(std::move(entry));
    }
    return m_entries[at->second];
  }

  void fillCancelledYears(RankingEntry& entry) const {
    const YearValues& values = m_allYears.at(entry.key);
    for (std::size_t i = 0; i < entry.years.size(); ++i) {
      const int year = m_year - static_cast<int>(i);
      if (entry.years[i] || !m_cancelledYears.contains(year)) continue;
      if (const auto filled = fillFromEarlierYears(values, year)) {
        entry.years[i] = filled;
        entry.filled[i] = true;
      }
    }
  }

  void applyFirstTimerRule(const FirstTimerGroup& group) {
    double sum = 0;
    int experienced = 0;
    for (const std::string& key : group.keys) {
      const auto at = m_entryOf.find(key);
      if (at == m_entryOf.end() || valuedYears(m_entries[at->second]) < 2) continue;
      sum += m_entries[at->second].points;
      ++experienced;
    }
    if (experienced == 0) return;
    const double mean = round2(sum / experienced);
    for (const std::string& key : group.keys) {
      const YearValues& values = m_allYears.at(key);
      const bool onlyThisYear = values.size() == 1 && values.front().first == m_year;
      const auto at = m_entryOf.find(key);
      if (!onlyThisYear || at == m_entryOf.end()) continue;
      RankingEntry& entry = m_entries[at->second];
      entry.points = std::max(entry.points, mean);
      entry.firstTime = true;
    }
  }

  std::vector<RankingEntry> ordered() {
    std::vector<AlphabeticalKey> names;
    names.reserve(m_entries.size());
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
  std::unordered_set<int> m_cancelledYears;
  std::unordered_map<std::string, YearValues> m_allYears;
  std::vector<RankingEntry> m_entries;
  std::unordered_map<std::string, std::size_t> m_entryOf;
  std::vector<FirstTimerGroup> m_groups;
  std::unordered_map<std::string, std::size_t> m_groupOf;
};

}  // namespace

std::unordered_map<std::string, double> rankingPercentages(const RuleSet& rules,
                                                           const CompetitionResults& results,
                                                           const Competition& competition) {
  std::unordered_map<std::string, double> byAngler;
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
  double sectionFactor = 0;
  if (championship.section && *championship.section == section) {
    sectionFactor = 1;
  } else if (championship.section) {
    for (const SectionCrossWeight& cross : kSectionCrossWeights)
      if (cross.list == section && cross.championship == *championship.section)
        sectionFactor = cross.weight;
  }
  const double divisionFactor = divisionLetter(optionalView(championship.division)) == 'A' ? 1 : 0.9;
  return sectionFactor * divisionFactor;
}

std::vector<RankingEntry> nationalRankingList(const std::vector<CompetitionRecord>& records,
                                              std::string_view section,
                                              std::optional<std::string_view> division, int year) {
  RankingListBuilder builder(section, division, year);
  for (const CompetitionRecord& record : records) builder.add(record);
  return builder.finish();
}

}  // namespace kelvora

/*
 * Draws the anglers of a trial into zone groups, gives them pegs for each session, and later turns
 * their placings into marks and a ranked total. drawTrials stores zone, half, pegs and group size
 * in each angler's trial; trialSessionGroups and trialScore read those fields back, the latter
 * together with the places. trialTotals then joins the mark with the ranking list and the
 * selectors' points. Chance enters only through the RandomSource passed in.
 */
#include "core/championships/trials.h"

#include "core/championships/name_order.h"
#include "core/model/numbers.h"

#include <numeric>
#include <unordered_map>

namespace kelvora {
namespace {

// The classes of drawClass, 0 to 4, index the lists in placeAnglers, so this count must grow with
// them.
constexpr int kClassCount = 5;
constexpr int kLastColoursClass = 2;

// 0 Protea, 1 NORVAK, 2 TREVAN A colours, 3 PoC without colours, 4 everyone else.
int drawClass(const Angler& angler) {
  if (angler.trial && angler.trial->colours) {
    const std::string& colours = *angler.trial->colours;
    if (colours == "protea") return 0;
    if (colours == "norvak") return 1;
    if (colours == "trevan") return 2;
  }
  // Colours text other than the three values above also ends up here.
  return angler.isPoc() ? 3 : 4;
}

struct PlacingGroup {
  // Points into the zoneGroups vector of drawTrials, which must outlive this struct and not be
  // resized meanwhile.
  const TrialZoneGroup* group;
  std::vector<std::size_t> anglers;  // indexes into the competition's anglers
  int colours = 0;                   // anglers of the colours classes placed so far
  int ofClass = 0;                   // anglers of the current class placed so far
};

// Whether group a should take the next angler before group b: the lower share of the class, then
// for colours classes the lower share of colours. Shares are compared exactly.
bool takesBefore(const PlacingGroup& a, const PlacingGroup& b, bool coloursClass) {
  const long sizeA = a.group->size;
  const long sizeB = b.group->size;
  // Compares (ofClass + 1) / size of both groups by cross-multiplying, which avoids rounding. The
  // added one is the angler about to be placed, so among empty groups the larger goes first: sizes
  // 5 and 4 compare 1 * 4 with 1 * 5.
  const long classA = (a.ofClass + 1L) * sizeB;
  const long classB = (b.ofClass + 1L) * sizeA;
  if (classA != classB) return classA < classB;
  if (!coloursClass) return false;
  return (a.colours + 1L) * sizeB < (b.colours + 1L) * sizeA;
}

void placeAnglers(const Competition& competition, std::vector<PlacingGroup>& groups,
                  const RandomSource& random) {
  std::vector<std::vector<std::size_t>> byClass(kClassCount);
  for (std::size_t i = 0; i < competition.anglers.size(); ++i)
    byClass[static_cast<std::size_t>(drawClass(competition.anglers[i]))].push_back(i);

  for (int drawnClass = 0; drawnClass < kClassCount; ++drawnClass) {
    const bool coloursClass = drawnClass <= kLastColoursClass;
    // Only the class count starts again; the colours count runs on through the three colours
    // classes, so a group that got a Protea angler is held back when later classes tie.
    for (PlacingGroup& group : groups) group.ofClass = 0;
    for (const std::size_t angler :
         shuffledCopy(byClass[static_cast<std::size_t>(drawnClass)], random)) {
      std::vector<PlacingGroup*> open;
      for (PlacingGroup& group : groups)
        if (static_cast<int>(group.anglers.size()) < group.group->size) open.push_back(&group);
      // Shuffled so that chance, not zone order, settles which of several equal groups takes the
      // angler.
      open = shuffledCopy(std::move(open), random);
      if (open.empty()) continue;  // cannot happen: the sizes add up to the anglers
      // The first of the lowest keeps the shuffled order among equals, as a stable sort would.
      PlacingGroup* chosen = *std::min_element(
          open.begin(), open.end(),
          [&](const PlacingGroup* a, const PlacingGroup* b) { return takesBefore(*a, *b, coloursClass); });
      chosen->anglers.push_back(angler);
      ++chosen->ofClass;
      if (coloursClass) ++chosen->colours;
    }
  }
}

// The pegs of a group's range in the zone it fishes: the whole zone or one half of it.
std::vector<int> pegRange(int zoneFished, std::optional<int> sub, int pegsPerZone) {
  // An odd zone gives its extra peg to the first half, as trialZoneGroups does with its extra
  // angler. Zone 2 with 5 pegs per zone runs from 6 to 10: half 1 gets 6 to 8, half 2 gets 9 and
  // 10.
  const int firstHalf = (pegsPerZone + 1) / 2;
  int from = (zoneFished - 1) * pegsPerZone + 1;
  int to = zoneFished * pegsPerZone;
  if (sub == 1) to = from + firstHalf - 1;
  if (sub == 2) from += firstHalf;
  std::vector<int> pegs;
  for (int peg = from; peg <= to; ++peg) pegs.push_back(peg);
  return pegs;
}

// A session's number of the angler's trial; nothing where it is missing or null.
std::optional<double> sessionValue(const std::optional<SessionNumbers>& numbers, int session) {
  if (!numbers || session < 0 || static_cast<std::size_t>(session) >= numbers->size())
    return std::nullopt;
  return (*numbers)[static_cast<std::size_t>(session)];
}

// 1 for first place down to 1 / of for last; nothing when the session does not count.
std::optional<double> sessionValue(const AnglerTrial& trial, int session) {
  const auto place = sessionValue(trial.places, session);
  const auto of = sessionValue(trial.of, session);
  // Past this test the place lies between 1 and the group size, so the division below cannot be by
  // zero.
  if (!place || !of || *place == 0 || *of == 0 || *place < 1 || *place > *of) return std::nullopt;
  // Third of 10 gives (10 - 3 + 1) / 10 = 0.8.
  return (*of - *place + 1) / *of;
}

}  // namespace

std::vector<TrialZoneGroup> trialZoneGroups(int n) {
  std::vector<TrialZoneGroup> groups;
  if (n <= 0) return groups;
  for (int zone = 1; zone <= kTrialZones; ++zone) {
    // The remainder goes to the lowest zones, one angler each: 22 anglers in four zones make 6, 6,
    // 5 and 5.
    const int size = n / kTrialZones + (zone <= n % kTrialZones ? 1 : 0);
    if (size == 0) continue;
    if (size >= kTrialSplitSize) {
      groups.push_back({zone, 1, (size + 1) / 2, {}});
      groups.push_back({zone, 2, size / 2, {}});
    } else {
      groups.push_back({zone, std::nullopt, size, {}});
    }
  }
  return groups;
}

// Rounds up, so the largest zone group fits: 22 anglers in four zones need 6 pegs per zone.
int trialPegsPerZone(int n) { return n <= 0 ? 0 : (n + kTrialZones - 1) / kTrialZones; }

Competition drawTrials(const Competition& competition, const RandomSource& random) {
  const int n = static_cast<int>(competition.anglers.size());
  std::vector<TrialZoneGroup> zoneGroups = trialZoneGroups(n);
  std::vector<PlacingGroup> groups;
  groups.reserve(zoneGroups.size());
  for (const TrialZoneGroup& group : zoneGroups) groups.push_back({&group, {}, 0, 0});
  placeAnglers(competition, groups, random);

  const int pegsPerZone = trialPegsPerZone(n);
  std::vector<SessionNumbers> pegs(competition.anglers.size(), SessionNumbers(kTrialSessions));
  for (int session = 0; session < kTrialSessions; ++session) {
    for (const PlacingGroup& group : groups) {
      // The drawn zone picks the row and the session the column, so a group moves through the
      // zones together.
      const int zoneFished = kTrialZoneOrder[group.group->zone - 1][session];
      // Shuffled afresh for each session. A group smaller than its range leaves random pegs empty.
      const auto range = shuffledCopy(pegRange(zoneFished, group.group->sub, pegsPerZone), random);
      for (std::size_t i = 0; i < group.anglers.size() && i < range.size(); ++i)
        pegs[group.anglers[i]][static_cast<std::size_t>(session)] = range[i];
    }
  }

  Competition drawn = competition;
  for (const PlacingGroup& group : groups) {
    const double size = group.group->size;
    for (const std::size_t index : group.anglers) {
      Angler& angler = drawn.anglers[index];
      // Starts from the angler's existing trial, so fields not set below, such as colours and
      // selectors' points, are carried over.
      AnglerTrial trial = angler.trial.value_or(AnglerTrial{});
      trial.zone = static_cast<double>(group.group->zone);
      // Null is written for an undivided zone so that a half from an earlier draw does not linger.
      trial.sub = group.group->sub ? Nullable<double>(*group.group->sub) : Nullable<double>::null();
      trial.pegs = pegs[index];
      // The size is that of the half when the zone is split, so a place is measured against the
      // angler's own group.
      trial.of = SessionNumbers(kTrialSessions, size);
      angler.trial = std::move(trial);
    }
  }
  return drawn;
}

std::optional<int> trialZoneForSession(const Angler& angler, int session) {
  if (!angler.trial || !angler.trial->zone || session < 0 || session >= kTrialSessions)
    return std::nullopt;
  // Stored as a double, so it must prove to be a whole number in range before it can index the
  // order table; the negated test also turns NaN away.
  const double zone = *angler.trial->zone;
  // A zone that is not 1 to 4 is no draw this program made.
  if (!(zone >= 1 && zone <= kTrialZones) || zone != std::floor(zone)) return std::nullopt;
  return kTrialZoneOrder[static_cast<int>(zone) - 1][session];
}

std::vector<TrialGroup> trialSessionGroups(const Competition& competition, int session) {
  std::vector<TrialGroup> groups;
  for (const Angler& angler : competition.anglers) {
    const auto zone = trialZoneForSession(angler, session);
    // A zone is found only for an angler with a trial, which makes reading angler.trial here
    // valid.
    const auto peg = zone ? sessionValue(angler.trial->pegs, session) : std::nullopt;
    if (!peg || *peg == 0) continue;
    const double storedSub = angler.trial->sub.valueOr(0);
    const std::optional<int> sub =
        storedSub == 1 || storedSub == 2 ? std::optional<int>(static_cast<int>(storedSub)) : std::nullopt;
    auto group = std::find_if(groups.begin(), groups.end(), [&](const TrialGroup& g) {
      return g.zone == *zone && g.sub.value_or(0) == sub.value_or(0);
    });
    if (group == groups.end()) group = groups.insert(groups.end(), TrialGroup{*zone, sub, {}});
    group->anglers.push_back({*peg, angler});
  }
  // An undivided zone counts as half 0 and so sorts ahead of halves 1 and 2.
  std::stable_sort(groups.begin(), groups.end(), [](const TrialGroup& a, const TrialGroup& b) {
    if (a.zone != b.zone) return a.zone < b.zone;
    return a.sub.value_or(0) < b.sub.value_or(0);
  });
  for (TrialGroup& group : groups)
    std::stable_sort(group.anglers.begin(), group.anglers.end(),
                     [](const TrialGroupAngler& a, const TrialGroupAngler& b) { return a.peg < b.peg; });
  return groups;
}

std::optional<double> trialScore(const Angler& angler) {
  if (!angler.trial) return std::nullopt;
  double mark = 0;
  bool anyCounts = false;
  // Sessions are marked in pairs, each worth up to 20. Values 0.8 and 0.6 average 0.7 and give 14;
  // if only the 0.8 counts, it stands alone and gives 16.
  for (int firstSession = 0; firstSession < kTrialSessions; firstSession += 2) {
    double sum = 0;
    int counted = 0;
    for (int session = firstSession; session < firstSession + 2; ++session) {
      if (const auto value = sessionValue(*angler.trial, session)) {
        sum += *value;
        ++counted;
      }
    }
    if (counted == 0) continue;
    mark += sum / counted * 20;
    anyCounts = true;
  }
  return anyCounts ? std::optional<double>(mark) : std::nullopt;
}

double selectorsMinimumFor(const Angler& angler) {
  // Anglers without colours, or with any others, get the Trevan A minimum.
  const bool nationalColours = angler.trial && angler.trial->colours &&
                               (*angler.trial->colours == "protea" || *angler.trial->colours == "norvak");
  return nationalColours ? kSelectorsMinimumProteaNorvak : kSelectorsMinimumTrevanA;
}

std::vector<TrialTotal> trialTotals(const Competition& competition,
                                    const std::vector<RankingEntry>& rankingList) {
  // The keys are views into rankingList, which outlives the map. If a key occurs twice, the first
  // entry's points stand.
  std::unordered_map<std::string_view, double> pointsOf;
  for (const RankingEntry& entry : rankingList) pointsOf.try_emplace(entry.key, entry.points);

  std::vector<TrialTotal> totals;
  totals.reserve(competition.anglers.size());
  for (const Angler& angler : competition.anglers) {
    TrialTotal total;
    total.anglerId = angler.id;
    const auto found = pointsOf.find(anglerRankingKey(angler));
    if (found != pointsOf.end()) total.ranking = found->second;
    if (angler.trial) {
      total.tarnby = angler.trial->tarnby.get();
      total.selectors = angler.trial->selectors.get();
    }
    total.trials = trialScore(angler);
    // The higher of the two figures supplies the share, and a tie goes to the ranking. Tarnby 80
    // against ranking 75.5 gives 80 * 0.4 = 32.
    if (total.tarnby && (!total.ranking || *total.tarnby > *total.ranking)) {
      total.shareFrom = TrialShareFrom::Tarnby;
      total.rankingShare = round2(*total.tarnby * 0.4);
    } else if (total.ranking) {
      total.shareFrom = TrialShareFrom::Ranking;
      total.rankingShare = round2(*total.ranking * 0.4);
    }
    // Missing trials or selectors' points count as 0 here, while their own fields stay empty.
    total.total = round2(total.rankingShare + total.trials.value_or(0) + total.selectors.value_or(0));
    totals.push_back(std::move(total));
  }

  // Stable, so anglers with equal totals stay in competition order.
  std::stable_sort(totals.begin(), totals.end(),
                   [](const TrialTotal& a, const TrialTotal& b) { return a.total > b.total; });
  for (std::size_t i = 0; i < totals.size(); ++i) {
    // Exact comparison works because both totals went through round2. Totals 90, 85, 85, 70 get
    // positions 1, 2, 2, 4.
    const bool sharesPlace = i > 0 && totals[i].total == totals[i - 1].total;
    totals[i].position = sharesPlace ? totals[i - 1].position : static_cast<double>(i + 1);
  }
  return totals;
}

}  // namespace kelvora

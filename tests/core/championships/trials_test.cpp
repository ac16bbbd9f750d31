/*
 * Checks the selection trials from the draw to the final ranking. The draw splits trialists into
 * four zones, gives each a peg for four sessions and moves the groups to another zone every
 * session; scores then turn places into points, and totals add the selectors' marks and a share of
 * the ranking or Tarnby points. Randomness comes in through a RandomSource, so a scripted source
 * can pin the order of reads and a seeded one can drive larger draws. Exact results are compared
 * only for scripted draws, while seeded draws are checked for rules that must hold whatever the
 * numbers.
 */
#include "core/championships/trials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace kelvora {
namespace {

// A scripted source: the value of each read by its index, 0 where the script is silent.
struct ScriptedSource {
  std::vector<std::pair<int, double>> script;
  // Shared with the lambda that source() returns, so the count is still visible here after the
  // draw has used its own copy of the source. It also means that two sources from one script
  // continue the same count.
  std::shared_ptr<int> reads = std::make_shared<int>(0);

  RandomSource source() const {
    return [script = script, reads = reads]() {
      const int read = (*reads)++;
      for (const auto& [index, value] : script)
        if (index == read) return value;
      return 0.0;
    };
  }
};

// A small deterministic source for the larger draws.
RandomSource seeded(std::uint64_t seed) {
  // The multiplication wraps around, which is well defined for unsigned integers. Shifting by 11
  // leaves 53 bits, which a double holds exactly, and dividing by 2 to the power 53 keeps the
  // value in [0, 1).
  return [state = seed]() mutable {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
}

// The trial record exists only when colours are given. Tests that read or set other trial fields
// must first run a draw or assign an AnglerTrial themselves.
Angler trialist(std::string id, std::optional<std::string> colours = std::nullopt,
                bool poc = false) {
  Angler angler;
  angler.id = std::move(id);
  angler.name = angler.id;
  angler.teamId = nullptr;
  if (poc) angler.poc = true;
  if (colours) {
    angler.trial = AnglerTrial{};
    angler.trial->colours = *colours;
  }
  return angler;
}

Competition trials(int n) {
  Competition competition;
  competition.level = "Nasionale Proewe";
  for (int i = 0; i < n; ++i) competition.anglers.push_back(trialist("t" + std::to_string(i)));
  return competition;
}

// Needs an angler with drawn pegs, since both optionals are dereferenced unchecked. An empty peg
// becomes -1, which no range of real pegs contains, so it fails the checks instead of passing
// unseen.
std::vector<int> pegsOf(const Angler& angler) {
  std::vector<int> out;
  for (const auto& peg : *angler.trial->pegs) out.push_back(static_cast<int>(peg.value_or(-1)));
  return out;
}

// Sizes differ by at most one, with the larger zones first: 57 gives 15, 14, 14 and 14. A zone of
// 14 is split into two sub-zones and one of 13 is not, which is why 55 ends in an undivided zone.
// Pegs per zone is a quarter of the field rounded up, so the fullest zone fits, and zones that
// would be empty are left out.
TEST(TrialZoneGroups, ZoneSizesAndSplits) {
  struct Case {
    int n;
    std::vector<std::tuple<int, std::optional<int>, int>> groups;  // zone, sub, size
    int pegsPerZone;
  };
  const std::optional<int> none;
  const Case cases[] = {
      {10, {{1, none, 3}, {2, none, 3}, {3, none, 2}, {4, none, 2}}, 3},
      {57, {{1, 1, 8}, {1, 2, 7}, {2, 1, 7}, {2, 2, 7}, {3, 1, 7}, {3, 2, 7}, {4, 1, 7}, {4, 2, 7}}, 15},
      {55, {{1, 1, 7}, {1, 2, 7}, {2, 1, 7}, {2, 2, 7}, {3, 1, 7}, {3, 2, 7}, {4, none, 13}}, 14},
      {2, {{1, none, 1}, {2, none, 1}}, 1},
      {0, {}, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::tuple<int, std::optional<int>, int>> groups;
    for (const TrialZoneGroup& group : trialZoneGroups(c.n))
      groups.emplace_back(group.zone, group.sub, group.size);
    EXPECT_EQ(groups, c.groups) << c.n;
    EXPECT_EQ(trialPegsPerZone(c.n), c.pegsPerZone) << c.n;
  }
}

// With zeros the list 0 1 2 3 becomes 3 1 2 0, then 2 1 3 0, then 1 2 3 0. With 0.999 each index
// draws itself, for example 0.999 times 4 cut down to 3, and nothing moves.
TEST(ShuffledCopy, SwapsEachIndexFromTheLastWithADrawnOne) {
  EXPECT_EQ(shuffledCopy(std::vector<int>{0, 1, 2, 3}, [] { return 0.0; }),
            (std::vector<int>{1, 2, 3, 0}));
  EXPECT_EQ(shuffledCopy(std::vector<int>{0, 1, 2, 3}, [] { return 0.999; }),
            (std::vector<int>{0, 1, 2, 3}));
  // A source outside [0, 1) cannot reach past the list.
  EXPECT_EQ(shuffledCopy(std::vector<int>{0, 1, 2}, [] { return 1.0; }),
            (std::vector<int>{0, 1, 2}));
  // A negative value acts as 0, so this is the all-zero result for three elements.
  EXPECT_EQ(shuffledCopy(std::vector<int>{0, 1, 2}, [] { return -5.0; }),
            (std::vector<int>{1, 2, 0}));
}

// Five trialists: one with Protea colours, one PoC, three others. Zones take 2, 1, 1 and 1; two
// pegs a zone.
Competition fiveTrialists() {
  Competition competition = trials(0);
  competition.anglers = {trialist("protea", "protea"), trialist("poc", std::nullopt, true),
                         trialist("a"), trialist("b"), trialist("c")};
  return competition;
}

TEST(DrawTrials, ReadsTheSourceInTheDrawsOrder) {
  // All zeros: every shuffle moves the first element to the end.
  ScriptedSource zeros;
  const Competition drawn = drawTrials(fiveTrialists(), zeros.source());
  // Pins how many numbers a draw consumes. One read more or less would shift every later one, and
  // the same source would then give a different draw.
  EXPECT_EQ(*zeros.reads, 27);
  struct Expected {
    double zone;
    std::vector<int> pegs;
    double of;
  };
  // Two pegs a zone make pegs 1 to 8. Start zone 1 fishes zones 1, 3, 2 and 4, so its pegs come
  // from 1-2, 5-6, 3-4 and 7-8. Zeros reverse each pair, so the first angler of a group gets the
  // higher peg, and a lone angler gets it in every session.
  const Expected expected[] = {
      {1, {2, 6, 4, 8}, 2}, {1, {1, 5, 3, 7}, 2}, {2, {4, 8, 2, 6}, 1},
      {3, {6, 2, 8, 4}, 1}, {4, {8, 4, 6, 2}, 1},
  };
  for (std::size_t i = 0; i < 5; ++i) {
    const Angler& angler = drawn.anglers[i];
    SCOPED_TRACE(angler.id);
    ASSERT_TRUE(angler.trial);
    EXPECT_EQ(*angler.trial->zone, expected[i].zone);
    EXPECT_TRUE(angler.trial->sub.isNull());
    EXPECT_EQ(pegsOf(angler), expected[i].pegs);
    // The group size is stored once for each session, because the score later weighs a place
    // against it.
    EXPECT_EQ(*angler.trial->of, SessionNumbers(4, expected[i].of));
  }

  // Read 6 is the first of the shuffle of the last class's anglers: 0.999 keeps "c" in place, so
  // "b" goes first and the groups fill b, a, c instead of a, b, c.
  ScriptedSource script{{{6, 0.999}}};
  const Competition reordered = drawTrials(fiveTrialists(), script.source());
  EXPECT_EQ(*script.reads, 27);
  EXPECT_EQ(*reordered.anglers[2].trial->zone, 4);
  EXPECT_EQ(*reordered.anglers[3].trial->zone, 3);
  EXPECT_EQ(*reordered.anglers[4].trial->zone, 2);
}

// The three sizes cover undivided zones, a mix of divided and undivided ones, and zones with an
// odd number of pegs.
TEST(DrawTrials, EverySessionGivesEachGroupDistinctPegsInTheZoneItFishes) {
  for (const int n : {10, 55, 57}) {
    SCOPED_TRACE(n);
    const Competition drawn = drawTrials(trials(n), seeded(static_cast<std::uint64_t>(n)));
    const int pegsPerZone = trialPegsPerZone(n);
    // The first sub-zone takes the extra peg when the number is odd: 15 pegs split into 1 to 8 and
    // 9 to 15, which suits groups of 8 and 7.
    const int firstHalf = (pegsPerZone + 1) / 2;
    for (int session = 0; session < 4; ++session) {
      std::set<int> taken;
      for (const Angler& angler : drawn.anglers) {
        const int peg = pegsOf(angler)[static_cast<std::size_t>(session)];
        // The range must come from the zone fished in this session, not from the start zone stored
        // on the angler. The sub-zone number stays the same wherever the group goes.
        const int zone = *trialZoneForSession(angler, session);
        int from = (zone - 1) * pegsPerZone + 1;
        int to = zone * pegsPerZone;
        if (angler.trial->sub.valueOr(0) == 1) to = from + firstHalf - 1;
        if (angler.trial->sub.valueOr(0) == 2) from += firstHalf;
        EXPECT_GE(peg, from);
        EXPECT_LE(peg, to);
        EXPECT_TRUE(taken.insert(peg).second) << "peg " << peg << " twice";
      }
      // The set covers the whole field, so this also rules out two groups sharing a peg, not just
      // two anglers of one group.
      EXPECT_EQ(static_cast<int>(taken.size()), n);
    }
  }
}

TEST(DrawTrials, ZonesRotateBetweenSessions) {
  const Competition drawn = drawTrials(trials(8), seeded(3));
  for (const Angler& angler : drawn.anglers) {
    // Only start zone 2 is followed. Eight trialists make two per zone, so two anglers reach the
    // checks below.
    if (*angler.trial->zone != 2) continue;
    EXPECT_EQ(trialZoneForSession(angler, 0), 2);
    EXPECT_EQ(trialZoneForSession(angler, 1), 4);
    EXPECT_EQ(trialZoneForSession(angler, 2), 1);
    EXPECT_EQ(trialZoneForSession(angler, 3), 3);
    EXPECT_GE(pegsOf(angler)[1], 3 * 2 + 1);  // session 1 lies in zone 4: pegs 3P + 1 to 4P
  }
  EXPECT_EQ(trialZoneForSession(trialist("undrawn"), 0), std::nullopt);
}

// The four join 40 others at indexes 0, 9, 18 and 27, which makes 44 trialists and undivided zones
// of 11. Twenty seeds make it unlikely that an even spread is mere luck.
TEST(DrawTrials, ColoursAreSpreadOverTheGroups) {
  for (std::uint64_t seed = 1; seed <= 20; ++seed) {
    Competition competition = trials(40);
    for (int i = 0; i < 4; ++i)
      competition.anglers.insert(competition.anglers.begin() + i * 9,
                                 trialist("protea" + std::to_string(i), "protea"));
    const Competition drawn = drawTrials(competition, seeded(seed));
    // Five counters because zones are numbered from 1; index 0 has to stay 0.
    std::vector<int> perZone(5, 0);
    for (const Angler& angler : drawn.anglers)
      if (angler.id.starts_with("protea")) ++perZone[static_cast<std::size_t>(*angler.trial->zone)];
    EXPECT_EQ(perZone, (std::vector<int>{0, 1, 1, 1, 1})) << "seed " << seed;
  }
}

TEST(DrawTrials, ANewDrawKeepsPlacesAndMarksButReplacesTheDraw) {
  Competition competition = trials(6);
  // A reference into the input competition, which the draw takes without changing, so it still
  // holds the old values when the result is compared with it below.
  AnglerTrial& trial = competition.anglers[0].trial.emplace();
  trial.colours = std::string("trevan");
  trial.zone = 4.0;
  trial.sub = 2.0;
  // Six trialists use only pegs 1 to 8 in groups of at most two, so 99 and the 20 below cannot
  // come back by chance from a new draw.
  trial.pegs = SessionNumbers{99, 99, 99, 99};
  trial.of = SessionNumbers{20, 20, 20, 20};
  trial.places = SessionNumbers{1, std::nullopt, 3, 4};
  trial.selectors = 16.5;
  trial.tarnby = 40.0;
  const Competition redrawn = drawTrials(competition, seeded(9));
  const Angler& drawn = redrawn.anglers[0];
  ASSERT_TRUE(drawn.trial);
  EXPECT_EQ(drawn.trial->colours, trial.colours);
  EXPECT_EQ(drawn.trial->places, trial.places);
  EXPECT_EQ(drawn.trial->selectors, trial.selectors);
  EXPECT_EQ(drawn.trial->tarnby, trial.tarnby);
  EXPECT_TRUE(drawn.trial->sub.isNull());
  EXPECT_NE(drawn.trial->pegs, trial.pegs);
  EXPECT_NE(drawn.trial->of, trial.of);
  EXPECT_EQ(competition.anglers[0].trial->zone, 4.0);  // the input is left alone
}

Angler drawnTrialist(std::string id, double zone, Nullable<double> sub, SessionNumbers pegs) {
  Angler angler = trialist(std::move(id));
  angler.trial = AnglerTrial{};
  angler.trial->zone = zone;
  angler.trial->sub = sub;
  angler.trial->pegs = std::move(pegs);
  return angler;
}

// A peg of 0 means not drawn for that session, so that angler is left out. Groups nobody is in are
// left out too, which makes session 2 empty.
TEST(TrialSessionGroups, ByZoneFishedThenSubZoneEachByPeg) {
  Competition competition = trials(0);
  competition.anglers = {
      drawnTrialist("z3-sub2", 3, 2.0, {40, 10, 0, 0}),
      drawnTrialist("z1-late", 1, nullptr, {3, 25, 0, 0}),
      drawnTrialist("z3-sub1", 3, 1.0, {35, 2, 0, 0}),
      drawnTrialist("z1-early", 1, nullptr, {1, 27, 0, 0}),
      drawnTrialist("no-peg", 1, nullptr, {0, 0, 0, 0}),
      trialist("undrawn"),
  };
  // Writes each group as zone, sub-zone and members in order, with 0 for an undivided zone, so a
  // whole session compares as a few strings.
  const auto describe = [&](int session) {
    std::vector<std::string> out;
    for (const TrialGroup& group : trialSessionGroups(competition, session)) {
      std::string line = std::to_string(group.zone) + "/" + std::to_string(group.sub.value_or(0)) + ":";
      for (const TrialGroupAngler& member : group.anglers) line += " " + member.angler.id;
      out.push_back(line);
    }
    return out;
  };
  EXPECT_EQ(describe(0), (std::vector<std::string>{"1/0: z1-early z1-late", "3/1: z3-sub1", "3/2: z3-sub2"}));
  // In session 1 start zone 3 fishes zone 1 and start zone 1 fishes zone 3.
  EXPECT_EQ(describe(1), (std::vector<std::string>{"1/1: z3-sub1", "1/2: z3-sub2", "3/0: z1-late z1-early"}));
  EXPECT_TRUE(describe(2).empty());
}

TEST(TrialScore, TheMeanOfEachDaysCountingSessionsTimesTwenty) {
  using S = SessionNumbers;
  const std::optional<double> none;
  struct Case {
    const char* what;
    S places;
    S of;
    std::optional<double> expected;
  };
  const Case cases[] = {
      {"1 of 10 and 10 of 10 on day 1", {1, 10, none, none}, {10, 10, 10, 10}, 11},
      {"only day 2 session 1: 3 of 5", {none, none, 3, none}, {10, 10, 5, 10}, 12},
      {"both days first", {1, 1, 1, 1}, {8, 8, 8, 8}, 40},
      {"a place above of does not count", {11, none, 3, none}, {10, 10, 5, 10}, 12},
      {"place 0 does not count", {0, none, 3, none}, {10, 10, 5, 10}, 12},
      {"a place below 1 does not count", {0.5, none, 3, none}, {10, 10, 5, 10}, 12},
      {"an empty of does not count", {1, none, 3, none}, {none, 10, 5, 10}, 12},
      {"nothing counts", {none, none, none, none}, {10, 10, 10, 10}, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Angler angler = trialist("a");
    angler.trial = AnglerTrial{};
    angler.trial->places = c.places;
    angler.trial->of = c.of;
    const auto score = trialScore(angler);
    // Must be an assert: it stops the test before an empty expected value is dereferenced. No
    // counting session at all gives no score, which differs from a score of 0.
    ASSERT_EQ(score.has_value(), c.expected.has_value());
    if (score) {
      EXPECT_NEAR(*score, *c.expected, 1e-12);
    }
  }
  EXPECT_EQ(trialScore(trialist("never")), std::nullopt);
}

TEST(SelectorsMinimumFor, NationalColoursNeedSeventeen) {
  EXPECT_EQ(selectorsMinimumFor(trialist("a", "protea")), 17);
  EXPECT_EQ(selectorsMinimumFor(trialist("a", "norvak")), 17);
  EXPECT_EQ(selectorsMinimumFor(trialist("a", "trevan")), 15);
  EXPECT_EQ(selectorsMinimumFor(trialist("a")), 15);
}

// The share is 40 percent of the higher of the two points, rounded to two decimals: 30.0125 gives
// 12.005 and so 12.01. Without either the share is 0, and 40 from the trials plus 16.5 from the
// selectors makes 56.5.
TEST(TrialTotals, RankingOrTarnbyShareTrialsAndSelectors) {
  struct Case {
    const char* what;
    std::optional<double> ranking;
    std::optional<double> tarnby;
    std::optional<double> selectors;
    bool placed;  // first of 10 in every session: trials 40
    std::optional<TrialShareFrom> shareFrom;
    double share;
    double total;
  };
  const Case cases[] = {
      {"ranking only", 45.5, std::nullopt, std::nullopt, false, TrialShareFrom::Ranking, 18.2, 18.2},
      {"equal points: the ranking counts", 45.5, 45.5, std::nullopt, false, TrialShareFrom::Ranking,
       18.2, 18.2},
      {"a higher Tarnby point counts", 45.5, 50.0, std::nullopt, false, TrialShareFrom::Tarnby, 20, 20},
      {"Tarnby without ranking", std::nullopt, 50.0, std::nullopt, false, TrialShareFrom::Tarnby, 20, 20},
      {"halves round up", 30.0125, std::nullopt, std::nullopt, false, TrialShareFrom::Ranking, 12.01,
       12.01},
      {"on neither list", std::nullopt, std::nullopt, 16.5, true, std::nullopt, 0, 56.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Competition competition = trials(0);
    Angler angler = trialist("a");
    // The ranking is looked up by "#" and this number, so it must agree with the key of the entry
    // built below.
    angler.affiliationNo = 501;
    angler.trial = AnglerTrial{};
    if (c.tarnby) angler.trial->tarnby = *c.tarnby;
    if (c.selectors) angler.trial->selectors = *c.selectors;
    if (c.placed) {
      angler.trial->places = SessionNumbers{1, 1, 1, 1};
      angler.trial->of = SessionNumbers{10, 10, 10, 10};
    }
    competition.anglers.push_back(angler);
    std::vector<RankingEntry> list;
    if (c.ranking) {
      RankingEntry entry;
      entry.key = "#501";
      entry.points = *c.ranking;
      list.push_back(entry);
    }
    const auto totals = trialTotals(competition, list);
    ASSERT_EQ(totals.size(), 1u);
    // The ranking points are reported even where the Tarnby points supply the share.
    EXPECT_EQ(totals[0].ranking, c.ranking);
    EXPECT_EQ(totals[0].shareFrom, c.shareFrom);
    EXPECT_DOUBLE_EQ(totals[0].rankingShare, c.share);
    EXPECT_DOUBLE_EQ(totals[0].total, c.total);
  }
}

// Without a number the key is the name, trimmed and in lower case. The values are exact in binary,
// so 18 + 18.25 ties precisely on both sides. The tied pair shares position 1, and the next gets
// 3.
TEST(TrialTotals, MatchedByNameWithoutANumberAndEqualTotalsShare) {
  Competition competition = trials(0);
  const auto withMarks = [](std::string id, std::string name, double selectors) {
    Angler angler = trialist(std::move(id));
    angler.name = std::move(name);
    angler.trial = AnglerTrial{};
    angler.trial->selectors = selectors;
    return angler;
  };
  competition.anglers = {withMarks("low", "Low", 10), withMarks("first", " Jan Smit", 18),
                         withMarks("second", "Second", 18 + 18.25), withMarks("third", "Third", 5)};
  RankingEntry jan;
  jan.key = "jan smit";
  jan.points = 45.625;  // share 18.25
  const auto totals = trialTotals(competition, {jan});
  std::vector<std::pair<std::string, double>> order;
  for (const TrialTotal& total : totals) order.emplace_back(total.anglerId, total.position);
  EXPECT_EQ(order, (std::vector<std::pair<std::string, double>>{
                       {"first", 1}, {"second", 1}, {"low", 3}, {"third", 4}}));
  EXPECT_DOUBLE_EQ(totals[0].total, 36.25);
}

}  // namespace
}  // namespace kelvora

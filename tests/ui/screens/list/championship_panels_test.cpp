// The Halvard Cup and ranking-list panels over stored championships across years, with their
// computations held by the test so that it decides which one finishes first.
#include "ui/screens/list/championship_panels.h"

#include "core/model/numbers.h"
#include "support/await_call.h"
#include "support/championship_fixtures.h"
#include "support/ui/services_harness.h"
#include "ui/widgets/input_fields.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

using namespace kelvora::test;

// Keeps every computation until the test runs it.
struct HeldRunner {
  // The two halves are kept apart as the panel handed them over; the test calls both itself, on
  // its own thread, so nothing runs behind its back.
  struct Job {
    std::function<void()> work;
    std::function<void()> finished;
  };
  std::vector<Job> jobs;
  PanelRunner runner() {
    // The returned function keeps a pointer to this object, so the HeldRunner must outlive each
    // panel it is given to. Here it is a fixture member and the panels are locals of the tests.
    return [this](std::function<void()> work, std::function<void()> finished) {
      jobs.push_back({std::move(work), std::move(finished)});
    };
  }
  void runAll() {
    // The list is taken out before the walk: a finished callback that asks for another computation
    // pushes into jobs, which would otherwise invalidate the loop. Such a new job waits for the
    // next runAll.
    auto taken = std::move(jobs);
    jobs.clear();
    for (auto& job : taken) {
      job.work();
      job.finished();
    }
  }
};

ChampionshipInfo held(std::string name, std::string section, std::string division, int year,
                      bool cancelled = false) {
  ChampionshipInfo info;
  info.name = std::move(name);
  info.section = std::move(section);
  info.division = std::move(division);
  // A full ISO date is built from the year, so 2025 becomes "2025-04-05".
  info.dates = std::to_string(year) + "-04-05";
  info.cancelled = cancelled;
  return info;
}

class ChampionshipPanelsTest : public ::testing::Test {
protected:
  void SetUp() override {
    // The mix is chosen for the ranking: seniors have results in 2022, 2023 and 2025 with a
    // cancelled, empty 2024 between them, and "Best" appears among the veterans in 2025 only. The
    // two team championships, one of them cancelled, feed the cup.
    records = {
        rankedChampionship(held("SA 2022", "seniors", "A", 2022), {{"Jan", 70, 40100}}),
        rankedChampionship(held("SA 2023", "seniors", "A", 2023), {{"Jan", 60, 40100}}),
        rankedChampionship(held("SA 2024", "seniors", "A&B", 2024, true), {}),
        rankedChampionship(held("SA 2025", "seniors", "A", 2025), {{"Jan", 80, 40100}}),
        rankedChampionship(held("Vets 2024", "veterans", "A", 2024), {{"X", 40}, {"Z", 53}}),
        rankedChampionship(held("Vets 2025", "veterans", "A", 2025),
                           {{"X", 40}, {"Z", 50}, {"Best", 100}}),
        teamChampionship(held("Cup masters", "masters", "A", 2025), {{"Gauteng A", 10}, {"Vrystaat", 4}}),
        teamChampionship(held("Cup ladies", "ladies", "A", 2025, true), {{"Vrystaat", 9}, {"Gauteng", 3}}),
    };
    // Ids "c0" to "c7" follow the order of the records. Each save is awaited, and a failed one
    // ends SetUp with a fatal failure, so the test body is not run on half a store.
    for (std::size_t i = 0; i < records.size(); ++i) {
      records[i].id = "c" + std::to_string(i);
      ids.push_back(records[i].id);
      ASSERT_TRUE((awaitCall<StoreResult<HostDone>>(
                       [&](auto done) { harness->store().save(records[i], done); }))
                      .ok());
    }
  }

  void settle() { harness.advanceAndSettle(0); }

  static QString cellText(QTableWidget* table, int row, int column) {
    // A cell that was never given an item yields a null pointer; it reads here as empty text, the
    // same as an item without text.
    QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
  }

  ServicesHarness harness;
  HeldRunner held_;
  std::vector<CompetitionRecord> records;
  std::vector<std::string> ids;
};

TEST_F(ChampionshipPanelsTest, TheHalvardCupTableOfAYear) {
  harness->language().setLang(Language::en);
  struct Case {
    const char* year;
    bool hasTable;
  };
  // 2025 has team championships to count, 2023 has none. Both must deliver standings, but only the
  // first shows a table.
  for (const Case c : {Case{"2025", true}, Case{"2023", false}}) {
    SCOPED_TRACE(c.year);
    HalvardCupPanel panel(*harness, QString::fromLatin1(c.year));
    panel.setRunner(held_.runner());
    auto withMissing = ids;
    // An id the store does not hold must not keep the panel from computing the others.
    withMissing.push_back("no-longer-stored");
    panel.setIds(withMissing);
    EXPECT_FALSE(panel.standings()) << "nothing before the first opening";
    panel.setOpen(true);
    // The job does not have to be there as soon as the panel opens, so the event loop is turned
    // until the runner has been handed one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !held_.jobs.empty(); }));
    held_.runAll();
    ASSERT_TRUE(panel.standings());
    // The panel itself is never shown, so isVisible would be false in both cases; isVisibleTo asks
    // about the table relative to its panel.
    EXPECT_EQ(panel.table()->isVisibleTo(&panel), c.hasTable);
    if (!c.hasTable) continue;
    QTableWidget* table = panel.table();
    ASSERT_EQ(table->rowCount(), 2);
    // The team was stored as "Gauteng A" and is listed under "Gauteng", without its team letter.
    EXPECT_EQ(cellText(table, 0, 1), QStringLiteral("Gauteng"));
    // The cancelled ladies' championship gives no one points.
    const QString points = QString::fromStdString(formatNumber(championPlacingPoints(1, 2)));
    // Gauteng A has place 1, its 10 beating the 4 of Vrystaat, the second of the two teams.
    EXPECT_EQ(cellText(table, 0, 2), QStringLiteral("Cup masters: 1 → ") + points);
    EXPECT_FALSE(cellText(table, 1, 2).contains(QStringLiteral("Cup ladies")));
  }
}

TEST_F(ChampionshipPanelsTest, TheRankingListWithAFilledYearAndAFirstTimer) {
  harness->language().setLang(Language::en);
  RankingListPanel panel(*harness);
  panel.setRunner(held_.runner());
  panel.setIds(ids);
  panel.setOpen(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !held_.jobs.empty(); }));
  held_.runAll();
  QTableWidget* table = panel.table();
  // Without any choice made the list is for seniors, so the veterans in the same store add no rows
  // and Jan stands alone.
  ASSERT_EQ(table->rowCount(), 1);
  // Three leading columns, the four years 2025 back to 2022, and one closing column. The cancelled
  // 2024 keeps its column.
  EXPECT_EQ(table->columnCount(), 3 + 4 + 1);
  EXPECT_EQ(table->horizontalHeaderItem(3)->text(), QStringLiteral("2025"));
  EXPECT_EQ(table->horizontalHeaderItem(4)->text(), QStringLiteral("2024"));
  EXPECT_EQ(cellText(table, 0, 2), QStringLiteral("40100"));
  // Jan has no result for the cancelled 2024, so the year is filled with 65, the mean of his 70 in
  // 2022 and 60 in 2023. The asterisk marks the filled value and the tooltip explains it.
  EXPECT_EQ(cellText(table, 0, 4), QStringLiteral("65%*"));
  EXPECT_EQ(table->item(0, 4)->toolTip(), harness->language().t()(TextKey::rankingFilledTitle));
  EXPECT_EQ(cellText(table, 0, 6), QStringLiteral("70%"));
  EXPECT_TRUE(table->item(0, 1)->toolTip().contains(QStringLiteral("SA 2025: 80% × 100%")));

  // The choice's signal is emitted directly in place of a user's pick. The next line runs the held
  // job without waiting, so the panel must have queued it by then.
  Q_EMIT panel.sectionChoice()->valueChosen(QStringLiteral("veterans"));
  held_.runAll();
  // Without this flag the loop would pass silently if "Best" were missing from the table.
  bool firstTimerMarked = false;
  for (int row = 0; row < table->rowCount(); ++row)
    if (cellText(table, row, 1) == QStringLiteral("Best")) {
      EXPECT_TRUE(cellText(table, row, table->columnCount() - 1).endsWith(QStringLiteral("†")));
      EXPECT_EQ(cellText(table, row, 2), QString());
      firstTimerMarked = true;
    }
  EXPECT_TRUE(firstTimerMarked);
}

TEST_F(ChampionshipPanelsTest, TheYearFieldKeepsTheYearOnInputThatIsNoYear) {
  RankingListPanel panel(*harness);
  panel.setRunner(held_.runner());
  panel.setOpen(true);
  // Backspace empties the field first, so the case "" tests the empty field itself. No job is run
  // here: the year is the panel's own state and does not depend on a result.
  for (const char* typed : {"", "0", "abc"}) {
    panel.yearField()->selectAll();
    QTest::keyClick(panel.yearField(), Qt::Key_Backspace);
    QTest::keyClicks(panel.yearField(), QString::fromLatin1(typed));
    EXPECT_EQ(panel.year(), 2025) << typed;
  }
  Q_EMIT panel.sectionChoice()->valueChosen(QStringLiteral("disabled"));
  EXPECT_FALSE(panel.divisionChoice()->isVisibleTo(&panel));
  Q_EMIT panel.sectionChoice()->valueChosen(QStringLiteral("juniors"));
  EXPECT_TRUE(panel.divisionChoice()->isVisibleTo(&panel));
  // Hiding the division for the disabled section must not lose it: "A" is back in force with
  // juniors.
  EXPECT_EQ(panel.division(), "A");
}

TEST_F(ChampionshipPanelsTest, ANewerRequestWinsOverAnOlderSlowOne) {
  RankingListPanel panel(*harness);
  panel.setRunner(held_.runner());
  panel.setIds(ids);
  panel.setOpen(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !held_.jobs.empty(); }));
  // Selecting everything makes the typed digits replace 2025 instead of being added to it.
  panel.yearField()->selectAll();
  QTest::keyClicks(panel.yearField(), QStringLiteral("2023"));
  ASSERT_EQ(panel.year(), 2023);
  // The newest finishes first, the one for 2025 last.
  auto jobs = std::move(held_.jobs);
  // A moved-from vector has no guaranteed content, so it is emptied explicitly before the panel
  // may queue more.
  held_.jobs.clear();
  for (auto job = jobs.rbegin(); job != jobs.rend(); ++job) {
    job->work();
    job->finished();
  }
  // The expected list is computed directly from the records for 2023. Had the late result for 2025
  // been accepted, it would have replaced this one.
  EXPECT_EQ(panel.entries(), nationalRankingList(records, "seniors", "A", 2023));
}

}  // namespace
}  // namespace kelvora

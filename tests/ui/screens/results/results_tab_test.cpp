// The results tab over a championship whose places are known: the team and individual tables'
// rows and marks, the cup column at a national championship only, the medals view coming and
// going with the rule set's medals, and every report button giving a PDF.
#include "ui/screens/results/results_tab.h"

#include "support/championship_fixtures.h"
#include "support/ui/results_records.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "ui/reports/report_fixtures.h"
#include "ui/screens/results/heavy_fish_panel.h"
#include "ui/screens/results/medals_panel.h"
#include "ui/screens/results/result_table.h"
#include "ui/widgets/card.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/pdf_button.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace kelvora {
namespace {

// Checks the results tab against championships with known standings, mostly by reading the
// ScreenTable content behind its table models instead of painted cells. The fixture creates
// services, host and tab and attaches the tab, so its tests start with a small championship
// already shown; tests needing another level or field build the same three objects themselves. A
// test either changes host.record and calls host.show(), or goes through host.actions(), and then
// reads models, panels and buttons again. Cells are addressed by plain column index, so adding or
// moving a column shifts these expectations.
class ResultsTabTest : public ::testing::Test {
protected:
  // The tab member is already built when this body runs. The language is set before attach(), so
  // the tables that the tests read have English texts.
  explicit ResultsTabTest(CompetitionRecord record = test::smallChampionship()) : host(std::move(record)) {
    services->language().setLang(Language::en);
    host.attach(&tab);
  }

  // The row whose column holds the text.
  static const std::vector<ScreenCell>* rowWith(const ScreenTable& table, std::size_t column, const QString& text) {
    // The first match wins, and no match gives null. The pointer aims into the table's own rows,
    // so use it only until the model's content changes.
    for (const auto& row : table.rows)
      if (row.at(column).text == text) return &row;
    return nullptr;
  }

  // The tab is initialised from the services and the host's actions, so it must be declared after
  // both; it is then also destroyed first.
  test::ServicesHarness services;
  test::TabHost host;
  ResultsTab tab{*services, host.actions()};
};

TEST_F(ResultsTabTest, TeamTableListsTeamsByPlaceWithDayPointsAndPlaces) {
  const ScreenTable& table = tab.teamModel()->content();
  QStringList heads;
  for (const ScreenColumn& column : table.columns) heads << column.head;
  EXPECT_EQ(heads, (QStringList{u"Pos."_s, u"Team"_s, u"Day 1"_s, u"Day 2"_s, u"Fish"_s, u"Weight (kg)"_s,
                                u"Points"_s, u"Halvard Cup"_s}));
  ASSERT_EQ(table.rows.size(), 3u);
  const QString names[] = {u"Gauteng A"_s, u"Gauteng B"_s, u"Vaal"_s};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& row = table.rows[i];
    EXPECT_EQ(row[0].text, QString::number(i + 1));
    EXPECT_EQ(row[1].text, names[i]);
    // A day cell carries the place on that day after its main text. The teams finish day 1 in
    // their final order, so Gauteng A has "(1)" and Vaal "(3)".
    EXPECT_EQ(row[2].after, u"(%1)"_s.arg(i + 1)) << i;
  }
  // Fish and weight over both days, the weight to the rule set's three decimals.
  EXPECT_EQ(table.rows[0][4].text, u"10"_s);
  EXPECT_EQ(table.rows[0][5].text, u"200.000"_s);
  EXPECT_EQ(table.rows[2][5].text, u"98.000"_s);
}

TEST_F(ResultsTabTest, ACatchChangeUpdatesTheTablesInPlace) {
  tab.chooseView(ResultsTab::View::teams);
  // The spies are made before the change so that they count only its signals. A model reset would
  // make an attached view drop its selection, which is why dataChanged is wanted instead.
  QSignalSpy resets(tab.teamModel(), &QAbstractItemModel::modelReset);
  QSignalSpy changed(tab.teamModel(), &QAbstractItemModel::dataChanged);
  // Vaal's angler weighs in more than anyone on day 1: the places change, the rows stay.
  host.actions().changeCompetition([](const Competition& c) {
    // The action receives the competition as const and returns the changed copy. find() is
    // dereferenced unchecked, so angler-3 must have a catch on the first day.
    Competition next = c;
    Catch caught = *next.days.front().catches.find("angler-3");
    caught.weightKg = 150;
    next.days.front().catches.set("angler-3", caught);
    return next;
  });
  EXPECT_EQ(resets.count(), 0);
  EXPECT_GT(changed.count(), 0);
  const ScreenTable& table = tab.teamModel()->content();
  // Found by name, because the new places may have moved the row.
  const auto* vaal = rowWith(table, 1, u"Vaal"_s);
  ASSERT_NE(vaal, nullptr);
  EXPECT_EQ((*vaal)[2].after, u"(1)"_s);
  // Vaal's total is the day 1 catch alone, so the 98.000 of the unchanged record becomes exactly
  // 150.000.
  EXPECT_EQ((*vaal)[5].text, u"150.000"_s);
}

TEST(ResultsTabCup, TheCupColumnShowsOnlyAtANationalChampionship) {
  struct Case {
    std::string level;
    bool cup;
  };
  for (const Case& c : {Case{"SA Kampioenskappe", true}, Case{"Provinsiale byeenkoms", false}}) {
    test::ServicesHarness services;
    services->language().setLang(Language::en);
    test::TabHost host(test::smallChampionship(c.level));
    ResultsTab tab(*services, host.actions());
    host.attach(&tab);
    const ScreenTable& table = tab.teamModel()->content();
    const ScreenColumn& last = table.columns.back();
    // Comparing the two truth values covers both cases: the cup heading must be last at the
    // national level and must not be last at the provincial one.
    EXPECT_EQ(last.head == u"Halvard Cup"_s, c.cup) << c.level;
    if (!c.cup) continue;
    EXPECT_EQ(last.hover, u"Champion of Champions points for this place (By-Law A 21). Only a province's A team counts."_s);
    EXPECT_EQ(table.rows[0].back().text, u"10"_s);
    // A province's second team earns no cup points.
    EXPECT_EQ(table.rows[1].back().text, u"\u2013"_s);
    // Vaal is not a second team, so it earns points although it finishes below one. Only the
    // presence of a value is checked, not the number.
    EXPECT_NE(table.rows[2].back().text, u"\u2013"_s);
  }
}

TEST_F(ResultsTabTest, IndividualTableListsWhoFishedWithDashesAndPenalties) {
  tab.chooseView(ResultsTab::View::individual);
  EXPECT_EQ(tab.shownView(), ResultsTab::View::individual);
  const ScreenTable& table = tab.individualModel()->content();
  ASSERT_EQ(table.rows.size(), 3u);
  // Idle Angler belongs to the competition but did not fish, which leaves three rows.
  EXPECT_EQ(rowWith(table, 1, u"Idle Angler"_s), nullptr);
  const auto* vaal = rowWith(table, 1, u"Vaal angler"_s);
  ASSERT_NE(vaal, nullptr);
  EXPECT_EQ((*vaal)[2].text, u"Vaal"_s);
  EXPECT_EQ((*vaal)[4].text, u"\u2013"_s);  // no peg on day 2
  const auto* penalised = rowWith(table, 1, u"Gauteng B angler"_s);
  ASSERT_NE(penalised, nullptr);
  const ScreenCell& day1 = (*penalised)[3];
  // The penalty of 3 follows the points with the minus sign U+2212, so an ASCII hyphen would not
  // match. Day 1 is column 3 and day 2 is column 4, where no penalty may appear.
  EXPECT_EQ(day1.after, u"\u22123"_s);
  EXPECT_TRUE(day1.afterIsError);
  EXPECT_TRUE((*penalised)[4].after.isEmpty());
  EXPECT_TRUE(tab.averagedNote()->isHidden());
}

TEST(ResultsTabAveraged, AveragedAnglersCarryTheStarAndTheNote) {
  test::ServicesHarness services;
  services->language().setLang(Language::en);
  test::TabHost host(test::sixtyTeamField());
  ResultsTab tab(*services, host.actions());
  host.attach(&tab);
  tab.chooseView(ResultsTab::View::individual);
  const AnglerResult* averaged = nullptr;
  // Takes the last angler who both fished and was averaged; someone averaged who never fished
  // would have no row to find. The pointer aims into host.results, so the results must not change
  // while it is used.
  for (const AnglerResult& result : host.results.anglers)
    if (result.fished && result.averaged) averaged = &result;
  ASSERT_NE(averaged, nullptr) << "the field has no averaged angler";
  const QString name = QString::fromStdString(host.record.competition.findAngler(averaged->anglerId)->name);
  const ScreenTable& table = tab.individualModel()->content();
  const std::vector<ScreenCell>* row = nullptr;
  // Name and star are matched together, so a row without its star ends as a null pointer at the
  // assertion below.
  for (const auto& candidate : table.rows)
    if (candidate[1].text == name && candidate[0].text.endsWith(u'*')) row = &candidate;
  ASSERT_NE(row, nullptr);
  EXPECT_EQ((*row)[0].hover, u"Average points for days not fished (PoC reserve); not eligible for individual awards"_s);
  bool starredDay = false;
  // Days start at column 3, so this reads columns 3 to 6. One starred day is enough.
  for (std::size_t d = 0; d < 4; ++d) starredDay |= (*row)[3 + d].text.endsWith(u'*');
  EXPECT_TRUE(starredDay);
  EXPECT_FALSE(tab.averagedNote()->isHidden());
  EXPECT_TRUE(tab.averagedNote()->text().startsWith(u"* Average points"_s));
}

TEST_F(ResultsTabTest, TheMedalsViewFollowsTheRuleSetsMedals) {
  EXPECT_EQ(tab.viewChoice()->button(u"medals"_s), nullptr);
  // The medals report is the last button. isHidden() is asked because this tab is never shown
  // itself, so isVisible() would be false for every child whatever its own state.
  EXPECT_TRUE(tab.pdfButtons().back()->isHidden());

  test::enableMedals(host.record);
  host.show();
  // Looked up only after show(), because the button does not exist while the rule set has no
  // medals.
  QPushButton* medals = tab.viewChoice()->button(u"medals"_s);
  ASSERT_NE(medals, nullptr);
  EXPECT_FALSE(tab.pdfButtons().back()->isHidden());
  QTest::mouseClick(medals, Qt::LeftButton);
  EXPECT_EQ(tab.shownView(), ResultsTab::View::medals);
  EXPECT_FALSE(tab.medalsPanel()->isHidden());

  // Medals off: the team view shows, and the choice comes back with the medals.
  host.record.rules.medals->enabled = false;
  host.show();
  EXPECT_EQ(tab.shownView(), ResultsTab::View::teams);
  EXPECT_TRUE(tab.medalsPanel()->isHidden());
  host.record.rules.medals->enabled = true;
  host.show();
  EXPECT_EQ(tab.shownView(), ResultsTab::View::medals);

  // Medals are still enabled here, so the return to the team view comes from reset() forgetting
  // the choice, not from the view being unavailable.
  tab.reset();
  EXPECT_EQ(tab.shownView(), ResultsTab::View::teams);
  EXPECT_EQ(tab.viewChoice()->currentValue(), u"teams"_s);
}

TEST_F(ResultsTabTest, TheMedalsPanelShowsRegionsCategoriesAndWhoHasNoCategory) {
  test::enableMedals(host.record);
  std::vector<Angler>& anglers = host.record.competition.anglers;
  // Only the first two anglers get a category. The note then names Vaal angler but not Idle
  // Angler, who did not fish.
  anglers[0].category = 1.0;
  anglers[1].category = 1.0;
  host.show();
  tab.chooseView(ResultsTab::View::medals);
  const MedalsPanel& panel = *tab.medalsPanel();
  ASSERT_FALSE(panel.uncategorisedNote()->isHidden());
  EXPECT_EQ(panel.uncategorisedNote()->text(),
            u"No category, so no medal: Vaal angler. Choose a category under Teams."_s);
  // There is a card for a category without anglers too; it shows its text in place of the table.
  ASSERT_EQ(panel.categoryCards().size(), 2u);
  const auto& first = panel.categoryCards()[0];
  EXPECT_EQ(first.heading->text(), u"Category 1 (2 anglers)"_s);
  const ScreenTable& medallists = first.model->content();
  ASSERT_EQ(medallists.rows.size(), 2u);
  EXPECT_EQ(medallists.rows[0][0].text, u"Gold"_s);
  EXPECT_EQ(medallists.rows[0][1].text, u"Gauteng A angler"_s);
  EXPECT_EQ(medallists.rows[0][2].text, u"Gauteng A"_s);
  EXPECT_EQ(medallists.rows[0][5].text, u"200.000"_s);
  const auto& second = panel.categoryCards()[1];
  EXPECT_FALSE(second.empty->isHidden());
  EXPECT_EQ(second.empty->text(), u"No anglers in this category."_s);
  EXPECT_TRUE(second.view->isHidden());
  // The region with the gold and silver, and a region without medals with its zeros.
  const ScreenTable& regions = panel.regionModel()->content();
  // Only the first region is compared cell by cell, so the number of further rows is left open.
  ASSERT_GE(regions.rows.size(), 1u);
  EXPECT_EQ(regions.rows[0][1].text, u"Gauteng"_s);
  // Columns 2 and 3 count gold and silver and column 5 is the total: the two Gauteng anglers won
  // one of each, so 1 + 1 = 2.
  EXPECT_EQ(regions.rows[0][2].text, u"1"_s);
  EXPECT_EQ(regions.rows[0][3].text, u"1"_s);
  EXPECT_EQ(regions.rows[0][5].text, u"2"_s);
}

TEST(ResultsTabMedals, MoreThanTwentyUncategorisedAnglersAreCounted) {
  // The two counts sit on either side of the limit: at 20 the note still lists the names, at 21 it
  // gives just the number.
  for (const int count : {20, 21}) {
    test::ServicesHarness services;
    services->language().setLang(Language::en);
    std::vector<test::PlacedTeam> teams;
    // The team name also gives its angler's name, so "Span 1" puts "Span 1 angler" into the note.
    for (int i = 0; i < count; ++i) teams.push_back({"Span " + std::to_string(i + 1)});
    test::ChampionshipInfo info;
    info.name = "Groot";
    CompetitionRecord record = test::teamChampionship(info, teams);
    test::enableMedals(record);
    test::TabHost host(record);
    ResultsTab tab(*services, host.actions());
    host.attach(&tab);
    tab.chooseView(ResultsTab::View::medals);
    const QString note = tab.medalsPanel()->uncategorisedNote()->text();
    if (count > 20) EXPECT_EQ(note, u"No category, so no medal: 21 anglers. Choose a category under Teams."_s);
    else EXPECT_TRUE(note.contains(u"Span 1 angler, Span 2 angler"_s)) << note.toStdString();
  }
}

TEST_F(ResultsTabTest, EveryReportButtonGivesAPdfEvenForAViewer) {
  // Without medals the seventh button would be hidden and could not be clicked like the others.
  test::enableMedals(host.record);
  host.readOnly = true;
  host.show();
  services.host.dialogAnswer = u"/home/official/report.pdf"_s;
  const QStringList labels{u"PDF: Team results"_s, u"PDF: Merit list"_s, u"PDF: All results"_s,
                           u"PDF: Trophy list"_s,  u"PDF: Catch summary"_s, u"PDF: Team statistics"_s,
                           u"PDF: Medals"_s};
  // An assertion, not an expectation, because the loop uses the button's index to read the labels.
  ASSERT_EQ(tab.pdfButtons().size(), std::size_t(labels.size()));
  EXPECT_FALSE(tab.pdfButtons()[2]->isSecondary());
  for (std::size_t i = 0; i < tab.pdfButtons().size(); ++i) {
    PdfButton* button = tab.pdfButtons()[i];
    EXPECT_EQ(button->button()->text(), labels[int(i)]);
    // mid(5) drops the five characters of "PDF: ", so "PDF: Medals" gives the title "Vaaldam 2025
    // - Medals".
    EXPECT_EQ(button->title(), u"Vaaldam 2025 - "_s + labels[int(i)].mid(5));
    // All reports are saved under the same path, so without clearing, a button that wrote nothing
    // would pass on the file of the one before.
    services.host.files.clear();
    // Made before the click, because a report may finish while the click is still being handled.
    QSignalSpy ended(button, &PdfButton::finished);
    QTest::mouseClick(button->button(), Qt::LeftButton);
    if (ended.isEmpty()) {
      ASSERT_TRUE(ended.wait(30000)) << labels[int(i)].toStdString();
    }
    ASSERT_FALSE(button->errorText()) << button->errorText()->toStdString();
    const QByteArray pdf = services.host.files.value(u"/home/official/report.pdf"_s);
    // The signature is checked before the bytes go to pdftotext, so a missing or broken file fails
    // under its button's label.
    ASSERT_TRUE(pdf.startsWith("%PDF")) << labels[int(i)].toStdString();
    EXPECT_TRUE(test::popplerOutput(u"pdftotext"_s, {}, pdf).contains(u"Vaaldam 2025"_s)) << labels[int(i)].toStdString();
  }
  // Printing all the reports must not have edited the record, which a viewer may not do.
  EXPECT_EQ(host.changes, 0);
}

}  // namespace
}  // namespace kelvora

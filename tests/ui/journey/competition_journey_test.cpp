// A whole feeder competition as officials run it, in the real window with keys and clicks against
// the reference server: log in, create, eight teams of six, draw, both days' score cards, the
// results, every report, the settings and publishing, and a second official's copy that sees
// every catch. In Afrikaans no English text may be left on any screen it passes.
#include "journey_client.h"
#include "visible_texts.h"

#include "data/sync/http_client.h"
#include "data/sync/local_edits.h"
#include "devserver/reference_server.h"
#include "support/memory_record_store.h"
#include "ui/screens/competition/competition_document.h"
#include "ui/screens/competition/competition_screen.h"
#include "ui/screens/list/competitions_list_screen.h"
#include "ui/screens/draw/draw_tab.h"
#include "ui/screens/list/new_competition_form.h"
#include "ui/screens/competition/publish_panel.h"
#include "ui/screens/results/result_table.h"
#include "ui/screens/results/results_tab.h"
#include "ui/screens/score_cards/score_cards_tab.h"
#include "ui/screens/settings/settings_screen.h"
#include "ui/screens/score_cards/sub_zone_card.h"
#include "ui/screens/teams/team_card.h"
#include "ui/screens/teams/teams_tab.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/number_input.h"
#include "ui/widgets/pdf_button.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <map>

using namespace Qt::StringLiterals;

namespace kelvora {
namespace {

using test::columnOf;
using test::JourneyClient;
using test::tableText;
using test::press;
using test::typeInto;

const QStringList kTeams = {u"Gauteng A"_s, u"Vrystaat"_s,  u"Noord-Kaap"_s, u"Wes-Kaap"_s,
                            u"Oos-Kaap"_s,  u"Limpopo"_s,   u"Mpumalanga"_s, u"Natal"_s};
const QStringList kFirstNames = {u"Piet"_s, u"Koos"_s, u"Jan"_s, u"Sarel"_s, u"Willem"_s, u"Frik"_s};
const QStringList kSurnames = {u"Botha"_s, u"Venter"_s, u"Nel"_s,    u"Smit"_s,
                               u"Du Toit"_s, u"Pretorius"_s, u"Kruger"_s, u"Fourie"_s};
const QStringList kZones = {u"A"_s, u"B"_s, u"C"_s, u"D"_s, u"E"_s, u"F"_s};

// The weight, in kg as typed, of team `team`'s angler in `zone` on `day`: the teams place in
// their order in every zone, except that on day 1 the second team ties the first in zone A.
QString weightOf(int team, int zone, int day) {
  if (day == 1 && zone == 0 && team == 1) team = 0;
  const int tenths = 80 - 10 * team + zone + day;
  return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10);
}

// Each team's points: the sum of its anglers' places (1 for the heaviest in a zone, shared places
// averaged), worked out by hand from weightOf.
double expectedPoints(int team) {
  const double dayOne = team == 0 ? 5 + 1.5 : team == 1 ? 5 * 2 + 1.5 : 6.0 * (team + 1);
  return dayOne + 6.0 * (team + 1);
}

class CompetitionJourney : public ::testing::TestWithParam<test::JourneyRun> {
 protected:
  CompetitionJourney() {
    server.addUser("scorer", "demo-scorer", "Sam Scorer", test::Role::Scorer);
    server.addUser("viewer", "demo-viewer", "Vera Viewer", test::Role::Viewer);
    server.addUploadToken("journey-upload-token", "scorer");
  }
  ~CompetitionJourney() override { applyTheme(*qApp, Theme::light); }

  QString site() const { return QString::fromStdString(server.baseUrl()); }
  Translate t() const { return Translate(GetParam().language); }
  bool afrikaans() const { return GetParam().language == Language::af; }

  // The picture of the step, and in Afrikaans no English text on the window.
  void look(JourneyClient& client, const QString& step) {
    client.picture(step);
    if (!afrikaans()) return;
    const QStringList left = test::englishTextsLeft(*client.window);
    EXPECT_TRUE(left.isEmpty()) << step.toStdString() << ": " << left.join(QLatin1String(" / ")).toStdString();
  }

  test::ReferenceServer server;
};

TEST_P(CompetitionJourney, FromLoginToTheSecondOfficialsCopy) {
  const Theme theme = afrikaans() ? Theme::dark : Theme::light;
  JourneyClient scorer(GetParam().language, theme, GetParam().store);
  look(scorer, QStringLiteral("login"));
  ASSERT_TRUE(scorer.logIn(site(), QStringLiteral("scorer"), QStringLiteral("demo-scorer")));

  // The new-competition form: the feeder section brings its rules and days.
  CompetitionsListScreen* list = scorer.listScreen();
  ASSERT_NE(list, nullptr);
  look(scorer, QStringLiteral("list-empty"));
  QTest::mouseClick(list->newButton(), Qt::LeftButton);
  NewCompetitionForm* form = list->form();
  ASSERT_TRUE(form->isVisible());
  ASSERT_TRUE(test::chooseValue(form->sectionChoice(), QStringLiteral("feeder")));
  form->firstDayField()->setFocus();
  QTest::keyClicks(form->firstDayField(), QStringLiteral("2025-04-12"));
  EXPECT_EQ(form->values().firstDay, "2025-04-12");
  typeInto(form->levelField(), QStringLiteral("Nasionaal"));
  const QString name = form->nameLabel()->text();
  look(scorer, QStringLiteral("new-competition"));
  ASSERT_TRUE(form->createButton()->isEnabled());
  QTest::mouseClick(form->createButton(), Qt::LeftButton);
  ASSERT_TRUE(scorer.waitForCompetition());
  CompetitionScreen* screen = scorer.competitionScreen();
  const std::string id = screen->document().record()->id;

  // Eight teams, each with an angler in every zone: the first with its anglers, then the others
  // one save and one sync after the other, as an official enters them between calls.
  auto* teams = qobject_cast<TeamsTab*>(scorer.openTab(TabId::teams));
  ASSERT_NE(teams, nullptr);
  const auto addAnglers = [&](int team) {
    // Scrolled down to, as the official does: the cards below the view are made on the way.
    TeamCard* card = teams->revealCard(screen->document().record()->competition.teams.at(team).id);
    ASSERT_NE(card, nullptr);
    for (int zone = 0; zone < kZones.size(); ++zone) {
      const QList<QPushButton*> links = card->addButtons();
      ASSERT_FALSE(links.isEmpty());
      press(links.front());
      auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
      ASSERT_NE(field, nullptr) << "the new angler's name takes the focus";
      QTest::keyClicks(field, kFirstNames[zone] + QLatin1Char(' ') + kSurnames[team]);
    }
  };
  for (int team = 0; team < kTeams.size(); ++team) {
    typeInto(teams->newTeamField(), kTeams[team]);
    QTest::keyClick(teams->newTeamField(), Qt::Key_Return);
    ASSERT_EQ(screen->document().record()->competition.teams.size(), std::size_t(team + 1));
    if (team == 0) addAnglers(team);
    scorer.settle(kSaveDelayMs + kSyncDelayAfterWriteMs);  // saved, then sent
  }
  for (int team = 1; team < kTeams.size(); ++team) addAnglers(team);
  scorer.settle(1000);
  const Competition& entered = screen->document().record()->competition;
  ASSERT_EQ(entered.anglers.size(), std::size_t(kTeams.size() * kZones.size()));
  look(scorer, QStringLiteral("teams"));

  // The draw.
  auto* draw = qobject_cast<DrawTab*>(scorer.openTab(TabId::draw));
  ASSERT_NE(draw, nullptr);
  press(draw->drawButton());
  ASSERT_TRUE(test::waitFor([&] { return !draw->isDrawing() && !draw->zoneCards().empty(); }));
  scorer.settle(1000);
  EXPECT_TRUE(draw->warnings().isEmpty()) << draw->warnings().join(QLatin1Char('\n')).toStdString();
  look(scorer, QStringLiteral("draw"));

  // Every day's score cards, zone by zone, as the cards list the pegs.
  auto* cards = qobject_cast<ScoreCardsTab*>(scorer.openTab(TabId::scoreCards));
  ASSERT_NE(cards, nullptr);
  const auto teamOf = [&](const std::string& anglerId) {
    const Angler* angler = screen->document().record()->competition.findAngler(anglerId);
    const Team* team = angler ? screen->document().record()->competition.findTeam(angler->teamId.valueOr("")) : nullptr;
    return team ? kTeams.indexOf(QString::fromStdString(team->name)) : -1;
  };
  // (day, angler) -> the weight typed.
  std::map<std::pair<int, std::string>, QString> typed;
  const QList<SegmentedButtons*> choices = cards->findChildren<SegmentedButtons*>();
  ASSERT_GE(choices.size(), 2);
  for (int day = 1; day <= 2; ++day) {
    QTest::mouseClick(choices[0]->button(QString::number(day)), Qt::LeftButton);
    ASSERT_EQ(cards->chosenDay(), day);
    for (int zone = 0; zone < kZones.size(); ++zone) {
      QTest::mouseClick(choices[1]->button(kZones[zone]), Qt::LeftButton);
      ASSERT_EQ(cards->shownZone(), kZones[zone]);
      int rows = 0;
      for (std::size_t index = 0; index < cards->cardCount(); ++index) {
        // Scrolled down to, as the scorer does: the cards below the view are made on the way.
        SubZoneCard* card = cards->revealCard(index);
        ASSERT_NE(card, nullptr);
        for (const ScoreCardRowShape& row : card->shape().rows) {
          if (row.anglerId.empty()) continue;
          const int team = teamOf(row.anglerId);
          ASSERT_GE(team, 0);
          NumberInput* weight = card->weightField(row.anglerId, 0);
          ASSERT_NE(weight, nullptr);
          const QString text = weightOf(team, zone, day);
          typeInto(weight, text);
          typed[std::pair(day, row.anglerId)] = text;
          ++rows;
        }
      }
      EXPECT_EQ(rows, kTeams.size()) << "day " << day << " zone " << zone;
      if (day == 1 && zone == 0) {
        cards->revealCard(0);  // the page from its top
        look(scorer, QStringLiteral("score-cards"));
      }
    }
  }
  scorer.settle(1000);

  // The results, to the half point.
  auto* results = qobject_cast<ResultsTab*>(scorer.openTab(TabId::results));
  ASSERT_NE(results, nullptr);
  const ScreenTable& table = results->teamModel()->content();
  const int teamColumn = columnOf(table, t()(TextKey::team));
  const int pointsColumn = columnOf(table, t()(TextKey::points));
  ASSERT_GE(teamColumn, 0) << tableText(table).toStdString();
  ASSERT_GE(pointsColumn, 0) << tableText(table).toStdString();
  ASSERT_EQ(table.rows.size(), std::size_t(kTeams.size())) << tableText(table).toStdString();
  for (int team = 0; team < kTeams.size(); ++team) {
    SCOPED_TRACE(kTeams[team].toStdString());
    EXPECT_EQ(table.rows[team][teamColumn].text, kTeams[team]) << tableText(table).toStdString();
    EXPECT_EQ(table.rows[team][pointsColumn].text, QString::number(expectedPoints(team)))
        << tableText(table).toStdString();
  }
  look(scorer, QStringLiteral("results"));

  // Every report through its button, read back from the saved PDF.
  int reports = 0;
  for (TabId tab : {TabId::draw, TabId::scoreCards, TabId::results}) {
    ASSERT_NE(scorer.openTab(tab), nullptr);
    for (PdfButton* button : scorer.pdfButtons()) {
      const QString label = button->label();
      SCOPED_TRACE(label.toStdString());
      const QString path = QStringLiteral("/reports/%1.pdf").arg(++reports);
      const QString text = scorer.saveReport(*button, path);
      EXPECT_FALSE(button->errorText().has_value()) << button->errorText().value_or(QString()).toStdString();
      ASSERT_FALSE(text.isEmpty());
      EXPECT_TRUE(text.contains(kSurnames[0]) || text.contains(kTeams[0])) << text.toStdString();
    }
  }
  EXPECT_GE(reports, 4);

  // The publishing settings, typed on the settings screen.
  scorer.goTo(AppView::Kind::settings);
  auto* settings = qobject_cast<SettingsScreen*>(scorer.frame().mainScreen());
  ASSERT_NE(settings, nullptr);
  typeInto(settings->siteUrlField(), site());
  typeInto(settings->tokenField(), QStringLiteral("journey-upload-token"));
  QTest::keyClick(settings->tokenField(), Qt::Key_Return);
  scorer.settle(1000);
  look(scorer, QStringLiteral("settings"));

  // Back through the list to the competition, and publish.
  scorer.goTo(AppView::Kind::home);
  list = scorer.listScreen();
  ASSERT_NE(list, nullptr);
  look(scorer, QStringLiteral("list"));
  ASSERT_TRUE(scorer.openFromList(QString::fromStdString(id)));
  auto* panel = qobject_cast<PublishPanel*>(scorer.competitionScreen()->publishPanel());
  ASSERT_NE(panel, nullptr);
  QTest::mouseClick(panel->publishButton(), Qt::LeftButton);
  ASSERT_TRUE(test::waitFor([&] { return !panel->isBusy(); }));
  scorer.settle(1000);
  EXPECT_FALSE(panel->messageLabel()->property("error").toBool()) << panel->messageLabel()->text().toStdString();
  look(scorer, QStringLiteral("published"));
  // The published controls wrap beside the name rather than widen the page past the window.
  QWidget* shown = scorer.competitionScreen();
  EXPECT_LE(shown->width(), scorer.window->width());
  const QString address = panel->publicAddress();
  ASSERT_TRUE(address.startsWith(site() + QStringLiteral("/c/"))) << address.toStdString();
  std::optional<HttpOutcome> page;
  HttpCall call;
  call.url = address;
  scorer.services().http().send(call, [&](HttpOutcome outcome) { page = outcome; });
  ASSERT_TRUE(test::waitFor([&] { return page.has_value(); }));
  EXPECT_EQ(page->status.value_or(0), 200);
  for (const QString& team : kTeams) EXPECT_TRUE(page->body.contains(team.toUtf8())) << team.toStdString();
  EXPECT_TRUE(page->body.contains(QByteArray("12.5")));

  // A second official's copy, on storage of its own, sees every catch.
  scorer.settle(60'000);
  JourneyClient viewer(GetParam().language, theme, GetParam().store);
  ASSERT_TRUE(viewer.logIn(site(), QStringLiteral("viewer"), QStringLiteral("demo-viewer")));
  ASSERT_TRUE(test::waitFor([&] {
    viewer.settle(5000);
    return viewer.listScreen() && viewer.listScreen()->openButton(QString::fromStdString(id));
  }));
  look(viewer, QStringLiteral("second-list"));
  ASSERT_TRUE(viewer.openFromList(QString::fromStdString(id)));
  ASSERT_TRUE(test::waitFor([&] {
    return viewer.competitionScreen() && viewer.competitionScreen()->document().record().has_value();
  }));
  viewer.settle(0);
  // The teams in the order they were entered.
  auto* seenTeams = qobject_cast<TeamsTab*>(viewer.openTab(TabId::teams));
  ASSERT_NE(seenTeams, nullptr);
  QStringList seenNames;
  for (const Team& team : viewer.competitionScreen()->document().record()->competition.teams) {
    TeamCard* card = seenTeams->revealCard(team.id);  // made as the page scrolls to it
    ASSERT_NE(card, nullptr);
    seenNames << card->nameField()->text();
  }
  EXPECT_EQ(seenNames.join(u", "_s).toStdString(), kTeams.join(u", "_s).toStdString());
  auto* seen = qobject_cast<ScoreCardsTab*>(viewer.openTab(TabId::scoreCards));
  ASSERT_NE(seen, nullptr);
  const QList<SegmentedButtons*> seenChoices = seen->findChildren<SegmentedButtons*>();
  ASSERT_GE(seenChoices.size(), 2);
  std::size_t matched = 0;
  for (int day = 1; day <= 2; ++day) {
    QTest::mouseClick(seenChoices[0]->button(QString::number(day)), Qt::LeftButton);
    for (const QString& zone : kZones) {
      QTest::mouseClick(seenChoices[1]->button(zone), Qt::LeftButton);
      for (std::size_t index = 0; index < seen->cardCount(); ++index) {
        SubZoneCard* card = seen->revealCard(index);
        ASSERT_NE(card, nullptr);
        for (const ScoreCardRowShape& row : card->shape().rows) {
          if (row.anglerId.empty()) continue;
          NumberInput* weight = card->weightField(row.anglerId, 0);
          ASSERT_NE(weight, nullptr);
          const QString expected = typed[std::pair(day, row.anglerId)];
          EXPECT_EQ(weight->text(), expected) << "day " << day << " " << row.anglerId;
          matched += weight->text() == expected;
        }
      }
      if (day == 2 && zone == kZones.back()) look(viewer, QStringLiteral("second-score-cards"));
    }
  }
  EXPECT_EQ(matched, typed.size());
}

INSTANTIATE_TEST_SUITE_P(BothLanguagesAndStores, CompetitionJourney, ::testing::ValuesIn(test::journeyRuns()),
                         [](const auto& info) { return test::journeyRunName(info.param); });

}  // namespace
}  // namespace kelvora

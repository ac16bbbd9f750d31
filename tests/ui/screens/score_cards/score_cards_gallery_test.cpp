// A crowded score-card day (four catch columns, helpers, a filler, an empty peg, a take-over and
// a disqualification) and the same day under two columns, in both themes and languages at both
// window sizes, written to the build folder (gallery/) to be looked at; texts must fit and nothing
// may overlap.
#include "ui/screens/score_cards/score_cards_tab.h"

#include "core/model/numbers.h"
#include "support/scoring_builders.h"
#include "support/scoring_fixtures.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <string>

namespace kelvora {
namespace {

// Eight anglers of eight teams in zone A over two sub-zones; with `crowded` four catch columns
// and helper ratings, else the federation's two columns.
CompetitionRecord galleryRecord(bool crowded) {
  CompetitionRecord record;
  record.id = "rec-gallery";
  record.name = "Nasionale Kampioenskap 2025";
  record.rules = test::bankRules();
  auto& groups = record.rules.catchRules.groups;
  if (crowded) {
  groups = {groups[0], groups[0], groups[0], groups[1]};
  groups[1].id = "carp";
  groups[1].name = "Karp";
  groups[1].maxFish = 5;
  groups[2].id = "barbel";
  groups[2].name = "Baber";
  groups[2].maxFish = std::nullopt;
  record.rules.handicaps.helperRating.set("1", 0.05);
  record.rules.handicaps.helperRating.set("2", 0.1);
  }

  Competition& c = record.competition;
  c.name = record.name;
  const char* const provinces[] = {"Gauteng Noord", "Vrystaat", "Wes-Kaapland", "KwaZulu-Natal",
                                   "Oos-Kaapland", "Noordwes", "Limpopo", "Mpumalanga"};
  const char* const people[] = {"Johannes van der Merwe", "Pieter Botha", "Anna-Marie Steyn", "Sipho Dlamini",
                                "Gert Coetzee", "Lindiwe Nkosi", "Willem Pretorius", "Karin du Plessis"};
  for (int i = 0; i < 8; ++i) {
    Team team = test::makeTeam("T" + std::to_string(i + 1));
    team.name = std::string(provinces[i]) + " A";
    c.teams.push_back(team);
    Angler angler = test::makeAngler("a" + std::to_string(i + 1), team.id, "A");
    angler.name = people[i];
    if (i % 3 == 0) angler.helperRating = 2.0;
    if (i % 3 == 1) angler.helperRating = 1.0;
    c.anglers.push_back(angler);
  }
  Angler reserve = test::makeReserve("r1", "T1");
  reserve.name = "Marthinus Oosthuizen";
  c.anglers.push_back(reserve);

  CompetitionDay day = test::makeDay(
      1, {test::makeSubZone("A", 1, {test::anglerSlot("A1", "a1"), test::anglerSlot("A2", "a2"),
                                     test::anglerSlot("A3", "a3"), test::anglerSlot("A4", "a4"),
                                     test::emptySlot("A5")}),
          test::makeSubZone("A", 2, {test::anglerSlot("A6", "a5"), test::anglerSlot("A7", "a6"),
                                     test::anglerSlot("A8", "a7"), test::anglerSlot("A9", "a8"),
                                     test::fillerSlot("x@A6", "A6")})});
  day.takeovers = ObjectMap<std::string>{{"a1", "r1"}};
  for (int i = 0; i < 8; ++i)
    day.catches.set("a" + std::to_string(i + 1),
                    test::makeGroupedCatch({{"yellowfish", double(i % 4 + 1), roundHalfUp(1.25 + i * 1.731, 3)},
                                            {"carp", double(i % 3), roundHalfUp(i * 0.412, 3)},
                                            {"barbel", double(i % 2), roundHalfUp(i * 1.05, 3)},
                                            {"other", 1, 0.333}}));
  day.catches.set("r1", test::makeGroupedCatch({{"yellowfish", 9, 4.2}, {"carp", 0, 0}, {"barbel", 0, 0}, {"other", 0, 0}}));
  if (!crowded) {
    // Only the columns the rules have.
    for (auto& [id, entry] : day.catches) {
      Catch two = test::makeGroupedCatch({{"yellowfish", entry.groups->find("yellowfish")->fish, entry.groups->find("yellowfish")->weightKg},
                                          {"other", entry.groups->find("other")->fish, entry.groups->find("other")->weightKg}});
      entry = two;
    }
  }
  day.anglerPenalties.set("a3", 2);
  day.disqualified = ObjectMap<bool>{{"a6", true}};
  day.teamBonus.set("T2", true);
  c.days = {day, test::makeDay(2), test::makeDay(3)};
  return record;
}

TEST(ScoreCardsGallery, CrowdedDayInBothThemesAndLanguages) {
  installInterFont(*qApp);
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
     for (const bool crowded : {true, false}) {
      test::ServicesHarness services;
      services->language().setLang(lang);
      test::TabHost host(galleryRecord(crowded));
      ScoreCardsTab tab(*services, host.actions());
      host.attach(&tab);
      const QString name = QStringLiteral("score-cards-%1-%2-%3")
                               .arg(crowded ? QStringLiteral("crowded") : QStringLiteral("two-columns"), themeName(theme),
                                    languageCode(lang));
      // Every column of the card is in sight at either size, without scrolling sideways.
      test::lookAtEverySize(tab, name);
     }
    }
  }
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora

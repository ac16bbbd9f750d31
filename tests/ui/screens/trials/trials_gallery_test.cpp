// The trials tab with 57 trialists, drawn and partly marked (some marks beyond their fields'
// bounds), in both themes and languages at both window sizes, written to the build folder
// (gallery/) to be looked at.
#include "ui/screens/trials/trials_tab.h"

#include "core/championships/trials.h"
#include "support/fixed_random.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "support/ui/trials_records.h"
#include "ui/widgets/theme.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvora {
namespace {

// Makes a fixed field of trialists, draws it with a seeded source and fills in marks, then
// pictures the trials tab in each theme and language. The draw comes before the marks and returns
// a new competition, so the anglers are looked up again afterwards. Services, host and tab are new
// for each language.
CompetitionRecord drawnTrials() {
  const char* const first[] = {"Johannes", "Anna-Marie", "Sipho", "Karin", "Willem", "Lindiwe", "Gert", "Pieter"};
  const char* const last[] = {"van der Merwe", "Botha", "Dlamini", "du Plessis", "Pretorius", "Nkosi", "Coetzee"};
  const char* const colours[] = {"protea", "norvak", "trevan"};
  std::vector<std::string> names;
  // Eight first names and seven last names give 56 different pairs, so the trialist at index 56
  // has the same name as the one at 0; their affiliation numbers differ.
  for (int i = 0; i < 57; ++i) names.push_back(std::string(first[i % 8]) + " " + last[i % 7]);
  CompetitionRecord record = test::trialsRecord(names);
  record.id = "trials-gallery";
  record.name = "Nasionale keuringsproewe 2025";
  Competition& c = record.competition;
  c.name = record.name;
  for (int i = 0; i < 57; ++i) {
    Angler& angler = c.anglers[static_cast<std::size_t>(i)];
    angler.affiliationNo = 100200 + i;
    angler.trial.emplace();
    if (i % 4 != 3) angler.trial->colours = std::string(colours[i % 3]);
  }
  c = drawTrials(c, test::FixedRandom::lcg(7).source());
  // Every second trialist is marked and the rest stay blank. Index 10 gets places 11 and 3 of 14,
  // and 18.5 from the selectors.
  for (int i = 0; i < 57; i += 2) {
    AnglerTrial& trial = *c.anglers[static_cast<std::size_t>(i)].trial;
    trial.places = SessionNumbers{double(i % 14 + 1), double((i * 3) % 14 + 1), std::nullopt, std::nullopt};
    trial.of = SessionNumbers{14, 14, std::nullopt, std::nullopt};
    trial.selectors = 14.5 + (i % 6);
    if (i % 5 == 0) trial.tarnby = 62.5;
  }
  // Marks typed beyond their fields' bounds: stored as typed, and marked.
  AnglerTrial& beyond = *c.anglers[1].trial;
  beyond.places = SessionNumbers{0, 3, std::nullopt, std::nullopt};
  beyond.of = SessionNumbers{14, 14, std::nullopt, std::nullopt};
  beyond.tarnby = 150;
  beyond.selectors = 25;
  return record;
}

TEST(TrialsGallery, FiftySevenDrawnTrialistsInBothThemesAndLanguages) {
  installInterFont(*qApp);
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      test::ServicesHarness services;
      services->language().setLang(lang);
      test::TabHost host(drawnTrials());
      TrialsTab tab(*services, host.actions());
      // Answers at once with one entry, whose key carries the affiliation number of the trialist
      // at index 4. It is set before the tab is attached to its record.
      tab.setRankingLoader([](const TrialsTab::RankingQuery&, auto answer) {
        RankingEntry entry;
        entry.key = "#100204";
        entry.points = 71.25;
        answer(std::vector<RankingEntry>{entry});
      });
      host.attach(&tab);
      test::lookAtEverySize(tab, QStringLiteral("trials-%1-%2").arg(themeName(theme), languageCode(lang)));
    }
  }
  // Later tests share the application and should find the light theme.
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora

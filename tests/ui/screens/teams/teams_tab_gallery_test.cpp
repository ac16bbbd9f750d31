// The teams tab of a Premier championship of eight teams of twelve with their reserves and of two
// teams with every optional column, in both themes and languages at both window sizes, written
// to the build folder (gallery/): from the top with the details unfolded, and scrolled down to
// the cards.
#include "ui/screens/teams/teams_tab.h"

#include "core/model/built_in_rule_sets.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "support/ui/tab_page.h"
#include "ui/screens/teams/competition_details_card.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <vector>

namespace kelvora {
namespace {

// Builds two fixed competition records and pictures the teams tab twice for each mix of record,
// theme, language and window size. The second record starts as the first and is then cut to two
// teams under other rules, so a change to the first reaches both sets of pictures. For each pair
// the test makes a new record, host, tab and page, attaches the tab to the host, unfolds the
// details, and takes one picture at the top and one further down.
CompetitionRecord premierRecord() {
  CompetitionRecord record;
  record.id = "gallery";
  record.name = "SA Kampioenskappe";
  record.rules = defaultRuleSet();
  Competition& c = record.competition;
  c.name = record.name;
  c.section = "seniors";
  c.division = "A";
  c.level = "Premier";
  c.dates = "5 - 8 March 2025";
  c.venue = "Vaaldam";
  const char* teams[] = {"Gauteng A", "Gauteng B", "Vrystaat", "Natal Inland",
                         "Oos-Kaap",  "Wes-Kaap",  "Noord-Kaap", "Limpopo"};
  const char* names[] = {"Pieter van der Merwe", "Koos Botha", "Jan Pretorius", "Sarel Nel",
                         "Willem de Villiers",   "Andries Louw", "Gert Swanepoel", "Frik Olivier",
                         "Hennie du Plessis",    "Jaco Kruger", "Riaan Steyn", "Thabo Mokoena",
                         "Danie Fourie"};
  const char* zones[] = {"A", "B", "C", "D", "E", "F"};
  int n = 0;
  for (int t = 0; t < 8; ++t) {
    const std::string teamId = "t" + std::to_string(t);
    c.teams.push_back(Team{teamId, teams[t], {}, Json::object(), {}});
    for (int a = 0; a < 13; ++a) {
      Angler angler;
      angler.id = teamId + "-" + std::to_string(a);
      angler.name = names[(a + t) % 13];
      angler.teamId = teamId;
      // Two anglers per zone: 0 and 1 get A, 10 and 11 get F. The thirteenth (12) is the reserve
      // and has no zone; the check also keeps 12 / 2 = 6 from reading past the six zones.
      angler.startZone = a < 12 ? Nullable<std::string>(zones[a / 2]) : Nullable<std::string>(nullptr);
      angler.helperRating = nullptr;
      angler.nominated = a % 5 == 0;
      angler.affiliationNo = 10000 + n++;
      if (a % 4 == 1) angler.sex = "M";
      if (t == 2 && a == 3) angler.sex = "F";  // a finding: the field is marked
      if (a == 7) angler.poc = true;
      if (t == 4 && a == 2) angler.loanFrom = "Natal";
      c.anglers.push_back(angler);
    }
  }
  return record;
}

// Every optional column at once: a section with age and sex limits under the disabled anglers'
// rules (helper, category, region).
CompetitionRecord allColumnsRecord() {
  CompetitionRecord record = premierRecord();
  record.rules = disabledRuleSet();
  record.competition.section = "ladyMasters";
  record.competition.teams.resize(2);
  // resize cut the teams but not their anglers, so those of t2 to t7 are removed here. That leaves
  // 26. The dereference needs every angler to have a team, which premierRecord sees to.
  std::erase_if(record.competition.anglers, [](const Angler& a) {
    return *a.teamId != "t0" && *a.teamId != "t1";
  });
  record.competition.anglers[0].birthDate = "1990-04-01";
  return record;
}

struct GalleryCase {
  const char* name;
  CompetitionRecord (*record)();
};

TEST(TeamsTabGallery, BothThemesAndLanguages) {
  const GalleryCase cases[] = {
      {"teams-tab", premierRecord},
      {"teams-tab-all-columns", allColumnsRecord},
  };
  test::ServicesHarness harness;
  installInterFont(*qApp);
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      harness->language().setLang(lang);
      for (const GalleryCase& look : cases) {
        for (const QSize size : test::kScreenSizes) {
          const QString name = test::sizedName(
              QStringLiteral("%1-%2-%3").arg(QString::fromUtf8(look.name), themeName(theme), languageCode(lang)),
              size);
          test::TabHost host(look.record());
          auto* tab = new TeamsTab(*harness, host.actions());
          test::TabPage page(tab);
          host.attach(tab);
          tab->detailsCard()->setOpen(true);
          test::lookAt(page, name + QStringLiteral("-top"), size);
          // The range depends on the height of the content, so the maximum is read after lookAt
          // has had the window size.
          QScrollBar* bar = page.scroll()->verticalScrollBar();
          bar->setValue(bar->maximum() / 3);
          // Lets the work that the scrolling posted take place before the page is grabbed.
          QApplication::processEvents();
          const QImage cards = page.grab().toImage();
          // Light surfaces are what the light theme should have, so the check is for the dark one.
          if (theme == Theme::dark) test::expectNoLightSurfaces(cards, name);
          EXPECT_TRUE(test::savePicture(cards, name + QStringLiteral("-cards")));
        }
      }
    }
  }
  // The theme belongs to the application, which the tests of this program share; left dark, it
  // would carry over to the next one.
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora

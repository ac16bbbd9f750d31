// The draw tab of a drawn 8-team field (a reserve fishing one slot, pegs swapped by hand, a team
// entered after the draw) and of a 40-team field, in both themes and languages, written to the build folder
// (gallery/) to be looked at at both window sizes.
#include "ui/screens/draw/draw_tab.h"

#include "core/draw/day_layout.h"
#include "core/draw/substitutes.h"
#include "support/ui/draw_fields.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "support/ui/tab_page.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

CompetitionRecord eightTeams() {
  CompetitionRecord record = test::drawFieldRecord({.teams = 8, .reserves = 1});
  Competition& competition = record.competition;
  const std::string team = competition.drawOrder->days[0].find("A")->at(1);
  const std::string number = team.substr(1);
  competition = setSubstitute(record.rules, competition, 1, "a" + number + "A", "r" + number + "-1");
  // Two teams swapped by hand in zone A on day 2 may now sit on a peg they had before.
  DrawOrder order = *competition.drawOrder;
  auto& zoneA = *order.days[1].find("A");
  std::swap(zoneA[0], zoneA[7]);
  competition = applyDrawOrder(record.rules, competition, order);
  // A team entered after the draw.
  Team late;
  late.id = "t9";
  late.name = "Noordwes";
  competition.teams.push_back(late);
  return record;
}

TEST(DrawTabGallery, DrawnFieldsInBothThemesAndLanguages) {
  test::ServicesHarness services;
  installInterFont(*qApp);
  struct Field {
    const char* name;
    CompetitionRecord record;
  };
  const Field fields[] = {{"8", eightTeams()}, {"40", test::drawFieldRecord({.teams = 40})}};
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      services->language().setLang(lang);
      for (const Field& field : fields) {
        const QString name = QStringLiteral("draw-tab-%1-%2-%3")
                                 .arg(QLatin1String(field.name), themeName(theme), languageCode(lang));
        test::TabHost host(field.record);
        auto* tab = new DrawTab(*services, host.actions());
        test::TabPage page(tab);
        host.attach(tab);
        test::lookAtEverySize(page, name);
        QScrollBar* bar = page.scroll()->verticalScrollBar();
        bar->setValue(bar->maximum() / 3);
        QApplication::processEvents();
        EXPECT_TRUE(test::savePicture(page.grab().toImage(), name + QStringLiteral("-scrolled")));
      }
    }
  }
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora

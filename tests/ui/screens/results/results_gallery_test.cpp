// The results tab's three views and its two panels over a field of 60 teams, in both themes and
// languages at both window sizes (the heavy fish, one of them a mistyped 1e9 kg), written to
// the build folder (gallery/) to be looked at.
#include "ui/screens/results/results_tab.h"

#include "core/championships/medals.h"
#include "support/ui/results_records.h"
#include "support/ui/screen_pictures.h"
#include "support/ui/services_harness.h"
#include "support/ui/tab_host.h"
#include "support/ui/tab_page.h"
#include "ui/screens/results/heavy_fish_panel.h"
#include "ui/screens/results/medals_panel.h"
#include "ui/widgets/input_fields.h"
#include "ui/widgets/theme.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace kelvora {
namespace {

TEST(ResultsGallery, ViewsAndPanelsInBothThemesAndLanguages) {
  installInterFont(*qApp);
  test::ServicesHarness services;
  test::TabHost host(test::sixtyTeamField());
  const auto record = std::make_shared<const CompetitionRecord>(host.record);
  const MedalResult medals = *computeMedals(record->rules, record->competition, host.results);
  for (const Theme theme : {Theme::light, Theme::dark}) {
    applyTheme(*qApp, theme);
    for (const Language lang : {Language::af, Language::en}) {
      services->language().setLang(lang);
      const QString suffix = QStringLiteral("-%1-%2").arg(themeName(theme), languageCode(lang));
      auto* tab = new ResultsTab(*services, host.actions());
      host.attach(tab);
      test::TabPage tabPage(tab, true);
      for (const auto view : {ResultsTab::View::teams, ResultsTab::View::individual, ResultsTab::View::medals}) {
        tab->chooseView(view);
        // A new view's sizes climb one layout level per pass of the event loop.
        for (int pass = 0; pass < 4; ++pass) QApplication::processEvents();
        const char* const viewNames[] = {"teams", "individual", "medals"};
        const QString name = QStringLiteral("results-tab-%1").arg(QLatin1String(viewNames[int(view)])) + suffix;
        test::lookAtEverySize(tabPage, name);
      }

      auto* heavyFish = new HeavyFishPanel(*services, {});
      auto withTypo = std::make_shared<CompetitionRecord>(*record);
      HeavyFish typo = withTypo->competition.heavyFish->front();
      typo.id = "fish-typo";
      typo.weightKg = 1e9;
      withTypo->competition.heavyFish->push_back(typo);
      heavyFish->showRecord(withTypo, false);
      test::TabPage fishPage(heavyFish, true);
      test::lookAtEverySize(fishPage, QStringLiteral("heavy-fish-panel") + suffix);

      auto* medalsPanel = new MedalsPanel(&services->language());
      medalsPanel->showMedals(*record, medals);
      test::TabPage medalsPage(medalsPanel, true);
      test::lookAtEverySize(medalsPage, QStringLiteral("medals-panel") + suffix);
      // The category cards below the region table.
      medalsPage.scroll()->verticalScrollBar()->setValue(medalsPage.scroll()->verticalScrollBar()->maximum());
      QApplication::processEvents();
      EXPECT_TRUE(test::savePicture(medalsPage.grab().toImage(), QStringLiteral("medals-panel-categories") + suffix));
    }
  }
  applyTheme(*qApp, Theme::light);
}

}  // namespace
}  // namespace kelvora

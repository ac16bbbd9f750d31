/*
 * Builds the widget for a tab id, or the publish panel, and hands it only the way of changing the
 * record that it may use. The other callback is emptied before the actions are moved in, and
 * CompetitionTab skips an empty callback, so a change of the wrong kind is dropped without a
 * message.
 */
#include "ui/screens/competition/competition_tabs.h"

#include "ui/app/app_services.h"
#include "ui/screens/draw/draw_tab.h"
#include "ui/screens/competition/publish_panel.h"
#include "ui/screens/results/results_tab.h"
#include "ui/screens/rules/rules_tab.h"
#include "ui/screens/score_cards/score_cards_tab.h"
#include "ui/screens/teams/teams_tab.h"
#include "ui/screens/trials/trials_tab.h"

namespace kelvora {

std::unique_ptr<CompetitionTab> makeCompetitionTab(TabId tab, AppServices& services,
                                                   CompetitionTabActions actions) {
  if (tab == TabId::rules) {
    actions.changeCompetition = nullptr;
  } else {
    actions.changeRules = nullptr;
  }
  switch (tab) {
    // Teams leaves the switch for the return below it, so that one line serves both this tab and a
    // value outside the enum.
    case TabId::teams: break;
    case TabId::draw: return std::make_unique<DrawTab>(services, std::move(actions));
    case TabId::scoreCards: return std::make_unique<ScoreCardsTab>(services, std::move(actions));
    case TabId::results: return std::make_unique<ResultsTab>(services, std::move(actions));
    case TabId::rules: return std::make_unique<RulesTab>(services, std::move(actions));
    case TabId::trials: return std::make_unique<TrialsTab>(services, std::move(actions));
  }
  return std::make_unique<TeamsTab>(services, std::move(actions));
}

std::unique_ptr<CompetitionTab> makePublishPanel(AppServices& services,
                                                 CompetitionTabActions actions) {
  actions.changeRules = nullptr;
  return std::make_unique<PublishPanel>(services, std::move(actions));
}

}  // namespace kelvora

/*
 * Builds the widget for a tab id, giving the rules tab only the callback for rules and the others
 * only the one for the competition. CompetitionTab skips an empty callback, so a change of the
 * wrong kind does nothing. The publish panel is a placeholder without a title, an empty widget
 * that ignores the record.
 */
#include "ui/screens/competition_tabs.h"

#include "ui/frame/app_services.h"
#include "ui/screens/draw_tab.h"
#include "ui/screens/results_tab.h"
#include "ui/screens/rules_tab.h"
#include "ui/screens/score_cards_tab.h"
#include "ui/screens/teams_tab.h"
#include "ui/screens/trials_tab.h"

#include <QLabel>
#include <QVBoxLayout>

#include <optional>

namespace kelvora {
namespace {

// Holds a tab's place until its own widgets take it: the tab's name in muted text.
class PlaceholderTab : public CompetitionTab {
public:
  PlaceholderTab(std::optional<TextKey> title, AppServices& services, CompetitionTabActions actions)
      : CompetitionTab(services, std::move(actions)), m_title(title) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_label = new QLabel;
    m_label->setProperty("muted", true);
    layout->addWidget(m_label);
    layout->addStretch(1);
    // Sets the text for the present language; the connection below brings only later changes.
    retranslate();
    connect(&services.language(), &LanguageProvider::languageChanged, this,
            &PlaceholderTab::retranslate);
    // Without a title the label has no text, so it is hidden, but the caller still gets a widget
    // it can place.
    if (!m_title) m_label->hide();
  }

  void showRecord(const CompetitionView&) override {}

private:
  void retranslate() {
    if (m_title) m_label->setText(services().language().t()(*m_title));
  }

  std::optional<TextKey> m_title;
  QLabel* m_label;
};

}  // namespace

std::unique_ptr<CompetitionTab> makeCompetitionTab(TabId tab, AppServices& services,
                                                   CompetitionTabActions actions) {
  if (tab == TabId::rules) {
    actions.changeCompetition = nullptr;
  } else {
    actions.changeRules = nullptr;
  }
  switch (tab) {
    case TabId::teams: return std::make_unique<TeamsTab>(services, std::move(actions));
    case TabId::draw: return std::make_unique<DrawTab>(services, std::move(actions));
    case TabId::scoreCards: return std::make_unique<ScoreCardsTab>(services, std::move(actions));
    case TabId::results: return std::make_unique<ResultsTab>(services, std::move(actions));
    case TabId::rules: return std::make_unique<RulesTab>(services, std::move(actions));
    case TabId::trials: return std::make_unique<TrialsTab>(services, std::move(actions));
  }
  // The six tabs have all returned above, so only a value outside the enum gets here; tabLabel
  // answers such a value with the label of teams.
  return std::make_unique<PlaceholderTab>(tabLabel(tab), services, std::move(actions));
}

std::unique_ptr<CompetitionTab> makePublishPanel(AppServices& services,
                                                 CompetitionTabActions actions) {
  actions.changeRules = nullptr;
  return std::make_unique<PlaceholderTab>(std::nullopt, services, std::move(actions));
}

}  // namespace kelvora

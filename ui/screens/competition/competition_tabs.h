// Where the competition screen gets its tabs and its publish panel: the one place that names the
// tab classes.
#pragma once

#include "ui/screens/competition/competition_tab.h"
#include "ui/screens/competition/competition_tab_ids.h"

#include <memory>

namespace kelvora {

// The rules tab is given changeRules, every other tab changeCompetition.
std::unique_ptr<CompetitionTab> makeCompetitionTab(TabId tab, AppServices& services,
                                                   CompetitionTabActions actions);

// The panel beside the save state with which an editor publishes the results.
std::unique_ptr<CompetitionTab> makePublishPanel(AppServices& services,
                                                 CompetitionTabActions actions);

}  // namespace kelvora

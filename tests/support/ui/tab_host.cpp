/*
 * Holds a competition record for one tab and closes the loop around it: the tab calls an action,
 * the record changes, the results are computed again and the tab is shown the new state. The
 * actions capture this host, and the view points into it, so the host must outlive its use by the
 * tab.
 */
#include "support/ui/tab_host.h"

#include "ui/screens/competition/competition_document.h"

namespace kelvora::test {

// laidOutBy reads `record`, not the moved-from parameter, so `record` must stay declared before
// it.
TabHost::TabHost(CompetitionRecord initial)
    : record(std::move(initial)), laidOutBy(dayLayoutRules(record.rules)) {
  recompute();
}

CompetitionTabActions TabHost::actions() {
  CompetitionTabActions actions;
  actions.changeCompetition = [this](CompetitionChange change) {
    if (readOnly) return;
    record.competition = change(record.competition);
    ++changes;
    recompute();
    show();
  };
  actions.changeRules = [this](RuleSetChange change) {
    if (readOnly) return;
    record = withRules(record, change(record.rules), laidOutBy);
    ++changes;
    recompute();
    show();
  };
  return actions;
}

void TabHost::attach(CompetitionTab* tab) {
  m_tab = tab;
  show();
}

void TabHost::show() {
  if (!m_tab) return;
  CompetitionView view;
  view.record = &record;
  view.results = &results;
  view.readOnly = readOnly;
  view.hasCatches = hasCatches(record.competition);
  view.laidOutBy = &laidOutBy;
  m_tab->showRecord(view);
}

void TabHost::recompute() { results = resultsOf(record); }

}  // namespace kelvora::test

#include "support/ui/tab_host.h"

#include "core/draw/day_layout.h"
#include "core/model/rule_validation.h"

namespace kelvora::test {

TabHost::TabHost(CompetitionRecord initial) : record(std::move(initial)) { recompute(); }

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
    record.rules = change(record.rules);
    if (validateRuleSet(record.rules).empty()) {
      record.competition = fitDaysToRules(record.rules, record.competition);
    }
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
  m_tab->showRecord(view);
}

void TabHost::recompute() {
  try {
    results = computeResults(record.rules, record.competition);
  } catch (const std::exception&) {
    Competition withoutDays = record.competition;
    withoutDays.days.clear();
    results = computeResults(record.rules, withoutDays);
  }
}

}  // namespace kelvora::test

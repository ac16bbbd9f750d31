// Stands in for the competition screen around one tab: keeps the record, applies the tab's
// changes the way the screen does (results recomputed, days fitted to valid rules) and shows the
// record on the tab again.
#pragma once

#include "ui/screens/competition/competition_tab.h"

namespace kelvora::test {

class TabHost {
 public:
  explicit TabHost(CompetitionRecord record);

  // The ways back that a tab is built with; they act on this host.
  CompetitionTabActions actions();
  // The tab the record is shown on after each change; shows it at once.
  void attach(CompetitionTab* tab);
  // Shows the record, its results and the flags on the attached tab.
  void show();

  CompetitionRecord record;
  CompetitionResults results;
  DayLayoutRules laidOutBy;  // as the screen keeps it: the rule fields the days were fitted to
  bool readOnly = false;
  int changes = 0;  // changes applied (a read-only host drops them without counting)

 private:
  void recompute();

  CompetitionTab* m_tab = nullptr;
};

}  // namespace kelvora::test

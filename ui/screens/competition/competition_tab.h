// What the competition screen and its tabs agree on: a tab shows the edited record and hands
// every change back as a function of the old value; the screen applies, saves and re-shows it.
#pragma once

#include "ui/screens/competition/competition_view.h"

#include <QWidget>

#include <functional>

namespace kelvora {

class AppServices;

// A tab's ways back to the screen. The screen drops both for a read-only user.
struct CompetitionTabActions {
  std::function<void(CompetitionChange)> changeCompetition;
  std::function<void(RuleSetChange)> changeRules;
};

class CompetitionTab : public QWidget {
  Q_OBJECT
public:
  CompetitionTab(AppServices& services, CompetitionTabActions actions, QWidget* parent = nullptr)
      : QWidget(parent), m_services(services), m_actions(std::move(actions)) {}

  // Called after every change of the record, on every keystroke: update in place, cheaply, and
  // never take the focus from the field being typed in.
  virtual void showRecord(const CompetitionView& view) = 0;

  // The tab is shown again: it starts afresh (forgets a chosen day, open questions, undo, folds).
  virtual void reset() {}

  // A tab that scrolls its own table takes the rest of the page's height, so that the table's
  // scroll bars stay in sight, instead of making the page as tall as the table.
  virtual bool fillsPage() const { return false; }

protected:
  AppServices& services() const { return m_services; }
  void changeCompetition(CompetitionChange change) const {
    if (m_actions.changeCompetition) m_actions.changeCompetition(std::move(change));
  }
  void changeRules(RuleSetChange change) const {
    if (m_actions.changeRules) m_actions.changeRules(std::move(change));
  }

private:
  AppServices& m_services;
  CompetitionTabActions m_actions;
};

}  // namespace kelvora

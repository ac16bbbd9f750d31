// One team on the teams tab: its name and delete link, the PoC count, the region field and the
// table of its anglers zone by zone, then its reserves with their substitute choice.
#pragma once

#include "core/model/competition.h"
#include "core/model/rule_set.h"
#include "ui/screens/teams/angler_cells.h"
#include "ui/screens/teams/teams_model.h"
#include "ui/texts/text_key.h"
#include "ui/widgets/card.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QGridLayout;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kelvora {

class AnglerTable;
class Clock;

// How a card hands its changes back: changes of teams and anglers are laid out again, the region
// goes to the competition directly; deletions are asked first.
struct TeamEditing {
  std::function<void(std::function<void(Competition&)>)> changeTeams;
  std::function<void(std::function<void(Competition&)>)> changeDirect;
  std::function<void(TextKey message, const QString& name, std::function<void()> confirmed)> askDelete;
};

// What every card shows alike, derived once per showing.
struct TeamCardContext {
  const RuleSet* rules = nullptr;
  const Competition* competition = nullptr;
  TeamsColumns columns;
  std::optional<int> pocNeeded;
  bool regionField = false;
  const std::set<std::string, std::less<>>* flagged = nullptr;  // anglers with a finding
  bool readOnly = false;
  Translate t{Language::af};
};

class TeamCard : public Card {
  Q_OBJECT
public:
  // The clock gives the birth date fields' today and must outlive the card.
  TeamCard(std::string teamId, TeamEditing editing, const Clock& clock, QWidget* parent = nullptr);

  const std::string& teamId() const { return m_teamId; }
  // Updates in place; rebuilds the table only when its lines or columns change.
  void update(const TeamCardContext& context);

  QLineEdit* nameField() const { return m_name; }
  QPushButton* deleteButton() const { return m_delete; }
  QLineEdit* regionField() const { return m_region; }
  QLabel* pocLine() const { return m_pocLine; }
  // The editors of one of the team's anglers, or null.
  const AnglerCells* cellsOf(const std::string& anglerId) const;
  // The add links of the table, top to bottom: per empty zone line, then the reserve's.
  QList<QPushButton*> addButtons() const;
  const std::vector<TeamLine>& lines() const { return m_lines; }

private:
  void rebuild(const TeamCardContext& context);
  void addLine(int row, const TeamLine& line, const std::vector<TeamColumn>& columns,
               const TeamCardContext& context);
  AnglerCells& cellsFor(const std::string& anglerId);
  // The line of the current ones whose angler is not among the next lines and whose editors hold
  // the window's focus.
  std::optional<std::size_t> removedLineWithFocus(const std::vector<TeamLine>& next) const;
  // A line's delete button, or its add link.
  QWidget* lineControl(std::size_t at) const;
  void updateHeaders(const TeamCardContext& context, const std::vector<TeamColumn>& columns);

  std::string m_teamId;
  TeamEditing m_editing;
  const Clock& m_clock;
  QLineEdit* m_name;
  QPushButton* m_delete;
  QLabel* m_pocLine;
  QWidget* m_regionRow;
  QLabel* m_regionLabel;
  QLineEdit* m_region;
  AnglerTable* m_table;
  QGridLayout* m_grid;
  std::map<TeamColumn, QLabel*> m_headers;
  std::map<std::string, AnglerCells*> m_cells;
  // Zone letters and add links of the current lines; replaced at each rebuild.
  std::vector<QWidget*> m_transient;
  std::vector<TeamLine> m_lines;
  TeamsColumns m_columns;
  bool m_built = false;
  std::string m_focusNext;  // the angler just added, whose name takes the focus
  std::vector<SubstituteOption> m_substitutes;
  QString m_substituteLabel;  // "Reserve" in the language last shown, and its choice's width
  int m_substituteWidth = 0;
};

}  // namespace kelvora

// The teams tab of the competition screen: section, division, level and the cancelled mark, the
// folded details, adding teams, the entry and eligibility warnings and one card per team.
#pragma once

#include "ui/screens/competition/competition_tab.h"
#include "ui/texts/text_key.h"

#include <QList>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kelvora {

class CompetitionDetailsCard;
class SuggestField;
class TeamCard;
class ValueCombo;
class WarningBlock;

class TeamsTab : public CompetitionTab {
  Q_OBJECT
public:
  TeamsTab(AppServices& services, CompetitionTabActions actions, QWidget* parent = nullptr);

  void showRecord(const CompetitionView& view) override;
  void reset() override;

  ValueCombo* sectionChoice() const { return m_section; }
  ValueCombo* divisionChoice() const { return m_division; }
  SuggestField* levelField() const { return m_level; }
  QCheckBox* cancelledBox() const { return m_cancelled; }
  CompetitionDetailsCard* detailsCard() const { return m_details; }
  QLineEdit* newTeamField() const { return m_newTeam; }
  QPushButton* addTeamButton() const { return m_addTeam; }
  QLabel* noTeamsLabel() const { return m_noTeams; }
  // The shown warnings' texts: entry findings first, then eligibility findings.
  QStringList warningTexts() const;
  // The cards in the competition's team order.
  QList<TeamCard*> teamCards() const;
  TeamCard* cardOf(const std::string& teamId) const;

private:
  // Through relayoutDays: teams and anglers.
  void changeTeams(std::function<void(Competition&)> edit);
  // Straight to the competition: toolbar fields, regions, details.
  void changeDirect(std::function<void(Competition&)> edit);
  void askDelete(TextKey message, const QString& name, std::function<void()> confirmed);
  void addTeam();
  // The level takes effect: the field was left, Enter pressed or a suggestion taken.
  void commitLevel(const QString& text);
  void retranslate();
  void showToolbar(const Competition& competition);
  void showWarnings(const QStringList& texts);
  void showCards(const CompetitionRecord& record);
  // Puts the cards into the grid in this order; cards left out are deleted.
  void placeCards(const std::vector<TeamCard*>& ordered);

  CompetitionRecord m_record;
  bool m_hasRecord = false;
  bool m_readOnly = false;
  ValueCombo* m_section;
  ValueCombo* m_division;
  QLabel* m_sectionLabel;
  QLabel* m_divisionLabel;
  QLabel* m_levelLabel;
  SuggestField* m_level;
  QCheckBox* m_cancelled;
  CompetitionDetailsCard* m_details;
  QLineEdit* m_newTeam;
  QPushButton* m_addTeam;
  QLabel* m_hint;
  QLabel* m_noTeams;
  QVBoxLayout* m_warningsColumn;
  QList<WarningBlock*> m_warnings;
  QWidget* m_cardsArea;
  std::vector<TeamCard*> m_cards;  // in the order the layout holds them
  int m_cardWidth = 0;             // the grid's minimum card width
};

}  // namespace kelvora
